/*
 * Starts and stops the helper processes of the tray tests: a private dbus-daemon whose address
 * replaces DBUS_SESSION_BUS_ADDRESS for its lifetime, and fake screen-saver and status-notifier
 * services. Each fake writes tab-separated lines to its own log file. Tests read these logs with
 * ReadLog and wait by polling them. Commands reach the status-notifier fake through a pipe to its
 * standard input. Every child is spawned unreaped and stopped by its owner's destructor with
 * SIGTERM followed by waitpid.
 */
#include "SessionBus.h"

#include "TestSupport.h"

#include <gio/gio.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace traytest {

namespace {

// A pid of 0 or less means the spawn failed and there is nothing to stop. waitpid reaps the child,
// which was spawned with G_SPAWN_DO_NOT_REAP_CHILD, so none is left behind as a zombie.
void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Reads the first line the child writes to `fd`, waiting at most ten seconds.
std::string ReadLine(int fd) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char c;
    while (std::chrono::steady_clock::now() < end) {
        // Polls in 100 ms steps so that the deadline is checked regularly. End of input or a read
        // error ends the line early, and whatever was read so far is returned.
        GPollFD poll = {fd, G_IO_IN, 0};
        if (g_poll(&poll, 1, 100) <= 0)
            continue;
        if (read(fd, &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    return line;
}

}  // namespace

// The previous address is saved for the destructor to restore. `--print-address=1` makes the
// daemon write its address on standard output, and only its first line is read. If spawning fails,
// or no address arrives, the environment is left unchanged.
PrivateSessionBus::PrivateSessionBus() {
    if (const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        hadPrevious_ = true;
        previous_ = previous;
    }
    const gchar* argv[] = {"dbus-daemon", "--session", "--nofork", "--nosyslog",
                           "--print-address=1", nullptr};
    GPid pid = 0;
    int out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr,
                                  GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                  nullptr, nullptr, &pid, nullptr, &out, nullptr, nullptr))
        return;
    pid_ = pid;
    address_ = ReadLine(out);
    close(out);
    if (!address_.empty())
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

// Puts back the address that was set before, or removes the variable if there was none.
PrivateSessionBus::~PrivateSessionBus() {
    Stop(pid_);
    if (hadPrevious_)
        setenv("DBUS_SESSION_BUS_ADDRESS", previous_.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

FakeScreenSaver::FakeScreenSaver(const std::string& logPath, bool freedesktop, bool gnome)
    : logPath_(logPath) {
    // The log path is passed as the child's first argument; the two flags select which fake
    // interfaces it serves.
    std::vector<const gchar*> argv = {FAKE_SCREENSAVER_SERVICE, logPath_.c_str()};
    if (freedesktop)
        argv.push_back("--freedesktop");
    if (gnome)
        argv.push_back("--gnome");
    argv.push_back(nullptr);
    GPid pid = 0;
    if (g_spawn_async(nullptr, const_cast<gchar**>(argv.data()), nullptr,
                      G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, nullptr))
        pid_ = pid;
}

FakeScreenSaver::~FakeScreenSaver() {
    Stop(pid_);
}

bool FakeScreenSaver::WaitReady() {
    return pid_ > 0 && testsupport::WaitFor(
                           [this] {
                               return testsupport::ReadFileBytes(logPath_).find("ready\n") !=
                                      std::string::npos;
                           },
                           std::chrono::seconds(10));
}

// Splits each line on tabs. std::getline drops a trailing empty field, so "a<tab>" gives {"a"}.
// For example, a menu line with an empty children-display ends up one field short. An empty line
// gives an empty LogLine.
std::vector<LogLine> ReadLog(const std::string& path) {
    std::vector<LogLine> lines;
    std::istringstream in(testsupport::ReadFileBytes(path));
    std::string text;
    while (std::getline(in, text)) {
        LogLine fields;
        std::istringstream line(text);
        std::string field;
        while (std::getline(line, field, '\t'))
            fields.push_back(field);
        lines.push_back(fields);
    }
    return lines;
}

// Every line that is only "ready" is removed, so tests see nothing but the service's events.
std::vector<LogLine> FakeScreenSaver::Lines() const {
    std::vector<LogLine> lines = ReadLog(logPath_);
    lines.erase(std::remove(lines.begin(), lines.end(), LogLine{"ready"}), lines.end());
    return lines;
}

// A line matches if its first fields equal `words`. It may have more fields.
bool FakeScreenSaver::WaitForLine(const std::vector<std::string>& words) {
    return testsupport::WaitFor([&] {
        for (const LogLine& line : Lines()) {
            if (line.size() >= words.size() &&
                std::equal(words.begin(), words.end(), line.begin()))
                return true;
        }
        return false;
    });
}

namespace {

bool StartsWith(const LogLine& line, const std::vector<std::string>& words) {
    return line.size() >= words.size() && std::equal(words.begin(), words.end(), line.begin());
}

}  // namespace

// `input_` receives the write end of the child's standard input, where Ask writes commands.
FakeStatusNotifierHost::FakeStatusNotifierHost(const std::string& logPath, bool hostRegistered)
    : logPath_(logPath) {
    std::vector<const gchar*> argv = {FAKE_STATUS_NOTIFIER_HOST, logPath_.c_str()};
    if (!hostRegistered)
        argv.push_back("--no-host");
    argv.push_back(nullptr);
    GPid pid = 0;
    if (g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv.data()), nullptr,
                                 G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &input_,
                                 nullptr, nullptr, nullptr))
        pid_ = pid;
}

// Closes the command pipe before stopping the child, so the child sees end of input first.
FakeStatusNotifierHost::~FakeStatusNotifierHost() {
    if (input_ >= 0)
        close(input_);
    Stop(pid_);
}

bool FakeStatusNotifierHost::WaitReady() {
    return pid_ > 0 && WaitForCount({"ready"}, 1);
}

// Returns the service of the first "registered" line in the log, not the latest one.
std::string FakeStatusNotifierHost::WaitForItem() {
    if (!WaitForCount({"registered"}, 1))
        return {};
    for (const LogLine& line : Lines())
        if (StartsWith(line, {"registered"}) && line.size() > 1)
            return line[1];
    return {};
}

int FakeStatusNotifierHost::Count(const std::vector<std::string>& words) const {
    const std::vector<LogLine> lines = Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const LogLine& l) { return StartsWith(l, words); }));
}

