#include "platform/WallClockAlarm.h"

#include <glib-unix.h>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

WallClockAlarm::WallClockAlarm(std::function<void()> ring) : ring_(std::move(ring)) {
    fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0)
        source_ = g_unix_fd_add(
            fd_, G_IO_IN,
            [](gint, GIOCondition, gpointer self) -> gboolean {
                static_cast<WallClockAlarm*>(self)->OnReady();
                return G_SOURCE_CONTINUE;
            },
            this);
}

WallClockAlarm::~WallClockAlarm() {
    if (source_) g_source_remove(source_);
    if (fd_ >= 0) close(fd_);
}

bool WallClockAlarm::RingAt(std::time_t when) {
    if (fd_ < 0) return false;
    // An absolute time of the real-time clock: reached also while the machine
    // slept; a clock set meanwhile cancels the wait, which rings too.
    itimerspec spec{};
    spec.it_value.tv_sec = when > 0 ? when : 1;
    set_ = timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
    return set_;
}

void WallClockAlarm::Cancel() {
    if (fd_ < 0) return;
    const itimerspec off{};
    timerfd_settime(fd_, 0, &off, nullptr);
    set_ = false;
    // A ring already due is dropped.
    std::uint64_t expirations = 0;
    while (read(fd_, &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }
}

void WallClockAlarm::OnReady() {
    std::uint64_t expirations = 0;
    ssize_t got;
    do {
        got = read(fd_, &expirations, sizeof expirations);
    } while (got < 0 && errno == EINTR);
    // Nothing to read: woken for an alarm already cancelled.
    if (got < 0 && errno != ECANCELED) return;
    set_ = false;
    if (ring_) ring_();
}
