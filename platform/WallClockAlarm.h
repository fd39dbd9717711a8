// A wake-up at a time of the wall clock, for work due at a time of day (the
// new date at midnight). Unlike a timer, it counts the time the machine
// slept, and it rings at once when the clock is set, so that nothing waits
// past its time and nothing needs to look at the clock in between.
#pragma once

#include <ctime>
#include <functional>

class WallClockAlarm {
public:
    /// `ring` is called on the GUI thread, from the main loop.
    explicit WallClockAlarm(std::function<void()> ring);
    ~WallClockAlarm();

    WallClockAlarm(const WallClockAlarm&) = delete;
    WallClockAlarm& operator=(const WallClockAlarm&) = delete;

    /// Rings once when the wall clock reaches `when` (at once when that has
    /// passed), or as soon as the clock is set before then; replaces an
    /// alarm set before. False when the system gives no alarm.
    bool RingAt(std::time_t when);
    /// No ring until the next RingAt.
    void Cancel();
    /// Whether an alarm is set and has not rung.
    bool IsSet() const { return set_; }

private:
    void OnReady();

    std::function<void()> ring_;
    int fd_ = -1;
    unsigned source_ = 0;
    bool set_ = false;
};
