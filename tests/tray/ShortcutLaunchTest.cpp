// Starting shortcuts from the tray menu for real: programs (also with blanks
// in their path, and an "EXE"), desktop launchers, documents through a
// default application registered in the test's own XDG folders, the folder
// itself, the "Open With" chooser, and the icons the menu shows. No file
// ever runs through a shell.
//
// CTest points XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_DATA_DIRS at
// TRAY_XDG_ROOT, which the suite fills before anything asks the desktop for
// an application.
#include "tray/CTray.h"

#include "FakeTrayController.h"
#include "TestSupport.h"
#include "platform/FileIcon.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WaitFor;
using testsupport::WriteFileBytes;

namespace {

wxString Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? wxString::FromUTF8(value) : wxString();
}

void WriteScript(const wxString& path, const std::string& body) {
    WriteFileBytes(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.fn_str(), 0755);
}

// Where the scripts started by the test applications report.
wxString ReportFolder() {
    return Env("XDG_CONFIG_HOME") + "/../reports";
}

wxString Report(const wxString& name) {
    return ReportFolder() + "/" + name;
}

// A desktop entry that records the file it was asked to open in report `name`.
void RegisterViewer(const wxString& id, const wxString& mimeType, const wxString& name) {
    const wxString apps = Env("XDG_DATA_HOME") + "/applications";
    const wxString script = apps + "/" + id + ".sh";
    WriteScript(script, "printf '%s' \"$1\" > '" + Report(name).ToStdString() + "'");
    WriteFileBytes(apps + "/" + id + ".desktop",
                   ("[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + script +
                    " %f\nMimeType=" + mimeType + ";\n")
                       .ToStdString());
}

class ShortcutLaunch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const wxString dataHome = Env("XDG_DATA_HOME");
        const wxString configHome = Env("XDG_CONFIG_HOME");
        ASSERT_FALSE(dataHome.empty()) << "run through CTest, which sets the XDG folders";
        wxFileName::Rmdir(wxFileName(dataHome).GetPath(), wxPATH_RMDIR_RECURSIVE);
        wxFileName::Mkdir(dataHome + "/applications", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(configHome, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(ReportFolder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        RegisterViewer("tessivar-test-viewer", "text/plain", "viewer");
        RegisterViewer("tessivar-test-files", "inode/directory", "files");
        RegisterViewer("tessivar-test-windows", "application/x-ms-dos-executable", "windows");
        WriteFileBytes(configHome + "/mimeapps.list",
                       "[Default Applications]\n"
                       "text/plain=tessivar-test-viewer.desktop\n"
                       "inode/directory=tessivar-test-files.desktop\n"
                       "application/x-ms-dos-executable=tessivar-test-windows.desktop\n");
    }

    void SetUp() override {
        folder_ = dir_.File("ShortcutMenu");
        wxFileName::Mkdir(folder_);
        for (const char* report :
             {"viewer", "files", "windows", "exe", "blanks", "decoy", "launcher", "script"})
            wxRemoveFile(Report(report));
    }

    void TearDown() override {
        delete tray_;
        testsupport::PumpEvents();
    }

    wxString Shortcut(const wxString& name) const { return folder_ + "/" + name; }

    // Chooses the shortcut `name` from the tray menu.
    void Choose(const wxString& name) {
        if (!tray_)
            tray_ = new CTray(&controller_, folder_);
        const auto& paths = tray_->ShortcutPaths();
        const auto it = std::find(paths.begin(), paths.end(), Shortcut(name));
        ASSERT_NE(it, paths.end()) << name << " is not listed";
        wxCommandEvent event(wxEVT_MENU, CTray::ShortcutId(size_t(it - paths.begin())));
        ASSERT_TRUE(tray_->ProcessEvent(event));
    }

    // Every report holds something; the shell creates the file before the
    // script writes it.
    bool Reported(const wxString& name) {
        return WaitFor([&] { return !ReadFileBytes(Report(name)).empty(); },
                       std::chrono::seconds(10));
    }

    TempDir dir_{true};  // started programs work in the program's folder
    wxString folder_;
    FakeTrayController controller_;
    CTray* tray_ = nullptr;
};

}  // namespace

