/*
 * Sets the X11 window role of a wx top-level window through its GTK widget.
 */
#include "platform/WindowRole.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

void SetWindowRole(wxTopLevelWindow* window, const char* role) {
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    // Does nothing without a native widget, or when that widget is not a GtkWindow.
    if (widget && GTK_IS_WINDOW(widget)) gtk_window_set_role(GTK_WINDOW(widget), role);
}
