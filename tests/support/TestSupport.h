// Helpers shared by the test programs.
#pragma once

#include <wx/string.h>
#include <wx/filename.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace testsupport {

/// A fresh folder below the system's temporary folder, removed with its
/// content when the object goes away. With chdir, the process works inside
/// it for the object's lifetime (the program keeps its files relative to the
/// working directory).
class TempDir {
public:
    explicit TempDir(bool chdirInto = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const wxString& Path() const { return path_; }
    wxString File(const wxString& name) const;

private:
    wxString path_;
    wxString previousCwd_;
};

/// Seconds since 1970 of a date and time in UTC.
int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second = 0);

/// Reads a whole file as bytes (empty when it cannot be read).
std::string ReadFileBytes(const wxString& path);
/// Writes bytes to a file, replacing it.
bool WriteFileBytes(const wxString& path, const std::string& bytes);

/// Runs the GUI event loop until the condition holds or the time-out ends;
/// returns the condition's last value. Without a running wxApp it only polls.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(5));

/// Processes pending GUI events for a short while (lets paints and sizes land).
void PumpEvents(std::chrono::milliseconds duration = std::chrono::milliseconds(50));

/// The standard error of this process, caught in a file while the object
/// lives (or until Text() is first called).
class CaughtStandardError {
public:
    CaughtStandardError();
    ~CaughtStandardError();
    CaughtStandardError(const CaughtStandardError&) = delete;
    CaughtStandardError& operator=(const CaughtStandardError&) = delete;
    /// Stops catching and returns what was written.
    std::string Text();

private:
    void Release();
    FILE* file_;
    int saved_ = -1;
};

/// Makes a folder unwritable while the object lives. Root writes anywhere a
/// mode forbids, so for root the folder is bind-mounted read-only over itself.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const wxString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    /// The system's words for a write refused there.
    static const char* Reason();

private:
    std::string folder_;
};

/// Runs a command through /bin/sh and returns its standard output; used only
/// for test tools such as sqlite3, xprop and xclip.
std::string RunTool(const std::string& command, int* exitCode = nullptr);

/// Makes every GLib or GTK warning or critical end the program where it
/// happens, as GNOME's own test suites run (G_DEBUG=fatal-warnings); the
/// message is written first. For the programs that open windows.
void MakeToolkitWarningsFatal();

}  // namespace testsupport
