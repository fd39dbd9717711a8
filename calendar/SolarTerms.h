// The 24 solar terms on their astronomical moment: term k (0 小寒 ... 23 冬至)
// falls when the sun's apparent geocentric ecliptic longitude reaches
// 285 + 15k degrees (mod 360), and its day is the day of that moment in
// Beijing time (UTC+8). The sun comes from the VSOP87 Earth series as Meeus
// truncates them, with nutation, aberration and delta T. Needs no display.
#pragma once

class SolarTerms {
public:
    /// The years whose terms are known.
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2100;
    static constexpr int kTermsPerYear = 24;

    /// The moment of term 0-23 of `year` as seconds since 1970-01-01 00:00
    /// UTC; 0 outside 1900-2100. A year's 24 moments are computed once, when
    /// the year is first asked for; any thread may ask.
    static double Moment(int year, int term);
    /// The day of the month, in Beijing time, on which the term falls (term
    /// 2m - 2 and 2m - 1 fall in month m); 0 outside 1900-2100.
    static int Day(int year, int term);

    /// The sun's apparent geocentric longitude, in degrees 0-360, at the
    /// Julian ephemeris day `jde` (Terrestrial Time).
    static double ApparentLongitude(double jde);
    /// TT - UT in seconds at the decimal year `year` (1860-2150).
    static double DeltaT(double year);
};
