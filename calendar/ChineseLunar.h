// Gregorian-to-Chinese-lunar conversion for 1900-01-31 .. 2100-12-31, the
// solar terms and the Chinese date texts. Every text is a narrow string in
// GBK (code page 936); callers decode it themselves (TextFromGbk).
#pragma once

#include <string>

class ChineseLunar {
public:
    /// Stores the solar date; converts at once when method is greater than 0.
    explicit ChineseLunar(int year = 0, int month = 0, int day = 0, int method = 0);
    virtual ~ChineseLunar() = default;

    /// Stores the solar date; with method 1 or more converts and returns the
    /// result, with method 0 only stores it (lunar members cleared) and returns true.
    bool SetSolarDate(int year, int month, int day, int method);
    /// Converts the stored solar date (method 1: the year table), sets isValid and returns it.
    bool Convert(int method);

    /// Lunar date text: 0 month and day, 1 calendar cell (month name on its
    /// first day, else the day), 2 year, month and day; empty when not converted.
    std::string GetLunarText(int kind) const;
    /// Stem-branch year with its animal of the lunar year the solar date lies
    /// in, e.g. 甲辰年 【龙年】; it changes at the lunar new year, not on 1 January.
    std::string GetGanZhiYearText() const;
    /// Name of the solar term that falls on the solar date, or empty.
    std::string GetSolarTermText() const;

    /// 1-based day of the year; with day 0 the length of the month; 0 for month 0.
    static int GetDayOfYear(int year, int month, int day);
    /// Day of the month on which term 0-23 falls: the day, in Beijing time,
    /// on which the sun reaches the term's longitude; 0 outside 1900-2100.
    static int GetSolarTermDay(int year, int term);
    /// Number of days of the lunar year; 0 outside 1900-2100.
    static int GetLunarYearDays(int lunarYear);
    /// Each decimal digit of number as a Chinese numeral (2024: 二零二四); empty for 0.
    static std::string NumberToChinese(int number);
    /// Lunar date text from its parts; a part that is 0 is left out.
    static std::string FormatLunarDate(int year, int month, int day, bool leap);

    int solarYear;
    int solarMonth;
    int solarDay;
    int lunarYear;
    int lunarMonth;
    int lunarDay;
    bool isLeapMonth;
    bool isValid;

private:
    /// The lunar year of the solar date, converted or not.
    int LunarYearOfDate() const;
    void ClearLunarDate();
    bool ConvertByTable();
};
