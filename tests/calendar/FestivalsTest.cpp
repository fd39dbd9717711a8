// The festival of a day: lunar festivals (never in a leap month), 除夕 on the
// 29th or the 30th, fixed Gregorian days, 母亲节 and 父亲节 by weekday, and the
// lunar festival first where two meet.
#include "calendar/ChineseLunar.h"
#include "calendar/Festivals.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FestivalCase {
    int year, month, day;
    const char* name;  // English source text, or empty
};

const FestivalCase kFestivals[] = {
    // 除夕 on a twelfth month of 29 days (2026) and of 30 days (2024); the
    // 29th of a 30-day month is none.
    {2026, 2, 16, "Chinese New Year's Eve"},
    {2026, 2, 17, "Spring Festival"},
    {2024, 2, 9, "Chinese New Year's Eve"},
    {2024, 2, 8, ""},
    // The last day of a solar month: 春节 2022 fell on 1 February.
    {2022, 1, 31, "Chinese New Year's Eve"},
    {2024, 2, 10, "Spring Festival"},
    {2024, 2, 24, "Lantern Festival"},
    {2024, 3, 11, "Dragon Raises Its Head"},
    {2024, 6, 10, "Dragon Boat Festival"},
    {2024, 8, 10, "Qixi Festival"},
    {2024, 8, 18, "Ghost Festival"},
    {2024, 9, 17, "Mid-Autumn Festival"},
    {2024, 10, 11, "Double Ninth Festival"},
    {2024, 1, 18, "Laba Festival"},
    {2024, 2, 2, "Little New Year"},
    // Leap months repeat the month's number but keep no festival: 闰二月初二
    // of 2023 and 闰七月初七 of 2006.
    {2023, 2, 21, "Dragon Raises Its Head"},
    {2023, 3, 23, ""},
    {2006, 7, 31, "Qixi Festival"},
    {2006, 8, 30, ""},
    // 中秋节 and 国庆节 on one day: the lunar one.
    {2020, 10, 1, "Mid-Autumn Festival"},
    {2024, 10, 1, "National Day"},
    {2024, 1, 1, "New Year's Day"},
    {2024, 2, 14, "Valentine's Day"},
    {2024, 3, 8, "Women's Day"},
    {2024, 3, 12, "Arbor Day"},
    {2024, 5, 1, "Labour Day"},
    {2024, 5, 4, "Youth Day"},
    {2024, 6, 1, "Children's Day"},
    {2024, 7, 1, "Party Founding Day"},
    {2024, 8, 1, "Army Day"},
    {2024, 9, 10, "Teachers' Day"},
    {2024, 12, 25, "Christmas Day"},
    // The second Sunday of May, the third of June; not the Sundays around them.
    {2026, 5, 10, "Mother's Day"},
    {2026, 5, 3, ""},
    {2026, 5, 17, ""},
    {2026, 6, 21, "Father's Day"},
    {2026, 6, 14, ""},
    {2024, 5, 12, "Mother's Day"},
    {2024, 6, 16, "Father's Day"},
    // No lunar date before the table: only the Gregorian festivals.
    {1900, 1, 1, "New Year's Day"},
    {2024, 4, 4, ""},  // 清明 is a solar term and shows as one
};

TEST(Festivals, EachDayHasItsFestival) {
    ChineseLunar lunar;
    for (const FestivalCase& c : kFestivals) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        lunar.SetSolarDate(c.year, c.month, c.day, 1);
        const char* name = Festivals::NameOf(lunar);
        EXPECT_EQ(std::string(name ? name : ""), c.name);
    }
}

TEST(Festivals, LunarFestivalsNeedTheConversion) {
    // Stored without converting, 2026-02-17 knows no lunar date.
    const ChineseLunar stored(2026, 2, 17, 0);
    EXPECT_EQ(Festivals::NameOf(stored), nullptr);
    const ChineseLunar invalid(2024, 13, 40, 1);
    EXPECT_EQ(Festivals::NameOf(invalid), nullptr);
}

}  // namespace
