#include "calendar/ChineseLunar.h"

#include "calendar/SolarTerms.h"

#include <cstdint>

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;

// One entry per lunar year 1900-2100. Bits 15..4: months 1..12, set for a big
// month of 30 days. Bits 3..0: the leap month, 0 or 15 for none; 15 also
// marks the previous year's leap month as a big one.
constexpr std::uint16_t kLunarYears[kLastYear - kFirstYear + 1] = {
    0x04BD8, 0x04AE0, 0x0A570, 0x054D5, 0x0D260, 0x0D950, 0x05554, 0x056AF, 0x09AD0, 0x055D2,  // 1900
    0x04AE0, 0x0A5B6, 0x0A4D0, 0x0D250, 0x0D255, 0x0B54F, 0x0D6A0, 0x0ADA2, 0x095B0, 0x04977,  // 1910
    0x0497F, 0x0A4B0, 0x0B4B5, 0x06A50, 0x06D40, 0x0AB54, 0x02B6F, 0x09570, 0x052F2, 0x04970,  // 1920
    0x06566, 0x0D4A0, 0x0EA50, 0x06A95, 0x05ADF, 0x02B60, 0x086E3, 0x092EF, 0x0C8D7, 0x0C95F,  // 1930
    0x0D4A0, 0x0D8A6, 0x0B55F, 0x056A0, 0x0A5B4, 0x025DF, 0x092D0, 0x0D2B2, 0x0A950, 0x0B557,  // 1940
    0x06CA0, 0x0B550, 0x05355, 0x04DAF, 0x0A5B0, 0x04573, 0x052BF, 0x0A9A8, 0x0E950, 0x06AA0,  // 1950
    0x0AEA6, 0x0AB50, 0x04B60, 0x0AAE4, 0x0A570, 0x05260, 0x0F263, 0x0D950, 0x05B57, 0x056A0,  // 1960
    0x096D0, 0x04DD5, 0x04AD0, 0x0A4D0, 0x0D4D4, 0x0D250, 0x0D558, 0x0B540, 0x0B6A0, 0x095A6,  // 1970
    0x095BF, 0x049B0, 0x0A974, 0x0A4B0, 0x0B27A, 0x06A50, 0x06D40, 0x0AF46, 0x0AB60, 0x09570,  // 1980
    0x04AF5, 0x04970, 0x064B0, 0x074A3, 0x0EA50, 0x06B58, 0x05AC0, 0x0AB60, 0x096D5, 0x092E0,  // 1990
    0x0C960, 0x0D954, 0x0D4A0, 0x0DA50, 0x07552, 0x056A0, 0x0ABB7, 0x025D0, 0x092D0, 0x0CAB5,  // 2000
    0x0A950, 0x0B4A0, 0x0BAA4, 0x0AD50, 0x055D9, 0x04BA0, 0x0A5B0, 0x05176, 0x052BF, 0x0A930,  // 2010
    0x07954, 0x06AA0, 0x0AD50, 0x05B52, 0x04B60, 0x0A6E6, 0x0A4E0, 0x0D260, 0x0EA65, 0x0D530,  // 2020
    0x05AA0, 0x076A3, 0x096D0, 0x04AFB, 0x04AD0, 0x0A4D0, 0x0D0B6, 0x0D25F, 0x0D520, 0x0DD45,  // 2030
    0x0B5A0, 0x056D0, 0x055B2, 0x049B0, 0x0A577, 0x0A4B0, 0x0AA50, 0x0B255, 0x06D2F, 0x0ADA0,  // 2040
    0x04B63, 0x0937F, 0x049F8, 0x04970, 0x064B0, 0x068A6, 0x0EA5F, 0x06B20, 0x0A6C4, 0x0AAEF,  // 2050
    0x092E0, 0x0D2E3, 0x0C960, 0x0D557, 0x0D4A0, 0x0DA50, 0x05D55, 0x056A0, 0x0A6D0, 0x055D4,  // 2060
    0x052D0, 0x0A9B8, 0x0A950, 0x0B4A0, 0x0B6A6, 0x0AD50, 0x055A0, 0x0ABA4, 0x0A5B0, 0x052B0,  // 2070
    0x0B273, 0x06930, 0x07337, 0x06AA0, 0x0AD50, 0x04B55, 0x04B6F, 0x0A570, 0x054E4, 0x0D260,  // 2080
    0x0E968, 0x0D520, 0x0DAA0, 0x06AA6, 0x056DF, 0x04AE0, 0x0A9D4, 0x0A4D0, 0x0D150, 0x0F252,  // 2090
    0x0D520,                                                                                   // 2100
};

