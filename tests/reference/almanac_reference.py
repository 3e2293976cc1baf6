#!/usr/bin/python3
"""Reference almanac events from PyEphem, for tests/accuracy/almanac_vs_pyephem.py,
which compares them with `moontable --events`. Regenerate with

    /usr/bin/python3 tests/reference/almanac_reference.py tests/reference

which writes almanac_PLACE_YEAR.txt for each place below (a few minutes).

Each file lists every event from 00:00 UTC on the last date of the year
before to 00:00 UTC on 2 January of the year after, one a line:

    r|s SECONDS AZIMUTH
    c|t SECONDS APPARENT EL

r is a rise, s a set, c a culmination (the greatest elevation of the
Moon's centre), t an upper meridian transit; SECONDS the UTC instant in
seconds from 1970-01-01T00:00:00Z (no leap seconds), to 0.01 s; the
angles in degrees, to 0.0001.

EL is moongen's El: PyEphem's topocentric altitude of the Moon's centre
with no refraction (pressure 0), plus the semidiameter of a 1737.4 km Moon
at PyEphem's topocentric distance, plus 34' of horizon refraction at every
altitude; a rise or set is where it crosses 0 (the upper limb on a -34'
horizon). APPARENT is PyEphem's own apparent altitude of the Moon's centre,
refracted by its formula at 1010 hPa and 10 C, the conditions at which
moontable shows the elevation. The culmination is the local maximum of the
centre's altitude above the horizon. AZIMUTH is PyEphem's topocentric
azimuth, east of north; the upper transit is where it passes the meridian
on the upper part of the Moon's daily circle, going west: where the
direction to the Moon passes from east of the meridian plane to west of it.

Time scales as moongen takes them: UT1 = UTC and TT = UTC + 37 s +
32.184 s. PyEphem takes its date as UT and adds its own Delta T (about 5 s
more in 2026), so each value is computed at the date where PyEphem's TT is
moongen's, by an observer moved west by the Earth's rotation in that time
(as tests/reference/field_reference.py does): the same Moon, seen along
the same line from the same place in space.

The events are found by sampling every SCAN seconds and refining each
sign change (of El, of the east component) by bisection, and each local
maximum of the altitude by golden-section search, all on PyEphem's
positions alone: none of this uses a year file. The tropical places pass
under the Moon: at each the Moon's centre culminates within a degree of
the zenith on some dates of the year, where the azimuth swings through up
to 180 degrees within a minute.
"""
import concurrent.futures
import math
import os
import sys

import ephem

AU_KM = 149597870.7
MOON_RADIUS_KM = 1737.4
ERA_DEG_PER_DAY = 360 * 1.00273781191135448
TT_MINUS_UTC = 37 + 32.184  # from 2017 on, as eraDat takes it
UNIX_EPOCH = ephem.Date("1970/1/1")
SCAN = 60.0
PRESSURE_HPA, TEMPERATURE_C = 1010, 10  # moontable's stated conditions

PLACES = [  # file name, latitude, longitude, height (m)
    ("greenwich", 51.4769, -0.0005, 46),
    ("sydney", -33.8688, 151.2093, 58),
    ("tromso", 69.6496, 18.9560, 10),
    ("longyearbyen", 78.2232, 15.6267, 10),
    ("equator", 0.0, 0.0, 0),
    ("quito", -0.1807, -78.4678, 2850),
    ("pacific_20n", 20.0, -180.0, 0),
]
YEAR = 2026


