// The Moon as seen by an observer on the Earth, from ERFA: geocentric
// position from eraMoon98 (Meeus; 2.9" RMS, 18" worst against ELP/MPP02
// over 1950-2100), IAU 2006/2000A precession-nutation, Earth rotation
// angle with UT1 taken as UTC, polar motion neglected.
#pragma once

#include "year_header.hpp"

namespace moongen {

// The observer as the year file's header names it: geodetic latitude and
// longitude in degrees (north and east positive) and height above the
// WGS84 ellipsoid in metres.
using observer = year_file::place;

// The observer's fixed ITRS quantities: position (m) and the local east,
// north and up unit vectors.
struct site {
    double itrs[3];
    double east[3], north[3], up[3];
};

// The slowly changing part of the sky at one TT instant: precession-
// nutation (IAU 2006/2000A, the costly part: about 140 us) and the Sun.
struct slow_terms {
    double tt1, tt2;          // JD(TT), two parts
    double rc2i[3][3];        // GCRS to CIRS
    double rc2ecl[3][3];      // GCRS to true ecliptic and equinox of date
    double sun[2][3];         // geocentric Sun, GCRS (au, au/day)
};

slow_terms make_slow_terms(double tt1, double tt2);

// The slow terms at TT (tt1, tt2) between a and b, at most half a day
// apart: matrices interpolated linearly (the fastest nutation terms, 13.7
// days and shorter, leave under 0.005" over half a day), the Sun by cubic
// Hermite on position and velocity (under 0.001").
slow_terms interpolate(const slow_terms& a, const slow_terms& b, double tt1, double tt2);

// What a span of samples of an hour or less, [tt, tt + span], shares:
// - the slow terms, taken at the middle of the span: in 30 minutes the pole
//   moves by 0.003" through precession and by less than 0.003" through the
//   fastest nutation terms, so elevation and azimuth change by under 0.01";
// - the Sun, extrapolated linearly from the middle (under 0.02" in 30 min);
// - the Moon, by cubic Hermite interpolation between eraMoon98's position
//   and velocity at the two ends: its fastest perturbations leave an error
//   under 0.001" over an hour (checked by the tests), at a tenth of the cost
//   of evaluating the series for every sample.
struct hour_frame {
    double tt1, tt2;                      // JD(TT) of the span's start, two parts
    double span;                          // days
    double moon0[2][3], moon1[2][3];      // geocentric Moon at both ends, GCRS (au, au/day)
    slow_terms slow;                      // at the middle of the span
};

// One sample: geocentric distance of the Moon (km); topocentric elevation
// of its upper limb with the standard 34' of horizon refraction added, so
// that 0 is the almanac rise or set (deg); topocentric azimuth, east of
// north, 0 to 360 (deg); illuminated fraction of the disk, 0 to 1; geometric
// geocentric ecliptic longitude, 0 to 360 (deg).
struct moon_sample {
    double R_km;
    double El_deg;
    double Az_deg;
    double FI;
    double LG_deg;
};

// UTC given as a civil date and second of the day (0 to 86399), mapped to
// the Julian Dates that ERFA takes.
struct instant {
    double utc1, utc2;  // conventional JD(UTC): days of 86400 s
    double tt1, tt2;    // JD(TT), from TAI-UTC of eraDat
};

site make_site(const observer& where);
instant make_instant(int year, int month, int day, int second_of_day);

// A UTC date, with what UTC to TT needs from the calendar and the leap-
// second table, found once for all of the date's samples.
struct utc_date {
    int year, month, day;
    long mjd;
    double tai_utc_s;  // TAI-UTC through the date (eraDat), s
    bool full;         // each instant by make_instant: see instant_on
};

utc_date make_utc_date(long mjd);

// make_instant(d.year, d.month, d.day, second_of_day), the same doubles:
// on a date of 86400 SI seconds with a fixed TAI-UTC (from 1972 on, not
// ending in a leap second) by ERFA's own arithmetic from the date's
// constants, a division and three additions; on any other date (before
// 1972, when TAI-UTC drifts through the day, and a date whose last minute
// has a leap second, whose seconds are stretched) by make_instant itself.
instant instant_on(const utc_date& d, int second_of_day);
// The frame of the span from TT (tt1, tt2), with slow terms for its middle.
hour_frame make_frame(const slow_terms& middle, double tt1, double tt2, double span_days);

// The geocentric Moon at a TT instant inside the frame's span, GCRS (au).
void moon_position(const hour_frame& frame, double tt1, double tt2, double p[3]);
moon_sample observe(const hour_frame& frame, const site& where, const instant& when);

}  // namespace moongen
