// Gregorian dates as day numbers and back, for any year (proleptic
// Gregorian calendar, the era arithmetic of civil calendars).
#pragma once

struct CivilDate {
    int year, month, day;
};

/// Days since 1970-01-01 of the date (negative before it).
constexpr long DaysFromCivil(int year, int month, int day) {
    const long y = year - (month <= 2 ? 1 : 0);
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yearOfEra = y - era * 400;
    const long dayOfYear = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

/// The date `days` after 1970-01-01.
constexpr CivilDate CivilFromDays(long days) {
    const long z = days + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long dayOfEra = z - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

/// Weekday of the date, 0 = Sunday .. 6 = Saturday.
constexpr int WeekdayOf(int year, int month, int day) {
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((DaysFromCivil(year, month, day) % 7) + 7 + 4) % 7);
}