bool FakeStatusNotifierHost::WaitForCount(const std::vector<std::string>& words, int count) {
    return testsupport::WaitFor([&] { return Count(words) >= count; }, std::chrono::seconds(10));
}

// Counts the log lines before writing, so that only newer lines can end the wait. The answer runs
// from the first new line through the `done` or "error" line, both included. Any unrelated line
// logged in between, such as a "signal", is part of it. A failed write or a ten-second timeout
// gives an empty result.
std::vector<LogLine> FakeStatusNotifierHost::Ask(const std::string& command,
                                                 const std::string& done) {
    const std::size_t before = Lines().size();
    const std::string line = command + "\n";
    if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return {};
    std::vector<LogLine> answer;
    const bool answered = testsupport::WaitFor(
        [&] {
            const std::vector<LogLine> lines = Lines();
            for (std::size_t i = before; i < lines.size(); ++i) {
                if (StartsWith(lines[i], {done}) || StartsWith(lines[i], {"error"})) {
                    answer.assign(lines.begin() + long(before), lines.begin() + long(i) + 1);
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(10));
    return answered ? answer : std::vector<LogLine>{};
}

bool FakeStatusNotifierHost::Mark() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    // Messages of one connection reach the watcher in the order sent.
    const std::string name = "mark-" + std::to_string(++marks_);
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
        "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierHost",
        g_variant_new("(s)", name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply)
        return false;
    g_variant_unref(reply);
    // Seeing this mark's host-registered line means the watcher has also handled every earlier
    // message this connection sent.
    return WaitForCount({"host-registered", name}, 1);
}

}  // namespace traytest
