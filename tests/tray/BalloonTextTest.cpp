// The balloon's title and body texts, with an address source that answers
// as told and counts what it is asked.
#include "tray/BalloonText.h"

#include "calendar/PublicHolidays.h"

#include "ChineseLocale.h"

#include <gtest/gtest.h>

#include <wx/tokenzr.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

wxDateTime At(int year, int month, int day, int hour = 10) {
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day),
                      static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour));
}

std::vector<wxString> Lines(const wxString& text) {
    std::vector<wxString> lines;
    for (const wxString& line : wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL))
        lines.push_back(line);
    return lines;
}

class FakeAddressSource : public BalloonAddressSource {
public:
    bool AddressesUsable() override {
        ++usableCalls;
        return usable;
    }
    wxString LocalAddressText(bool withPhysical) override {
        ++textCalls;
        askedWithPhysical = withPhysical;
        return withPhysical ? localWithPhysical : local;
    }
    bool InternetIPKnown() override {
        ++knownCalls;
        return known;
    }
    wxString InternetIP() override { return internetIp; }

    bool usable = true;
    wxString local = "192.168.1.5 || 10.0.0.7";
    wxString localWithPhysical = "192.168.1.5 | 00-1A-2B-3C-4D-5E || 10.0.0.7 | 00-1A-2B-3C-4D-5F";
    bool known = true;
    wxString internetIp = "203.0.113.9";

    int usableCalls = 0;
    int textCalls = 0;
    bool askedWithPhysical = false;
    int knownCalls = 0;
};

TEST(BalloonTextTest, TitleNamesTheProgramAndItsVersion) {
    EXPECT_EQ(BalloonTitle("Tessivar"), "Tessivar V1.0.5.32");
}

// In the locale the program runs in, whose full date and time name the
// weekday already: the weekday once, and the seconds only where asked for.
TEST(BalloonTextTest, FirstLineNamesTheWeekdayOnceAndTheSecondsOnlyWhereAsked) {
    const wxDateTime now(15, wxDateTime::Dec, 2026, 12, 42, 16);  // a Tuesday
    BalloonSettings off;
    off.showLocalIp = off.showMac = off.showInternetIp = false;
    const struct {
        TimeShown shown;
        const char* line;
    } cases[] = {
        {TimeShown::ToTheSecond, "2026年12月15日 星期二 12时42分16秒"},
        {TimeShown::ToTheMinute, "2026年12月15日 星期二 12时42分"},
    };
    for (const auto& c : cases) {
        const std::vector<wxString> lines = Lines(BalloonBody(now, off, nullptr, nullptr, c.shown));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(std::string(lines[0].utf8_str()), c.line);
    }
}

