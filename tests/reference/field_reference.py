#!/usr/bin/python3
"""Reference values of every field of a moongen sample, from PyEphem, for
tests/field_reference_test.cpp, which pins them. Regenerate with

    /usr/bin/python3 tests/reference/field_reference.py

and paste its two tables over the test's.

What each reference is, in moongen's terms:
- T: the JD(UTC) of the local date and time less the UTC offset.
- R: PyEphem's geocentric distance of the Moon (km).
- El: PyEphem's topocentric altitude of the Moon's centre with no
  refraction (pressure 0), plus the semidiameter of a 1737.4 km Moon at
  PyEphem's topocentric distance, plus 34' of horizon refraction at every
  altitude.
- Az: PyEphem's topocentric azimuth, east of north.
- FI: (1 + cos i) / 2 of the phase angle i at the Moon between the
  directions to the Sun and to the Earth, from PyEphem's geocentric
  astrometric Sun and Moon.
- LG: PyEphem's geocentric astrometric Moon on the mean ecliptic and
  equinox of date, plus the nutation in longitude (IAU 1980 series below):
  the longitude from the true equinox of date. PyEphem's position is
  astrometric (light-time applied, 0.7" behind moongen's geometric one).
The frame table gives, for fixed J2000 directions far from the ecliptic,
their longitude and latitude on the true ecliptic and equinox of date the
same way: there a wrong obliquity moves the latitude by up to 9", where on
the Moon (within 5.3 deg of the ecliptic) it moves LG by under 1".

Time scales as moongen takes them: UT1 = UTC, and TT = UTC + TAI-UTC
(eraDat's table) + 32.184 s. PyEphem takes its date as UT and adds its own
Delta T (4.6 s more in 2026, 156 s more in 2100, which would move the Moon
by 2.5" and 86"), so each value is computed at the date where PyEphem's TT
is moongen's, by an observer moved west by the Earth's rotation in that
time: the same Moon, seen along the same line from the same place in
space, against the same horizon.
"""
import math

import ephem

AU_KM = 149597870.7
MOON_RADIUS_KM = 1737.4
ERA_DEG_PER_DAY = 360 * 1.00273781191135448

# name, lat, lon (deg), height (m), UTC offset (min), local date and second of that date
MOON = [
    ("greenwich_northeast_full", 51.4769, -0.0005, 46, 0, 2026, 1, 1, 15 * 3600),
    ("greenwich_southeast_crescent", 51.4769, -0.0005, 46, 60, 2026, 4, 14, 6 * 3600 + 50 * 60),
    ("sydney_southwest_full", -33.8688, 151.2093, 58, 600, 2026, 6, 2, 6 * 3600 + 30 * 60),
    ("honolulu_northwest_crescent", 21.3069, -157.8583, 5, -600, 2026, 8, 8, 13 * 3600),
    ("tromso_on_the_horizon_new", 69.6496, 18.9560, 10, 60, 2026, 1, 20, 11 * 3600),
    ("singapore_near_the_zenith", 1.3521, 103.8198, 15, 480, 2026, 2, 5, 3 * 3600 + 25 * 60),
    ("mcmurdo_northwest_full", -77.8460, 166.6760, 10, 720, 2026, 9, 24, 3 * 3600),
    ("greenwich_leap_second_below", 51.4769, -0.0005, 46, 0, 2016, 12, 31, 86399),
    ("honolulu_leap_second", 21.3069, -157.8583, 5, -600, 2016, 12, 31, 13 * 3600 + 59 * 60 + 59),
    ("greenwich_1960", 51.4769, -0.0005, 46, 0, 1960, 5, 8, 18 * 3600 + 40 * 60),
    ("sydney_2100", -33.8688, 151.2093, 58, 600, 2100, 7, 5, 7 * 3600 + 30 * 60),
]

# name, UTC date, J2000 ecliptic longitude and latitude (deg) of a fixed direction
FRAME = [(f"{y}_lon{lon}_lat{lat:+d}".replace("+", "p").replace("-", "m"), y, m, d, lon, lat)
         for (y, m, d) in [(1960, 5, 8), (2026, 6, 2), (2100, 7, 5)]
         for (lon, lat) in [(0, 60), (90, 60), (180, -60), (270, -60)]]


def tai_minus_utc(mjd):
    """eraDat's TAI-UTC (s) at a UTC MJD, for the dates used here."""
    if 36934 <= mjd < 37300 + 365:  # 1960: the drifting rate of the early table
        return 1.4178180 + (mjd - 37300) * 0.0012960
    if 57754 <= mjd:  # from 2017 (and, as eraDat takes it, past its table)
        return 37.0
    if 57205 <= mjd:  # 2015-07-01 to 2016-12-31
        return 36.0
    raise ValueError(f"no TAI-UTC for MJD {mjd}")


