/*
 * Stops a native GTK font button drawing its label at the chosen size; other picker controls are
 * left untouched.
 */
#include "platform/FontPickerLabel.h"

#include <wx/fontpicker.h>

#include <gtk/gtk.h>

void KeepFontPickerLabelSize(wxFontPickerCtrl* picker) {
    wxWindow* button = picker ? picker->GetPickerCtrl() : nullptr;
    GtkWidget* widget = button ? button->GetHandle() : nullptr;
    if (widget && GTK_IS_FONT_BUTTON(widget))
        gtk_font_button_set_use_size(GTK_FONT_BUTTON(widget), FALSE);
}
