#!/usr/bin/python3
"""Reference almanac events from PyEphem, for tests/accuracy/almanac_vs_pyephem.py,
which compares them with `moontable --events`. Regenerate with

    /usr/bin/python3 tests/reference/almanac_reference.py tests/reference

which writes almanac_PLACE_YEAR.txt for each place below (a minute or two).

Each file lists every event from 00:00 UTC on the last date of the year
before to 00:00 UTC on 2 January of the year after, one a line:

    KIND SECONDS VALUE

KIND is r (rise), s (set), c (culmination: greatest elevation above the
horizon) or t (upper meridian transit); SECONDS the UTC instant in seconds
from 1970-01-01T00:00:00Z (no leap seconds), to 0.01 s; VALUE the azimuth
(r, s) or the elevation (c, t) in degrees, to 0.0001.

The elevation is moongen's El: PyEphem's topocentric altitude of the
Moon's centre with no refraction (pressure 0), plus the semidiameter of a
1737.4 km Moon at PyEphem's topocentric distance, plus 34' of horizon
refraction at every altitude; so a rise or set is where it crosses 0 (the
upper limb on a -34' horizon), and the greatest elevation its local
maximum above 0. The azimuth is PyEphem's topocentric azimuth, east of
north; the upper transit is where it crosses the meridian on the upper
part of the Moon's daily circle: through 180 deg going west (the Moon south
of the zenith) or through 0 deg going west (north of the zenith).

Time scales as moongen takes them: UT1 = UTC and TT = UTC + 37 s +
32.184 s. PyEphem takes its date as UT and adds its own Delta T (about 5 s
more in 2026), so each value is computed at the date where PyEphem's TT is
moongen's, by an observer moved west by the Earth's rotation in that time
(as tests/reference/field_reference.py does): the same Moon, seen along
the same line from the same place in space.

The events are found by sampling every SCAN seconds and refining each
sign change (of El, of the azimuth from the meridian) by bisection, and
each local maximum of El by golden-section search, all on PyEphem's
positions alone: none of this uses a year file.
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

PLACES = [  # file name, latitude, longitude, height (m)
    ("greenwich", 51.4769, -0.0005, 46),
    ("sydney", -33.8688, 151.2093, 58),
    ("tromso", 69.6496, 18.9560, 10),
    ("longyearbyen", 78.2232, 15.6267, 10),
]
YEAR = 2026


class Sky:
    """El and Az of one observer at UTC instants given as Unix seconds."""

    def __init__(self, lat, lon, height):
        self.o = ephem.Observer()
        self.o.lat, self.o.elevation, self.o.pressure = str(lat), height, 0
        self.lon = lon
        self.moon = ephem.Moon()

    def at(self, unix):
        ut = UNIX_EPOCH + unix / 86400
        shifted = ephem.Date(ut + (TT_MINUS_UTC - ephem.delta_t(ut)) / 86400)
        self.o.lon = str(self.lon - ERA_DEG_PER_DAY * (shifted - ut))
        self.o.date = shifted
        self.moon.compute(self.o)
        el = math.degrees(float(self.moon.alt) +
                          math.asin(MOON_RADIUS_KM / (self.moon.earth_distance * AU_KM))) + 34 / 60
        return el, math.degrees(float(self.moon.az))


def from_meridian(az, south):
    """The azimuth from the meridian's south (or north) point, -180 to 180."""
    return math.remainder(az - (180 if south else 0), 360)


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
    el = lambda t: sky.at(t)[0]
    out = []
    t0, (e0, a0) = start, sky.at(start)
    t1, (e1, a1) = start + SCAN, sky.at(start + SCAN)
    while t1 < end:
        t2 = t1 + SCAN
        e2, a2 = sky.at(t2)
        if (e0 > 0) != (e1 > 0):
            t = bisect(el, t0, t1, e0)
            out.append(("r" if e1 > 0 else "s", t, sky.at(t)[1]))
        if e1 > e0 and e1 >= e2 and e1 > 0:
            t = peak(el, t0, t2)
            if el(t) > 0:
                out.append(("c", t, el(t)))
        for south in (True, False):
            d0, d1 = from_meridian(a0, south), from_meridian(a1, south)
            # Westward through the south point is increasing azimuth, through
            # the north point decreasing; a jump of 180 deg is the other point.
            westward = d0 < 0 < d1 if south else d0 > 0 > d1
            if westward and abs(d1 - d0) < 180:
                t = bisect(lambda u: from_meridian(sky.at(u)[1], south), t0, t1, d0)
                out.append(("t", t, el(t)))
        t0, e0, a0, t1, e1, a1 = t1, e1, a1, t2, e2, a2
    out.sort(key=lambda e: e[1])
    return name, out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with concurrent.futures.ProcessPoolExecutor(len(PLACES)) as pool:
        for name, found in pool.map(events, PLACES):
            with open(os.path.join(folder, f"almanac_{name}_{YEAR}.txt"), "w") as f:
                for kind, t, v in found:
                    f.write(f"{kind} {t:.2f} {v:.4f}\n")


if __name__ == "__main__":
    main()
