#include "platform/WhenMapped.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace {

struct Pending {
    std::function<void()> action;
    gulong handler = 0;
};

// "map-event" comes with the window server's MapNotify, which a reparenting
// window manager causes once it has framed and stacked the window.
gboolean OnMapEvent(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    std::function<void()> action = std::move(pending->action);
    g_signal_handler_disconnect(widget, pending->handler);  // deletes `pending`
    action();
    return FALSE;
}

}  // namespace

void CallWhenMapped(wxTopLevelWindow* window, std::function<void()> action) {
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    if (!widget) return;
    // Withdrawn until the window server reports the window mapped.
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (gdkWindow && gtk_widget_get_mapped(widget) &&
        !(gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_WITHDRAWN)) {
        action();
        return;
    }
    auto* pending = new Pending{std::move(action)};
    pending->handler = g_signal_connect_data(
        widget, "map-event", G_CALLBACK(OnMapEvent), pending,
        [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); }, GConnectFlags(0));
}
