#!/usr/bin/python3
"""Every event of `moontable --events` for 2026 against PyEphem's, pinned in
tests/reference/almanac_PLACE_2026.txt (written by
tests/reference/almanac_reference.py, whose docstring says what each
reference is), at Greenwich, Sydney, Tromso (69.6 N), Longyearbyen
(78.2 N) and three tropical places (the equator at 0 deg, Quito, and 20 N
180 W), where the Moon passes within a degree of the zenith on some dates,
from files at a 60 s and a 600 s step (with 2027's file beside 2026's, so
that the year's last minutes are decided).

Allowed (the measured worst case beside each, in LIMITS and the constants
below), at both steps and every place: the transit within 1 s, the greatest
elevation within 2 s in time; their elevations (the file's El) within 5"
of the reference's and the greatest elevation's height above the same
pass's transit elevation within 1" of the reference's; the elevation
shown (the apparent elevation of the centre) within 0.02 deg of PyEphem's
apparent altitude at 1010 hPa and 10 C from 5 deg up; at 60 s rise and
set within 2 s for at least 99 % of events, at 600 s within 5 s, that share
required up to 60 deg of latitude (Tromso's and Longyearbyen's printed).
Everywhere: no event missing or extra. Each tropical reference has a
transit within a degree of the zenith, and its error is printed.

usage: almanac_vs_pyephem.py MOONGEN MOONTABLE ALMANAC_DUMP REFERENCE_DIR

ALMANAC_DUMP (tests/almanac_dump.cpp) gives the same events at full
precision; moontable --events must list exactly them, rounded.
"""
import bisect
import calendar
import concurrent.futures
import datetime
import math
import os
import subprocess
import sys
import tempfile

PLACES = [  # name, latitude, longitude, height (m), held to the rise and set share, tropical
    ("greenwich", 51.4769, -0.0005, 46, True, False),
    ("sydney", -33.8688, 151.2093, 58, True, False),
    ("tromso", 69.6496, 18.9560, 10, False, False),
    ("longyearbyen", 78.2232, 15.6267, 10, False, False),
    ("equator", 0.0, 0.0, 0, True, True),
    ("quito", -0.1807, -78.4678, 2850, True, True),
    ("pacific_20n", 20.0, -180.0, 0, True, True),
]
YEAR = 2026
KINDS = {"rise": "r", "set": "s", "culmination": "c", "transit": "t"}
START = calendar.timegm((YEAR, 1, 1, 0, 0, 0))
END = calendar.timegm((YEAR + 1, 1, 1, 0, 0, 0))
# A pair is the same event when this close: half the least time between two
# events of a kind, which is more than twelve hours.
MATCH_S = 3 * 3600
# (time tolerance s, share required) per step and kind. Measured worst, at
# either step: rise and set 0.85 s up to 60 deg (10.5 s at Tromso, a
# grazing pass); transit 0.57 s, greatest elevation 0.66 s, at every place,
# the passes within a degree of the zenith included.
LIMITS = {
    60: {"r": (2, 0.99), "s": (2, 0.99), "t": (1, 1.0), "c": (2, 1.0)},
    600: {"r": (5, 0.99), "s": (5, 0.99), "t": (1, 1.0), "c": (2, 1.0)},
}
# The elevations: against the reference within 5", which is how far
# eraMoon98 and PyEphem's Moon put them apart (measured 4.19" at the
# greatest elevation, 4.25" at the transit); the greatest elevation's height
# above the same pass's transit elevation, where that difference cancels
# and the fit is left, within 1" (measured 0.36").
EL_ARCSEC = 5
CULM_ABOVE_ARCSEC = 1
# The elevation shown, the apparent elevation of the Moon's centre by
# Saemundsson's refraction at 1010 hPa and 10 C, against PyEphem's apparent
# altitude at the same conditions (its own refraction formula), from 5 deg
# up: within 0.02 deg (measured 0.0037 deg at 7.5 deg, Tromso, most of it
# the two refraction formulas). Between 0 and 5
# deg the difference is printed (measured 0.0059 deg, at 0.3 deg).
APPARENT_DEG = 0.02
APPARENT_FROM_DEG = 5
ZENITH_DEG = 1  # a tropical reference's closest pass to the zenith, at most


