// A private D-Bus session bus for a test, and the stand-in desktop services
// on it (screen savers, a StatusNotifierItem panel), so that no test talks
// to the desktop the tests run in.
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

/// The lines of a service's log file, split at their tabs.
std::vector<LogLine> ReadLog(const std::string& path);

/// FakeStatusNotifierHost on the current session bus: the watcher and a
/// panel showing the items registered with it, driven through commands.
class FakeStatusNotifierHost {
public:
    /// With `hostRegistered` false the watcher says no panel shows items.
    explicit FakeStatusNotifierHost(const std::string& logPath, bool hostRegistered = true);
    /// Ends the service (the watcher leaves the bus).
    ~FakeStatusNotifierHost();
    FakeStatusNotifierHost(const FakeStatusNotifierHost&) = delete;
    FakeStatusNotifierHost& operator=(const FakeStatusNotifierHost&) = delete;

    /// Waits (bounded) until the service owns the watcher name.
    bool WaitReady();
    /// Waits (bounded, running the GUI loop) until an item has registered;
    /// returns its service name (empty on time-out).
    std::string WaitForItem();
    /// The log so far.
    std::vector<LogLine> Lines() const { return ReadLog(logPath_); }
    /// How many log lines start with `words`.
    int Count(const std::vector<std::string>& words) const;
    /// Waits (bounded, running the GUI loop) until `count` lines start with `words`.
    bool WaitForCount(const std::vector<std::string>& words, int count);
    /// Sends `command` and waits (running the GUI loop) until a line starts
    /// with `done` or "error"; returns the lines written meanwhile, the last
    /// one included. Empty on time-out.
    std::vector<LogLine> Ask(const std::string& command, const std::string& done);
    /// Calls the watcher over this process's own session connection and
    /// waits (running the GUI loop) until it has answered: everything the
    /// process sent on the bus before, its items' signals too, is in the log
    /// by then. False on time-out.
    bool Mark();

private:
    std::string logPath_;
    pid_t pid_ = -1;
    int input_ = -1;
    int marks_ = 0;
};

}  // namespace traytest
