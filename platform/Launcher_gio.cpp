#include "platform/Launcher.h"

#include <wx/utils.h>

#include <gdk/gdk.h>
#include <gio/gdesktopappinfo.h>

bool StartProgram(const wxString& path) {
    const wxScopedCharBuffer program = path.fn_str();
    const char* const argv[] = {program.data(), nullptr};
    return wxExecute(argv, wxEXEC_ASYNC) != 0;
}

bool LaunchDesktopEntry(const wxString& path) {
    GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(path.fn_str());
    if (!app)
        return false;
    // The display's launch context gives the started program start-up
    // notification and the right screen.
    GdkAppLaunchContext* context = nullptr;
    if (GdkDisplay* display = gdk_display_get_default())
        context = gdk_display_get_app_launch_context(display);
    GError* error = nullptr;
    const bool launched = g_app_info_launch(G_APP_INFO(app), nullptr,
                                            context ? G_APP_LAUNCH_CONTEXT(context) : nullptr,
                                            &error);
    if (error)
        g_error_free(error);
    if (context)
        g_object_unref(context);
    g_object_unref(app);
    return launched;
}
