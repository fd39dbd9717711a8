#include "calendar/SolarTerms.h"

#include "calendar/CivilDays.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <mutex>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr double kArcSecond = kDegree / 3600.0;
constexpr double kJ2000 = 2451545.0;            // 2000-01-01 12:00 TT
constexpr double kUnixEpoch = 2440587.5;        // 1970-01-01 00:00 UT
constexpr double kSecondsPerDay = 86400.0;
constexpr double kBeijingOffsetDays = 8.0 / 24.0;
constexpr double kTropicalYear = 365.2422;

struct SeriesTerm {
    double a, b, c;
};
struct Series {
    template <std::size_t N>
    constexpr explicit Series(const SeriesTerm (&terms)[N]) : terms(terms), count(N) {}
    const SeriesTerm* terms;
    std::size_t count;
};

#include "calendar/Vsop87Earth.inc"

/// Sum over the powers of tau of each series, as VSOP87 writes a coordinate.
template <std::size_t Powers>
double Evaluate(const Series (&powers)[Powers], double tau) {
    double value = 0.0;
    double factor = 1.0;
    for (const Series& series : powers) {
        double sum = 0.0;
        for (std::size_t i = 0; i < series.count; ++i) {
            const SeriesTerm& t = series.terms[i];
            sum += t.a * std::cos(t.b + t.c * tau);
        }
        value += sum * factor;
        factor *= tau;
    }
    return value;
}

// Nutation in longitude, IAU 1980 theory: the terms of 0.001" and more.
// Multiples of D, M, M', F, Omega; sine coefficient in 0.0001" and its rate
// per Julian century.
struct NutationTerm {
    signed char d, m, mp, f, omega;
    double coefficient, rate;
};
constexpr NutationTerm kNutation[] = {
    {0, 0, 0, 0, 1, -171996, -174.2}, {-2, 0, 0, 2, 2, -13187, -1.6}, {0, 0, 0, 2, 2, -2274, -0.2},
    {0, 0, 0, 0, 2, 2062, 0.2},       {0, 1, 0, 0, 0, 1426, -3.4},    {0, 0, 1, 0, 0, 712, 0.1},
    {-2, 1, 0, 2, 2, -517, 1.2},      {0, 0, 0, 2, 1, -386, -0.4},    {0, 0, 1, 2, 2, -301, 0},
    {-2, -1, 0, 2, 2, 217, -0.5},     {-2, 0, 1, 0, 0, -158, 0},      {-2, 0, 0, 2, 1, 129, 0.1},
    {0, 0, -1, 2, 2, 123, 0},         {2, 0, 0, 0, 0, 63, 0},         {0, 0, 1, 0, 1, 63, 0.1},
    {2, 0, -1, 2, 2, -59, 0},         {0, 0, -1, 0, 1, -58, -0.1},    {0, 0, 1, 2, 1, -51, 0},
    {-2, 0, 2, 0, 0, 48, 0},          {0, 0, -2, 2, 1, 46, 0},        {2, 0, 0, 2, 2, -38, 0},
    {0, 0, 2, 2, 2, -31, 0},          {0, 0, 2, 0, 0, 29, 0},         {-2, 0, 1, 2, 2, 29, 0},
    {0, 0, 0, 2, 0, 26, 0},           {-2, 0, 0, 2, 0, -22, 0},       {0, 0, -1, 2, 1, 21, 0},
    {0, 2, 0, 0, 0, 17, -0.1},        {2, 0, -1, 0, 1, 16, 0},        {-2, 2, 0, 2, 2, -16, 0.1},
    {0, 1, 0, 0, 1, -15, 0},          {-2, 0, 1, 0, 1, -13, 0},       {0, -1, 0, 0, 1, -12, 0},
    {0, 0, 2, -2, 0, 11, 0},          {2, 0, -1, 2, 1, -10, 0},
};

/// Nutation in longitude in radians, T in Julian centuries from J2000.
double NutationInLongitude(double T) {
    const auto poly = [T](double c0, double c1, double c2, double c3) {
        return (c0 + T * (c1 + T * (c2 + T * c3))) * kDegree;
    };
    const double D = poly(297.85036, 445267.111480, -0.0019142, 1.0 / 189474);
    const double M = poly(357.52772, 35999.050340, -0.0001603, -1.0 / 300000);
    const double Mp = poly(134.96298, 477198.867398, 0.0086972, 1.0 / 56250);
    const double F = poly(93.27191, 483202.017538, -0.0036825, 1.0 / 327270);
    const double omega = poly(125.04452, -1934.136261, 0.0020708, 1.0 / 450000);
    double sum = 0.0;
    for (const NutationTerm& n : kNutation)
        sum += (n.coefficient + n.rate * T) * std::sin(n.d * D + n.m * M + n.mp * Mp + n.f * F + n.omega * omega);
    return sum * 0.0001 * kArcSecond;
}