// Day of the year on which each month begins, common and leap years.
constexpr int kMonthStart[2][13] = {
    {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
    {1, 32, 61, 92, 122, 153, 183, 214, 245, 275, 306, 336, 367},
};

// The texts, as GBK bytes.
constexpr const char* kTermNames[24] = {
    "\xd0\xa1\xba\xae",  // 小寒
    "\xb4\xf3\xba\xae",  // 大寒
    "\xc1\xa2\xb4\xba",  // 立春
    "\xd3\xea\xcb\xae",  // 雨水
    "\xbe\xaa\xd5\xdd",  // 惊蛰
    "\xb4\xba\xb7\xd6",  // 春分
    "\xc7\xe5\xc3\xf7",  // 清明
    "\xb9\xc8\xd3\xea",  // 谷雨
    "\xc1\xa2\xcf\xc4",  // 立夏
    "\xd0\xa1\xc2\xfa",  // 小满
    "\xc3\xa2\xd6\xd6",  // 芒种
    "\xcf\xc4\xd6\xc1",  // 夏至
    "\xd0\xa1\xca\xee",  // 小暑
    "\xb4\xf3\xca\xee",  // 大暑
    "\xc1\xa2\xc7\xef",  // 立秋
    "\xb4\xa6\xca\xee",  // 处暑
    "\xb0\xd7\xc2\xb6",  // 白露
    "\xc7\xef\xb7\xd6",  // 秋分
    "\xba\xae\xc2\xb6",  // 寒露
    "\xcb\xaa\xbd\xb5",  // 霜降
    "\xc1\xa2\xb6\xac",  // 立冬
    "\xd0\xa1\xd1\xa9",  // 小雪
    "\xb4\xf3\xd1\xa9",  // 大雪
    "\xb6\xac\xd6\xc1",  // 冬至
};

constexpr const char* kDigits[10] = {
    "\xc1\xe3",  // 零
    "\xd2\xbb",  // 一
    "\xb6\xfe",  // 二
    "\xc8\xfd",  // 三
    "\xcb\xc4",  // 四
    "\xce\xe5",  // 五
    "\xc1\xf9",  // 六
    "\xc6\xdf",  // 七
    "\xb0\xcb",  // 八
    "\xbe\xc5",  // 九
};

constexpr const char* kMonthNames[13] = {
    "",
    "\xd5\xfd",          // 正
    "\xb6\xfe",          // 二
    "\xc8\xfd",          // 三
    "\xcb\xc4",          // 四
    "\xce\xe5",          // 五
    "\xc1\xf9",          // 六
    "\xc6\xdf",          // 七
    "\xb0\xcb",          // 八
    "\xbe\xc5",          // 九
    "\xca\xae",          // 十
    "\xca\xae\xd2\xbb",  // 十一
    "\xc0\xb0",          // 腊
};

constexpr const char* kDayNames[31] = {
    "",
    "\xb3\xf5\xd2\xbb",  // 初一
    "\xb3\xf5\xb6\xfe",  // 初二
    "\xb3\xf5\xc8\xfd",  // 初三
    "\xb3\xf5\xcb\xc4",  // 初四
    "\xb3\xf5\xce\xe5",  // 初五
    "\xb3\xf5\xc1\xf9",  // 初六
    "\xb3\xf5\xc6\xdf",  // 初七
    "\xb3\xf5\xb0\xcb",  // 初八
    "\xb3\xf5\xbe\xc5",  // 初九
    "\xb3\xf5\xca\xae",  // 初十
    "\xca\xae\xd2\xbb",  // 十一
    "\xca\xae\xb6\xfe",  // 十二
    "\xca\xae\xc8\xfd",  // 十三
    "\xca\xae\xcb\xc4",  // 十四
    "\xca\xae\xce\xe5",  // 十五
    "\xca\xae\xc1\xf9",  // 十六
    "\xca\xae\xc6\xdf",  // 十七
    "\xca\xae\xb0\xcb",  // 十八
    "\xca\xae\xbe\xc5",  // 十九
    "\xb6\xfe\xca\xae",  // 二十
    "\xd8\xa5\xd2\xbb",  // 廿一
    "\xd8\xa5\xb6\xfe",  // 廿二
    "\xd8\xa5\xc8\xfd",  // 廿三
    "\xd8\xa5\xcb\xc4",  // 廿四
    "\xd8\xa5\xce\xe5",  // 廿五
    "\xd8\xa5\xc1\xf9",  // 廿六
    "\xd8\xa5\xc6\xdf",  // 廿七
    "\xd8\xa5\xb0\xcb",  // 廿八
    "\xd8\xa5\xbe\xc5",  // 廿九
    "\xc8\xfd\xca\xae",  // 三十
};

constexpr const char* kStems[10] = {
    "\xbc\xd7",  // 甲
    "\xd2\xd2",  // 乙
    "\xb1\xfb",  // 丙
    "\xb6\xa1",  // 丁
    "\xce\xec",  // 戊
    "\xbc\xba",  // 己
    "\xb8\xfd",  // 庚
    "\xd0\xc1",  // 辛
    "\xc8\xc9",  // 壬
    "\xb9\xef",  // 癸
};

constexpr const char* kBranches[12] = {
    "\xd7\xd3",  // 子
    "\xb3\xf3",  // 丑
    "\xd2\xfa",  // 寅
    "\xc3\xae",  // 卯
    "\xb3\xbd",  // 辰
    "\xcb\xc8",  // 巳
    "\xce\xe7",  // 午
    "\xce\xb4",  // 未
    "\xc9\xea",  // 申
    "\xd3\xcf",  // 酉
    "\xd0\xe7",  // 戌
    "\xba\xa5",  // 亥
};

constexpr const char* kAnimals[12] = {
    "\xca\xf3",  // 鼠
    "\xc5\xa3",  // 牛
    "\xbb\xa2",  // 虎
    "\xcd\xc3",  // 兔
    "\xc1\xfa",  // 龙
    "\xc9\xdf",  // 蛇
    "\xc2\xed",  // 马
    "\xd1\xf2",  // 羊
    "\xba\xef",  // 猴
    "\xbc\xa6",  // 鸡
    "\xb9\xb7",  // 狗
    "\xd6\xed",  // 猪
};

constexpr const char* kYearWord = "\xc4\xea";      // 年
constexpr const char* kMonthWord = "\xd4\xc2";     // 月
constexpr const char* kLeapWord = "\xc8\xf2";      // 闰
constexpr const char* kOpenBracket = "\xa1\xbe";   // 【
constexpr const char* kCloseBracket = "\xa1\xbf";  // 】
constexpr const char* kUnknown = "NA";

bool IsLeapYear(long long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days of the Gregorian years 1900 .. year - 1; year is 1900 or later.
long long DaysBeforeYear(long long year) {
    const auto leapsThrough = [](long long y) { return y / 4 - y / 100 + y / 400; };
    return 365 * (year - kFirstYear) + leapsThrough(year - 1) - leapsThrough(kFirstYear - 1);
}

constexpr bool InLunarTable(int year) {
    return year >= kFirstYear && year <= kLastYear;
}

constexpr unsigned LunarEntry(int year) {
    return kLunarYears[year - kFirstYear];
}

// Leap month of a table year, 0 when it has none.
constexpr int LeapMonth(int year) {
    const int leap = static_cast<int>(LunarEntry(year) & 0xF);
    return leap == 0xF ? 0 : leap;
}

constexpr int LeapMonthDays(int year) {
    if (LeapMonth(year) == 0) return 0;
    // The leap month's size lives in the next year's entry.
    return year < kLastYear && (LunarEntry(year + 1) & 0xF) == 0xF ? 30 : 29;
}

constexpr int MonthDays(int year, int month) {
    return (LunarEntry(year) & (0x10000u >> month)) ? 30 : 29;
}

// Year lengths derived from the table when compiling, so that the year walk
// of a conversion costs one subtraction per year.
struct LunarYearLengths {
    std::uint16_t days[kLastYear - kFirstYear + 1];
};

constexpr LunarYearLengths kLunarYearLengths = [] {
    LunarYearLengths lengths{};
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        int days = LeapMonthDays(year);
        for (int month = 1; month <= 12; ++month) days += MonthDays(year, month);
        lengths.days[year - kFirstYear] = static_cast<std::uint16_t>(days);
    }
    return lengths;
}();

}  // namespace