def reference(folder, name):
    """The reference's events by kind: (instant, value, El); El is None
    for a rise or set."""
    out = {k: [] for k in KINDS.values()}
    with open(os.path.join(folder, f"almanac_{name}_{YEAR}.txt")) as f:
        for line in f:
            k, t, *v = line.split()
            out[k].append((float(t), float(v[0]), float(v[1]) if len(v) > 1 else None))
    return out


def run(cmd, cwd, quiet=True):
    r = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
    if r.returncode != 0 or (quiet and r.stderr):
        raise SystemExit(f"{' '.join(cmd)} failed: {r.stderr.strip()}")
    return r.stdout


def ours(moongen, moontable, dump, place, step):
    """The almanac's events of the year at full precision, as reference()
    gives them, and a check that moontable --events lists exactly them,
    rounded as it shows them."""
    name, lat, lon, height, _, _ = place
    out = {k: [] for k in KINDS.values()}
    with tempfile.TemporaryDirectory() as work:
        run([moongen, "--lat", str(lat), "--lon", str(lon), "--height", str(height), "--step",
             str(step), str(YEAR), str(YEAR + 1)], work, quiet=False)
        # The Moon's phases, perigee and apogee are checked by
        # sky_accuracy_test.cpp; here the rises, sets, culminations and
        # transits.
        shown = [line for line in run([moontable, "--events", str(YEAR)], work).splitlines()
                 if line.split("\t")[1] in KINDS]
        full = []
        for line in run([dump, work, str(YEAR)], work).splitlines():
            k, t, v, el = line.split()
            if START <= math.floor(float(t) + 0.5) < END:
                out[k].append((float(t), float(v), float(el) if k in "ct" else None))
                full.append((math.floor(float(t) + 0.5), k, float(v)))
    names = {v: k for k, v in KINDS.items()}
    expected = [f"{datetime.datetime.fromtimestamp(t, datetime.timezone.utc).isoformat()}\t{names[k]}\t{v:.1f}"
                for t, k, v in sorted(full, key=lambda e: e[0])]
    if shown != expected:
        bad = next(i for i, (a, b) in enumerate(zip(shown + [""], expected + [""])) if a != b)
        raise SystemExit(f"{name} {step} s: moontable --events differs from the almanac at line {bad + 1}: "
                         f"{(shown + [''])[bad]!r} against {(expected + [''])[bad]!r}")
    return out


def pair(got, ref):
    """One-to-one pairs of the nearest events within MATCH_S, and the events
    of each side left without one (a reference event counts only within the
    year, which moontable lists)."""
    pairs, extra, j = [], [], 0
    used = set()
    for g in got:
        while j + 1 < len(ref) and abs(ref[j + 1][0] - g[0]) <= abs(ref[j][0] - g[0]):
            j += 1
        if ref and abs(ref[j][0] - g[0]) <= MATCH_S and j not in used:
            used.add(j)
            pairs.append((g, ref[j]))
        else:
            extra.append(g)
    missing = [r for i, r in enumerate(ref) if i not in used and START <= math.floor(r[0] + 0.5) < END]
    return pairs, extra, missing


def nearest(events, t):
    """The event of a sorted list nearest instant t."""
    i = bisect.bisect(events, (t,))
    return min(events[max(i - 1, 0):i + 1], key=lambda e: abs(e[0] - t))


