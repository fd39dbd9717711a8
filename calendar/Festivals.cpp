#include "calendar/Festivals.h"

#include "calendar/ChineseLunar.h"
#include "calendar/CivilDays.h"

#include <wx/translation.h>

namespace {

struct DatedFestival {
    int month, day;
    const char* name;
};

// Lunar month and day.
constexpr DatedFestival kLunarFestivals[] = {
    {1, 1, wxTRANSLATE("Spring Festival")},
    {1, 15, wxTRANSLATE("Lantern Festival")},
    {2, 2, wxTRANSLATE("Dragon Raises Its Head")},
    {5, 5, wxTRANSLATE("Dragon Boat Festival")},
    {7, 7, wxTRANSLATE("Qixi Festival")},
    {7, 15, wxTRANSLATE("Ghost Festival")},
    {8, 15, wxTRANSLATE("Mid-Autumn Festival")},
    {9, 9, wxTRANSLATE("Double Ninth Festival")},
    {12, 8, wxTRANSLATE("Laba Festival")},
    {12, 23, wxTRANSLATE("Little New Year")},
};
constexpr const char* kNewYearsEve = wxTRANSLATE("Chinese New Year's Eve");

// Gregorian month and day.
constexpr DatedFestival kSolarFestivals[] = {
    {1, 1, wxTRANSLATE("New Year's Day")},
    {2, 14, wxTRANSLATE("Valentine's Day")},
    {3, 8, wxTRANSLATE("Women's Day")},
    {3, 12, wxTRANSLATE("Arbor Day")},
    {5, 1, wxTRANSLATE("Labour Day")},
    {5, 4, wxTRANSLATE("Youth Day")},
    {6, 1, wxTRANSLATE("Children's Day")},
    {7, 1, wxTRANSLATE("Party Founding Day")},
    {8, 1, wxTRANSLATE("Army Day")},
    {9, 10, wxTRANSLATE("Teachers' Day")},
    {10, 1, wxTRANSLATE("National Day")},
    {12, 25, wxTRANSLATE("Christmas Day")},
};

// The n-th Sunday of a Gregorian month.
struct SundayFestival {
    int month, nth;
    const char* name;
};
constexpr SundayFestival kSundayFestivals[] = {
    {5, 2, wxTRANSLATE("Mother's Day")},
    {6, 3, wxTRANSLATE("Father's Day")},
};

template <typename Table>
const char* Find(const Table& table, int month, int day) {
    for (const DatedFestival& f : table)
        if (f.month == month && f.day == day) return f.name;
    return nullptr;
}

/// The day is the last of the lunar year: the next one is the new year.
bool IsLastDayOfLunarYear(const ChineseLunar& day) {
    if (day.lunarMonth != 12 || day.lunarDay < 29) return false;
    const CivilDate next = CivilFromDays(DaysFromCivil(day.solarYear, day.solarMonth, day.solarDay) + 1);
    const ChineseLunar tomorrow(next.year, next.month, next.day, 1);
    return tomorrow.isValid && tomorrow.lunarMonth == 1 && tomorrow.lunarDay == 1 && !tomorrow.isLeapMonth;
}

}  // namespace

const char* Festivals::NameOf(const ChineseLunar& day) {
    if (day.isValid && !day.isLeapMonth) {
        if (const char* name = Find(kLunarFestivals, day.lunarMonth, day.lunarDay)) return name;
    }
    // 除夕 is the 29th or the 30th, and in a year with a leap twelfth month
    // the last day of that one.
    if (day.isValid && IsLastDayOfLunarYear(day)) return kNewYearsEve;

    if (day.solarMonth < 1 || day.solarMonth > 12 || day.solarDay < 1) return nullptr;
    if (const char* name = Find(kSolarFestivals, day.solarMonth, day.solarDay)) return name;
    for (const SundayFestival& f : kSundayFestivals) {
        if (f.month != day.solarMonth) continue;
        // The n-th Sunday falls on day 7(n - 1) + 1 .. 7n.
        if (WeekdayOf(day.solarYear, day.solarMonth, day.solarDay) == 0 && (day.solarDay - 1) / 7 + 1 == f.nth)
            return f.name;
    }
    return nullptr;
}
