// The one way out of the program for every exit request: the tray's "Exit",
// a termination signal at the end of the session, the last window closed.
#pragma once

#include <wx/event.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <vector>

class wxDialog;

/// Ends the program from wherever the user is. A request first ends the
/// nested loop that is running (popup menus are cancelled, modal dialogs
/// closed as their close button would, message boxes dismissed), innermost
/// first, one at a time as each returns; the close action runs once control
/// is back in the main loop, so nothing is deleted under a running loop.
/// Create it on the GUI thread before any modal dialog can open.
class OrderlyExit : public wxEvtHandler, private wxModalDialogHook {
public:
    /// How often a waiting exit looks at the nested loops, in milliseconds.
    static constexpr int kStepMs = 20;

    /// `close` is the program's ordinary close path; it runs once.
    explicit OrderlyExit(std::function<void()> close);
    ~OrderlyExit() override;
    OrderlyExit(const OrderlyExit&) = delete;
    OrderlyExit& operator=(const OrderlyExit&) = delete;

    /// Asks for the exit. Safe from any handler on the GUI thread, inside a
    /// nested loop too, and more than once. From now on a modal dialog that
    /// is about to open returns wxID_CANCEL without showing, and log messages
    /// go to standard error instead of into a box (see ExitAwareLog).
    void Request();
    bool IsRequested() const { return requested_; }
    /// Whether the close action has run.
    bool HasClosed() const { return closed_; }

private:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;
    void OnStep(wxTimerEvent& event);
    void EndInnermostLoop();
    wxDialog* InnermostDialog();

    std::function<void()> close_;
    // The modal dialogs whose loops run, outermost first.
    std::vector<wxWeakRef<wxDialog>> modal_;
    // The dialog last asked to close; it is ended outright if it is still
    // running at the next step (its close handler vetoed).
    wxWeakRef<wxDialog> askedToClose_;
    wxTimer step_;
    bool requested_ = false;
    bool closed_ = false;
};

/// The program's log target: messages are shown in the toolkit's boxes until
/// an exit is requested; from then on they, and those still waiting to be
/// shown, are written to standard error, so that no box can hold the exit.
class ExitAwareLog : public wxLogGui {
public:
    /// Writes what waits and everything logged later to standard error.
    void SendToStandardError();
    void Flush() override;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message,
                     const wxLogRecordInfo& info) override;

private:
    bool toStandardError_ = false;
};
