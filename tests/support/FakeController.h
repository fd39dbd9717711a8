// The main dialog as the tool windows see it, for tests: every query answers
// a public value the test may change, and every request is recorded.
#pragma once

#include "core/MainController.h"

#include <wx/settings.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <string>
#include <vector>

class FakeController : public MainController {
public:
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
    void OnCommand(int id) override {
        calls.push_back("OnCommand");
        commands.push_back(id);
    }
    void ShowAbout() override { calls.push_back("ShowAbout"); }
    bool PinToDesktop(wxTopLevelWindow* window, bool pin, int alpha) override {
        pins.push_back({window, pin, alpha});
        return pinAnswer;
    }

    wxColour NoteBgColour() const override { return noteBg; }
    wxColour NoteFgColour() const override { return noteFg; }
    wxFont NoteFont() const override { return noteFont; }
    int NoteOpacity() const override { return noteOpacity; }
    int CalendarOpacity() const override { return calendarOpacity; }
    void SetCalendarEmbedToggle(bool on) override { embedToggles.push_back(on); }
    bool IsCalendarShown() const override { return calendarShown; }
    bool ShowOtherInfo() const override { return showOtherInfo; }
    const PublicHolidays* Holidays() const override { return holidays; }
    bool ShowLocalIp() const override { return showLocalIp; }
    bool ShowInternetIp() const override { return showInternetIp; }
    bool ShowMac() const override { return showMac; }
    CIpInfo* IpInfo() override { return ipInfo; }

    /// How many times `call` was recorded.
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    // Requests, in order. Every operation above that returns nothing appends
    // its name to `calls` (with its argument where it has one).
    std::vector<std::string> calls;
    std::vector<int> commands;
    std::vector<Pin> pins;
    std::vector<bool> embedToggles;

    // Answers.
    bool pinAnswer = true;
    wxColour noteBg{255, 255, 160};
    wxColour noteFg{20, 20, 120};
    wxFont noteFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    int noteOpacity = 230;
    int calendarOpacity = 255;
    bool calendarShown = true;
    bool showOtherInfo = true;
    const PublicHolidays* holidays = nullptr;
    bool showLocalIp = true;
    bool showInternetIp = true;
    bool showMac = true;
    CIpInfo* ipInfo = nullptr;
};