TEST_F(ShortcutLaunch, ProgramsStartAsTheirWholePathWithoutAShell) {
    const struct {
        const char* name;
        const char* report;
    } programs[] = {
        {"Tool.EXE", "exe"},
        {"run me now.sh", "blanks"},
        // A shell would run the command inside the name.
        {"odd $(touch injected); name.sh", "odd"},
    };
    for (const auto& program : programs)
        WriteScript(Shortcut(program.name), "echo ran > '" + Report(program.report).ToStdString() + "'");
    // What a path cut at the first blank would start instead.
    WriteScript(Shortcut("run"), "echo ran > '" + Report("decoy").ToStdString() + "'");

    for (const auto& program : programs) {
        Choose(program.name);
        EXPECT_TRUE(Reported(program.report)) << program.name << " did not run";
    }
    // Each has run to its end: a shorter path or a shell would have run by now too.
    EXPECT_FALSE(wxFileName::FileExists(Report("decoy"))) << "a shorter path was started";
    EXPECT_FALSE(wxFileName::FileExists(dir_.File("injected"))) << "the name went through a shell";
    EXPECT_TRUE(controller_.calls.empty());
}

// The fields of /proc/PID/status; none once the process is gone.
std::map<std::string, std::string> ProcessStatus(pid_t pid) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(ReadFileBytes(wxString::Format("/proc/%d/status", int(pid))));
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        const size_t value = line.find_first_not_of(" \t", colon + 1);
        if (colon != std::string::npos)
            fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

// Running, with no signal waiting to be taken (a fatal one shows there
// until the process has ended).
bool RunsUntouched(pid_t pid) {
    std::map<std::string, std::string> status = ProcessStatus(pid);
    const auto none = [](const std::string& mask) { return mask.find_first_not_of('0') == std::string::npos; };
    return !status.empty() && status["State"].find_first_of("ZX") == std::string::npos &&
           none(status["SigPnd"]) && none(status["ShdPnd"]);
}

// The test as Tessivar in a process group of its own, as a terminal's
// foreground job is, ignoring the interrupt and the hang-up so that it can
// send them to its group; back as it was, with the program it started
// ended, afterwards.
class OwnProcessGroup {
public:
    OwnProcessGroup() : formerGroup_(getpgrp()) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ignore, &formerInt_);
        sigaction(SIGHUP, &ignore, &formerHup_);
        inOwnGroup_ = setpgid(0, 0) == 0;
    }
    ~OwnProcessGroup() {
        if (program_ > 0)
            kill(program_, SIGKILL);
        setpgid(0, formerGroup_);
        sigaction(SIGINT, &formerInt_, nullptr);
        sigaction(SIGHUP, &formerHup_, nullptr);
    }
    bool InOwnGroup() const { return inOwnGroup_; }
    /// The program to end afterwards.
    void EndAfterwards(pid_t program) { program_ = program; }

private:
    pid_t formerGroup_;
    struct sigaction formerInt_ = {}, formerHup_ = {};
    bool inOwnGroup_ = false;
    pid_t program_ = 0;
};

// A program started from the tray is the user's, not part of Tessivar: a
// Ctrl+C or a hang-up meant for Tessivar does not reach it.
TEST_F(ShortcutLaunch, ProgramsOutliveAnInterruptOrHangUpMeantForTessivar) {
    const wxString pidFile = dir_.File("program.pid");
    WriteScript(Shortcut("long task.sh"), "echo $$ > '" + pidFile.ToStdString() + "'\nexec sleep 120");
    OwnProcessGroup tessivar;
    ASSERT_TRUE(tessivar.InOwnGroup());

    Choose("long task.sh");
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(pidFile).find('\n') != std::string::npos; }));
    const pid_t program = std::stoi(ReadFileBytes(pidFile));
    tessivar.EndAfterwards(program);
    // Queued to every process of the group before kill returns.
    kill(0, SIGINT);
    kill(0, SIGHUP);
    EXPECT_TRUE(RunsUntouched(program)) << "the signals meant for Tessivar reached the program";
}

