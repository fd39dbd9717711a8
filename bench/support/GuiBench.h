// Entry point for benchmarks that need real windows: a wx application is
// started on the display the runner provides (tests/support/desktop-session.sh).
#pragma once

#include <functional>

namespace benchsupport {

/// Starts wx, runs `run` (by default the registered benchmarks), shuts wx
/// down and returns the exit code: `run`'s result, or 2 without a display.
int RunGuiBenchmarks(int argc, char** argv, const std::function<int()>& run = {});

}  // namespace benchsupport
