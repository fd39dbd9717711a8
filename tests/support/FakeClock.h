// A clock the test sets and moves on. It may be read from any thread: the
// background tick reads it on its worker.
#pragma once

#include "core/Clock.h"

#include <mutex>

namespace testsupport {

class FakeClock : public Clock {
public:
    explicit FakeClock(const wxDateTime& now = wxDateTime(1, wxDateTime::May, 2024, 8, 30))
        : now_(now) {}

    wxDateTime Now() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }
    void Set(const wxDateTime& now) {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ = now;
    }
    void Advance(const wxTimeSpan& span) {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ += span;
    }

private:
    mutable std::mutex mutex_;
    wxDateTime now_;
};

/// Local time on a day: month 1-12.
inline wxDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day),
                      static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour),
                      static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

}  // namespace testsupport
