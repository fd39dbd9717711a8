#include "platform/SessionSignals.h"

#include <glib-unix.h>

#include <csignal>

namespace {

// The one handler of the process; signals are process-wide too.
std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}

gboolean OnSignal(gpointer) {
    if (Handler()) Handler()();
    return G_SOURCE_CONTINUE;
}

}  // namespace

void HandleTerminationSignals(std::function<void()> handler) {
    // GLib's own signal sources wake the GTK main loop; wx's handlers for
    // Unix signals are only looked at once something else wakes it.
    const bool first = !Handler();
    Handler() = std::move(handler);
    if (!first) return;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(sig, OnSignal, nullptr);
}
