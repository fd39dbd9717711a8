#include "platform/Launcher.h"

#include <gdk/gdk.h>
#include <gio/gdesktopappinfo.h>

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

extern char** environ;

bool StartProgram(const wxString& path) {
    // posix_spawn runs exactly this file; unlike execvp (and so wxExecute or
    // g_spawn) it does not hand a file the kernel refuses to /bin/sh.
    const wxScopedCharBuffer program = path.fn_str();
    char* const argv[] = {const_cast<char*>(program.data()), nullptr};

    // An independent program: a session of its own, no signal blocked or
    // ignored because this one does so.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.data(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed)
        return false;
    // Collected by the main loop when it ends, so that it leaves no zombie.
    g_child_watch_add(pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
    return true;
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
