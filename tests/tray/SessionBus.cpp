#include "SessionBus.h"

#include "TestSupport.h"

#include <glib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace traytest {

namespace {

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

PrivateSessionBus::~PrivateSessionBus() {
    Stop(pid_);
    if (hadPrevious_)
        setenv("DBUS_SESSION_BUS_ADDRESS", previous_.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

FakeScreenSaver::FakeScreenSaver(const std::string& logPath, bool freedesktop, bool gnome)
    : logPath_(logPath) {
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

std::vector<LogLine> FakeScreenSaver::Lines() const {
    std::vector<LogLine> lines;
    std::istringstream in(testsupport::ReadFileBytes(logPath_));
    std::string text;
    while (std::getline(in, text)) {
        if (text == "ready")
            continue;
        LogLine fields;
        std::istringstream line(text);
        std::string field;
        while (std::getline(line, field, '\t'))
            fields.push_back(field);
        lines.push_back(fields);
    }
    return lines;
}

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

}  // namespace traytest
