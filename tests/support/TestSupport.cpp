/*
 * Gives the tests a temporary folder that may serve as the working directory, whole-file byte
 * reads and writes, UTC seconds, and event pumping with a polling wait built on it. It also
 * catches file descriptor 2 in a temporary file, runs shell commands through popen, makes a folder
 * read-only for an object's lifetime and turns GLib warnings fatal. ReadOnlyFolder uses RunTool
 * for root's mounts.
 */
#include "TestSupport.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir(bool chdirInto) {
    wxString tmpl = wxFileName::GetTempDir() + "/tessivar-test-XXXXXX";
    std::string buf = tmpl.ToStdString();
    // If mkdtemp fails, path_ stays empty: the process does not change directory and the
    // destructor removes nothing.
    if (mkdtemp(buf.data()) != nullptr)
        path_ = wxString::FromUTF8(buf.c_str());
    if (chdirInto && !path_.empty()) {
        // The destructor goes back to this directory first, so the process is not left inside the
        // folder it removes.
        previousCwd_ = wxGetCwd();
        wxSetWorkingDirectory(path_);
    }
}

TempDir::~TempDir() {
    if (!previousCwd_.empty())
        wxSetWorkingDirectory(previousCwd_);
    if (!path_.empty())
        wxFileName::Rmdir(path_, wxPATH_RMDIR_RECURSIVE);
}

wxString TempDir::File(const wxString& name) const {
    return path_ + "/" + name;
}

// timegm reads the fields as UTC whatever TZ holds, so (1970, 1, 1, 0, 0, 1) gives 1 in every
// zone.
int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return static_cast<int64_t>(timegm(&fields));
}

std::string ReadFileBytes(const wxString& path) {
    std::ifstream in(path.fn_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WriteFileBytes(const wxString& path, const std::string& bytes) {
    std::ofstream out(path.fn_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void PumpEvents(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    do {
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            // With an active loop, as under a fixture's Tick, its queue is dispatched directly;
            // otherwise Yield handles it.
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                while (loop->Pending()) loop->Dispatch();
            else
                wxTheApp->Yield(true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        PumpEvents(std::chrono::milliseconds(10));
    }
    return true;
}

CaughtStandardError::CaughtStandardError() : file_(tmpfile()) {
    // Flushed before fd 2 moves, so output buffered earlier reaches the real standard error and
    // not the file.
    fflush(stderr);
    saved_ = dup(2);
    dup2(fileno(file_), 2);
}

CaughtStandardError::~CaughtStandardError() {
    Release();
    fclose(file_);
}

std::string CaughtStandardError::Text() {
    Release();
    std::string text;
    rewind(file_);
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    return text;
}

void CaughtStandardError::Release() {
    // saved_ becomes -1 after the first restore, so Text() followed by the destructor restores fd
    // 2 only once.
    if (saved_ < 0) return;
    fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
}

std::string RunTool(const std::string& command, int* exitCode) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (exitCode) *exitCode = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    int status = pclose(pipe);
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

ReadOnlyFolder::ReadOnlyFolder(const wxString& folder) : folder_(folder.ToStdString()) {
    // The destructor's umount undoes this mount; for other users the destructor sets the mode back
    // to 0755.
    if (geteuid() == 0) {
        const std::string quoted = "'" + folder_ + "'";
        RunTool("mount --bind " + quoted + " " + quoted + " && mount -o remount,ro,bind " + quoted +
                " " + quoted);
    } else {
        chmod(folder_.c_str(), 0555);
    }
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (geteuid() == 0)
        RunTool("umount '" + folder_ + "'");
    else
        chmod(folder_.c_str(), 0755);
}

const char* ReadOnlyFolder::Reason() {
    // These are the strerror texts of EROFS and EACCES, the errors each method makes writes fail
    // with.
    return geteuid() == 0 ? "Read-only file system" : "Permission denied";
}

void MakeToolkitWarningsFatal() {
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
}

}  // namespace testsupport