double Normalized(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

/// The Julian ephemeris day on which the apparent longitude is `degrees`,
/// starting from a guess within a few days of it.
double MomentOfLongitude(double degrees, double jde) {
    // The sun moves about 360 degrees a tropical year; each step corrects by
    // the remaining angle at that mean rate (Meeus, chapter 27).
    for (int step = 0; step < 20; ++step) {
        const double correction =
            kTropicalYear / (2 * kPi) * std::sin((degrees - SolarTerms::ApparentLongitude(jde)) * kDegree);
        jde += correction;
        if (std::fabs(correction) < 1e-7)  // under 0.01 s
            break;
    }
    return jde;
}

struct YearTerms {
    double moment[SolarTerms::kTermsPerYear];  // seconds since 1970, UTC
    unsigned char day[SolarTerms::kTermsPerYear];
};

YearTerms ComputeYear(int year) {
    // The March equinox of the year at the mean rate (Meeus, table 27.B),
    // from which each term's guess steps forward or back.
    const double y = (year - 2000) / 1000.0;
    const double equinox = 2451623.80984 + y * (365242.37404 + y * (0.05169 + y * (-0.00411 - y * 0.00057)));
    YearTerms terms{};
    for (int term = 0; term < SolarTerms::kTermsPerYear; ++term) {
        const double degrees = Normalized(285.0 + 15.0 * term);
        // Terms 0-4 (285 to 345 degrees) come before the equinox, the others after it.
        const double turns = term < 5 ? degrees / 360.0 - 1.0 : degrees / 360.0;
        const double jde = MomentOfLongitude(degrees, equinox + turns * kTropicalYear);
        const double decimalYear = 2000.0 + (jde - kJ2000) / 365.25;
        const double jdUniversal = jde - SolarTerms::DeltaT(decimalYear) / kSecondsPerDay;
        terms.moment[term] = (jdUniversal - kUnixEpoch) * kSecondsPerDay;
        const double beijingDays = jdUniversal + kBeijingOffsetDays - kUnixEpoch;
        terms.day[term] = static_cast<unsigned char>(CivilFromDays(static_cast<long>(std::floor(beijingDays))).day);
    }
    return terms;
}

constexpr int kYears = SolarTerms::kLastYear - SolarTerms::kFirstYear + 1;
// Each year is computed on first use and never changes afterwards.
std::array<YearTerms, kYears> computedYears;
std::array<std::once_flag, kYears> yearComputed;

const YearTerms* TermsOf(int year) {
    if (year < SolarTerms::kFirstYear || year > SolarTerms::kLastYear)
        return nullptr;
    const int index = year - SolarTerms::kFirstYear;
    std::call_once(yearComputed[index], [index, year] { computedYears[index] = ComputeYear(year); });
    return &computedYears[index];
}

}  // namespace

double SolarTerms::ApparentLongitude(double jde) {
    const double tau = (jde - kJ2000) / 365250.0;  // Julian millennia
    const double T = tau * 10.0;                    // Julian centuries
    const double L = Evaluate(kL, tau);
    const double B = Evaluate(kB, tau);
    const double R = Evaluate(kR, tau);
    // Geocentric: the sun seen from the Earth.
    const double sunLongitude = L + kPi;
    const double sunLatitude = -B;
    // From the VSOP87 frame to FK5 (Meeus 25.9).
    const double shifted = sunLongitude - (1.397 * T + 0.00031 * T * T) * kDegree;
    const double fk5 = (-0.09033 + 0.03916 * (std::cos(shifted) + std::sin(shifted)) * std::tan(sunLatitude)) *
                       kArcSecond;
    const double aberration = -20.4898 * kArcSecond / R;
    return Normalized((sunLongitude + fk5 + NutationInLongitude(T) + aberration) / kDegree);
}

double SolarTerms::DeltaT(double year) {
    // Espenak and Meeus, "Five Millennium Canon of Solar Eclipses" (NASA, 2006).
    if (year < 1900) {
        const double t = year - 1860;
        return 7.62 + t * (0.5737 + t * (-0.251754 + t * (0.01680668 + t * (-0.0004473624 + t / 233174))));
    }
    if (year < 1920) {
        const double t = year - 1900;
        return -2.79 + t * (1.494119 + t * (-0.0598939 + t * (0.0061966 - t * 0.000197)));
    }
    if (year < 1941) {
        const double t = year - 1920;
        return 21.20 + t * (0.84493 + t * (-0.076100 + t * 0.0020936));
    }
    if (year < 1961) {
        const double t = year - 1950;
        return 29.07 + t * (0.407 + t * (-1.0 / 233 + t / 2547));
    }
    if (year < 1986) {
        const double t = year - 1975;
        return 45.45 + t * (1.067 + t * (-1.0 / 260 - t / 718));
    }
    if (year < 2005) {
        const double t = year - 2000;
        return 63.86 + t * (0.3345 + t * (-0.060374 + t * (0.0017275 + t * (0.000651814 + t * 0.00002373599))));
    }
    if (year < 2050) {
        const double t = year - 2000;
        return 62.92 + t * (0.32217 + t * 0.005589);
    }
    const double u = (year - 1820) / 100;
    return -20 + 32 * u * u - 0.5628 * (2150 - year);
}

double SolarTerms::Moment(int year, int term) {
    const YearTerms* terms = term >= 0 && term < kTermsPerYear ? TermsOf(year) : nullptr;
    return terms ? terms->moment[term] : 0.0;
}

int SolarTerms::Day(int year, int term) {
    const YearTerms* terms = term >= 0 && term < kTermsPerYear ? TermsOf(year) : nullptr;
    return terms ? terms->day[term] : 0;
}
