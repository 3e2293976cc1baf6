// The Moon's principal phases, perigee and apogee, from the samples of a
// year file, found incrementally: samples are fed in time order, block
// after block and year after year, and each event is handed on once the
// samples after it have settled it.
//
// The phases are the instants when the Moon's apparent geocentric ecliptic
// longitude minus the Sun's is 0, 90, 180 and 270 deg. The file's LG is the
// Moon's geometric longitude (no light-time) on the true ecliptic and
// equinox of date; the Sun's apparent longitude is taken on the same
// ecliptic (ephemeris.hpp: 2000B nutation against the files' 2000A, within
// 2.1 mas), so the nutation in longitude, common to both, cancels
// in the difference. The Moon's light-time, R/c (1.2 to 1.35 s), is applied
// to the time found: the apparent Moon is where the geometric Moon was R/c
// earlier, so each phase comes R/c after its geometric instant (the Sun's
// own motion in that time, 0.05", is left out: under 0.1 s).
#pragma once

#include "ephemeris.hpp"

#include <cmath>
#include <vector>

namespace sky {

// One sample, as the year file holds it.
struct moon_sample {
    double utc;     // JD(UTC), days of 86400 s
    double LG_deg;  // geometric geocentric ecliptic longitude, true ecliptic and equinox of date
    double R_km;    // geocentric distance
    double FI;      // geocentric illuminated fraction, 0 to 1
};

// The Moon's geocentric events: an enum apart from the rises and sets of
// event_finder.hpp's event_kind, since these are the same instant for every
// observer and are found from LG and R, not from the observer's El.
enum class lunar_kind { new_moon, first_quarter, full_moon, last_quarter, perigee, apogee };

struct lunar_event {
    lunar_kind kind;
    double utc;    // JD(UTC)
    double value;  // the illuminated fraction for a phase; the distance in km for perigee and apogee
};

// "new moon", "first quarter", "full moon", "last quarter", "perigee", "apogee".
const char* kind_name(lunar_kind kind);

// The phase reached at an elongation of 0, 90, 180 or 270 deg (quarter 0 to 3).
lunar_kind phase_kind(int quarter);

// The Moon's elongation in longitude from the Sun, 0 to 360 deg (0 new, 180
// full; below 180 waxing), at JD(UTC) utc where the file gives LG_deg and
// R_km: the apparent longitudes of both, as above.
double elongation(double utc, double LG_deg, double R_km);

// The Sun's apparent longitude at nodes a day apart in TT (node i at JD(TT)
// i), kept for the samples between them: cubic interpolation through four
// nodes leaves under 0.001" (the fastest terms, nutation's 13.7 days and
// the Earth's monthly wobble about the Earth-Moon barycentre, are smooth
// over three days), under 0.002" with the Earth taken from the ephemeris
// module's barycentre nodes (sun_longitude_with_moon), as each node is when
// first needed, with the Moon for the Earth's wobble from wobble_moon: a
// year's nodes cost some 27 M instructions.
struct sun_nodes {
    ephemeris::node_cache<double, 8> lon;
    long interval;     // the node before which the last tt lay (-1: none yet)
    double around[4];  // the nodes interval - 1 to interval + 2, unwrapped
};

// The Sun's apparent longitude at JD(TT) tt from the nodes around it,
// computed into the cache when missing; deg, not wrapped to 0..360.
double sun_from_nodes(sun_nodes& nodes, double tt);

// The elongation of the apparent Moon, 0 to 360 deg, from that of the
// geometric Moon at distance R_km (the finder's unwrapped phase).
double geometric_to_apparent(double elongation_deg, double R_km);

// One fed sample in the finder's terms.
struct finder_sample {
    double tt;         // JD(TT)
    double utc;        // JD(UTC)
    double phase;      // elongation of the geometric Moon, unwrapped (increasing), deg
    double R_km, FI;
};

// The last five samples put in a window, and how many were.
struct sample_window {
    finder_sample last[5];
    long count;
};

// The finder's state: the samples taken (each at least an hour after the
// one before, and the last one fed) for the phases, samples at least an
// hour apart for perigee and apogee, the latest sample fed and not taken,
// and the events found but not yet certain to be the next in time order.
struct lunar_finder {
    sample_window every, hourly;
    moon_sample held;
    bool holding;
    sun_nodes sun;
    double tt_day;              // the UTC day (JD - 0.5, floored) of tt_minus_utc_days
    double tt_minus_utc_days;
    std::vector<lunar_event> pending;
};

lunar_finder make_lunar_finder();

// Feeds the next sample (later than the one before); appends to out, in
// time order, the events that the samples so far settle. A quarter that
// the elongation crosses falling (a made-up file's Moon) is no phase.
// Samples less than an hour after the last one taken are passed over (but
// the last one fed): a 3600 s file gives the phases of a 60 s file within
// 0.03 s, and the distance needs hourly samples anyway. A phase between
// two samples is found by the cubic through the four samples around it
// (the almanac's interpolation: bisection to 1e-9 of the interval), and
// perigee and apogee at a sample nearer than both neighbours (or farther)
// by the quartic through the five samples around it (golden section to
// 1e-9 of the two intervals), the distance from the same quartic.
void feed(lunar_finder& finder, const moon_sample& s, std::vector<lunar_event>& out);

// Whether every field of s is a number: feed leaves out any other sample
// (no year file has one; the reader refuses them). Inline: it is asked
// of every sample.
inline bool finite(const moon_sample& s)
{
    return std::isfinite(s.utc) && std::isfinite(s.LG_deg) && std::isfinite(s.R_km) && std::isfinite(s.FI);
}

// Whether feed holds back a sample at JD(UTC) utc, after one taken at
// last_taken (under an hour after it), rather than take it.
bool held_back(double last_taken, double utc);

// The samples have ended: appends the events still pending and those of
// the last intervals (from the samples there are). An extremum at the last
// sample, or a phase after it, cannot be told and is not reported.
void finish(lunar_finder& finder, std::vector<lunar_event>& out);

// The Moon's geometric geocentric ecliptic longitude straight from ERFA
// (eraMoon98, true ecliptic and equinox of date as sun.hpp takes it), what
// moongen writes as LG, at JD(TT) tt, deg 0 to 360; and its distance, km.
double moon_longitude_tt(double tt);
double moon_distance_tt(double tt);

// The principal phases between JD(UTC) from and to, straight from ERFA
// without a year file: the elongation of the apparent Moon (eraMoon98 R/c
// earlier) from the apparent Sun (the Earth from the barycentre's nodes
// with eraMoon98 at the instant), sampled every 6 hours and each crossing
// refined by bisection to 0.01 s. The value is the illuminated fraction
// from the phase angle at the Moon, as moongen's FI.
std::vector<lunar_event> phases_between(double from, double to);

// The last new moon at or before JD(UTC) utc, straight from ERFA as
// phases_between finds it (for a date whose last new moon lies before the
// samples read).
double previous_new_moon(double utc);

// The Moon's phase as a date shows it: the principal phase that falls on
// the date, or else the crescent or gibbous Moon, waxing (elongation below
// 180 deg) or waning.
enum class moon_phase {
    new_moon,
    waxing_crescent,
    first_quarter,
    waxing_gibbous,
    full_moon,
    waning_gibbous,
    last_quarter,
    waning_crescent,
};

// The shape between the principal phases at an elongation (deg, 0 to 360):
// a crescent below 90 deg from the Sun or above 270, gibbous between.
moon_phase phase_between(double elongation_deg);

// The principal phase of a principal event (new_moon to last_quarter).
moon_phase principal_phase(lunar_kind kind);

// "new moon", "waxing crescent", "first quarter", "waxing gibbous", "full
// moon", "waning gibbous", "last quarter", "waning crescent".
const char* phase_name(moon_phase phase);

}  // namespace sky
