// The festivals a Chinese calendar shows: the traditional ones of the lunar
// calendar, the fixed days of the Gregorian one, and 母亲节 and 父亲节 by
// weekday. 清明 is a solar term and shows as one. Needs no display.
#pragma once

class ChineseLunar;

class Festivals {
public:
    /// The festival of the solar date of `day`, as its English name for the
    /// translation lookup (wxGetTranslation), or null on other days. Lunar
    /// festivals need `day` converted (method 1) and never fall in a leap
    /// month; where a lunar and a solar festival meet, the lunar one wins.
    static const char* NameOf(const ChineseLunar& day);
};
