#!/usr/bin/python3
"""Every event of `moontable --events` for 2026 against PyEphem's, pinned in
tests/reference/almanac_PLACE_2026.txt (written by
tests/reference/almanac_reference.py, whose docstring says what each
reference is), at Greenwich, Sydney, Tromso (69.6 N) and Longyearbyen
(78.2 N), from files at a 60 s and a 600 s step (with 2027's file beside
2026's, so that the year's last minutes are decided).

Allowed, at 60 s: rise and set within 2 s of the reference for at least
99 % of events up to 60 deg of latitude, the transit within 2 s, the
greatest elevation within 30 s in time and 1" in elevation; at 600 s:
rise, set and transit within 5 s for 99 %. Everywhere: no event missing
or extra. Tromso and Longyearbyen are held to the same counts and their
worst cases printed; the share within tolerance is required up to 60 deg.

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

PLACES = [  # name, latitude, longitude, height (m), held to the share
    ("greenwich", 51.4769, -0.0005, 46, True),
    ("sydney", -33.8688, 151.2093, 58, True),
    ("tromso", 69.6496, 18.9560, 10, False),
    ("longyearbyen", 78.2232, 15.6267, 10, False),
]
YEAR = 2026
KINDS = {"rise": "r", "set": "s", "culmination": "c", "transit": "t"}
START = calendar.timegm((YEAR, 1, 1, 0, 0, 0))
END = calendar.timegm((YEAR + 1, 1, 1, 0, 0, 0))
# A pair is the same event when this close: half the least time between two
# events of a kind, which is more than twelve hours.
MATCH_S = 3 * 3600
# (time tolerance s, share required, elevation tolerance deg) per step and kind
LIMITS = {
    60: {"r": (2, 0.99), "s": (2, 0.99), "t": (2, 1.0), "c": (30, 1.0)},
    600: {"r": (5, 0.99), "s": (5, 0.99), "t": (5, 0.99)},
}
# The greatest elevation: against the reference within 5", which is how far
# eraMoon98 and PyEphem's Moon put it apart (measured 4.05", and the
# transit's elevation, a plain interpolation, as much: 4.01"); its height
# above the same pass's transit elevation, where that difference cancels
# and the fit is left, within 1" (measured 0.36").
CULM_ABS_ARCSEC = 5
CULM_ABOVE_ARCSEC = 1


def reference(folder, name):
    out = {k: [] for k in KINDS.values()}
    with open(os.path.join(folder, f"almanac_{name}_{YEAR}.txt")) as f:
        for line in f:
            k, t, v = line.split()
            out[k].append((float(t), float(v)))
    return out


def run(cmd, cwd, quiet=True):
    r = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
    if r.returncode != 0 or (quiet and r.stderr):
        raise SystemExit(f"{' '.join(cmd)} failed: {r.stderr.strip()}")
    return r.stdout


def ours(moongen, moontable, dump, place, step):
    """The almanac's events of the year at full precision, and a check that
    moontable --events lists exactly them, rounded as it shows them."""
    name, lat, lon, height, _ = place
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
            k, t, v = line.split()
            if START <= math.floor(float(t) + 0.5) < END:
                out[k].append((float(t), float(v)))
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
    for t, v in got:
        while j + 1 < len(ref) and abs(ref[j + 1][0] - t) <= abs(ref[j][0] - t):
            j += 1
        if ref and abs(ref[j][0] - t) <= MATCH_S and j not in used:
            used.add(j)
            pairs.append(((t, v), ref[j]))
        else:
            extra.append((t, v))
    missing = [r for i, r in enumerate(ref) if i not in used and START <= math.floor(r[0] + 0.5) < END]
    return pairs, extra, missing


def nearest(events, t):
    """The event of a sorted list nearest instant t."""
    i = bisect.bisect(events, (t,))
    return min(events[max(i - 1, 0):i + 1], key=lambda e: abs(e[0] - t))


def culmination_elevations(pairs, got_transits, ref_transits, lines):
    """The greatest elevation against the reference's, absolutely (where the
    two lunar theories differ: the transit's elevation differs as much) and
    as its height above the same pass's transit elevation (where they
    cancel, leaving the fit)."""
    absolute, above = [], []
    for g, r in pairs:
        gt, rt = nearest(got_transits, g[0]), nearest(ref_transits, r[0])
        absolute.append((abs(g[1] - r[1]) * 3600, r[0]))
        above.append((abs((g[1] - gt[1]) - (r[1] - rt[1])) * 3600, r[0]))
    worst_abs, worst_above = max(absolute, default=(0, 0)), max(above, default=(0, 0))
    lines.append(f"    elevation worst {worst_abs[0]:.2f}\" at {iso(worst_abs[1])} (allowed {CULM_ABS_ARCSEC}\"); "
                 f"above the transit's, worst {worst_above[0]:.3f}\" at {iso(worst_above[1])} "
                 f"(allowed {CULM_ABOVE_ARCSEC}\")")
    return worst_abs[0] <= CULM_ABS_ARCSEC and worst_above[0] <= CULM_ABOVE_ARCSEC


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
        text = (f"{name} {step:>3} s {kind}: {len(diffs)} events, {100 * frac:.2f} % within {tol} s, worst "
                f"{worst[0]:+.2f} s at {iso(worst[2][0])} (ref value {worst[2][1]:.4f})")
        lines.append(text)
        if kind == "c":
            ok = culmination_elevations(pairs, got["t"], ref["t"], lines) and ok
        for g in extra:
            lines.append(f"  EXTRA {kind} at {iso(g[0])} value {g[1]}")
        for r in missing:
            lines.append(f"  MISSING {kind} at {iso(r[0])} value {r[1]:.4f}")
        held = place[4] or kind in ("t", "c")
        ok = ok and not extra and not missing and (frac >= share or not held)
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
