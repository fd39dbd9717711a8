// The alarm at a time of the wall clock, rung from the main loop.
#include "platform/WallClockAlarm.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>

namespace {

// Runs the main loop until `done` holds; false after 5 s without.
bool RunUntil(const std::function<bool()>& done) {
    bool late = false;
    const guint guard = g_timeout_add(
        5000,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &late);
    while (!done() && !late) g_main_context_iteration(nullptr, TRUE);
    if (!late) g_source_remove(guard);
    return done();
}

// The wall clock to the second, read finely (time() may lag a moment behind).
double Now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

struct Counted {
    int rings = 0;
    double rangAt = 0;
    WallClockAlarm alarm{[this] {
        ++rings;
        rangAt = Now();
    }};
};

}  // namespace

TEST(WallClockAlarm, rings_once_when_the_clock_reaches_the_time_and_can_be_set_again) {
    Counted a;
    const std::time_t when = std::time(nullptr) + 1;
    ASSERT_TRUE(a.alarm.RingAt(when));
    EXPECT_TRUE(a.alarm.IsSet());
    ASSERT_TRUE(RunUntil([&] { return a.rings == 1; }));
    EXPECT_GE(a.rangAt, static_cast<double>(when));
    EXPECT_FALSE(a.alarm.IsSet());

    // Set again from its own ring, as a daily alarm is.
    Counted b;
    ASSERT_TRUE(b.alarm.RingAt(std::time(nullptr) + 1));
    ASSERT_TRUE(a.alarm.RingAt(std::time(nullptr) + 1));
    ASSERT_TRUE(RunUntil([&] { return b.rings == 1 && a.rings == 2; }));
    EXPECT_EQ(a.rings, 2);
}

TEST(WallClockAlarm, a_time_passed_rings_at_once) {
    Counted a;
    ASSERT_TRUE(a.alarm.RingAt(std::time(nullptr) - 3600));
    EXPECT_TRUE(RunUntil([&] { return a.rings == 1; }));
}

TEST(WallClockAlarm, a_new_time_replaces_the_old_one_and_cancel_stops_it) {
    Counted replaced, cancelled, witness;
    ASSERT_TRUE(replaced.alarm.RingAt(std::time(nullptr) - 10));
    const std::time_t later = std::time(nullptr) + 1;
    ASSERT_TRUE(replaced.alarm.RingAt(later));
    ASSERT_TRUE(cancelled.alarm.RingAt(std::time(nullptr) - 10));
    cancelled.alarm.Cancel();
    EXPECT_FALSE(cancelled.alarm.IsSet());

    ASSERT_TRUE(witness.alarm.RingAt(later + 1));
    ASSERT_TRUE(RunUntil([&] { return witness.rings == 1; }));
    EXPECT_EQ(replaced.rings, 1);
    EXPECT_GE(replaced.rangAt, static_cast<double>(later));
    EXPECT_EQ(cancelled.rings, 0);
}
