/*
 * Opens a path with GIO's default application for the path's content type or, when there is none,
 * presents GTK's application chooser without waiting for it. The chooser's response handler holds
 * its own reference to the GFile, which ReleaseFile drops once the handler is disconnected as the
 * dialog is destroyed.
 */
#include "platform/DefaultApplication.h"

#include <wx/window.h>

#include <gio/gio.h>
#include <gtk/gtk.h>

namespace {

bool LaunchWith(GAppInfo* app, GFile* file) {
    // A one-element list on the stack, valid only for the launch call.
    GList files = {file, nullptr, nullptr};
    // The display's launch context gives the started program start-up
    // notification and the right screen.
    GdkAppLaunchContext* context = nullptr;
    if (GdkDisplay* display = gdk_display_get_default())
        context = gdk_display_get_app_launch_context(display);
    GError* error = nullptr;
    const bool ok = g_app_info_launch(app, &files,
                                      context ? G_APP_LAUNCH_CONTEXT(context) : nullptr, &error);
    // The error text is dropped; failure shows only in the result.
    if (error)
        g_error_free(error);
    if (context)
        g_object_unref(context);
    return ok;
}

// Any response but OK starts nothing; the dialog is destroyed in every case.
void OnChooserResponse(GtkDialog* chooser, gint response, gpointer file) {
    if (response == GTK_RESPONSE_OK) {
        if (GAppInfo* app = gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(chooser))) {
            LaunchWith(app, G_FILE(file));
            g_object_unref(app);
        }
    }
    gtk_widget_destroy(GTK_WIDGET(chooser));
}

void ReleaseFile(gpointer file, GClosure*) {
    g_object_unref(file);
}

// The chooser is not run modally: a nested loop here would let the rest of
// the program (the tray, an "Exit") act underneath the caller's stack.
void ShowChooser(GFile* file, wxWindow* parent) {
    GtkWindow* transientFor = nullptr;
    if (parent && parent->GetHandle()) {
        GtkWidget* top = gtk_widget_get_toplevel(parent->GetHandle());
        if (GTK_IS_WINDOW(top))
            transientFor = GTK_WINDOW(top);
    }
    GtkWidget* chooser = gtk_app_chooser_dialog_new(transientFor, GtkDialogFlags(0), file);
    // The extra reference keeps the file alive after the caller unrefs it on return.
    g_signal_connect_data(chooser, "response", G_CALLBACK(OnChooserResponse),
                          g_object_ref(file), ReleaseFile, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(chooser));
}

}  // namespace

bool OpenWithDefaultApplication(const wxString& path, wxWindow* parentForChooser) {
    GFile* file = g_file_new_for_path(path.fn_str());
    bool started = false;
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    if (info) {
        const char* contentType = g_file_info_get_content_type(info);
        // A file with no content type also falls through to the chooser.
        GAppInfo* app = contentType ? g_app_info_get_default_for_type(contentType, FALSE) : nullptr;
        if (app) {
            started = LaunchWith(app, file);
            g_object_unref(app);
        } else {
            ShowChooser(file, parentForChooser);
            // Counts as started although the user may still cancel the chooser.
            started = true;
        }
        g_object_unref(info);
    }
    g_object_unref(file);
    return started;
}
