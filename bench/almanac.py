#!/usr/bin/python3
"""A year of the almanac against reading its year file once, side by side:
`moontable --events YEAR` and `moontable YEAR` (the table) beside
`cat FILE` (all to /dev/null), from a 60 s file and a 600 s file, each
program spawned directly (no shell) in interleaved runs.

usage: almanac.py BUILD_DIR [RUNS [OTHER_BUILD_DIR]]   (prints medians,
their ratios to cat, and each program's own peak resident size from
/usr/bin/time -f %M). With OTHER_BUILD_DIR, its moontable (an earlier
build, say) runs in the same interleaved rounds, its rows marked "other".
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 31
OTHER = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None


def seconds(command, cwd):
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def peak_kib(command, cwd):
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True, check=True)
    return int(r.stderr.strip().splitlines()[-1])


def measure(step):
    with tempfile.TemporaryDirectory() as work:
        # 2027 beside 2026, so that the year's last minute is decided and
        # nothing is said on standard error.
        subprocess.run([f"{BUILD}/moongen", "--step", str(step), "2026", "2027"], cwd=work, check=True,
                       stderr=subprocess.DEVNULL)
        size = os.path.getsize(os.path.join(work, "Moon/moon2026.dat"))
        commands = {
            "cat Moon/moon2026.dat": ["cat", "Moon/moon2026.dat"],
            "moontable --events 2026": [f"{BUILD}/moontable", "--events", "2026"],
            "moontable 2026": [f"{BUILD}/moontable", "2026"],
        }
        if OTHER:
            commands["other: moontable --events 2026"] = [f"{OTHER}/moontable", "--events", "2026"]
            commands["other: moontable 2026"] = [f"{OTHER}/moontable", "2026"]
        for command in commands.values():  # warm the page cache
            seconds(command, work)
        times = {name: [] for name in commands}
        for _ in range(RUNS):
            for name, command in commands.items():
                times[name].append(seconds(command, work))
        median = {name: statistics.median(t) for name, t in times.items()}
        print(f"step {step} s: Moon/moon2026.dat {size / 1e6:.1f} MB, medians of {RUNS} interleaved runs")
        cat = median["cat Moon/moon2026.dat"]
        for name, command in commands.items():
            print(f"  {name:33} {1000 * median[name]:8.1f} ms  {median[name] / cat:5.2f} x cat  "
                  f"peak {peak_kib(command, work)} KiB")


for step in (60, 600):
    measure(step)
