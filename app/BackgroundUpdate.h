// The background worker: runs one background tick on a thread of its own at
// start-up and at every update timer event, and tells the main dialog about a
// new day through a queued event.
#pragma once

#include "app/BackgroundTick.h"

#include <wx/event.h>
#include <wx/thread.h>

#include <atomic>
#include <memory>

/// Posted to the owner, with id BackgroundUpdate::ID_DAYCHANGED and the
/// owner as event object, when a tick finds that the date has changed;
/// BackgroundUpdate::ChangedDay reads the new day from it.
wxDECLARE_EVENT(dayChangedEvent, wxCommandEvent);

class BackgroundUpdate : public wxThreadHelper {
public:
    /// The one id the day-changed event carries.
    static constexpr int ID_DAYCHANGED = wxID_HIGHEST + 1;

    /// A worker whose ticks use `ipInfo`, read the date from `clock` (on
    /// the worker's thread) and post to `owner`; all three must outlive it.
    BackgroundUpdate(wxEvtHandler* owner, CIpInfo& ipInfo, const Clock& clock = Clock::System());
    /// The same over any IP source.
    BackgroundUpdate(wxEvtHandler* owner, TickIpSource& ip, const Clock& clock = Clock::System());
    /// Waits for a run still in progress (its network request gives up
    /// within the client's time-out), then discards the thread.
    ~BackgroundUpdate() override;

    BackgroundUpdate(const BackgroundUpdate&) = delete;
    BackgroundUpdate& operator=(const BackgroundUpdate&) = delete;

    /// Discards the ended previous thread and runs one tick over `snapshot`
    /// on a new joinable thread. False, starting nothing, while the previous
    /// run is still in progress (that run stands for this one) or when no
    /// thread can be made.
    bool Start(const TickSnapshot& snapshot);
    /// Whether a run is in progress.
    bool IsRunning() const { return running_; }
    /// Waits until the run in progress, if any, has ended. GUI thread only.
    void Finish();

    /// The new day a dayChangedEvent carries (local date at 00:00).
    static wxDateTime ChangedDay(const wxCommandEvent& event);

protected:
    wxThread::ExitCode Entry() override;

private:
    void PostDayChanged(const wxDateTime& day);

    wxEvtHandler* owner_;
    std::unique_ptr<TickIpSource> ownSource_;
    TickIpSource& ip_;
    const Clock& clock_;
    std::unique_ptr<BackgroundTick> tick_;
    std::atomic<bool> running_{false};
    // A thread was started and not yet waited for (GUI thread only).
    bool joinable_ = false;
};