TEST_F(ShortcutLaunch, EachKindOfFileTakesItsOwnRouteAndNoneRunsThroughAShell) {
    const wxString marker = dir_.File("MARKER");
    const std::string touchMarker = "touch '" + marker.ToStdString() + "'\n";
    auto make = [&](const wxString& name, const std::string& content, int mode) {
        WriteFileBytes(Shortcut(name), content);
        chmod(Shortcut(name).fn_str(), mode);
    };
    ASSERT_TRUE(wxCopyFile(TRAY_REPORT_PROGRAM, Shortcut("binary program")));
    chmod(Shortcut("binary program").fn_str(), 0755);
    make("script.sh", "#!/bin/sh\necho ran > '" + Report("script").ToStdString() + "'\n", 0755);
    // Copied from a FAT or SMB share: the execute bit on a plain text.
    make("notes.txt", touchMarker, 0755);
    // A heading is a "#" but no "#!" line: no program either.
    make("shopping.md", "# Shopping\n" + touchMarker, 0755);
    make("setup.exe", std::string("MZ\x90\x00\n", 5) + touchMarker, 0644);
    const wxString launched = dir_.File("launched.sh");
    WriteScript(launched, "echo ran > '" + Report("launcher").ToStdString() + "'");
    make("Launcher.desktop",
         ("[Desktop Entry]\nType=Application\nName=Launcher\nExec=" + launched + "\n").ToStdString(),
         0644);
    make("shopping list.txt", "milk\n", 0644);

    const struct {
        const char* name;
        wxString evidence;  // the file the route leaves
        wxString content;   // what it holds
    } cases[] = {
        {"binary program", Shortcut("binary program.ran"), "ran"},
        {"script.sh", Report("script"), "ran\n"},
        {"notes.txt", Report("viewer"), Shortcut("notes.txt")},
        {"shopping.md", Report("viewer"), Shortcut("shopping.md")},
        {"setup.exe", Report("windows"), Shortcut("setup.exe")},
        {"Launcher.desktop", Report("launcher"), "ran\n"},
        {"shopping list.txt", Report("viewer"), Shortcut("shopping list.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxRemoveFile(c.evidence);
        Choose(c.name);
        ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(c.evidence) == c.content.ToStdString(); },
                            std::chrono::seconds(10)))
            << "not taken its route; " << c.evidence << " holds \"" << ReadFileBytes(c.evidence)
            << "\"";
    }
    EXPECT_FALSE(wxFileName::FileExists(marker)) << "a document ran through a shell";
    EXPECT_TRUE(controller_.calls.empty());
}

TEST_F(ShortcutLaunch, DesktopLauncherStartsItsApplication) {
    const wxString script = dir_.File("launched.sh");
    WriteScript(script, "echo ran > '" + Report("launcher").ToStdString() + "'");
    // Executable like a trusted launcher: it still starts as a launcher, not as a program.
    WriteFileBytes(Shortcut("Launcher.desktop"),
                   ("[Desktop Entry]\nType=Application\nName=Launcher\nExec=" + script + "\n")
                       .ToStdString());
    chmod(Shortcut("Launcher.desktop").fn_str(), 0755);
    Choose("Launcher.desktop");
    EXPECT_TRUE(Reported("launcher"));
}

TEST_F(ShortcutLaunch, DocumentOpensWithItsDefaultApplication) {
    WriteFileBytes(Shortcut("shopping list.txt"), "milk\n");
    Choose("shopping list.txt");
    ASSERT_TRUE(Reported("viewer")) << "the default application for text/plain was not started";
    EXPECT_EQ(ReadFileBytes(Report("viewer")), Shortcut("shopping list.txt").ToStdString());
}

