// Lunar eclipses from the ephemeris module's Moon and Sun, those of the
// phases and of the year files (eraMoon98 between nodes twelve hours apart;
// the apparent Sun from the Earth of the Earth-Moon barycentre's nodes
// and that Moon), for the Earth as a whole,
// and as one place sees them.
//
// The Earth's shadow is the pair of cones tangent to the Sun (radius
// 695700 km, IAU 2015 nominal) and to an Earth enlarged for its atmosphere
// by Danjon's rule: the Earth's radius at latitude 45 deg (the equatorial
// 6378.137 km times 0.998340, the Astronomical Almanac's factor for the
// Earth's flattening) enlarged by 1/85, 6442.4 km. Danjon's rule adds the
// same distance to the umbra and the penumbra, as timings of the shadow's
// edge show, where Chauvenet's 2 % enlarges the penumbra's radius by
// twice the umbra's; it is the rule of the Connaissance des Temps since
// 1951, and the closest of the two to Astronomy Engine's Earth of mean
// radius plus 88 km (6459 km), the reference this module is tested against.
// The Moon is a sphere of the IAU mean radius, 1737.4 km, as moongen takes
// it.
//
// The geometry is taken in the plane through the Moon's centre square to
// the shadow's axis (the line from the apparent Sun through the geocentre):
// r, the distance of the Moon's centre from the axis, against the umbra's
// and penumbra's radii there. Each instant is when the geocentre sees it:
// the Moon's light-time (1.2 to 1.35 s) after the Moon, at its geometric
// place, stands where the condition holds, as the phases take it.
//
// Times are conventional Julian Dates, days of 86400 s, of UTC (UT1 taken
// as UTC, as moongen takes it) and of TT = UTC + TAI-UTC + 32.184 s.
#pragma once

#include "sun.hpp"

#include <vector>

namespace sky {

enum class eclipse_kind { penumbral, partial, total };

// The contacts in time order: the penumbra's first and last contact with
// the Moon's limb (P1, P4), the umbra's (U1, U4), totality's beginning and
// end, the Moon's limb inside the umbra (U2, U3), and between them the
// greatest eclipse: the Moon's centre nearest the shadow's axis.
enum class contact { p1, u1, u2, greatest, u3, u4, p4 };
constexpr int contact_count = 7;

struct lunar_eclipse {
    eclipse_kind kind;
    double utc[contact_count];  // JD(UTC), by contact; NaN for one the kind lacks (U1..U4, U2 and U3)
    double tt[contact_count];   // JD(TT), the same instants
    // At the greatest eclipse: the fraction of the Moon's diameter inside
    // the umbra, (umbra's radius + Moon's radius - r) / Moon's diameter,
    // below 0 for a penumbral eclipse, 1 or more for a total one; and the
    // same for the penumbra.
    double umbral_magnitude;
    double penumbral_magnitude;
};

// Whether an eclipse has a contact: U1 and U4 for a partial or total one,
// U2 and U3 for a total one, the other three always.
bool has_contact(const lunar_eclipse& e, contact c);

// Every lunar eclipse whose span from P1 to P4 overlaps JD(UTC) from to to,
// in time order, within the years 1960 to 2100 (those of moongen's files;
// outside them UTC, and UT1 with it, has no definition in eraDat, and an
// eclipse's time of day would be off by the unknown Delta T): none
// outside them. Each mean full moon (Meeus's lunation formula, within
// 0.7 d of the true one) with the Moon near enough the ecliptic to meet
// the penumbra (screen_clearance_km below: about 40 % of them) is
// searched 1 d either side for the least r (golden section to 0.01 s); an
// eclipse there has each contact found by bisection to 0.01 s.
std::vector<lunar_eclipse> lunar_eclipses(double from, double to);

// What lunar_eclipses decides for the mean full moon of lunation n (n = 0
// the full moon of 2000 January; JD(TT) 2451550.09766 + (n + 1/2) *
// 29.530588861), all km. screen_clearance_km: a lower bound, from the
// Moon's distance from the ecliptic at the mean full moon alone, on
// r - (penumbra's radius + Moon's radius) at every instant of the search
// 1 d either side; the search is skipped where it is above screen_margin().
// least_clearance_km: the search's own least r less the same, below 0 for
// an eclipse. Both for the tests' proof that the skip loses none.
double screen_clearance_km(long n);
double least_clearance_km(long n);
double screen_margin();
constexpr double eclipses_from = 2436934.5;  // JD(UTC) of 1960-01-01
constexpr double eclipses_to = 2488434.5;    // JD(UTC) of 2101-01-01

// "penumbral", "partial", "total".
const char* eclipse_kind_name(eclipse_kind kind);

// What each contact is called: "penumbral eclipse begins", "umbral
// eclipse begins", "total eclipse begins", "greatest eclipse", "total
// eclipse ends", "umbral eclipse ends", "penumbral eclipse ends".
const char* contact_name(contact c);

// "P1", "U1", "U2", "greatest", "U3", "U4", "P4".
const char* contact_label(contact c);

// The Moon at one instant from a place: the topocentric elevation of its
// centre (deg, apparent place, no refraction) and azimuth (deg, east of
// north, 0 to 360), and whether it is up by the almanac's rule, as
// moongen's El counts it: its upper limb above the horizon with the
// standard 34' of refraction, the centre above -(34' + semidiameter).
struct moon_place {
    double elevation_deg;
    double azimuth_deg;
    bool up;
};

// A stretch of time, JD(UTC) from to to.
struct utc_span {
    double from, to;
};

// An eclipse from a place: the Moon at each contact (for those the eclipse
// has), and the stretches between P1 and P4 with the Moon up, in time
// order. None: not visible there; the first starting after P1: it begins
// before moonrise (the Moon rises into it); the last ending before P4: it
// ends after moonset.
struct eclipse_seen {
    moon_place at[contact_count];
    std::vector<utc_span> up;
};

// The eclipse e from the observer where. The Moon is sampled every 2
// minutes from P1 to P4 and each crossing of the almanac's horizon refined
// by bisection to 0.01 s: a Moon that grazes the horizon for less than 2
// minutes (near the poles) is not seen to.
eclipse_seen seen_from(const lunar_eclipse& e, const observer& where);

// The Moon from the observer where at JD(UTC) utc, with the GCRS to CIRS
// frame of an instant within a day of it.
moon_place moon_from(const sun_frame& frame, const observer& where, double utc);

}  // namespace sky
