// The Moon and the Sun as the year files and the almanac see them, from
// ERFA, in one set of time scales and frames: what moongen writes and
// what sky computes beside it agree by construction.
//
// Time scales: TT = UTC + TAI-UTC (eraDat) + 32.184 s; UT1 taken as UTC
// (the Earth rotation angle from UTC); polar motion neglected. Frames:
// GCRS; CIRS from IAU 2006/2000A precession-nutation; the true ecliptic
// and equinox of date from IAU 2006 precession and a nutation given as
// its angles (2000A for the files, 2000B where 2 mas will do).
// Moon: eraMoon98 (Meeus; 2.9" RMS, 18" worst against ELP/MPP02 over
// 1950-2100). Sun: the Earth from eraEpv00, between nodes from the
// Earth-Moon barycentre and the Moon.
#pragma once

#include "node_cache.hpp"

#include "year_header.hpp"

#include <vector>

namespace ephemeris {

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

site make_site(const observer& where);

// ---- Time scales ----

// TAI-UTC in seconds on the UTC date y-m-d at fraction fd of it (eraDat);
// 0 where eraDat has no value (before 1960: block 0 of a 1960 year file).
double tai_minus_utc_s(int y, int m, int d, double fd);

// UTC given as a civil date and second of the day (0 to 86399), mapped to
// the Julian Dates that ERFA takes.
struct instant {
    double utc1, utc2;  // conventional JD(UTC): days of 86400 s
    double tt1, tt2;    // JD(TT), from TAI-UTC of eraDat
};

// The instant of second_of_day of a UTC date. On a date that ends in a
// leap second, ERFA's quasi-JD stretches the date's seconds (by 1/86400)
// for TT; JD(UTC) is the conventional one.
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

// The UTC instants of one local date's seconds, for a fixed offset from
// UTC (seconds, local minus UTC): they lie on the local date's UTC date
// and the ones either side, each found when first needed.
class local_day {
public:
    local_day(long local_mjd, int utc_offset_s) : mjd_(local_mjd), offset_s_(utc_offset_s) {}