def nutation_in_longitude(jd_tt):
    """Delta psi (deg), IAU 1980 series, terms of 0.002" and more."""
    t = (jd_tt - 2451545.0) / 36525
    el = math.radians(134.96298 + 477198.867398 * t)
    elp = math.radians(357.52772 + 35999.050340 * t)
    f = math.radians(93.27191 + 483202.017538 * t)
    d = math.radians(297.85036 + 445267.111480 * t)
    om = math.radians(125.04452 - 1934.136261 * t)
    terms = [  # l l' F D Om, coefficient and rate in 0.0001"
        (0, 0, 0, 0, 1, -171996, -174.2), (0, 0, 2, -2, 2, -13187, -1.6), (0, 0, 2, 0, 2, -2274, -0.2),
        (0, 0, 0, 0, 2, 2062, 0.2), (0, 1, 0, 0, 0, 1426, -3.4), (1, 0, 0, 0, 0, 712, 0.1),
        (0, 1, 2, -2, 2, -517, 1.2), (0, 0, 2, 0, 1, -386, -0.4), (1, 0, 2, 0, 2, -301, 0),
        (0, -1, 2, -2, 2, 217, -0.5), (1, 0, 0, -2, 0, -158, 0), (0, 0, 2, -2, 1, 129, 0.1),
        (-1, 0, 2, 0, 2, 123, 0), (0, 0, 0, 2, 0, 63, 0), (1, 0, 0, 0, 1, 63, 0.1),
        (-1, 0, 2, 2, 2, -59, 0), (-1, 0, 0, 0, 1, -58, -0.1), (1, 0, 2, 0, 1, -51, 0),
        (2, 0, 0, -2, 0, 48, 0), (-2, 0, 2, 0, 1, 46, 0), (0, 0, 2, 2, 2, -38, 0),
        (2, 0, 2, 0, 2, -31, 0), (2, 0, 0, 0, 0, 29, 0), (1, 0, 2, -2, 2, 29, 0),
        (0, 0, 2, 0, 0, 26, 0), (0, 0, 2, -2, 0, -22, 0), (-1, 0, 2, 0, 1, 21, 0),
    ]
    s = sum((c + r * t) * math.sin(a * el + b * elp + g * f + h * d + k * om) for a, b, g, h, k, c, r in terms)
    return s * 1e-4 / 3600


def dates(year, month, day, second, offset_min):
    """The UTC instant of a local date and second, as a PyEphem date, and
    the PyEphem date whose TT is moongen's TT of that instant."""
    ut = ephem.Date((year, month, day)) + (second - offset_min * 60) / 86400
    mjd = ut + 15019.5
    tt_minus_utc = tai_minus_utc(mjd) + 32.184
    shifted = ut
    for _ in range(3):
        shifted = ephem.Date(ut + (tt_minus_utc - ephem.delta_t(shifted)) / 86400)
    return ut, shifted


def vector(ra, dec, r):
    return [r * math.cos(dec) * math.cos(ra), r * math.cos(dec) * math.sin(ra), r * math.sin(dec)]


def moon_row(name, lat, lon, height, offset_min, year, month, day, second):
    ut, at = dates(year, month, day, second, offset_min)
    o = ephem.Observer()
    o.lat, o.elevation, o.pressure = str(lat), height, 0
    o.lon = str(lon - ERA_DEG_PER_DAY * (at - ut))
    o.date = at
    moon = ephem.Moon(o)  # topocentric: its earth_distance is the observer's
    el = math.degrees(float(moon.alt) + math.asin(MOON_RADIUS_KM / (moon.earth_distance * AU_KM))) + 34 / 60
    az = math.degrees(float(moon.az))

    geo_moon, sun = ephem.Moon(at), ephem.Sun(at)
    r_km = geo_moon.earth_distance * AU_KM
    m = vector(geo_moon.a_ra, geo_moon.a_dec, geo_moon.earth_distance)
    s = vector(sun.a_ra, sun.a_dec, sun.earth_distance)
    to_sun = [s[i] - m[i] for i in range(3)]
    to_earth = [-m[i] for i in range(3)]
    cos_i = sum(a * b for a, b in zip(to_sun, to_earth)) / math.dist(s, m) / math.hypot(*m)
    fi = (1 + cos_i) / 2

    jd_tt = at + 2415020 + ephem.delta_t(at) / 86400
    lg = (math.degrees(float(ephem.Ecliptic(geo_moon, epoch=at).lon)) + nutation_in_longitude(jd_tt)) % 360
    jd_utc = ut + 2415020
    print(f'    {{"{name}", {lat}, {lon}, {height}, {offset_min}, {year}, {month}, {day}, {second}, '
          f'{jd_utc:.7f}, {r_km:.3f}, {el:.6f}, {az:.6f}, {fi:.6f}, {lg:.6f}}},')


def frame_row(name, year, month, day, lon, lat):
    _, at = dates(year, month, day, 0, 0)
    eq = ephem.Equatorial(ephem.Ecliptic(math.radians(lon), math.radians(lat), epoch=ephem.J2000))
    of_date = ephem.Ecliptic(eq, epoch=at)
    jd_tt = at + 2415020 + ephem.delta_t(at) / 86400
    true_lon = (math.degrees(float(of_date.lon)) + nutation_in_longitude(jd_tt)) % 360
    print(f'    {{"{name}", {year}, {month}, {day}, {math.degrees(float(eq.ra)):.9f}, '
          f'{math.degrees(float(eq.dec)):.9f}, {true_lon:.7f}, {math.degrees(float(of_date.lat)):.7f}}},')


def main():
    print(f"// Moon: name, lat, lon, height, offset (min), local date, second, T, R, El, Az, FI, LG")
    for row in MOON:
        moon_row(*row)
    print(f"// Frame: name, UTC date at 0:00, J2000 RA and Dec, true ecliptic longitude and latitude of date")
    for row in FRAME:
        frame_row(*row)


if __name__ == "__main__":
    main()