ChineseLunar::ChineseLunar(int year, int month, int day, int method)
    : solarYear(year), solarMonth(month), solarDay(day) {
    ClearLunarDate();
    if (method > 0) Convert(method);
}

bool ChineseLunar::SetSolarDate(int year, int month, int day, int method) {
    solarYear = year;
    solarMonth = month;
    solarDay = day;
    if (method >= 1) return Convert(method);
    // The previous lunar date no longer belongs to the stored solar date.
    ClearLunarDate();
    return true;
}

bool ChineseLunar::Convert(int method) {
    ClearLunarDate();
    isValid = method == 1 && ConvertByTable();
    return isValid;
}

void ChineseLunar::ClearLunarDate() {
    lunarYear = 0;
    lunarMonth = 0;
    lunarDay = 0;
    isLeapMonth = false;
    isValid = false;
}

bool ChineseLunar::ConvertByTable() {
    if (!InLunarTable(solarYear)) return false;
    // Not a calendar date (e.g. 2023-02-30): nothing sensible to convert.
    if (solarMonth < 1 || solarMonth > 12 || solarDay < 1 ||
        solarDay > GetDayOfYear(solarYear, solarMonth, 0))
        return false;
    if (solarYear == kFirstYear && solarMonth <= 1 && solarDay <= 30) return false;

    // 1-based day count from 1900-01-31, the first day of lunar year 1900.
    int offset = static_cast<int>(DaysBeforeYear(solarYear)) +
                 GetDayOfYear(solarYear, solarMonth, solarDay) - 30;

    int year = kFirstYear;
    for (; year <= kLastYear; ++year) {
        const int length = GetLunarYearDays(year);
        offset -= length;
        if (offset <= 0) {
            offset += length;
            break;
        }
    }
    if (year > kLastYear) return false;

    // Months run 1 .. L, leap L, L + 1 .. 12.
    const int leap = LeapMonth(year);
    int month = 1;
    bool inLeap = false;
    for (; month <= 12; ++month) {
        int length;
        if (leap != 0 && month == leap + 1 && !inLeap) {
            inLeap = true;
            month = leap;
            length = LeapMonthDays(year);
        } else {
            length = MonthDays(year, month);
            if (inLeap && month == leap + 1) inLeap = false;
        }
        offset -= length;
        if (offset <= 0) {
            offset += length;
            break;
        }
    }
    if (month > 12) return false;

    lunarYear = year;
    lunarMonth = month;
    lunarDay = offset;
    isLeapMonth = inLeap;
    return true;
}