TEST_F(ShortcutLaunch, AddMoreShortcutsOpensTheFolderInTheFileManager) {
    tray_ = new CTray(&controller_, folder_);
    wxCommandEvent event(wxEVT_MENU, CTray::AddShortcutsId());
    ASSERT_TRUE(tray_->ProcessEvent(event));
    ASSERT_TRUE(Reported("files"));
    EXPECT_EQ(ReadFileBytes(Report("files")), folder_.ToStdString());
}

TEST_F(ShortcutLaunch, FileWithoutApplicationOffersOpenWith) {
    WriteFileBytes(Shortcut("blob.tessivar-unknown"), std::string("\x01\x02\x03\x00\xff", 5));
    Choose("blob.tessivar-unknown");
    GtkWidget* chooser = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_APP_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
                chooser = GTK_WIDGET(w->data);
        g_list_free(windows);
        return chooser != nullptr;
    })) << "no Open With chooser";
    GFile* file = nullptr;
    g_object_get(chooser, "gfile", &file, nullptr);
    ASSERT_NE(file, nullptr);
    char* path = g_file_get_path(file);
    EXPECT_EQ(wxString::FromUTF8(path), Shortcut("blob.tessivar-unknown"));
    g_free(path);
    g_object_unref(file);
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    EXPECT_TRUE(WaitFor([&] {
        GList* windows = gtk_window_list_toplevels();
        const bool gone = !g_list_find(windows, chooser);
        g_list_free(windows);
        return gone;
    })) << "cancelling left the chooser";
}

TEST_F(ShortcutLaunch, ShortcutGoneSinceStartUpFailsQuietly) {
    WriteFileBytes(Shortcut("old notes.txt"), "x");
    tray_ = new CTray(&controller_, folder_);
    wxRemoveFile(Shortcut("old notes.txt"));
    Choose("old notes.txt");
    testsupport::PumpEvents(std::chrono::milliseconds(300));
    EXPECT_FALSE(wxFileName::FileExists(Report("viewer")));
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        EXPECT_FALSE(GTK_IS_APP_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)));
    g_list_free(windows);
}

TEST_F(ShortcutLaunch, MenuIconsComeFromTheIconTheme) {
    WriteFileBytes(Shortcut("notes.txt"), "x");
    WriteFileBytes(Shortcut("Themed.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Themed\nExec=true\nIcon=text-x-generic\n");
    WriteFileBytes(Shortcut("Nameless.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Nameless\nExec=true\n"
                   "Icon=tessivar-no-such-icon\n");
    ASSERT_EQ(symlink(Shortcut("notes.txt").fn_str(), Shortcut("link.txt").fn_str()), 0);

    const struct {
        const char* name;
        bool icon;
    } cases[] = {
        {"notes.txt", true},
        {"Themed.desktop", true},
        {"Nameless.desktop", false},
        {"link.txt", true},
    };
    tray_ = new CTray(&controller_, folder_);
    for (const auto& c : cases) {
        const auto& paths = tray_->ShortcutPaths();
        const size_t i = size_t(std::find(paths.begin(), paths.end(), Shortcut(c.name)) - paths.begin());
        ASSERT_LT(i, paths.size()) << c.name;
        const wxBitmap& icon = tray_->ShortcutIcons()[i];
        EXPECT_EQ(icon.IsOk(), c.icon) << c.name;
        if (icon.IsOk()) {
            EXPECT_EQ(icon.GetSize(), wxSize(16, 16)) << c.name;
        }
    }
    // The link shows its target's picture with the link emblem on it.
    const wxImage plain = SmallFileIcon(Shortcut("notes.txt")).ConvertToImage();
    const wxImage link = SmallFileIcon(Shortcut("link.txt")).ConvertToImage();
    ASSERT_TRUE(plain.IsOk() && link.IsOk());
    EXPECT_NE(std::string(reinterpret_cast<const char*>(plain.GetData()), 16 * 16 * 3),
              std::string(reinterpret_cast<const char*>(link.GetData()), 16 * 16 * 3));
}