class Sky:
    """The Moon for one observer at UTC instants given as Unix seconds."""

    def __init__(self, lat, lon, height):
        self.o = ephem.Observer()
        self.o.lat, self.o.elevation = str(lat), height
        self.lon = lon
        self.moon = ephem.Moon()

    def _compute(self, unix, pressure):
        ut = UNIX_EPOCH + unix / 86400
        shifted = ephem.Date(ut + (TT_MINUS_UTC - ephem.delta_t(ut)) / 86400)
        self.o.lon = str(self.lon - ERA_DEG_PER_DAY * (shifted - ut))
        self.o.date = shifted
        self.o.pressure, self.o.temp = pressure, TEMPERATURE_C
        self.moon.compute(self.o)

    def at(self, unix):
        """The centre's geometric altitude, El, the azimuth (degrees) and
        the east component of the direction to the Moon."""
        self._compute(unix, 0)
        # PyEphem keeps alt and az in single precision (steps of 0.025" in
        # altitude, which near a culmination are seconds of time), its
        # hour angle and declination in double: the altitude and azimuth
        # from those, as PyEphem takes them (within its rounding).
        lat, ha, dec = float(self.o.lat), float(self.moon.ha), float(self.moon.dec)
        up = math.sin(lat) * math.sin(dec) + math.cos(lat) * math.cos(dec) * math.cos(ha)
        east = -math.cos(dec) * math.sin(ha)
        north = math.sin(dec) * math.cos(lat) - math.cos(dec) * math.cos(ha) * math.sin(lat)
        alt = math.degrees(math.asin(up))
        el = alt + math.degrees(math.asin(MOON_RADIUS_KM / (self.moon.earth_distance * AU_KM))) + 34 / 60
        return alt, el, math.degrees(math.atan2(east, north)) % 360, east

    def apparent(self, unix):
        self._compute(unix, PRESSURE_HPA)
        return math.degrees(float(self.moon.alt))


def bisect(f, a, b, fa):
    """The sign change of f in [a, b], to 1 ms."""
    while b - a > 1e-3:
        m = (a + b) / 2
        fm = f(m)
        if (fm > 0) == (fa > 0):
            a, fa = m, fm
        else:
            b = m
    return (a + b) / 2


def peak(f, a, b):
    """The maximum of f in [a, b] by golden-section search, to 1 ms."""
    g = (math.sqrt(5) - 1) / 2
    c, d = b - g * (b - a), a + g * (b - a)
    fc, fd = f(c), f(d)
    while b - a > 1e-3:
        if fc < fd:
            a, c, fc = c, d, fd
            d = a + g * (b - a)
            fd = f(d)
        else:
            b, d, fd = d, c, fc
            c = b - g * (b - a)
            fc = f(c)
    return (a + b) / 2


def events(place):
    name, lat, lon, height = place
    sky = Sky(lat, lon, height)
    start = (ephem.Date(f"{YEAR - 1}/12/31") - UNIX_EPOCH) * 86400
    end = (ephem.Date(f"{YEAR + 1}/1/2") - UNIX_EPOCH) * 86400
    alt = lambda t: sky.at(t)[0]
    el = lambda t: sky.at(t)[1]
    # Unlike the azimuth, the east component is continuous through the zenith.
    east_of = lambda t: sky.at(t)[3]
    out = []

    def elevations(kind, t):
        out.append((kind, t, f"{sky.apparent(t):.4f} {el(t):.4f}"))

    t0, (h0, e0, _, x0) = start, sky.at(start)
    t1, (h1, e1, _, x1) = start + SCAN, sky.at(start + SCAN)
    while t1 < end:
        t2 = t1 + SCAN
        h2, e2, _, x2 = sky.at(t2)
        if (e0 > 0) != (e1 > 0):
            t = bisect(el, t0, t1, e0)
            out.append(("r" if e1 > 0 else "s", t, f"{sky.at(t)[2]:.4f}"))
        if h1 > h0 and h1 >= h2 and e1 > 0:
            t = peak(alt, t0, t2)
            if el(t) > 0:
                elevations("c", t)
        if x0 > 0 >= x1:
            elevations("t", bisect(east_of, t0, t1, x0))
        t0, h0, e0, x0, t1, h1, e1, x1 = t1, h1, e1, x1, t2, h2, e2, x2
    out.sort(key=lambda e: e[1])
    return name, out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with concurrent.futures.ProcessPoolExecutor(len(PLACES)) as pool:
        for name, found in pool.map(events, PLACES):
            with open(os.path.join(folder, f"almanac_{name}_{YEAR}.txt"), "w") as f:
                for kind, t, v in found:
                    f.write(f"{kind} {t:.2f} {v}\n")


if __name__ == "__main__":
    main()
