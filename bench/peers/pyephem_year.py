#!/usr/bin/python3
"""A year's almanac from PyEphem, as a user of the library would write it:
every rise, set and upper meridian transit of the Moon at one place, and
the principal phases, from 00:00 UTC on 1 January of YEAR to 00:00 UTC on 1
January of the year after.

usage: pyephem_year.py LAT LON HEIGHT YEAR

Prints one event a line, "KIND SECONDS": KIND rise, set, transit, "new
moon", "first quarter", "full moon" or "last quarter" (a tab before
SECONDS), SECONDS the UTC instant from 1970-01-01T00:00:00Z.

A rise or set is the Moon's upper limb on a horizon 34' below the
astronomical one with no further refraction (pressure 0), as moontable's;
PyEphem takes UTC as UT1, as moongen does.
"""
import sys

import ephem

EPOCH = ephem.Date("1970/1/1")


def main():
    lat, lon, height, year = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
    start, end = ephem.Date(f"{year}/1/1"), ephem.Date(f"{year + 1}/1/1")
    o = ephem.Observer()
    o.lat, o.lon, o.elevation, o.pressure, o.horizon = lat, lon, height, 0, "-0:34"
    moon = ephem.Moon()
    out = []
    for kind, step in (("rise", o.next_rising), ("set", o.next_setting), ("transit", o.next_transit)):
        o.date = start
        while True:
            t = step(moon)
            if t >= end:
                break
            out.append((t, kind))
            o.date = t + ephem.minute
    for kind, step in (("new moon", ephem.next_new_moon), ("first quarter", ephem.next_first_quarter_moon),
                       ("full moon", ephem.next_full_moon), ("last quarter", ephem.next_last_quarter_moon)):
        t = step(start)
        while t < end:
            out.append((t, kind))
            t = step(t + ephem.minute)
    for t, kind in sorted(out):
        print(f"{kind}\t{(t - EPOCH) * 86400:.3f}")


main()
