// The lunar calculator: conversions at the edges of the table, leap months,
// solar terms, the texts as GBK bytes, and a sweep over the whole range.
#include "calendar/ChineseLunar.h"

#include <gtest/gtest.h>

#include <wx/datetime.h>
#include <wx/strconv.h>
#include <wx/string.h>

#include <string>

namespace {

// Expected texts are written in UTF-8 here and encoded by the toolkit's own
// GBK converter, so the calculator's byte tables are checked independently.
std::string Gbk(const char* utf8) {
    static wxCSConv gbk("GBK");
    const wxCharBuffer bytes = wxString::FromUTF8(utf8).mb_str(gbk);
    return std::string(bytes.data(), bytes.length());
}

struct ConversionCase {
    int year, month, day;
    bool valid;
    int lunarYear, lunarMonth, lunarDay;
    bool leap;
    const char* text0;  // month and day
    const char* text1;  // calendar cell
    const char* text2;  // year, month and day
};

const ConversionCase kConversions[] = {
    // The ends of the table.
    {1900, 1, 30, false, 0, 0, 0, false, "", "", ""},
    {1899, 12, 31, false, 0, 0, 0, false, "", "", ""},
    {2101, 1, 1, false, 0, 0, 0, false, "", "", ""},
    {1900, 1, 31, true, 1900, 1, 1, false, "正月初一", "正月", "一九零零年正月初一"},
    {2100, 12, 31, true, 2100, 12, 1, false, "腊月初一", "腊月", "二一零零年腊月初一"},
    // Not calendar dates.
    {2023, 2, 29, false, 0, 0, 0, false, "", "", ""},
    {2024, 4, 31, false, 0, 0, 0, false, "", "", ""},
    {2024, 13, 1, false, 0, 0, 0, false, "", "", ""},
    {2024, 0, 10, false, 0, 0, 0, false, "", "", ""},
    {2024, 5, 0, false, 0, 0, 0, false, "", "", ""},
    // A new year and the last day of the year before it.
    {2024, 2, 10, true, 2024, 1, 1, false, "正月初一", "正月", "二零二四年正月初一"},
    {2024, 2, 9, true, 2023, 12, 30, false, "腊月三十", "三十", "二零二三年腊月三十"},
    {2024, 2, 24, true, 2024, 1, 15, false, "正月十五", "十五", "二零二四年正月十五"},
    // A small leap month 2; the cell text shows the leap mark only with the month.
    {2023, 3, 21, true, 2023, 2, 30, false, "二月三十", "三十", "二零二三年二月三十"},
    {2023, 3, 22, true, 2023, 2, 1, true, "闰二月初一", "闰二月", "二零二三年闰二月初一"},
    {2023, 3, 23, true, 2023, 2, 2, true, "闰二月初二", "初二", "二零二三年闰二月初二"},
    {2023, 4, 20, true, 2023, 3, 1, false, "三月初一", "三月", "二零二三年三月初一"},
    // A small leap month 4 (the 2021 entry does not mark it big).
    {2020, 6, 20, true, 2020, 4, 29, true, "闰四月廿九", "廿九", "二零二零年闰四月廿九"},
    {2020, 6, 21, true, 2020, 5, 1, false, "五月初一", "五月", "二零二零年五月初一"},
    // A big leap month whose length comes from the 1915 entry.
    {1914, 7, 22, true, 1914, 5, 30, true, "闰五月三十", "三十", "一九一四年闰五月三十"},
    {1914, 7, 23, true, 1914, 6, 1, false, "六月初一", "六月", "一九一四年六月初一"},
    // Leap month 11, running into the next Gregorian year.
    {2033, 12, 22, true, 2033, 11, 1, true, "闰十一月初一", "闰十一月", "二零三三年闰十一月初一"},
    {2034, 1, 19, true, 2033, 11, 29, true, "闰十一月廿九", "廿九", "二零三三年闰十一月廿九"},
    {2034, 1, 20, true, 2033, 12, 1, false, "腊月初一", "腊月", "二零三三年腊月初一"},
    {2017, 7, 23, true, 2017, 6, 1, true, "闰六月初一", "闰六月", "二零一七年闰六月初一"},
};

TEST(ChineseLunar, ConvertsTheEdgeCasesOfTheTable) {
    ChineseLunar lunar;
    for (const ConversionCase& c : kConversions) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(lunar.SetSolarDate(c.year, c.month, c.day, 1), c.valid);
        EXPECT_EQ(lunar.isValid, c.valid);
        EXPECT_EQ(lunar.solarYear, c.year);
        EXPECT_EQ(lunar.solarMonth, c.month);
        EXPECT_EQ(lunar.solarDay, c.day);
        EXPECT_EQ(lunar.lunarYear, c.lunarYear);
        EXPECT_EQ(lunar.lunarMonth, c.lunarMonth);
        EXPECT_EQ(lunar.lunarDay, c.lunarDay);
        EXPECT_EQ(lunar.isLeapMonth, c.leap);
        EXPECT_EQ(lunar.GetLunarText(0), Gbk(c.text0)) << c.text0;
        EXPECT_EQ(lunar.GetLunarText(1), Gbk(c.text1)) << c.text1;
        EXPECT_EQ(lunar.GetLunarText(2), Gbk(c.text2)) << c.text2;
        EXPECT_EQ(lunar.GetLunarText(3), "");
        EXPECT_EQ(lunar.GetLunarText(-1), "");
    }
}