    // The instant of second `second` (0 to 86400) of the local date.
    instant at(int second)
    {
        const int utc_s = second - offset_s_;  // within one day either side
        const int shift = utc_s < 0 ? -1 : utc_s >= 86400 ? 1 : 0;
        if (!made_[shift + 1]) {
            dates_[shift + 1] = make_utc_date(mjd_ + shift);
            made_[shift + 1] = true;
        }
        return instant_on(dates_[shift + 1], utc_s - shift * 86400);
    }

private:
    long mjd_;
    int offset_s_;
    utc_date dates_[3] = {};
    bool made_[3] = {};
};

// TT - UTC in seconds at JD(UTC) utc (conventional: the civil date's JD at
// 0h + second / 86400): TAI-UTC of that date and fraction plus 32.184 s.
double tt_minus_utc_s(double utc);

// JD(TT) of JD(UTC) utc, and back. Around a leap second the inverse is the
// UTC of the TT less the day's TAI-UTC, whichever side of it it lies on.
double tt_of_utc(double utc);
double utc_of_tt(double tt);

// The Earth rotation angle (rad, 0 to 2pi) at JD(UTC) (utc1, utc2), UT1
// taken as UTC: eraEra00's, by a shorter path for utc1 = 2400000.5 and 0
// <= utc2 < utc1 that takes the fraction of a turn before multiplying by
// 2pi, where eraEra00 reduces the product by fmod: within 6e-14 rad of it
// (1.2e-8", eraEra00's own rounding of the product; ephemeris_test).
double rotation_angle(double utc1, double utc2);

// The Earth's rotation as the cosine and sine of its angle.
struct rotation {
    double c, s;
};

rotation rotation_of(double angle_rad);

// The rotation after `step_s` more seconds of UT1: the angle grows by 2pi
// 1.00273781191135448 step_s / 86400 (the rate of eraEra00), here by one
// product with that step's own rotation (step_rotation), which rounds by
// about 1e-16 rad a step, where a sine and cosine of the angle cost some
// 90 instructions.
rotation step_rotation(int step_s);
rotation advanced(const rotation& r, const rotation& step);

// An angle of at most half a turn either way (as atan2 gives it, rad) in
// degrees, 0 to 360.
double degrees_0_360(double rad);

// ---- Frames ----

// The nutation in longitude and obliquity (rad) at JD(TT) (tt1, tt2):
// IAU 2000A with the IAU 2006 adjustments (eraNut06a, some 60 us), and
// IAU 2000B (eraNut00b, at a twentieth of the cost: within 1 mas of 2000A
// over 1995-2050, 2.1 mas at worst over 1960-2100).
struct nutation {
    double dpsi, deps;
};

nutation nutation_2000a(double tt1, double tt2);
nutation nutation_2000b(double tt1, double tt2);

// The matrices from GCRS at JD(TT) (tt1, tt2) with nutation n: to the
// true equator and equinox of date (IAU 2006 precession) and to the true
// ecliptic and equinox of date (that, rotated about the equinox by the
// true obliquity).
struct precession_nutation {
    double rbpn[3][3];
    double rc2ecl[3][3];
};

precession_nutation precession_nutation_of(double tt1, double tt2, const nutation& n);

// The matrix from GCRS to CIRS at JD(TT) (tt1, tt2) from m: the CIP's X
// and Y from its matrix to the true equator, and the CIO locator s (IAU
// 2006, eraS06).
void cirs_of(double tt1, double tt2, const precession_nutation& m, double rc2i[3][3]);

// The matrix from GCRS to the true ecliptic and equinox of date at JD(TT)
// tt, with the IAU 2000B nutation.
void ecliptic_of_date(double tt, double r[3][3]);

// ---- The Sun ----

// The Earth at JD(TT) (tt1, tt2) from eraEpv00: heliocentric and
// barycentric position and velocity, BCRS (au, au/day).
struct earth_state {
    double pvh[2][3], pvb[2][3];
};

earth_state earth_at(double tt1, double tt2);

// The Earth-Moon barycentre at JD(TT) tt: eraEpv00's Earth plus
// moon_share times eraMoon98's geocentric Moon, heliocentric and
// barycentric, BCRS (au, au/day). Unlike the Earth it has no monthly
// wobble (4670 km over 27.3 days), so that it is smooth over weeks.
constexpr double moon_share = 0.0123000371 / 1.0123000371;  // IAU 2009 Moon/Earth mass ratio, as a share of both

earth_state barycentre_at(double tt);

// The Earth from the barycentre between nodes barycentre_node_days apart
// (node k at JD(TT) k * barycentre_node_days), by the polynomial of degree
// 7 through the positions and velocities of the four nodes around
// (Hermite), less moon_share times the geocentric Moon at that instant:
// within 0.5 km of eraEpv00 in position (measured 0.41 km, 0.0006" of the
// Sun's direction; what is left is mostly where eraEpv00's own wobble and
// eraMoon98's differ) and 0.25 km/day in velocity (measured 0.17), over
// 1960, 2026 and 2100 (ephemeris_test holds it), for one eraEpv00 every 12
// days where the Earth itself needs one every 4.
constexpr double barycentre_node_days = 12;

// The Earth at x (0 to 1) between the second and third of four barycentre
// nodes in order, spacing days apart, with the geocentric Moon `moon`
// (GCRS, au, au/day) at that instant.
earth_state earth_from_barycentre(const earth_state* const at[4], double spacing, double x, const double moon[2][3]);

// earth_from_barycentre at JD(TT) tt, with the Moon there, from the nodes
// around tt. Each thread keeps the nodes it computed, a memo of
// barycentre_at that holds any 64 in a row (768 days: node k in slot k mod
// 64), so that a year's phases, eclipses and nights compute each node once.
earth_state earth_with_moon(double tt, const double moon[2][3]);

// earth_with_moon with the Moon from moon_between: the Earth at JD(TT) tt.
earth_state earth_between(double tt);

// The Sun's geometric direction and distance from the geocentre, GCRS (au).
void geometric_sun(const earth_state& e, double p[3]);

// The Sun's apparent direction from the geocentre, GCRS, a unit vector:
// its barycentric position at the time its light left it, seen with the
// annual aberration of the Earth's barycentric velocity (about 20.5").
void apparent_sun(const earth_state& e, double dir[3]);

// apparent_sun at JD(TT) tt.
void sun_direction(double tt, double dir[3]);

// The Sun's apparent geocentric ecliptic longitude at JD(TT) tt, degrees 0
// to 360, on the true ecliptic and equinox of date (IAU 2000B nutation).
double sun_longitude_tt(double tt);

// sun_longitude_tt with the Earth from the barycentre's nodes and the
// geocentric Moon `moon` at tt (GCRS, au, au/day): within 0.001" with
// eraMoon98's Moon, and a Moon 80 km off moves the Earth by 1 km more.
double sun_longitude_with_moon(double tt, const double moon[2][3]);

// The illuminated fraction of a body's disk seen from the Earth, 0 to 1,
// from the directions at the body to the Sun and to the Earth (any units).
double illuminated_fraction(const double to_sun[3], const double to_earth[3]);

// ---- The slow terms and the Moon ----

// The slowly changing part of the sky at one TT instant: precession-
// nutation (IAU 2006/2000A, the costly part: about 140 us with the Sun)
// and the Sun.
struct slow_terms {
    double tt1, tt2;          // JD(TT), two parts
    double rc2i[3][3];        // GCRS to CIRS
    double rc2ecl[3][3];      // GCRS to true ecliptic and equinox of date
    double sun[2][3];         // geocentric Sun, GCRS (au, au/day)
};

slow_terms make_slow_terms(double tt1, double tt2);

// The slow terms of a span of TT from nodes, each with the series in
// full: the difference of the 2000A nutation from 2000B (eraNut06a less
// eraNut00b) and the CIO locator's s + XY/2 (eraS06) at nodes
// nutation_node_days apart (node k at JD(TT) k * nutation_node_days),
// 2000B itself at nodes nutation_b_node_days apart, the Earth-Moon
// barycentre (barycentre_at) at nodes slow_barycentre_node_days apart
// (twice the almanac's spacing: the slow terms' Sun only gives FI, to
// which 4 km of the Earth are 1e-8). Between
// them, at any instant: 2000B by Lagrange's polynomial through the
// nutation_b_node_count nodes around (within 0.0082 mas of the series,
// 1960-2100), the difference added by
// the cubic through the four nodes around (its terms of under 9 days,
// which 2000B has not, leave 1.7 mas in dpsi and 0.7 mas in deps over
// 1960-2100: the Moon's LG moves by 0.0017" at worst, El by 0.0006" and
// Az by 0.0008", measured by a sweep of every year at 600 s; nodes 8 days
// apart would leave 3.1 mas, LG 0.0031" in 2001, and every spacing tried
// from 4.5 to 14 days over 2 mas), precession in full, s + XY/2 by the same
// cubic (0.001 mas) and the Earth as earth_from_barycentre gives it from
// the four nodes around and the Moon at the instant: the caller's (from
// moon_between's nodes, within 2e-6" of eraMoon98), or else eraMoon98 at
// nodes earth_moon_node_days apart by Lagrange's polynomial through the
// earth_moon_node_count around (within 25 km of the series over
// 1960-2100, which moves the Earth by 0.3 km; the series at each instant
// would cost twice as much as the Earth's nodes save). The Sun is then
// within 4.1 km of eraEpv00's and FI within 8.4e-9 of the series'
// (measured over 1960, 1990, 2001, 2016, 2026, 2028 and 2100); some 7 k
// instructions an instant and 49 M for a year's nodes (55 M with the
// Moon's), against 700 k an instant for the series in full
// (make_slow_terms).
constexpr double nutation_node_days = 4;
constexpr double nutation_b_node_days = 1;
constexpr double slow_barycentre_node_days = 24;
constexpr int nutation_b_node_count = 8;  // nodes -3 to 4 around the interval from node 0 to 1
constexpr double earth_moon_node_days = 2;
constexpr int earth_moon_node_count = 8;

// The geocentric Moon at JD(TT) tt (GCRS, au, au/day) as the Earth's
// wobble about the barycentre needs it: eraMoon98 at nodes
// earth_moon_node_days apart by Lagrange's polynomial through the
// earth_moon_node_count around, the slow table's rule (within 25 km, which
// moves the Earth by 0.3 km), from the thread's memo of the nodes (any 16
// in a row).
void wobble_moon(double tt, double pv[2][3]);

struct nutation_node {
    nutation difference;  // 2000A less 2000B, rad
    double s_xy2;         // s + XY/2, rad
};

// eraMoon98 at a node: the geocentric Moon, GCRS (au, au/day).
struct moon_node {
    double pv[2][3];
};

struct slow_table {
    long nutation_first;  // node index of nutation[0]
    std::vector<nutation_node> nutation;
    long nutation_b_first;  // node index of nutation_b[0]
    std::vector<ephemeris::nutation> nutation_b;  // 2000B, rad
    long barycentre_first;  // node index of barycentre[0]
    std::vector<earth_state> barycentre;
    long moon_first;  // node index of moon[0]
    std::vector<moon_node> moon;  // none where every caller gives the Moon
};

// The nodes for JD(TT) from tt_from to tt_to, and those around them that
// the interpolation takes; the Moon's only with_moon.
slow_table make_slow_table(double tt_from, double tt_to, bool with_moon);

// The slow terms at JD(TT) (tt1, tt2), from the nodes of a table made for
// a span that holds it and the geocentric Moon there (GCRS, au, au/day),
// or null for the table's own Moon nodes; the series in full outside the
// table.
slow_terms slow_terms_from(const slow_table& table, double tt1, double tt2, const double moon[2][3]);

// The slow terms at TT (tt1, tt2) between a and b, at most half a day
// apart: matrices interpolated linearly (the fastest nutation terms, 13.7
// days and shorter, leave under 0.005" over half a day), the Sun by cubic
// Hermite on position and velocity (under 0.001").
slow_terms interpolate(const slow_terms& a, const slow_terms& b, double tt1, double tt2);

// The geocentric Moon at JD(TT) (tt1, tt2) from eraMoon98, GCRS (au,
// au/day).
void moon_at(double tt1, double tt2, double pv[2][3]);

// moon_at from nodes moon_node_days apart in TT (node k at JD(TT) k *
// moon_node_days), and between them the position and the velocity each by
// Lagrange's polynomial through the twelve nodes around (degree 11):
// within 2e-6" of eraMoon98's position and 1e-7" an hour of its velocity
// over 1960-2100 (ephemeris_test measures it), for a twelfth of the
// series' evaluations at a node every hour. Not Hermite's polynomial
// through fewer nodes: eraMoon98's velocity is the derivative of its
// position only to 0.01" an hour, which Hermite's would carry into the
// position. Each thread keeps the nodes it computed, a memo of eraMoon98
// at them that holds any 16 in a row (eight days).
constexpr double moon_node_days = 0.5;
constexpr int moon_node_count = 12;  // nodes -5 to 6 around the interval from node 0 to 1

void moon_between(double tt1, double tt2, double pv[2][3]);

// eraMoon98 at node k.
moon_node moon_node_at(long k);

// The nodes for a span of TT computed ahead, for threads that share them
// (each thread's memo would compute again the nodes that its spans and
// another thread's both reach): node first + i in nodes[i].
struct moon_table {
    long first = 0;
    std::vector<moon_node> nodes;
};

// A table of the nodes that moon_between takes for JD(TT) tt_from to
// tt_to, sized and not yet computed: node first + i is to be
// moon_node_at(first + i).
moon_table moon_table_for(double tt_from, double tt_to);

// moon_between from the table's nodes (from the thread's memo outside it):
// the same values.
void moon_between(const moon_table& table, double tt1, double tt2, double pv[2][3]);

// moon_between from the table where one is given, else the thread's memo.
void moon_from(const moon_table* table, double tt1, double tt2, double pv[2][3]);

// What a span of samples of an hour or less, [tt, tt + span], shares:
// - the slow terms, taken at the middle of the span: in 30 minutes the pole
//   moves by 0.003" through precession and by less than 0.003" through the
//   fastest nutation terms, so elevation and azimuth change by under 0.01";
// - the Sun, extrapolated linearly from the middle (under 0.02" in 30 min);
// - the Moon, by cubic Hermite interpolation between its position and
//   velocity at the two ends (moon_between): its fastest perturbations
//   leave an error under 0.001" over an hour (checked by the tests), at a
//   tenth of the cost of evaluating the series for every sample.
struct hour_frame {
    double tt1, tt2;                      // JD(TT) of the span's start, two parts
    double span;                          // days
    double moon0[2][3], moon1[2][3];      // geocentric Moon at both ends, GCRS (au, au/day)
    slow_terms slow;                      // at the middle of the span
};

// The frame of the span from TT (tt1, tt2), with slow terms for its middle.
// With start_only, only the span's start will be observed: the Moon there
// is eraMoon98's own (one evaluation, where the nodes would take more), and
// at the end it is taken as at the start (the interpolation gives the
// start's own position there, with or without the end's). Otherwise the
// Moon at both ends is moon_between's, from the table where one is given,
// at the start the caller's start_moon where it has that (the end of the
// span before, at the same instant).
hour_frame make_frame(const slow_terms& middle, double tt1, double tt2, double span_days, bool start_only = false,
                      const moon_table* moon = nullptr, const double (*start_moon)[3] = nullptr);

// The geocentric Moon at a TT instant inside the frame's span, GCRS (au).
void moon_position(const hour_frame& frame, double tt1, double tt2, double p[3]);

// The vector from the site to a body at gcrs_au (GCRS, au), in the site's
// ITRS axes (m): GCRS to CIRS by rc2i, then the Earth rotation angle era
// (rad, or its rotation) about the CIP.
void topocentric(const double rc2i[3][3], const rotation& era, const site& where, const double gcrs_au[3],
                 double topo_m[3]);
void topocentric(const double rc2i[3][3], double era, const site& where, const double gcrs_au[3], double topo_m[3]);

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

// With the Earth's rotation at `when` given (as advanced from a sample
// before gives it), or computed from rotation_angle.
moon_sample observe(const hour_frame& frame, const site& where, const instant& when, const rotation& era);
moon_sample observe(const hour_frame& frame, const site& where, const instant& when);

}  // namespace ephemeris
