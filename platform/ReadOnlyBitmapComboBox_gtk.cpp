/*
 * Builds a read-only bitmap combo box, and on GTK gives key presses to the entry's input method
 * only when a text entry exists.
 */
#include "platform/ReadOnlyBitmapComboBox.h"

ReadOnlyBitmapComboBox::ReadOnlyBitmapComboBox(wxWindow* parent, const wxSize& size, const wxString& name)
    : wxBitmapComboBox(parent, wxID_ANY, wxString(), wxDefaultPosition, size, 0, nullptr, wxCB_READONLY,
                       wxDefaultValidator, name) {}

int ReadOnlyBitmapComboBox::GTKIMFilterKeypress(GdkEventKey* event) const {
    if (GetEntry()) return wxBitmapComboBox::GTKIMFilterKeypress(event);
    return wxWindow::GTKIMFilterKeypress(event);
}