TEST(ChineseLunar, ConstructorConvertsOnlyWithAMethod) {
    const ChineseLunar converted(2023, 3, 22, 1);
    EXPECT_TRUE(converted.isValid);
    EXPECT_EQ(converted.GetLunarText(0), Gbk("闰二月初一"));

    const ChineseLunar stored(2023, 3, 22, 0);
    EXPECT_FALSE(stored.isValid);
    EXPECT_EQ(stored.lunarMonth, 0);
    EXPECT_EQ(stored.GetLunarText(2), "");
    // The solar texts need no conversion.
    EXPECT_EQ(stored.GetGanZhiYearText(), Gbk("癸卯年 【兔年】"));
}

TEST(ChineseLunar, ReusedObjectKeepsNoStaleLunarDate) {
    ChineseLunar lunar(2024, 2, 10, 1);
    ASSERT_TRUE(lunar.isValid);

    EXPECT_TRUE(lunar.SetSolarDate(2024, 2, 4, 0));
    EXPECT_FALSE(lunar.isValid);
    EXPECT_EQ(lunar.lunarYear, 0);
    EXPECT_EQ(lunar.GetLunarText(1), "");
    EXPECT_EQ(lunar.GetSolarTermText(), Gbk("立春"));

    ASSERT_TRUE(lunar.SetSolarDate(2024, 2, 10, 1));
    EXPECT_FALSE(lunar.SetSolarDate(2101, 1, 1, 1));
    EXPECT_EQ(lunar.lunarYear, 0);
    EXPECT_EQ(lunar.lunarMonth, 0);
    EXPECT_EQ(lunar.lunarDay, 0);
    EXPECT_EQ(lunar.GetLunarText(0), "");

    // Only the table method is known.
    ASSERT_TRUE(lunar.SetSolarDate(2024, 2, 10, 1));
    EXPECT_FALSE(lunar.Convert(2));
    EXPECT_FALSE(lunar.isValid);
    EXPECT_EQ(lunar.lunarMonth, 0);
    EXPECT_TRUE(lunar.Convert(1));
    EXPECT_EQ(lunar.lunarMonth, 1);
}

TEST(ChineseLunar, NewYearsFallOnPublishedDates) {
    const struct {
        int year, month, day;
    } newYears[] = {
        {1901, 2, 19}, {1950, 2, 17}, {2000, 2, 5},  {2020, 1, 25},
        {2021, 2, 12}, {2022, 2, 1},  {2023, 1, 22}, {2024, 2, 10},
        {2025, 1, 29}, {2026, 2, 17}, {2050, 1, 23}, {2100, 2, 9},
    };
    ChineseLunar lunar;
    for (const auto& n : newYears) {
        SCOPED_TRACE(testing::Message() << n.year << "-" << n.month << "-" << n.day);
        ASSERT_TRUE(lunar.SetSolarDate(n.year, n.month, n.day, 1));
        EXPECT_EQ(lunar.lunarYear, n.year);
        EXPECT_EQ(lunar.lunarMonth, 1);
        EXPECT_EQ(lunar.lunarDay, 1);
        EXPECT_FALSE(lunar.isLeapMonth);

        const wxDateTime eve = wxDateTime(n.day, wxDateTime::Month(n.month - 1), n.year) - wxDateSpan::Day();
        ASSERT_TRUE(lunar.SetSolarDate(eve.GetYear(), eve.GetMonth() + 1, eve.GetDay(), 1));
        EXPECT_EQ(lunar.lunarYear, n.year - 1);
        EXPECT_EQ(lunar.lunarMonth, 12);
    }
}

TEST(ChineseLunar, LunarYearLengths) {
    EXPECT_EQ(ChineseLunar::GetLunarYearDays(1900), 384);
    EXPECT_EQ(ChineseLunar::GetLunarYearDays(2024), 354);
    EXPECT_EQ(ChineseLunar::GetLunarYearDays(2023), 384);
    EXPECT_EQ(ChineseLunar::GetLunarYearDays(1899), 0);
    EXPECT_EQ(ChineseLunar::GetLunarYearDays(2101), 0);
}

