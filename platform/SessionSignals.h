// The end of the user's session (logout, shutdown, Ctrl+C) as seen by a
// process: SIGTERM, SIGINT and SIGHUP.
#pragma once

#include <functional>

/// Calls `handler` on the GUI thread, from the main loop, whenever one of the
/// termination signals arrives. Installed once; later calls replace the handler.
void HandleTerminationSignals(std::function<void()> handler);
