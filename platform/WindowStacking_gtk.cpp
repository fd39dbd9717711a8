#include "platform/WindowStacking.h"

#include <wx/debug.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace {

gboolean RaiseOnce(GtkWidget* widget, GdkEvent*, gpointer) {
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(&RaiseOnce), nullptr);
    gtk_window_present(GTK_WINDOW(widget));
    return FALSE;
}

}  // namespace

void ShowOnTop(wxTopLevelWindow* window) {
    wxCHECK_RET(window, "no window to show");
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    const bool mapped = widget && gtk_widget_get_mapped(widget);
    if (widget && !mapped) {
        g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(&RaiseOnce), nullptr);
        g_signal_connect(widget, "map-event", G_CALLBACK(&RaiseOnce), nullptr);
    }
    window->Show();
    if (mapped) window->Raise();
}