// The first line's format from a locale's own formats (as glibc gives
// them): the weekday added only where the full date has none, and the
// seconds taken out with their separator or their unit.
TEST(BalloonTextTest, DateLineFormatFollowsTheLocale) {
    const struct {
        const char* locale;
        LocaleTimeFormats formats;
        const char* toTheSecond;
        const char* toTheMinute;
    } cases[] = {
        {"zh_CN", {wxString::FromUTF8("%Y年%m月%d日 %A %H时%M分%S秒"), wxString::FromUTF8("%H时%M分%S秒"),
                   wxString::FromUTF8("%p %I时%M分%S秒")},
         "%Y年%m月%d日 %A %H时%M分%S秒", "%Y年%m月%d日 %A %H时%M分"},
        {"ja_JP", {wxString::FromUTF8("%Y年%m月%d日 %H時%M分%S秒"), wxString::FromUTF8("%H時%M分%S秒"),
                   wxString::FromUTF8("%p%I時%M分%S秒")},
         "%Y年%m月%d日 %H時%M分%S秒 %A", "%Y年%m月%d日 %H時%M分 %A"},
        {"en_US", {"%a %d %b %Y %r %Z", "%r", "%I:%M:%S %p"},
         "%a %d %b %Y %I:%M:%S %p %Z", "%a %d %b %Y %I:%M %p %Z"},
        {"de_DE", {"%a %d %b %Y %T %Z", "%T", ""}, "%a %d %b %Y %H:%M:%S %Z", "%a %d %b %Y %H:%M %Z"},
        {"C", {"%a %b %e %H:%M:%S %Y", "%H:%M:%S", "%I:%M:%S %p"}, "%a %b %e %H:%M:%S %Y",
         "%a %b %e %H:%M %Y"},
        // A literal percent sign is no conversion.
        {"100%S", {"%d.%m.%Y %H.%M.%S 100%%S", "%H.%M.%S", ""}, "%d.%m.%Y %H.%M.%S 100%%S %A",
         "%d.%m.%Y %H.%M 100%%S %A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(DateLineFormat(c.formats, TimeShown::ToTheSecond), wxString::FromUTF8(c.toTheSecond));
        EXPECT_EQ(DateLineFormat(c.formats, TimeShown::ToTheMinute), wxString::FromUTF8(c.toTheMinute));
    }
}

struct DateCase {
    const char* name;
    wxDateTime date;
    std::vector<std::string> following;  // lines after the first, UTF-8
    bool showOtherInfo = true;
};

// The schedule the program ships, read once.
const PublicHolidays& ShippedHolidays() {
    static const PublicHolidays holidays = [] {
        PublicHolidays h;
        EXPECT_TRUE(h.AddFile(TESSIVAR_SHIPPED_HOLIDAYS));
        return h;
    }();
    return holidays;
}

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class BalloonDateLinesTest : public testing::TestWithParam<DateCase> {};

// With every address setting off, the body is the date line, the lunar line,
// on a solar-term day the term, and with "Show info" the festival and the
// day's 休 or 班 (the festival names without a catalogue in English); the
// address source is never asked.
TEST_P(BalloonDateLinesTest, LunarDateSolarTermAndDayInformation) {
    const DateCase& c = GetParam();
    BalloonSettings off;
    off.showLocalIp = off.showMac = off.showInternetIp = false;
    off.showOtherInfo = c.showOtherInfo;
    FakeAddressSource source;

    const std::vector<wxString> lines = Lines(BalloonBody(c.date, off, &source, &ShippedHolidays()));

    ASSERT_EQ(lines.size(), c.following.size() + 1);
    for (size_t i = 0; i < c.following.size(); ++i)
        EXPECT_EQ(lines[i + 1], wxString::FromUTF8(c.following[i])) << "line " << i + 2;
    EXPECT_EQ(source.usableCalls + source.textCalls + source.knownCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Days, BalloonDateLinesTest,
    testing::Values(
        DateCase{"OrdinaryDay", At(2024, 6, 20), {"Lundar Calendar 五月十五 甲辰年 【龙年】"}},
        DateCase{"SolarTermDay", At(2024, 6, 21), {"Lundar Calendar 五月十六 甲辰年 【龙年】", "夏至"}},
        DateCase{"LunarNewYear", At(2024, 2, 10), {"Lundar Calendar 正月初一 甲辰年 【龙年】", "Spring Festival Off"}},
        DateCase{"LeapMonth", At(2023, 4, 1), {"Lundar Calendar 闰二月十一 癸卯年 【兔年】"}},
        // Until the lunar new year the year is the lunar year before.
        DateCase{"JanuaryBeforeLunarNewYear", At(2024, 1, 20),
                 {"Lundar Calendar 腊月初十 癸卯年 【兔年】", "大寒"}},
        DateCase{"NewYearsEveOf2026", At(2026, 2, 16),
                 {"Lundar Calendar 腊月廿九 乙巳年 【蛇年】", "Chinese New Year's Eve Off"}},
        DateCase{"SpringFestivalOf2026", At(2026, 2, 17),
                 {"Lundar Calendar 正月初一 丙午年 【马年】", "Spring Festival Off"}},
        DateCase{"DayOffWithoutFestival", At(2026, 2, 20), {"Lundar Calendar 正月初四 丙午年 【马年】", "Off"}},
        DateCase{"FestivalOnAMakeUpWorkday", At(2026, 2, 14),
                 {"Lundar Calendar 腊月廿七 乙巳年 【蛇年】", "Valentine's Day Work"}},
        DateCase{"FestivalWithoutMark", At(2024, 12, 25), {"Lundar Calendar 十一月廿五 甲辰年 【龙年】", "Christmas Day"}},
        DateCase{"WithoutShowInfo", At(2026, 2, 16), {"Lundar Calendar 腊月廿九 乙巳年 【蛇年】"}, false}),
    [](const testing::TestParamInfo<DateCase>& info) { return info.param.name; });

struct AddressCase {
    const char* name;
    BalloonSettings settings;
    bool usable;
    wxString local;  // what the source answers for the asked form
    bool known;
    wxString internetIp;
    std::vector<std::string> addressLines;  // lines after the two date lines
    int usableCalls;
    int knownCalls;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class BalloonAddressLinesTest : public testing::TestWithParam<AddressCase> {};

TEST_P(BalloonAddressLinesTest, AddressesAsTheSettingsAsk) {
    const AddressCase& c = GetParam();
    FakeAddressSource source;
    source.usable = c.usable;
    source.local = source.localWithPhysical = c.local;
    source.known = c.known;
    source.internetIp = c.internetIp;

    // An ordinary day: two date lines.
    const std::vector<wxString> lines = Lines(BalloonBody(At(2024, 6, 20), c.settings, &source));

    ASSERT_EQ(lines.size(), c.addressLines.size() + 2) << BalloonBody(At(2024, 6, 20), c.settings, &source);
    for (size_t i = 0; i < c.addressLines.size(); ++i)
        EXPECT_EQ(lines[i + 2], wxString::FromUTF8(c.addressLines[i]));
    EXPECT_EQ(source.usableCalls, c.usableCalls);
    EXPECT_EQ(source.knownCalls, c.knownCalls);
    if (source.textCalls > 0) {
        EXPECT_EQ(source.askedWithPhysical, c.settings.showMac);
    }
}

BalloonSettings Show(bool local, bool mac, bool internet) {
    BalloonSettings s;
    s.showLocalIp = local;
    s.showMac = mac;
    s.showInternetIp = internet;
    return s;
}

const wxString kTwo = "192.168.1.5 || 10.0.0.7";
const wxString kTwoWithMac = "192.168.1.5 | 00-1A-2B-3C-4D-5E || 10.0.0.7 | 00-1A-2B-3C-4D-5F";

INSTANTIATE_TEST_SUITE_P(
    Settings, BalloonAddressLinesTest,
    testing::Values(
        AddressCase{"LocalWithoutMac", Show(true, false, false), true, kTwo, true, "203.0.113.9",
                    {"192.168.1.5", "10.0.0.7"}, 1, 0},
        AddressCase{"LocalWithMac", Show(true, true, false), true, kTwoWithMac, true, "203.0.113.9",
                    {"192.168.1.5 | 00-1A-2B-3C-4D-5E", "10.0.0.7 | 00-1A-2B-3C-4D-5F"}, 1, 0},
        // An adapter without physical address leaves a trailing blank, which goes.
        AddressCase{"TrailingBlankRemoved", Show(true, true, false), true,
                    "192.168.1.5 | 00-1A-2B-3C-4D-5E || 10.0.0.7 | ", true, "",
                    {"192.168.1.5 | 00-1A-2B-3C-4D-5E", "10.0.0.7 |"}, 1, 0},
        AddressCase{"LocalListUnavailable", Show(true, true, false), false, kTwo, true, "", {}, 1, 0},
        // The list emptied between the two questions: no empty line.
        AddressCase{"LocalTextEmpty", Show(true, false, false), true, "", true, "", {}, 1, 0},
        AddressCase{"InternetKnown", Show(false, false, true), true, kTwo, true, "203.0.113.9",
                    {"Internet IP:203.0.113.9"}, 0, 1},
        AddressCase{"InternetKnownButEmpty", Show(false, false, true), true, kTwo, true, "", {}, 0, 1},
        AddressCase{"InternetNotKnown", Show(false, false, true), true, kTwo, false, "203.0.113.9",
                    {}, 0, 1},
        // SHOW_INTERNETIP off: the known test, which may forget the
        // address, is not even asked.
        AddressCase{"InternetOff", Show(true, false, false), true, kTwo, true, "203.0.113.9",
                    {"192.168.1.5", "10.0.0.7"}, 1, 0},
        AddressCase{"Everything", Show(true, true, true), true, kTwoWithMac, true, "203.0.113.9",
                    {"192.168.1.5 | 00-1A-2B-3C-4D-5E", "10.0.0.7 | 00-1A-2B-3C-4D-5F",
                     "Internet IP:203.0.113.9"},
                    1, 1}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

TEST(BalloonTextTest, WithoutAnAddressSourceOnlyTheDateLines) {
    EXPECT_EQ(Lines(BalloonBody(At(2024, 6, 20), Show(true, true, true), nullptr)).size(), 2u);
}

}  // namespace