std::string ChineseLunar::GetLunarText(int kind) const {
    switch (kind) {
    case 0:
        return FormatLunarDate(0, lunarMonth, lunarDay, isLeapMonth);
    case 1:
        return lunarDay == 1 ? FormatLunarDate(0, lunarMonth, 0, isLeapMonth)
                             : FormatLunarDate(0, 0, lunarDay, isLeapMonth);
    case 2:
        return FormatLunarDate(lunarYear, lunarMonth, lunarDay, isLeapMonth);
    default:
        return std::string();
    }
}

std::string ChineseLunar::GetGanZhiYearText() const {
    const char* stem = kUnknown;
    const char* branch = kUnknown;
    const char* animal = kUnknown;
    if (solarYear != 0) {
        // Non-negative remainder, so years before 4 still fall into the cycle.
        const int n = static_cast<int>(((static_cast<long long>(LunarYearOfDate()) - 4) % 60 + 60) % 60);
        stem = kStems[n % 10];
        branch = kBranches[n % 12];
        animal = kAnimals[n % 12];
    }
    std::string text;
    text.reserve(16);
    text.append(stem).append(branch).append(kYearWord).append(" ");
    text.append(kOpenBracket).append(animal).append(kYearWord).append(kCloseBracket);
    return text;
}

int ChineseLunar::LunarYearOfDate() const {
    if (isValid) return lunarYear;
    // The lunar new year falls between 21 January and 20 February: only the
    // dates before that need the table.
    if (solarMonth > 2 || (solarMonth == 2 && solarDay > 20)) return solarYear;
    const ChineseLunar converted(solarYear, solarMonth, solarDay, 1);
    if (converted.isValid) return converted.lunarYear;
    // Before 1900-01-31, where the table begins, lies lunar 1899.
    return solarYear == kFirstYear ? kFirstYear - 1 : solarYear;
}

