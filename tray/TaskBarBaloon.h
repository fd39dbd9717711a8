// The information balloon of the tray icon: a small borderless window at the
// bottom-right corner of the work area with the date, the lunar date and the
// machine's addresses. It hides itself once the pointer has left the icon.
#pragma once

#include "core/Clock.h"
#include "tray/BalloonText.h"

#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/timer.h>

class MainController;
class wxPanel;
class wxStaticText;

class TaskBarBaloon : public wxFrame {
public:
    /// A hidden balloon. `controller` supplies the settings and the IP
    /// information at each composition; `clock` the date it shows, and must
    /// outlive the balloon.
    explicit TaskBarBaloon(MainController* controller, const Clock& clock = Clock::System());
    ~TaskBarBaloon() override;

    /// What the tray calls on every mouse movement over its icon, which is at
    /// `icon` on the screen (empty when unknown): unless the balloon is shown
    /// already, composes title and body from the controller's settings and IP
    /// information and shows it, clear of the icon, with a one-second watch.
    void BuildBalloonText(const wxRect& icon = wxRect());
    /// The same with the settings and the address source given directly
    /// (null `addresses`: no address lines).
    void BuildBalloonText(const BalloonSettings& settings, BalloonAddressSource* addresses,
                          const wxRect& icon = wxRect());

    /// The title and body the balloon would show if composed now, with the
    /// time given as `shown` asks (the tray's tooltip, where the desktop
    /// sends no hover, gives it to the minute).
    BalloonTexts CurrentTexts(TimeShown shown = TimeShown::ToTheSecond) const;

    /// Sets the title line.
    void SetBalloonTitle(const wxString& title);
    /// Shrinks the balloon, then sets the body text.
    void SetBalloonText(const wxString& text);
    /// Sizes the balloon to its two texts.
    void FitBalloon();
    /// Places the balloon 3 pixels inside the work area's bottom-right
    /// corner, or nearby when the tray icon at `icon` would be under it,
    /// shows it without taking the focus, and hides it again at the first
    /// tick (every `seconds`) that finds the pointer away from where it was.
    void ShowBalloon(int seconds, const wxRect& icon = wxRect());

    /// The pointer position the watch compares against.
    wxPoint Anchor() const { return anchor_; }

private:
    static const long ID_PANEL1;
    static const long ID_STATICTEXT1;
    static const long ID_PANEL2;
    static const long ID_STATICTEXT2;
    static const long ID_TIMER1;

    void OnWatch(wxTimerEvent& event);
    BalloonTexts ComposeTexts(const BalloonSettings& settings, BalloonAddressSource* addresses,
                              TimeShown shown = TimeShown::ToTheSecond) const;
    void ShowTexts(const BalloonTexts& texts, const wxRect& icon);

    MainController* controller_;
    const Clock& clock_;
    wxPanel* titlePanel_ = nullptr;
    wxStaticText* titleText_ = nullptr;
    wxPanel* bodyPanel_ = nullptr;
    wxStaticText* bodyText_ = nullptr;
    wxTimer* watch_ = nullptr;
    wxPoint anchor_{0, 0};

    wxDECLARE_EVENT_TABLE();
};
