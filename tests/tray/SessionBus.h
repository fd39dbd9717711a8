// A private D-Bus session bus for a test, and the fake screen-saver services
// on it, so that no test talks to the desktop the tests run in.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace traytest {

/// Starts a dbus-daemon of its own and points DBUS_SESSION_BUS_ADDRESS at
/// it for as long as it lives; stops it and restores the variable after.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool IsRunning() const { return pid_ > 0 && !address_.empty(); }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
    bool hadPrevious_ = false;
    std::string previous_;
};

/// One line of the fake service's log, split at its tabs.
using LogLine = std::vector<std::string>;

/// FakeScreenSaverService on the current session bus.
class FakeScreenSaver {
public:
    FakeScreenSaver(const std::string& logPath, bool freedesktop, bool gnome);
    ~FakeScreenSaver();
    FakeScreenSaver(const FakeScreenSaver&) = delete;
    FakeScreenSaver& operator=(const FakeScreenSaver&) = delete;

    /// Waits (bounded) until the service owns its names.
    bool WaitReady();
    /// The log so far, without the "ready" line.
    std::vector<LogLine> Lines() const;
    /// Waits (bounded) until the log holds a line starting with `words`.
    bool WaitForLine(const std::vector<std::string>& words);

private:
    std::string logPath_;
    pid_t pid_ = -1;
};

}  // namespace traytest