std::string ChineseLunar::GetSolarTermText() const {
    if (solarYear < kFirstYear || solarMonth < 1 || solarMonth > 12) return std::string();
    const int term = 2 * solarMonth - 2;
    if (solarDay == GetSolarTermDay(solarYear, term)) return kTermNames[term];
    if (solarDay == GetSolarTermDay(solarYear, term + 1)) return kTermNames[term + 1];
    return std::string();
}

int ChineseLunar::GetDayOfYear(int year, int month, int day) {
    if (month < 1 || month > 12) return 0;
    const int* start = kMonthStart[IsLeapYear(year) ? 1 : 0];
    if (day == 0) return start[month] - start[month - 1];
    return day - 1 + start[month - 1];
}

int ChineseLunar::GetSolarTermDay(int year, int term) {
    return SolarTerms::Day(year, term);
}

int ChineseLunar::GetLunarYearDays(int lunarYear) {
    return InLunarTable(lunarYear) ? kLunarYearLengths.days[lunarYear - kFirstYear] : 0;
}

std::string ChineseLunar::NumberToChinese(int number) {
    std::string text;
    if (number <= 0) return text;
    char digits[16];
    int count = 0;
    for (; number > 0; number /= 10) digits[count++] = static_cast<char>(number % 10);
    text.reserve(2 * count);
    while (count > 0) text.append(kDigits[static_cast<int>(digits[--count])]);
    return text;
}

std::string ChineseLunar::FormatLunarDate(int year, int month, int day, bool leap) {
    std::string text;
    text.reserve(24);
    if (year > 0) text.append(NumberToChinese(year)).append(kYearWord);
    if (month >= 1 && month <= 12) {
        if (leap) text.append(kLeapWord);
        text.append(kMonthNames[month]).append(kMonthWord);
    }
    if (day >= 1 && day <= 30) text.append(kDayNames[day]);
    return text;
}
