#!/usr/bin/python3
"""moontable's year table against the ways around it, side by side: reading
the year file once (cat) and asking moonrise for each date in turn.

usage: tables.py BUILD_DIR   (prints medians of 5 interleaved runs, and ratios)
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
RUNS = 5


def seconds(command, cwd):
    start = time.perf_counter()
    subprocess.run(command, shell=True, cwd=cwd, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


with tempfile.TemporaryDirectory() as work:
    subprocess.run([f"{BUILD}/moongen", "2026"], cwd=work, check=True, stderr=subprocess.DEVNULL)
    commands = {
        "moontable 2026": f"{BUILD}/moontable 2026",
        "cat Moon/moon2026.dat": "cat Moon/moon2026.dat",
        "365 x moonrise": f'for d in $(seq 1 365); do echo "2026 1 $d" | {BUILD}/moonrise; done',
    }
    times = {name: [] for name in commands}
    for _ in range(RUNS):
        for name, command in commands.items():
            times[name].append(seconds(command, work))
    median = {name: statistics.median(t) for name, t in times.items()}
    for name, m in median.items():
        print(f"{name:24} median {m:.3f} s")
    print(f"moontable / cat: {median['moontable 2026'] / median['cat Moon/moon2026.dat']:.1f}")
    print(f"365 x moonrise / moontable: {median['365 x moonrise'] / median['moontable 2026']:.1f}")
