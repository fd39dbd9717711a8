// A main controller that records what the note windows ask of it.
#pragma once

#include "app/MainController.h"

#include <wx/log.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <string>
#include <vector>

class FakeController : public MainController {
public:
    // One PinToDesktop call as received; the entries of `pins` stay in call order, so pins[0] is
    // the first note's request.
    struct Pin {
        wxTopLevelWindow* window;
        bool pin;
        int alpha;
    };

    void ShowMainWindows(bool atStartup) override {
        calls.push_back(atStartup ? "ShowMainWindows(true)" : "ShowMainWindows(false)");
    }
    void BringAllToFront() override { calls.push_back("BringAllToFront"); }
    void RaiseAllNotes() override { calls.push_back("RaiseAllNotes"); }
    void NewNote() override { calls.push_back("NewNote"); }
    void SelectPage(const wxString& title) override {
        calls.push_back("SelectPage(" + title.ToStdString() + ")");
    }
    void OnCommand(int) override { calls.push_back("OnCommand"); }
    void ShowAbout() override { calls.push_back("ShowAbout"); }
    bool PinToDesktop(wxTopLevelWindow* window, bool pin, int alpha) override {
        pins.push_back({window, pin, alpha});
        return pinAnswer;
    }
    wxColour NoteBgColour() const override { return bg; }
    wxColour NoteFgColour() const override { return fg; }
    wxFont NoteFont() const override { return font; }
    int NoteOpacity() const override { return opacity; }
    int CalendarOpacity() const override { return 255; }
    void SetCalendarEmbedToggle(bool) override {}
    bool IsCalendarShown() const override { return true; }
    bool ShowLocalIp() const override { return true; }
    bool ShowInternetIp() const override { return true; }
    bool ShowMac() const override { return true; }
    CIpInfo* IpInfo() override { return nullptr; }

    std::vector<std::string> calls;
    std::vector<Pin> pins;
    // The answer every PinToDesktop call gets; setting it to false shows how a note behaves when
    // pinning is refused.
    bool pinAnswer = true;
    wxColour bg{255, 255, 160};
    wxColour fg{20, 20, 120};
    // Read from the system when the controller is built, so it is the platform's default GUI font
    // rather than a fixed face.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    int opacity = 230;
};

/// Collects the log entries written while it exists.
class LogCapture : public wxLog {
public:
    struct Entry {
        wxLogLevel level;
        wxString text;
    };
    // Becomes the active log target and remembers the one before it. The destructor puts that one
    // back, so nested captures have to end in the reverse of the order they began.
    LogCapture() { previous_ = wxLog::SetActiveTarget(this); }
    ~LogCapture() override { wxLog::SetActiveTarget(previous_); }

    std::vector<Entry> entries;

protected:
    // Keeps only the level and the text and drops the record info. The entry is not passed on to
    // the previous target, so captured messages do not appear in the test output.
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
        entries.push_back({level, text});
    }

private:
    wxLog* previous_;
};
