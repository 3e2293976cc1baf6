#!/usr/bin/python3
"""Reference times of the Moon's principal phases, perigee and apogee, from
PyEphem, for tests/sky_accuracy_test.cpp, which reads the file this writes.
Regenerate with

    /usr/bin/python3 tests/reference/phase_reference.py > tests/reference/phases.tsv

What each reference is:
- new moon, first quarter, full moon, last quarter: ephem.next_new_moon,
  next_first_quarter_moon, next_full_moon and next_last_quarter_moon, the
  instants when the Moon's apparent geocentric ecliptic longitude of date
  minus the Sun's is 0, 90, 180 and 270 deg (PyEphem's lunar theory and
  VSOP87 Sun, its own nutation and aberration).
- perigee, apogee: the local minima and maxima of PyEphem's geocentric
  distance of the Moon, found by scanning every hour and refining by
  golden-section search to about 0.1 s.

Time scales as moongen takes them: TT = UTC + TAI-UTC (eraDat's table) +
32.184 s. PyEphem takes its dates as UT and adds its own Delta T (4.6 s more
than that in 2026, 156 s more in 2100), so each instant is converted through
PyEphem's TT: UTC = PyEphem's date + its Delta T - (TAI-UTC + 32.184 s).

Each line: year, kind, UTC as YYYY-MM-DDThh:mm:ss.s, and the distance in km
for perigee and apogee (0 for a phase), tab-separated; every event whose
UTC lies in the year.
"""
import math

import ephem

AU_KM = 149597870.7
YEARS = (1960, 2026, 2100)
PHASES = [("new moon", ephem.next_new_moon), ("first quarter", ephem.next_first_quarter_moon),
          ("full moon", ephem.next_full_moon), ("last quarter", ephem.next_last_quarter_moon)]


def tai_minus_utc(mjd):
    """eraDat's TAI-UTC (s) at a UTC MJD, for the years used here."""
    if mjd < 36934:  # before 1960, where eraDat has none: 0, as moongen takes it
        return 0.0
    if mjd < 37300:  # 1960: the drifting rate of the early table
        return 1.4178180 + (mjd - 37300) * 0.0012960
    if mjd < 37512:  # 1961 to 1 August
        return 1.4228180 + (mjd - 37300) * 0.0012960
    if 57754 <= mjd:  # from 2017 (and, as eraDat takes it, past its table)
        return 37.0
    raise ValueError(f"no TAI-UTC for MJD {mjd}")


def to_utc(d):
    """moongen's UTC (an ephem date's float) of PyEphem date d."""
    tt = float(d) + ephem.delta_t(d) / 86400
    utc = tt
    for _ in range(3):
        utc = tt - (tai_minus_utc(utc + 15019.5) + 32.184) / 86400
    return utc


def text(utc):
    y, mo, d, h, mi, s = ephem.Date(utc).tuple()
    whole = int(s)
    tenths = round((s - whole) * 10)
    if tenths == 10:  # carry into the minute the simple way: through the date
        return text(utc + 0.05 / 86400)
    return f"{y:04d}-{mo:02d}-{d:02d}T{h:02d}:{mi:02d}:{whole:02d}.{tenths:d}"


def distance(d):
    return ephem.Moon(ephem.Date(d)).earth_distance * AU_KM


def refine(a, b, sign):
    """Golden-section search for the extremum of sign * distance in [a, b]."""
    g = (math.sqrt(5) - 1) / 2
    c, d = b - g * (b - a), a + g * (b - a)
    fc, fd = sign * distance(c), sign * distance(d)
    while b - a > 0.1 / 86400:
        if fc < fd:
            b, d, fd = d, c, fc
            c = b - g * (b - a)
            fc = sign * distance(c)
        else:
            a, c, fc = c, d, fd
            d = a + g * (b - a)
            fd = sign * distance(d)
    return (a + b) / 2


def extrema(year):
    start, end = ephem.Date((year, 1, 1)) - 1, ephem.Date((year + 1, 1, 1)) + 1
    hour = 1 / 24
    t, rows = float(start), []
    r0, r1 = distance(t), distance(t + hour)
    while t + 2 * hour < end:
        r2 = distance(t + 2 * hour)
        for kind, sign in (("perigee", 1), ("apogee", -1)):
            if sign * r1 < sign * r0 and sign * r1 <= sign * r2:
                at = refine(t, t + 2 * hour, sign)
                rows.append((to_utc(at), kind, distance(at)))
        t, r0, r1 = t + hour, r1, r2
    return rows


def main():
    for year in YEARS:
        start, end = float(ephem.Date((year, 1, 1))), float(ephem.Date((year + 1, 1, 1)))
        rows = []
        for kind, following in PHASES:
            d = ephem.Date(start - 2)
            while True:
                d = following(d)
                utc = to_utc(d)
                if utc >= end:
                    break
                if utc >= start:
                    rows.append((utc, kind, 0.0))
                d = ephem.Date(d + 1)
        rows += [r for r in extrema(year) if start <= r[0] < end]
        for utc, kind, km in sorted(rows):
            print(f"{year}\t{kind}\t{text(utc)}\t{km:.1f}")


if __name__ == "__main__":
    main()
