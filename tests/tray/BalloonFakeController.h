// A main controller for the balloon tests: address settings and an IP
// information object as the test sets them; every other operation is unused.
#pragma once

#include "app/MainController.h"

#include <wx/settings.h>

// A controller whose only settable behaviour is the three address switches and the IP information
// pointer. Every other override does nothing or returns a fixed value.
class BalloonFakeController : public MainController {
public:
    void ShowMainWindows(bool) override {}
    void BringAllToFront() override {}
    void RaiseAllNotes() override {}
    void NewNote() override {}
    void SelectPage(const wxString&) override {}
    void OnCommand(int) override {}
    void ShowAbout() override {}
    bool PinToDesktop(wxTopLevelWindow*, bool, int) override { return false; }
    wxColour NoteBgColour() const override { return *wxYELLOW; }
    wxColour NoteFgColour() const override { return *wxBLACK; }
    // The note font follows the system's default GUI font rather than a fixed one.
    wxFont NoteFont() const override { return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT); }
    int NoteOpacity() const override { return 255; }
    int CalendarOpacity() const override { return 255; }
    void SetCalendarEmbedToggle(bool) override {}
    bool IsCalendarShown() const override { return false; }

    bool ShowLocalIp() const override { return showLocalIp; }
    bool ShowInternetIp() const override { return showInternetIp; }
    bool ShowMac() const override { return showMac; }
    // Returns whatever the test stored, null by default. This class never deletes it.
    CIpInfo* IpInfo() override { return ipInfo; }

    // All three switches start on, so a test turns off only what it wants hidden.
    bool showLocalIp = true;
    bool showInternetIp = true;
    bool showMac = true;
    CIpInfo* ipInfo = nullptr;
};
