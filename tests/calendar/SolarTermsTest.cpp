// The solar terms on their astronomical moment: published moments from an
// almanac, and every term 1900-2100 against an independent computation
// (tests/calendar/data/solar-terms.tsv, made by
// tools/make_solar_term_reference.js from the npm package lunar-javascript).
#include "calendar/SolarTerms.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <set>
#include <string>
#include <utility>

using testsupport::UtcSeconds;

namespace {

constexpr int kBeijing = 8 * 3600;

std::string Text(double seconds) {
    const std::time_t t = static_cast<std::time_t>(std::llround(seconds));
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::gmtime(&t));
    return text;
}

struct PublishedMoment {
    const char* what;
    int year, term;
    int month, day, hour, minute, second;  // UT
    double tolerance;                      // seconds
};

// The U.S. Naval Observatory's Earth's Seasons (UT, to the minute): our
// moment within 30 s of the truth, plus the half minute of rounding. For 2100
// delta T is a prediction on which almanacs differ by about two minutes.
// Terms that come close to midnight, Beijing time, where a few minutes
// decide the day: from the same tables and, for 2021 冬至, to the second.
const PublishedMoment kPublished[] = {
    {"1900 March equinox", 1900, 5, 3, 21, 1, 39, 0, 60},
    {"1900 June solstice", 1900, 11, 6, 21, 21, 40, 0, 60},
    {"1900 September equinox", 1900, 17, 9, 23, 12, 20, 0, 60},
    {"1900 December solstice", 1900, 23, 12, 22, 6, 41, 0, 60},
    {"2000 March equinox", 2000, 5, 3, 20, 7, 35, 0, 60},
    {"2000 June solstice", 2000, 11, 6, 21, 1, 48, 0, 60},
    {"2000 September equinox", 2000, 17, 9, 22, 17, 28, 0, 60},
    {"2000 December solstice", 2000, 23, 12, 21, 13, 37, 0, 60},
    {"2100 March equinox", 2100, 5, 3, 20, 13, 5, 0, 150},
    {"2100 June solstice", 2100, 11, 6, 21, 5, 33, 0, 150},
    {"2100 September equinox", 2100, 17, 9, 22, 22, 2, 0, 150},
    {"2100 December solstice", 2100, 23, 12, 21, 19, 52, 0, 150},
    {"2026 芒种, Beijing 5 June 23:48", 2026, 10, 6, 5, 15, 48, 0, 60},
    {"2023 夏至, Beijing 21 June 22:58", 2023, 11, 6, 21, 14, 58, 0, 60},
    {"2017 冬至, Beijing 22 December 00:28", 2017, 23, 12, 21, 16, 28, 0, 60},
    {"2021 冬至, Beijing 21 December 23:59:19", 2021, 23, 12, 21, 15, 59, 19, 30},
};

TEST(SolarTerms, MomentsAsTheAlmanacPublishesThem) {
    for (const PublishedMoment& p : kPublished) {
        SCOPED_TRACE(p.what);
        const double published = UtcSeconds(p.year, p.month, p.day, p.hour, p.minute, p.second);
        const double moment = SolarTerms::Moment(p.year, p.term);
        EXPECT_NEAR(moment, published, p.tolerance) << "computed " << Text(moment) << " UT";
        // The day is the day in Beijing time.
        const std::time_t beijing = static_cast<std::time_t>(published) + kBeijing;
        EXPECT_EQ(SolarTerms::Day(p.year, p.term), std::gmtime(&beijing)->tm_mday);
    }
}

TEST(SolarTerms, TheSunAsMeeusComputesIt) {
    // Astronomical Algorithms, example 25.b: 1992-10-13.0 TD, 199°54'21.818".
    EXPECT_NEAR(SolarTerms::ApparentLongitude(2448908.5), 199.0 + 54.0 / 60 + 21.818 / 3600, 0.5 / 3600);
    // Delta T as measured: 1900 about -2.8 s, 1950 29.1 s, 2000 63.8 s.
    EXPECT_NEAR(SolarTerms::DeltaT(1900.0), -2.8, 0.5);
    EXPECT_NEAR(SolarTerms::DeltaT(1950.0), 29.1, 0.5);
    EXPECT_NEAR(SolarTerms::DeltaT(2000.0), 63.8, 0.5);
}

TEST(SolarTerms, OutsideTheYearsOrTermsNothing) {
    for (const auto& [year, term] : {std::pair{1899, 0}, std::pair{2101, 23}, std::pair{2024, -1},
                                     std::pair{2024, 24}}) {
        SCOPED_TRACE(testing::Message() << year << "/" << term);
        EXPECT_EQ(SolarTerms::Day(year, term), 0);
        EXPECT_EQ(SolarTerms::Moment(year, term), 0.0);
    }
}

// Moments that the reference puts within two minutes of midnight, Beijing
// time: there either day is a fair answer.
const std::set<std::pair<int, int>> kNearMidnight = {
    {1911, 8}, {1917, 9}, {1917, 22}, {1923, 3},  {1950, 7},  {1951, 23}, {1979, 1},
    {1984, 13}, {2008, 9}, {2021, 23}, {2051, 5}, {2083, 2}, {2084, 5},
};

TEST(SolarTerms, EveryTermOf1900To2100AgreesWithTheReference) {
    std::ifstream reference(TESSIVAR_SOLAR_TERMS);
    ASSERT_TRUE(reference) << TESSIVAR_SOLAR_TERMS;
    std::set<std::pair<int, int>> seen;
    std::set<std::pair<int, int>> nearMidnight;
    std::string line;
    while (std::getline(reference, line)) {
        if (line.empty() || line[0] == '#') continue;
        int year, term, dateYear, month, day, hour, minute, second;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d-%d-%d %d:%d:%d", &year, &term, &dateYear, &month,
                              &day, &hour, &minute, &second),
                  8)
            << line;
        SCOPED_TRACE(line);
        seen.insert({year, term});
        // Terms 2m - 2 and 2m - 1 fall in month m of their year.
        EXPECT_EQ(dateYear, year);
        EXPECT_EQ(month, term / 2 + 1);

        const double expected = UtcSeconds(year, month, day, hour, minute, second) - kBeijing;
        const double moment = SolarTerms::Moment(year, term);
        // Both computations know delta T until now and predict it after;
        // their predictions part by half a minute by 2050.
        EXPECT_NEAR(moment, expected, year <= 2030 ? 30 : 60) << "computed " << Text(moment + kBeijing);

        const int secondOfDay = hour * 3600 + minute * 60 + second;
        const bool closeToMidnight = secondOfDay < 120 || secondOfDay > 86400 - 120;
        if (closeToMidnight) nearMidnight.insert({year, term});
        const int computedDay = SolarTerms::Day(year, term);
        if (kNearMidnight.count({year, term})) {
            const std::time_t before = static_cast<std::time_t>(expected + kBeijing - 120);
            const std::time_t after = static_cast<std::time_t>(expected + kBeijing + 120);
            const int dayBefore = std::gmtime(&before)->tm_mday;
            const int dayAfter = std::gmtime(&after)->tm_mday;
            EXPECT_TRUE(computedDay == dayBefore || computedDay == dayAfter) << computedDay;
        } else {
            EXPECT_EQ(computedDay, day);
        }
    }
    EXPECT_EQ(seen.size(), 201u * 24u);
    // The list above names every such case, and only those.
    EXPECT_EQ(nearMidnight, kNearMidnight);
}

}  // namespace
