// A read-only combo box with pictures that takes keys as the native one does.
#pragma once

#include <wx/bmpcbox.h>

/// A wxBitmapComboBox made with wxCB_READONLY. wxGTK 3.2 hands every key
/// pressed in such a box to the input method of its text entry, which a
/// read-only box does not have: GLib and GTK criticals at each key, from a
/// NULL GtkEntry in wxTextEntry::GTKEntryIMFilterKeypress(). Here a box
/// without an entry composes no text, as a wxChoice does, and its keys go
/// on to the list.
class ReadOnlyBitmapComboBox : public wxBitmapComboBox {
public:
    ReadOnlyBitmapComboBox(wxWindow* parent, const wxSize& size, const wxString& name);

#ifdef __WXGTK__
    int GTKIMFilterKeypress(GdkEventKey* event) const override;
#endif
};
