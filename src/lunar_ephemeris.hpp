// The Moon as seen by an observer on the Earth, from ERFA: geocentric
// position from eraMoon98 (Meeus; 2.9" RMS, 18" worst against ELP/MPP02
// over 1950-2100), IAU 2006/2000A precession-nutation, Earth rotation
// angle with UT1 taken as UTC, polar motion neglected.
#pragma once

namespace moongen {

// Geodetic latitude and longitude in degrees (north and east positive) and
// height above the WGS84 ellipsoid in metres.
struct observer {
    double lat_deg;
    double lon_deg;
    double height_m;
};

// The observer's fixed ITRS quantities: position (m) and the local east,
// north and up unit vectors.
struct site {
    double itrs[3];
    double east[3], north[3], up[3];
};

// What changes slowly enough to be computed once per span of an hour or
// less, [tt, tt + span]:
// - precession-nutation, evaluated at the middle of the span: in 30 minutes
//   the pole moves by 0.003" through precession and by less than 0.003"
//   through the fastest nutation terms, so elevation and azimuth change by
//   under 0.01";
// - the Sun, extrapolated linearly from the middle (under 0.02" in 30 min);
// - the Moon, by cubic Hermite interpolation between eraMoon98's position
//   and velocity at the two ends: its fastest perturbations leave an error
//   under 0.001" over an hour (checked by the tests), at a tenth of the cost
//   of evaluating the series for every sample.
struct hour_frame {
    double tt1, tt2;                      // JD(TT) of the span's start, two parts
    double span;                          // days
    double moon0[2][3], moon1[2][3];      // geocentric Moon at both ends, GCRS (au, au/day)
    double rc2i[3][3];                    // GCRS to CIRS
    double rc2ecl[3][3];                  // GCRS to true ecliptic and equinox of date
    double sun[3], sun_v[3];              // geocentric Sun at the middle, GCRS (au, au/day)
};

// One sample: geocentric distance of the Moon (km); topocentric elevation
// of its upper limb with the standard 34' of horizon refraction added, so
// that 0 is the almanac rise or set (deg); topocentric azimuth, east of
// north, 0 to 360 (deg); illuminated fraction of the disk, 0 to 1; apparent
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
hour_frame make_frame(double tt1, double tt2, double span_days);

// The geocentric Moon at a TT instant inside the frame's span, GCRS (au).
void moon_position(const hour_frame& frame, double tt1, double tt2, double p[3]);
moon_sample observe(const hour_frame& frame, const site& where, const instant& when);

}  // namespace moongen
