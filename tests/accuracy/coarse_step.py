#!/usr/bin/python3
"""How far `moontable --events` from a 3600 s file lies from the same
listing from a 60 s file, for 2026 (with 2027's file beside each, so that
the year's last hours are decided), at Greenwich, Sydney, Singapore (near
the equator, where the Moon passes close to the zenith) and Tromso
(69.65 N, where it grazes the horizon).

A measurement for docs/accuracy.md, not a test: it prints, for each place
and kind of event, how many there are at 60 s, the largest difference in
time, how many differ by 5 s or more, and the events that one file has and
the other lacks (paired with the nearest of the same kind within three
hours).

usage: coarse_step.py MOONGEN MOONTABLE
"""
import datetime
import os
import subprocess
import sys
import tempfile

PLACES = [  # name, latitude, longitude, height (m)
    ("Greenwich", 51.4769, -0.0005, 46),
    ("Sydney", -33.8688, 151.2093, 58),
    ("Singapore", 1.3521, 103.8198, 15),
    ("Tromso", 69.6496, 18.9560, 10),
]
YEAR = 2026
KINDS = ["rise", "set", "transit", "culmination"]
MATCH_S = 3 * 3600


def run(cmd, cwd):
    r = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"{' '.join(cmd)} failed: {r.stderr.strip()}")
    return r.stdout


def events(moongen, moontable, place, step):
    """The year's events by kind: sorted instants (s) of moontable --events."""
    _, lat, lon, height = place
    out = {k: [] for k in KINDS}
    with tempfile.TemporaryDirectory() as work:
        run([moongen, "--lat", str(lat), "--lon", str(lon), "--height", str(height), "--step", str(step),
             str(YEAR), str(YEAR + 1)], work)
        for line in run([moontable, "--events", str(YEAR)], work).splitlines():
            t, kind, _ = line.split("\t")
            if kind in out:
                out[kind].append(datetime.datetime.fromisoformat(t).timestamp())
    return out


def compare(fine, coarse):
    """Differences (s) of the nearest pairs, and the events of each side left
    without one."""
    diffs, used = [], set()
    for t in fine:
        j = min(range(len(coarse)), key=lambda i: abs(coarse[i] - t), default=None)
        if j is not None and j not in used and abs(coarse[j] - t) <= MATCH_S:
            used.add(j)
            diffs.append(abs(coarse[j] - t))
    lost = len(fine) - len(diffs)
    extra = len(coarse) - len(used)
    return diffs, lost, extra


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    moongen, moontable = (os.path.abspath(p) for p in sys.argv[1:])
    print("| place | event | at 60 s | largest difference | 5 s or more | lost | extra |")
    print("|---|---|---|---|---|---|---|")
    for place in PLACES:
        fine = events(moongen, moontable, place, 60)
        coarse = events(moongen, moontable, place, 3600)
        for kind in KINDS:
            diffs, lost, extra = compare(fine[kind], coarse[kind])
            print(f"| {place[0]} | {kind} | {len(fine[kind])} | {max(diffs, default=0):.0f} s | "
                  f"{sum(d >= 5 for d in diffs)} | {lost} | {extra} |")


if __name__ == "__main__":
    main()
