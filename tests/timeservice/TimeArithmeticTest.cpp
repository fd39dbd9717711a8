// The countdown's and Internet time's arithmetic and texts, without a window.
#include "timeservice/Countdown.h"
#include "timeservice/InternetTime.h"

#include <gtest/gtest.h>

namespace {

// FieldValue reads an optional leading space and sign, then digits up to the first non-digit. Text
// with no digits, such as "", "ab" or "-", gives 0.
TEST(CountdownFields, ReadTheLeadingNumberWithItsSign) {
    const struct {
        const char* text;
        long value;
    } cases[] = {{"00", 0}, {"07", 7}, {"90", 90}, {"", 0},   {"ab", 0},
                 {"5x", 5}, {"-5", -5}, {"+3", 3},  {" 4", 4}, {"-", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(countdown::FieldValue(c.text), c.value);
    }
}

// The total is h·3600000 + m·60000 + s·1000 ms, so 99:99:99 is 356400000 + 5940000 + 99000 =
// 362439000, which splits into 100 h 40 min 39 s. Normalising is needed for seconds or minutes
// above 60, or hours above 24, and always when the toggle is set. Exactly 60 or 24 is not
// normalised. Negative fields lower the total but never ask for normalising.
TEST(CountdownFields, OutOfRangeFieldsAreNormalisedAndTheLimitsThemselvesAreNot) {
    const struct {
        const char* name;
        countdown::Fields typed;
        bool toggle;
        int64_t total;
        bool normalise;
        countdown::Fields normal;
    } cases[] = {
        {"90 seconds", {0, 0, 90}, false, 90000, true, {0, 1, 30}},
        {"60 seconds as typed", {0, 0, 60}, false, 60000, false, {0, 1, 0}},
        {"60 minutes as typed", {0, 60, 0}, false, 3600000, false, {1, 0, 0}},
        {"24 hours as typed", {24, 0, 0}, false, 86400000, false, {24, 0, 0}},
        {"61 minutes", {0, 61, 0}, false, 3660000, true, {1, 1, 0}},
        {"25 hours stay hours", {25, 0, 0}, false, 90000000, true, {25, 0, 0}},
        {"99:99:99", {99, 99, 99}, false, 362439000, true, {100, 40, 39}},
        {"toggle set: always", {0, 1, 30}, true, 90000, true, {0, 1, 30}},
        {"negative seconds", {0, 0, -5}, false, -5000, false, {0, 0, -5}},
        {"a negative field lowers the total", {1, -30, 0}, false, 1800000, false, {0, 30, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(countdown::TotalMillis(c.typed), c.total);
        EXPECT_EQ(countdown::NeedsNormalising(c.typed, c.toggle), c.normalise);
        const countdown::Fields normal = countdown::Normalised(c.total);
        EXPECT_EQ(normal.hours, c.normal.hours);
        EXPECT_EQ(normal.minutes, c.normal.minutes);
        EXPECT_EQ(normal.seconds, c.normal.seconds);
    }
}

// Hours are not taken modulo a day, so 362439000 ms shows as 100:40:39. A negative span shows its
// magnitude after a minus sign.
TEST(CountdownDisplay, SpansAreShownWithUnwrappedHoursAndTheirSign) {
    const struct {
        int64_t millis;
        const char* text;
    } cases[] = {{0, "00:00:00"},           {1000, "00:00:01"},        {90000, "00:01:30"},
                 {86400000, "24:00:00"},     {362439000, "100:40:39"},  {-5000, "-00:00:05"},
                 {-3661000, "-01:01:01"}};
    for (const auto& c : cases)
        EXPECT_EQ(countdown::SpanText(c.millis), c.text) << c.millis;
}

TEST(CountdownDisplay, OnlyLessThanAWholeSecondLeftRunsOut) {
    // Of these values only 0 counts as run out; −1000 and −6000 do not.
    EXPECT_TRUE(countdown::RunOut(0));
    EXPECT_FALSE(countdown::RunOut(1000));
    EXPECT_FALSE(countdown::RunOut(-1000));
    EXPECT_FALSE(countdown::RunOut(-6000));
}

// OffsetMillis parses seconds and rounds to milliseconds with halves away from zero: 0.0005 gives
// 1 and −0.0005 gives −1, while 0.0004 gives 0. Text that does not parse gives 0. DiffText shows
// the magnitude with three decimals.
TEST(InternetTimeTexts, OffsetsRoundToMillisecondsAndShowWithoutSign) {
    const struct {
        const char* result;
        int64_t millis;
        const char* diff;
    } cases[] = {
        {"0.000400", 0, "0.000"},        {"-2.500000", -2500, "2.500"},
        {"1.250000", 1250, "1.250"},     {"0.050000", 50, "0.050"},
        {"0.000500", 1, "0.001"},        {"-0.000500", -1, "0.001"},
        {"10.000123", 10000, "10.000"},  {"-3600.999600", -3601000, "3601.000"},
        {"0.000000", 0, "0.000"},        {"not a number", 0, "0.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(internettime::OffsetMillis(c.result), c.millis);
        EXPECT_EQ(internettime::DiffText(c.millis), c.diff);
    }
}

TEST(InternetTimeTexts, TimesAreShownInLocalTime) {
    const wxDateTime when(1, wxDateTime::May, 2024, 8, 30, 5, 999);
    // TimeText drops the 999 ms.
    EXPECT_EQ(internettime::TimeText(when), "2024-05-01 08:30:05");
    // WholeSecond truncates rather than rounds, so 5.999 s stays 5 s.
    EXPECT_EQ(internettime::WholeSecond(when), wxDateTime(1, wxDateTime::May, 2024, 8, 30, 5));
}

TEST(InternetTimeWait, TheTwentySecondsCountFromTheRequestsWholeSecond) {
    const int64_t start = 1714552205000;
    // The wait is 20000 − (now − start) ms, so 25000 ms after the start it is −5000, which is
    // negative and not clamped.
    EXPECT_EQ(internettime::WaitMillisLeft(start, start), 20000);
    EXPECT_EQ(internettime::WaitMillisLeft(start, start + 19000), 1000);
    EXPECT_EQ(internettime::WaitMillisLeft(start, start + 20000), 0);
    EXPECT_LT(internettime::WaitMillisLeft(start, start + 25000), 0);
}

}  // namespace
