#!/usr/bin/python3
"""Rise, set and culmination times that moonrise reads from moongen's files,
against PyEphem, for a whole year at several places.

A sample-based time is the first sample past the event, so it may be up to
one step late and never early. Allowed: within [-10 s, step + 10 s] of the
reference for at least 99 % of rise and set events, never outside
[-60 s, step + 60 s]; a day with no event must have none in the reference
too. Culmination within step + 60 s of the greatest elevation. An event the
day scan cannot see by design (a rise or set in the last step of a date, or
a greatest elevation within one step of the date's first or last sample,
which are never culminations) is allowed and counted.

usage: vs_pyephem.py MOONGEN MOONRISE [YEAR]
"""
import concurrent.futures
import math
import os
import signal
import subprocess
import sys
import tempfile

import ephem

PLACES = [  # name, latitude, longitude, height (m)
    ("Greenwich", 51.4769, -0.0005, 46),
    ("Sydney", -33.8688, 151.2093, 58),
    ("Singapore", 1.3521, 103.8198, 15),
    ("Honolulu", 21.3069, -157.8583, 5),
    ("Tromso", 69.6496, 18.9560, 10),
]
STEP = 60
EPHEM_CALL_LIMIT_S = 2.0


class Timeout(Exception):
    pass


def on_alarm(signum, frame):
    raise Timeout()


def observer(lat, lon, height):
    o = ephem.Observer()
    o.lat, o.lon, o.elevation = str(lat), str(lon), height
    o.pressure = 0
    o.horizon = "-0:34"
    return o


def limb(o, moon, t):
    """Upper-limb elevation above the -34' horizon, degrees, at ephem date t."""
    o.date = t
    moon.compute(o)
    return math.degrees(moon.alt + moon.radius) + 34 / 60


def scan_crossings(o, moon, start, rising):
    """The day's crossings found by scanning altitudes every 2 minutes."""
    found, dt = [], 120 / 86400
    prev = limb(o, moon, start)
    for k in range(1, 721):
        t = start + k * dt
        cur = limb(o, moon, t)
        if (prev < 0 < cur) if rising else (prev > 0 > cur):
            a, b = t - dt, t
            for _ in range(30):
                m = (a + b) / 2
                if (limb(o, moon, m) < 0) == rising:
                    a = m
                else:
                    b = m
            found.append((a + b) / 2)
        prev = cur
    return found


def crossings(o, moon, start, rising):
    """Rises (or sets) in [start, start + 1 day), by PyEphem's search, each
    call bounded in time, else by scanning."""
    found, t = [], start
    signal.signal(signal.SIGALRM, on_alarm)
    try:
        while True:
            o.date = t
            signal.setitimer(signal.ITIMER_REAL, EPHEM_CALL_LIMIT_S)
            try:
                e = o.next_rising(moon) if rising else o.next_setting(moon)
            except (ephem.AlwaysUpError, ephem.NeverUpError):
                # No crossing near here: make sure by scanning the day.
                return scan_crossings(o, moon, start, rising)
            finally:
                signal.setitimer(signal.ITIMER_REAL, 0)
            if e >= start + 1:
                return found
            found.append(float(e))
            t = float(e) + 60 / 86400
    except Timeout:
        return scan_crossings(o, moon, start, rising)


def greatest_elevation(o, moon, start):
    """(time, elevation) of the greatest elevation near an upper transit that
    falls within the day, or None. The Moon's moving declination puts it
    minutes away from the meridian, so transits just outside the day count."""
    t = start - 2 / 24
    while True:
        o.date = t
        tr = float(o.next_transit(moon))
        if tr >= start + 1 + 2 / 24:
            return None
        a, b = tr - 30 / 1440, tr + 30 / 1440
        for _ in range(25):  # golden-section search for the maximum, to 0.5 s
            m1, m2 = b - (b - a) / 1.618034, a + (b - a) / 1.618034
            if limb(o, moon, m1) < limb(o, moon, m2):
                a = m1
            else:
                b = m2
        peak = (a + b) / 2
        if start <= peak < start + 1:
            return peak, limb(o, moon, peak)
        t = tr + 1 / 24


