/*
 * Reads the public holidays on a worker thread and delivers them on the GUI thread through the
 * receiver's CallAfter. The thread, the posted call and the loader share one Shared block through
 * shared_ptr copies, so it outlives each of them. The destructor nulls the receiver under the
 * mutex, which drops a result not yet delivered, then sets stop and joins.
 */
#include "app/HolidayLoader.h"

#include "calendar/PublicHolidays.h"

#include <wx/event.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

struct HolidayLoader::Shared {
    std::mutex mutex;
    wxEvtHandler* receiver = nullptr;  // null once the loader is gone
    Done done;
    std::atomic<bool> stop{false};
};

HolidayLoader::HolidayLoader(wxEvtHandler& receiver, std::vector<wxString> shippedFolders, wxString userFolder,
                             Done done)
    : shared_(std::make_shared<Shared>()) {
    shared_->receiver = &receiver;
    shared_->done = std::move(done);
    // The thread owns copies of everything it reads.
    for (wxString& folder : shippedFolders) folder = folder.Clone();
    thread_ = std::thread([shared = shared_, shipped = std::move(shippedFolders), user = userFolder.Clone()] {
        auto holidays = std::make_shared<const PublicHolidays>(PublicHolidays::Load(
            shipped, user, [](const wxString& line) { std::fprintf(stderr, "%s\n", line.utf8_str().data()); },
            &shared->stop));
        // The lock is held across CallAfter, so the destructor cannot clear the receiver between
        // this check and the post.
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (!shared->receiver) return;
        shared->receiver->CallAfter([shared, holidays] {
            Done done;
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                // Checked again because the loader may be gone when the call runs; `done` is
                // copied here and runs outside the lock.
                if (!shared->receiver) return;
                done = shared->done;
            }
            done(holidays);
        });
    });
}

HolidayLoader::~HolidayLoader() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->receiver = nullptr;
    }
    shared_->stop = true;
    thread_.join();
}
