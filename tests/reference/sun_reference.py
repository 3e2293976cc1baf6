#!/usr/bin/python3
"""Reference values of the Sun from PyEphem, for tests/sky_test.cpp, which
pins them. Regenerate with

    /usr/bin/python3 tests/reference/sun_reference.py

and paste its three tables over the test's.

What each reference is:
- longitude: PyEphem's apparent geocentric Sun (g_ra, g_dec: light-time,
  aberration and nutation applied) on the ecliptic of date by its own
  eq_ecl, as its phase functions take it.
- elevation: PyEphem's topocentric altitude of the Sun's centre with no
  refraction (pressure 0).
- crossings: PyEphem's next_rising and next_setting of the Sun's centre
  (use_center) with pressure 0 and the horizon at -50', -6, -12 and -18 deg,
  every one in the civil day 00:00 to 24:00 UTC.

Time scales as in field_reference.py: each longitude and elevation is
computed at the date where PyEphem's TT (its own Delta T) is moongen's
(TAI-UTC + 32.184 s), the observer moved west by the Earth's rotation in
the shift. The crossings are taken at PyEphem's UT as it stands: its TT
differs from moongen's by 4.6 s in 2026, which moves the Sun by 0.2", under
0.05 s of a crossing.
"""
import math

import ephem

ERA_DEG_PER_DAY = 360 * 1.00273781191135448

# name, UTC date and second of day
LONGITUDE = [
    ("1960_may", 1960, 5, 8, 67200),
    ("2026_march_equinox", 2026, 3, 20, 52000),
    ("2026_june", 2026, 6, 21, 30000),
    ("2026_december", 2026, 12, 22, 0),
    ("2100_july", 2100, 7, 5, 27000),
]

# name, lat, lon, height, UTC date and second of day
ELEVATION = [
    ("greenwich_noon_june", 51.4769, -0.0005, 46, 2026, 6, 21, 43200),
    ("greenwich_dusk_december", 51.4769, -0.0005, 46, 2026, 12, 22, 58000),
    ("sydney_morning", -33.8688, 151.2093, 58, 2026, 3, 1, 72000),
    ("tromso_polar_noon", 69.6496, 18.9560, 10, 2026, 12, 21, 39600),
    ("mcmurdo_midnight_sun", -77.8460, 166.6760, 10, 2026, 12, 21, 43200),
    ("singapore_1960", 1.3521, 103.8198, 15, 1960, 5, 8, 3600),
]

# name, lat, lon, height, UTC date
CROSSINGS = [
    ("greenwich_june", 51.4769, -0.0005, 46, 2026, 6, 21),
    ("greenwich_december", 51.4769, -0.0005, 46, 2026, 12, 21),
    ("sydney_march", -33.8688, 151.2093, 58, 2026, 3, 1),
    ("tromso_december", 69.6496, 18.9560, 10, 2026, 12, 21),
    ("tromso_june", 69.6496, 18.9560, 10, 2026, 6, 21),
    ("tromso_february", 69.6496, 18.9560, 10, 2026, 2, 10),
]
HORIZONS = [("-0:50", -50 / 60), ("-6", -6.0), ("-12", -12.0), ("-18", -18.0)]


def tai_minus_utc(mjd):
    if mjd < 37300:  # 1960
        return 1.4178180 + (mjd - 37300) * 0.0012960
    return 37.0  # from 2017


def shifted(ut):
    """The PyEphem date whose TT is moongen's TT of UTC ut."""
    tt_minus_utc = tai_minus_utc(ut + 15019.5) + 32.184
    at = ut
    for _ in range(3):
        at = ephem.Date(ut + (tt_minus_utc - ephem.delta_t(at)) / 86400)
    return at


def jd(ut):
    return float(ut) + 2415020


def longitude_row(name, y, m, d, second):
    ut = ephem.Date((y, m, d)) + second / 86400
    sun = ephem.Sun(shifted(ut))
    lon = math.degrees(ephem._libastro.eq_ecl(shifted(ut), sun.g_ra, sun.g_dec)[0])
    print(f'    {{"{name}", {jd(ut):.8f}, {lon % 360:.7f}}},')


def elevation_row(name, lat, lon, height, y, m, d, second):
    ut = ephem.Date((y, m, d)) + second / 86400
    at = shifted(ut)
    o = ephem.Observer()
    o.lat, o.elevation, o.pressure = str(lat), height, 0
    o.lon = str(lon - ERA_DEG_PER_DAY * (at - ut))
    o.date = at
    sun = ephem.Sun(o)
    print(f'    {{"{name}", {lat}, {lon}, {height}, {jd(ut):.8f}, {math.degrees(float(sun.alt)):.7f}}},')


def crossings_row(name, lat, lon, height, y, m, d):
    start = ephem.Date((y, m, d))
    found = []
    for text, deg in HORIZONS:
        o = ephem.Observer()
        o.lat, o.lon, o.elevation, o.pressure, o.horizon = str(lat), str(lon), height, 0, text
        for rising in (True, False):
            o.date = start
            while True:
                try:
                    t = o.next_rising(ephem.Sun(), use_center=True) if rising else \
                        o.next_setting(ephem.Sun(), use_center=True)
                except ephem.CircumpolarError:
                    break
                if t >= start + 1:
                    break
                found.append((jd(t), deg, rising))
                o.date = t + 60 / 86400
    found.sort()
    cells = ", ".join(f"{{{t:.8f}, {deg:.6f}, {'true' if r else 'false'}}}" for t, deg, r in found)
    print(f'    {{"{name}", {lat}, {lon}, {height}, {jd(start):.1f}, {{{cells}}}}},')


def main():
    print("// Longitude: name, JD(UTC), apparent longitude (deg)")
    for row in LONGITUDE:
        longitude_row(*row)
    print("// Elevation: name, lat, lon, height, JD(UTC), elevation of the centre (deg)")
    for row in ELEVATION:
        elevation_row(*row)
    print("// Crossings: name, lat, lon, height, JD(UTC) of 00:00, {JD(UTC), threshold, rising} in time order")
    for row in CROSSINGS:
        crossings_row(*row)


if __name__ == "__main__":
    main()
