// The Sun's elevation at the observer and the light it gives: day, the
// three twilights and night, from the ephemeris module's Sun.
//
// Times are conventional Julian Dates of UTC, days of 86400 s, as the
// year file's T field: JD(UTC) = the civil date's JD at 0h + second / 86400.
#pragma once

#include "ephemeris.hpp"

#include <vector>

namespace sky {

// The observer, the site, the time scales and the Sun's position are the
// ephemeris module's, the same that moongen writes the year files with;
// sky names them as it always has, for its callers.
using ephemeris::observer;
using ephemeris::site;
using ephemeris::make_site;
using ephemeris::tt_minus_utc_s;
using ephemeris::tt_of_utc;
using ephemeris::utc_of_tt;
using ephemeris::sun_direction;
using ephemeris::ecliptic_of_date;
using ephemeris::sun_longitude_tt;

// The Sun's apparent longitude (sun_longitude_tt) at JD(UTC) utc.
double sun_longitude(double utc);

// What the Sun's elevation at one place over a day or two shares: the GCRS
// to CIRS matrix, taken at one instant (the pole moves by under 0.2" in a
// day, a fraction of a second of sunrise).
struct sun_frame {
    double rc2i[3][3];
};

// The frame for JD(UTC) utc and the days either side.
sun_frame make_sun_frame(double utc);

// Elevation of the Sun's centre in degrees above the observer's
// astronomical horizon at JD(UTC) utc: topocentric (the site's own parallax,
// up to 8.8"), apparent (light-time and annual aberration), geometric (no
// refraction), from the frame made within a day of utc.
double sun_elevation(const sun_frame& frame, const site& where, double utc);

// The Sun's light at an elevation (deg), the bands bounded by the
// thresholds below: day above sunrise_deg, civil twilight down to -6 deg,
// nautical to -12, astronomical to -18, night below.
enum class light { day, civil, nautical, astronomical, night };

// Sunrise and sunset: the Sun's upper limb on the horizon with the
// standard 34' of horizon refraction, its centre at -(16' + 34') =
// -0.833 deg geometric, as almanacs define them.
constexpr double sunrise_deg = -50.0 / 60;
constexpr double civil_deg = -6;
constexpr double nautical_deg = -12;
constexpr double astronomical_deg = -18;

light light_at(double elevation_deg);

// One crossing of a threshold of the bands above by the Sun's centre.
struct sun_crossing {
    double utc;            // JD(UTC), to about 0.01 s
    double threshold_deg;  // sunrise_deg, civil_deg, nautical_deg or astronomical_deg
    bool rising;           // upward crossing (sunrise, dawn) rather than downward
};

// Every crossing of the four thresholds between JD(UTC) from and to (at
// most two days apart), in time order, and the light at from. The
// elevation is sampled every 2 minutes and each sign change refined by
// bisection: a threshold that the Sun touches and leaves within less than
// 2 minutes (a grazing pass near the poles, its elevation there within a
// few arcseconds of the threshold) is not reported.
struct sun_day {
    light at_start;
    std::vector<sun_crossing> crossings;
};

sun_day sun_crossings(const site& where, double from, double to);

// The light from JD(UTC) from to to as spans of one band each, in time
// order, covering the interval: the crossings above cut it.
struct light_span {
    double from, to;  // JD(UTC)
    light band;
};

std::vector<light_span> light_spans(const sun_day& day, double from, double to);

// "day", "civil twilight", "nautical twilight", "astronomical twilight",
// "night".
const char* light_name(light band);

}  // namespace sky
