#include "platform/DefaultApplication.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

namespace {

bool LaunchWith(GAppInfo* app, GFile* file) {
    GList files = {file, nullptr, nullptr};
    GError* error = nullptr;
    const bool ok = g_app_info_launch(app, &files, nullptr, &error);
    if (error) g_error_free(error);
    return ok;
}

bool ChooseAndLaunch(GFile* file, GtkWindow* parent) {
    GtkWidget* chooser = gtk_app_chooser_dialog_new(parent, GTK_DIALOG_MODAL, file);
    bool launched = false;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_OK) {
        if (GAppInfo* app = gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(chooser))) {
            launched = LaunchWith(app, file);
            g_object_unref(app);
        }
    }
    gtk_widget_destroy(chooser);
    return launched;
}

}  // namespace

bool OpenWithDefaultApplication(const wxString& path, void* parentForChooser) {
    GFile* file = g_file_new_for_path(path.utf8_str());
    bool launched = false;
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    const char* contentType = info ? g_file_info_get_content_type(info) : nullptr;
    GAppInfo* app = contentType ? g_app_info_get_default_for_type(contentType, FALSE) : nullptr;
    if (app) {
        launched = LaunchWith(app, file);
        g_object_unref(app);
    } else if (info) {
        launched = ChooseAndLaunch(file, static_cast<GtkWindow*>(parentForChooser));
    }
    if (info) g_object_unref(info);
    g_object_unref(file);
    return launched;
}
