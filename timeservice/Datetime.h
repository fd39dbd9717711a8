// The Time Service dialog: a countdown on a dot-matrix display that flashes
// the dialog or powers the computer off when it runs out, and Internet time,
// which measures the local clock against a time server and can set it.
#pragma once

#include "core/Clock.h"
#include "platform/SystemControl.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>

class CSNTPClient;
class wxButton;
class wxComboBox;
class wxMatrixDisplay;
class wxNotebook;
class wxRadioBox;
class wxTextCtrl;

class Datetime : public wxDialog {
public:
    /// `clock` tells the time and `system` sets the clock and powers off;
    /// both must outlive the dialog. Reads (or creates) "datetime.ini" in
    /// the working directory.
    explicit Datetime(wxWindow* parent, const Clock& clock = Clock::System(),
                      SystemControl& system = SystemControl::Desktop());
    /// Releases outstanding requests: their results never arrive. A request
    /// to set the clock or power off already sent is left to the system.
    ~Datetime() override;

    /// Asks for the computer's clock to be set to `utcMillis` since 1970 (to
    /// the whole second below). Returns at once: the Diff field says that
    /// the request waits, and its outcome arrives as an event.
    void SetLocalClock(int64_t utcMillis);

    /// The servers the server box offers.
    const wxArrayString& Servers() const { return servers_; }

    /// The once-a-second timers, so that tests can drive the ticks themselves.
    wxTimer& ClockTimer() { return clockTimer_; }
    wxTimer& CountdownTimer() { return countdownTimer_; }

    static const long ID_NOTEBOOK1;
    static const long ID_PANEL1;
    static const long ID_MAXTRIX_DATETIME;
    static const long ID_TEXTCTRL1;
    static const long ID_STATICTEXT3;
    static const long ID_TEXTCTRL2;
    static const long ID_STATICTEXT4;
    static const long ID_TEXTCTRL3;
    static const long ID_STATICTEXT5;
    static const long ID_RADIOBOX1;
    static const long ID_BUTTON_START;
    static const long ID_BUTTON_STOP;
    static const long ID_PANEL2;
    static const long ID_STATICTEXT1;
    static const long ID_TEXTCTRL_LOCALTIME;
    static const long ID_STATICTEXT6;
    static const long ID_TEXTCTRL_SERVERTIME;
    static const long ID_STATICTEXT7;
    static const long ID_TEXTCTRL_DIFFTIME;
    static const long ID_COMBOBOX_SERVERADDR;
    static const long ID_STATICLINE1;
    static const long ID_BUTTON_SNTP_GETTIME;
    static const long ID_BUTTON_SETTIME;
    static const long ID_TIMER_CLOCK;
    static const long ID_TIMER_COUNTDOWN;

private:
    wxWindow* BuildCountdownPage(wxNotebook* book);
    wxWindow* BuildInternetTimePage(wxNotebook* book);
    void LoadServers();

    void OnStart(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnCountdownTimer(wxTimerEvent& event);
    void OnClockTimer(wxTimerEvent& event);
    void OnGetTime(wxCommandEvent& event);
    void OnSntpResult(wxCommandEvent& event);
    void OnSetTime(wxCommandEvent& event);
    void OnClockSet(wxCommandEvent& event);
    void OnPowerOffAnswered(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    /// The countdown has run out: draw attention to the dialog or power off.
    void TakeAction();
    /// Writes the Local field, and the Remote field while an offset is known.
    void ShowClock(const wxDateTime& now);
    /// Milliseconds since 1970 of `when`.
    static int64_t Millis(const wxDateTime& when);

    const Clock& clock_;
    SystemControl& system_;

    int64_t remaining_ = 0;  // countdown, milliseconds
    bool normaliseToggle_ = false;
    int64_t offset_ = 0;  // server clock minus local clock, milliseconds
    bool haveOffset_ = false;
    bool requestPending_ = false;
    int64_t requestStart_ = 0;  // milliseconds since 1970, whole second
    std::unique_ptr<CSNTPClient> client_;
    // Requests to the system waiting for their answers.
    std::unique_ptr<SystemControl::Request> setClockRequest_;
    std::unique_ptr<SystemControl::Request> powerOffRequest_;
    wxTimer clockTimer_;
    wxTimer countdownTimer_;
    wxArrayString servers_;

    wxMatrixDisplay* display_ = nullptr;
    wxTextCtrl* hours_ = nullptr;
    wxTextCtrl* minutes_ = nullptr;
    wxTextCtrl* seconds_ = nullptr;
    wxRadioBox* action_ = nullptr;
    wxButton* start_ = nullptr;
    wxButton* stop_ = nullptr;
    wxTextCtrl* localTime_ = nullptr;
    wxTextCtrl* serverTime_ = nullptr;
    wxTextCtrl* diffTime_ = nullptr;
    wxComboBox* server_ = nullptr;
    wxButton* getTime_ = nullptr;
    wxButton* setTime_ = nullptr;
};