// The days on which the sun reaches each term in Beijing time; 2024 处暑
// comes at 22:55, within an hour of midnight.
TEST(ChineseLunar, SolarTermDaysOf2000And2024) {
    const int days2024[24] = {6, 20, 4, 19, 5, 20, 4, 19, 5, 20, 5, 21,
                              6, 22, 7, 22 /* 22:55 */, 7, 22, 8, 23, 7, 22, 6, 21};
    const int days2000[24] = {6, 21, 4, 19, 5, 20, 4, 20, 5, 21, 5, 21,
                              7, 22, 7, 23, 7, 23, 8, 23, 7, 22, 7, 21};
    for (int term = 0; term < 24; ++term) {
        SCOPED_TRACE(term);
        EXPECT_EQ(ChineseLunar::GetSolarTermDay(2024, term), days2024[term]);
        EXPECT_EQ(ChineseLunar::GetSolarTermDay(2000, term), days2000[term]);
        EXPECT_EQ(ChineseLunar::GetSolarTermDay(1899, term), 0);
        EXPECT_EQ(ChineseLunar::GetSolarTermDay(2101, term), 0);
    }
    // 2023 霜降 falls at 00:20 on the 24th, just after midnight, Beijing time.
    EXPECT_EQ(ChineseLunar::GetSolarTermDay(2023, 19), 24);
    EXPECT_EQ(ChineseLunar::GetSolarTermDay(2024, 24), 0);
    EXPECT_EQ(ChineseLunar::GetSolarTermDay(2024, -1), 0);
}

TEST(ChineseLunar, SolarTermTexts) {
    const struct {
        int year, month, day;
        const char* text;
    } cases[] = {
        {2024, 2, 4, "立春"},  {2024, 2, 19, "雨水"}, {2024, 2, 5, ""},
        {2024, 12, 6, "大雪"}, {2024, 12, 21, "冬至"}, {2024, 1, 6, "小寒"},
        {2023, 10, 24, "霜降"}, {2023, 10, 23, ""},    {2000, 7, 7, "小暑"},
        // Moments close to midnight, Beijing time: 芒种 2026 at 23:48 on
        // the 5th, 夏至 2023 at 22:58 on the 21st, 冬至 2017 at 00:28 on the 22nd.
        {2026, 6, 5, "芒种"},  {2026, 6, 6, ""},      {2023, 6, 21, "夏至"},
        {2023, 6, 22, ""},     {2017, 12, 22, "冬至"}, {2017, 12, 21, ""},
        {1899, 12, 22, ""},     {1899, 1, 0, ""},      {2024, 13, 6, ""},
    };
    ChineseLunar lunar;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        lunar.SetSolarDate(c.year, c.month, c.day, 0);
        EXPECT_EQ(lunar.GetSolarTermText(), Gbk(c.text)) << c.text;
    }
}

// The stem-branch year is the lunar year's: until the lunar new year the
// year before, converted or not.
TEST(ChineseLunar, StemBranchYearFollowsTheLunarYear) {
    const struct {
        int year, month, day;
        const char* text;
    } cases[] = {
        {2024, 6, 1, "甲辰年 【龙年】"},
        {2025, 1, 15, "甲辰年 【龙年】"},  // before the lunar new year of 29 January
        {2025, 1, 29, "乙巳年 【蛇年】"},
        {2025, 12, 31, "乙巳年 【蛇年】"},
        {2026, 2, 16, "乙巳年 【蛇年】"},  // 除夕, 腊月廿九
        {2026, 2, 17, "丙午年 【马年】"},  // 春节
        {1984, 3, 1, "甲子年 【鼠年】"},
        {1900, 1, 1, "己亥年 【猪年】"},  // before the table's first day, lunar 1899
        {1900, 1, 31, "庚子年 【鼠年】"},
        {2043, 5, 5, "癸亥年 【猪年】"},
        {2101, 1, 1, "辛酉年 【鸡年】"},  // past the table: the solar year
        {0, 1, 1, "NANA年 【NA年】"},
    };
    ChineseLunar lunar;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        for (int method : {0, 1}) {
            lunar.SetSolarDate(c.year, c.month, c.day, method);
            EXPECT_EQ(lunar.GetGanZhiYearText(), Gbk(c.text)) << c.text << ", method " << method;
        }
    }
}