def elevations(kind, pairs, got_transits, ref_transits, lines):
    """The file's El at the event against the reference's, absolutely (where
    the two lunar theories differ); for the greatest elevation also as its
    height above the same pass's transit elevation (where they cancel,
    leaving the fit)."""
    absolute = max(((abs(g[2] - r[2]) * 3600, r[0]) for g, r in pairs), default=(0, 0))
    text = f"    El worst {absolute[0]:.2f}\" at {iso(absolute[1])} (allowed {EL_ARCSEC}\")"
    ok = absolute[0] <= EL_ARCSEC
    high = max(((abs(g[1] - r[1]), r[1]) for g, r in pairs if r[1] >= APPARENT_FROM_DEG), default=(0, 0))
    low = max(((abs(g[1] - r[1]), r[1]) for g, r in pairs if 0 <= r[1] < APPARENT_FROM_DEG), default=(0, 0))
    text += (f"; shown (apparent) worst {high[0]:.4f} deg at {high[1]:.2f} deg (allowed {APPARENT_DEG}), "
             f"below {APPARENT_FROM_DEG} deg {low[0]:.4f} deg at {low[1]:.2f} deg")
    ok = ok and high[0] <= APPARENT_DEG
    if kind == "c":
        above = []
        for g, r in pairs:
            gt, rt = nearest(got_transits, g[0]), nearest(ref_transits, r[0])
            above.append((abs((g[2] - gt[2]) - (r[2] - rt[2])) * 3600, r[0]))
        worst = max(above, default=(0, 0))
        text += f"; above the transit's, worst {worst[0]:.3f}\" at {iso(worst[1])} (allowed {CULM_ABOVE_ARCSEC}\")"
        ok = ok and worst[0] <= CULM_ABOVE_ARCSEC
    lines.append(text)
    return ok


def zenith_pass(place, got, ref, lines):
    """A tropical reference's transit nearest the zenith, at most ZENITH_DEG
    from it, and the almanac's time there."""
    closest = max(ref["t"], key=lambda r: r[1])
    g = nearest(got["t"], closest[0])
    lines.append(f"    nearest the zenith: {90 - closest[1]:.3f} deg off on {iso(closest[0])}, "
                 f"transit {g[0] - closest[0]:+.2f} s")
    return 90 - closest[1] <= ZENITH_DEG


def iso(t):
    return datetime.datetime.fromtimestamp(t, datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S")


def check(args):
    moongen, moontable, dump, folder, place, step = args
    name = place[0]
    ref, got = reference(folder, name), ours(moongen, moontable, dump, place, step)
    lines, ok = [], True
    for kind, (tol, share) in LIMITS[step].items():
        pairs, extra, missing = pair(got[kind], ref[kind])
        diffs = sorted(((g[0] - r[0], g, r) for g, r in pairs), key=lambda d: -abs(d[0]))
        within = sum(abs(d[0]) <= tol for d in diffs)
        frac = within / max(len(diffs), 1)
        worst = diffs[0] if diffs else (0, (0, 0), (0, 0))
        lines.append(f"{name} {step:>3} s {kind}: {len(diffs)} events, {100 * frac:.2f} % within {tol} s, worst "
                     f"{worst[0]:+.2f} s at {iso(worst[2][0])} (ref value {worst[2][1]:.4f})")
        if kind in "ct":
            ok = elevations(kind, pairs, got["t"], ref["t"], lines) and ok
        for g in extra:
            lines.append(f"  EXTRA {kind} at {iso(g[0])} value {g[1]}")
        for r in missing:
            lines.append(f"  MISSING {kind} at {iso(r[0])} value {r[1]:.4f}")
        held = place[4] or kind in ("t", "c")
        ok = ok and not extra and not missing and (frac >= share or not held)
    if place[5]:
        ok = zenith_pass(place, got, ref, lines) and ok
    return ok, lines


def main():
    moongen, moontable, dump, folder = (os.path.abspath(a) for a in sys.argv[1:5])
    jobs = [(moongen, moontable, dump, folder, p, s) for s in LIMITS for p in PLACES]
    with concurrent.futures.ProcessPoolExecutor(4) as pool:
        results = list(pool.map(check, jobs))
    for _, lines in results:
        print("\n".join(lines))
    ok = all(r[0] for r in results)
    print("PASS" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
