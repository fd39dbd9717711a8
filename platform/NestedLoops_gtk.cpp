#include "platform/NestedLoops.h"

#include <wx/dialog.h>

#include <gtk/gtk.h>

#include <vector>

bool InNestedLoop() {
    // The main loop dispatches at depth 1; a menu's or a dialog's loop runs
    // inside one of its dispatches and dispatches deeper.
    return g_main_depth() > 1;
}

bool CancelPopupMenus() {
    // A popup menu sits alone in a popup window of its own, which is on the
    // screen while the menu is open (the menu itself counts as visible as
    // soon as it exists).
    std::vector<GtkMenuShell*> open;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        GtkWidget* child = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
        if (child && GTK_IS_MENU(child) && gtk_widget_get_visible(window))
            open.push_back(GTK_MENU_SHELL(g_object_ref(child)));
    }
    g_list_free(windows);
    for (GtkMenuShell* menu : open) {
        gtk_menu_shell_cancel(menu);
        g_object_unref(menu);
    }
    return !open.empty();
}

namespace {

GtkDialog* ShowingNativeDialog(wxDialog* dialog) {
    GtkWidget* widget = dialog ? dialog->GetHandle() : nullptr;
    if (!widget || !GTK_IS_DIALOG(widget) || !gtk_widget_get_visible(widget)) return nullptr;
    return GTK_DIALOG(widget);
}

}  // namespace

bool NativeDialogShowing(wxDialog* dialog) {
    return ShowingNativeDialog(dialog) != nullptr;
}

bool DismissNativeDialog(wxDialog* dialog) {
    GtkDialog* native = ShowingNativeDialog(dialog);
    if (!native) return false;
    gtk_dialog_response(native, GTK_RESPONSE_DELETE_EVENT);
    return true;
}