TEST(ChineseLunar, NumberAndDateTexts) {
    EXPECT_EQ(ChineseLunar::NumberToChinese(0), "");
    EXPECT_EQ(ChineseLunar::NumberToChinese(2024), Gbk("二零二四"));
    EXPECT_EQ(ChineseLunar::NumberToChinese(2005), Gbk("二零零五"));
    EXPECT_EQ(ChineseLunar::NumberToChinese(10), Gbk("一零"));
    EXPECT_EQ(ChineseLunar::NumberToChinese(1234567890), Gbk("一二三四五六七八九零"));

    EXPECT_EQ(ChineseLunar::FormatLunarDate(0, 0, 0, true), "");
    EXPECT_EQ(ChineseLunar::FormatLunarDate(2024, 0, 0, true), Gbk("二零二四年"));
    EXPECT_EQ(ChineseLunar::FormatLunarDate(0, 0, 5, true), Gbk("初五"));
    EXPECT_EQ(ChineseLunar::FormatLunarDate(0, 11, 0, true), Gbk("闰十一月"));
    EXPECT_EQ(ChineseLunar::FormatLunarDate(0, 10, 20, false), Gbk("十月二十"));
    EXPECT_EQ(ChineseLunar::FormatLunarDate(1999, 12, 10, false), Gbk("一九九九年腊月初十"));
    EXPECT_EQ(ChineseLunar::FormatLunarDate(0, 13, 31, false), "");
}

// Every day of the range: the lunar date moves on by one day or starts the
// next month, months have 29 or 30 days, years have GetLunarYearDays days,
// and every Gregorian month holds its two solar terms.
TEST(ChineseLunar, SweepOverTheWholeRange) {
    const wxDateTime last(31, wxDateTime::Dec, 2100);
    wxDateTime day(31, wxDateTime::Jan, 1900);
    ChineseLunar lunar;
    ChineseLunar previous(1900, 1, 31, 1);
    ASSERT_TRUE(previous.isValid);
    ASSERT_EQ(previous.lunarYear, 1900);
    ASSERT_EQ(previous.lunarMonth, 1);
    ASSERT_EQ(previous.lunarDay, 1);

    int daysInYear = 1;
    int monthsInYear = 1;
    int leapMonthsInYear = 0;
    int termDaysInMonth = 0;

    // Stops at the first day that fails, which the trace names.
    for (day += wxDateSpan::Day(); day <= last && !HasFailure(); day += wxDateSpan::Day()) {
        const int y = day.GetYear();
        const int m = day.GetMonth() + 1;
        const int d = day.GetDay();
        SCOPED_TRACE(testing::Message() << y << "-" << m << "-" << d);

        ASSERT_TRUE(lunar.SetSolarDate(y, m, d, 1));
        EXPECT_EQ(ChineseLunar::GetDayOfYear(y, m, d), day.GetDayOfYear());
        EXPECT_EQ(ChineseLunar::GetDayOfYear(y, m, 0),
                  wxDateTime::GetNumberOfDays(day.GetMonth(), y));

        if (lunar.lunarDay != 1) {
            EXPECT_EQ(lunar.lunarYear, previous.lunarYear);
            EXPECT_EQ(lunar.lunarMonth, previous.lunarMonth);
            EXPECT_EQ(lunar.isLeapMonth, previous.isLeapMonth);
            EXPECT_EQ(lunar.lunarDay, previous.lunarDay + 1);
            ++daysInYear;
        } else {
            EXPECT_TRUE(previous.lunarDay == 29 || previous.lunarDay == 30) << previous.lunarDay;
            if (lunar.lunarYear != previous.lunarYear) {
                EXPECT_EQ(lunar.lunarYear, previous.lunarYear + 1);
                EXPECT_EQ(lunar.lunarMonth, 1);
                EXPECT_FALSE(lunar.isLeapMonth);
                EXPECT_EQ(previous.lunarMonth, 12);
                EXPECT_EQ(daysInYear, ChineseLunar::GetLunarYearDays(previous.lunarYear))
                    << "lunar year " << previous.lunarYear;
                EXPECT_EQ(monthsInYear, 12 + leapMonthsInYear);
                EXPECT_LE(leapMonthsInYear, 1);
                daysInYear = 0;
                monthsInYear = 0;
                leapMonthsInYear = 0;
            } else if (lunar.isLeapMonth) {
                // A leap month repeats the regular month before it.
                EXPECT_FALSE(previous.isLeapMonth);
                EXPECT_EQ(lunar.lunarMonth, previous.lunarMonth);
                ++leapMonthsInYear;
            } else {
                EXPECT_EQ(lunar.lunarMonth, previous.lunarMonth + 1);
            }
            ++daysInYear;
            ++monthsInYear;
        }

        if (!lunar.GetSolarTermText().empty()) ++termDaysInMonth;
        if (d == ChineseLunar::GetDayOfYear(y, m, 0)) {
            EXPECT_EQ(termDaysInMonth, 2);
            termDaysInMonth = 0;
        }

        previous = lunar;
    }
    if (HasFailure()) return;
    // The range ends on the first day of the last month of lunar year 2100.
    EXPECT_EQ(previous.lunarYear, 2100);
    EXPECT_EQ(previous.lunarMonth, 12);
    EXPECT_EQ(previous.lunarDay, 1);
}

}  // namespace