def moonrise_times(moonrise, workdir, y, m, d):
    r = subprocess.run([moonrise], input=f"{y} {m} {d}\n", capture_output=True, text=True, cwd=workdir)
    if r.returncode != 0:
        raise SystemExit(f"moonrise failed for {y}-{m}-{d}: {r.stderr.strip()}")
    out = []
    for line in r.stdout.splitlines()[-3:]:
        if line == "none":
            out.append(None)
        else:
            h, mi, s = map(int, line.split(":"))
            out.append(h * 3600 + mi * 60 + s)
    return out  # rise, culmination, setting (seconds of the day)


def check_place(moongen, moonrise, year, place):
    name, lat, lon, height = place
    stats = {"events": 0, "within": 0, "last_step": 0, "none_days": 0, "mismatch": [],
             "worst": 0.0, "culm": 0, "culm_boundary": 0, "culm_worst": 0.0}
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([moongen, "--lat", str(lat), "--lon", str(lon), "--height", str(height),
                        "--step", str(STEP), str(year)], cwd=work, check=True, capture_output=True)
        days = []
        day = ephem.Date(f"{year}/1/1")
        while ephem.Date(day).tuple()[0] == year:
            days.append(day)
            day = ephem.Date(day + 1)
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            got = list(pool.map(lambda t: moonrise_times(moonrise, work, *ephem.Date(t).tuple()[:3]), days))
    o, moon = observer(lat, lon, height), ephem.Moon()
    for start, (g_rise, g_culm, g_set) in zip(days, got):
        start = float(start)
        for rising, g in ((True, g_rise), (False, g_set)):
            ref = crossings(o, moon, start, rising)
            if not ref:
                stats["none_days"] += 1
                if g is not None:
                    stats["mismatch"].append((ephem.Date(start), "rise" if rising else "set", "reference has none"))
                continue
            r = (ref[-1] - start) * 86400
            if r > 86400 - STEP:
                stats["last_step"] += 1
                continue
            stats["events"] += 1
            if g is None:
                stats["mismatch"].append((ephem.Date(start), "rise" if rising else "set", "moonrise has none"))
                continue
            diff = g - r
            miss = max(-10 - diff, diff - (STEP + 10), 0)
            stats["worst"] = max(stats["worst"], abs(diff) if diff < 0 else max(diff - STEP, 0))
            if miss == 0:
                stats["within"] += 1
            elif diff < -60 or diff > STEP + 60:
                stats["mismatch"].append((ephem.Date(start), "rise" if rising else "set", f"off by {diff:.1f} s"))
        peak = greatest_elevation(o, moon, start)
        if peak and peak[1] > 0:
            r = (peak[0] - start) * 86400
            # The first and the last sample of a date are never culminations.
            if r < STEP or r > 86400 - 2 * STEP:
                stats["culm_boundary"] += 1
                continue
            stats["culm"] += 1
            if g_culm is None:
                stats["mismatch"].append((ephem.Date(start), "culmination", "moonrise has none"))
                continue
            diff = abs(g_culm - r)
            stats["culm_worst"] = max(stats["culm_worst"], diff)
            if diff > STEP + 60:
                stats["mismatch"].append((ephem.Date(start), "culmination", f"off by {g_culm - r:.1f} s"))
        elif g_culm is not None and not (peak and peak[1] > -0.01):
            stats["mismatch"].append((ephem.Date(start), "culmination", "reference has none"))
    return name, stats


def main():
    moongen, moonrise = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    year = int(sys.argv[3]) if len(sys.argv) > 3 else 2026
    ok = True
    total = within = 0
    with concurrent.futures.ProcessPoolExecutor(len(PLACES)) as pool:
        results = list(pool.map(check_place, [moongen] * len(PLACES), [moonrise] * len(PLACES),
                                [year] * len(PLACES), PLACES))
    for name, s in results:
        total += s["events"]
        within += s["within"]
        share = 100 * s["within"] / max(s["events"], 1)
        print(f"{name}: {s['events']} rises and sets compared, {share:.2f} % within [-10, {STEP}+10] s, "
              f"largest difference outside [0, step] {s['worst']:.1f} s; {s['last_step']} in a date's last step; "
              f"{s['none_days']} days without one agree; {s['culm']} culminations, largest difference "
              f"{s['culm_worst']:.1f} s, {s['culm_boundary']} within a step of the first or last sample")
        for m in s["mismatch"]:
            print(f"  MISMATCH {m[0]} {m[1]}: {m[2]}")
        ok = ok and not s["mismatch"] and share >= 99
    print(f"all places: {total} rises and sets, {100 * within / max(total, 1):.2f} % within the window")
    print("PASS" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
