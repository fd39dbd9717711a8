#include "app/BackgroundUpdate.h"

#include <utility>

wxDEFINE_EVENT(dayChangedEvent, wxCommandEvent);

namespace {

// The day travels in the event's integer as yyyymmdd: a plain value, no
// shared object between the threads.
int EncodeDay(const wxDateTime& day) {
    return day.GetYear() * 10000 + (day.GetMonth() + 1) * 100 + day.GetDay();
}

}  // namespace

BackgroundUpdate::BackgroundUpdate(wxEvtHandler* owner, CIpInfo& ipInfo, const Clock& clock)
    : wxThreadHelper(wxTHREAD_JOINABLE),
      owner_(owner),
      ownSource_(std::make_unique<CIpInfoTickSource>(ipInfo)),
      ip_(*ownSource_),
      clock_(clock) {}

BackgroundUpdate::BackgroundUpdate(wxEvtHandler* owner, TickIpSource& ip, const Clock& clock)
    : wxThreadHelper(wxTHREAD_JOINABLE), owner_(owner), ip_(ip), clock_(clock) {}

BackgroundUpdate::~BackgroundUpdate() {
    // The thread object may only go once its thread has ended; the base
    // class would otherwise cancel it in the middle of its work.
    Finish();
}

bool BackgroundUpdate::Start(const TickSnapshot& snapshot) {
    if (running_) return false;
    Finish();
    tick_ = std::make_unique<BackgroundTick>(
        snapshot, ip_, [this](const wxDateTime& day) { PostDayChanged(day); }, clock_);
    if (CreateThread(wxTHREAD_JOINABLE) != wxTHREAD_NO_ERROR) return false;
    running_ = true;
    if (GetThread()->Run() != wxTHREAD_NO_ERROR) {
        running_ = false;
        // Lets the created but unstarted thread end without running the tick.
        GetThread()->Delete();
        joinable_ = true;
        return false;
    }
    joinable_ = true;
    return true;
}

void BackgroundUpdate::Finish() {
    if (!joinable_) return;
    GetThread()->Wait(wxTHREAD_WAIT_BLOCK);
    joinable_ = false;
}

wxThread::ExitCode BackgroundUpdate::Entry() {
    tick_->Run();
    running_ = false;
    return nullptr;
}

void BackgroundUpdate::PostDayChanged(const wxDateTime& day) {
    auto* event = new wxCommandEvent(dayChangedEvent, ID_DAYCHANGED);
    event->SetEventObject(owner_);
    event->SetInt(EncodeDay(day));
    wxQueueEvent(owner_, event);
}

wxDateTime BackgroundUpdate::ChangedDay(const wxCommandEvent& event) {
    const int value = event.GetInt();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(value % 100),
                      static_cast<wxDateTime::Month>(value / 100 % 100 - 1), value / 10000);
}
