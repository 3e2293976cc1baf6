#!/usr/bin/python3
"""The almanac against reading its year file once, side by side, on one
core: a year of `moontable --events`, the year's table and a month's
table beside `cat FILE` (all to /dev/null), from a 60 s and a 600 s file,
each program spawned directly (no shell) under `taskset -c CPU` in
interleaved runs; and valgrind's count of instructions for the year's
--events, per sample read.

usage: almanac.py BUILD_DIR [RUNS [OTHER_BUILD_DIR]]   (prints medians,
their ratios to cat, each program's own peak resident size from
/usr/bin/time -f %M (the median of 11 runs), and the instructions). With OTHER_BUILD_DIR, its
moontable (an earlier build, say) runs in the same interleaved rounds,
its rows marked "other", and both months run once more unpinned, as a
user gets them, for their wall time.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 31
OTHER = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
CPU = str(max(os.sched_getaffinity(0)))  # one core, the same for every program
PIN = ["taskset", "-c", CPU]


def seconds(command, cwd, pin=True):
    start = time.perf_counter()
    subprocess.run((PIN if pin else []) + command, cwd=cwd, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def peak_kib(command, cwd, runs=11):
    """The median of the program's own peak resident size over `runs` runs:
    one run's varies by some 100 KiB with what the loader maps."""
    peaks = []
    for _ in range(runs):
        r = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True, check=True)
        peaks.append(int(r.stderr.strip().splitlines()[-1]))
    return int(statistics.median(peaks))


def instructions(command, cwd):
    """Instructions the program executes, all threads, as callgrind counts them."""
    r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + command, cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    return int(re.search(r"Collected : (\d+)", r.stderr).group(1))


def measure(step):
    with tempfile.TemporaryDirectory() as work:
        # 2027 beside 2026, so that the year's last minute is decided and
        # nothing is said on standard error.
        subprocess.run([f"{BUILD}/moongen", "--step", str(step), "2026", "2027"], cwd=work, check=True,
                       stderr=subprocess.DEVNULL)
        size = os.path.getsize(os.path.join(work, "Moon/moon2026.dat"))
        # The year's blocks, one either side, and the next year's first.
        samples = (365 + 3) * (86400 // step)
        commands = {
            "cat Moon/moon2026.dat": ["cat", "Moon/moon2026.dat"],
            "moontable --events 2026": [f"{BUILD}/moontable", "--events", "2026"],
            "moontable 2026": [f"{BUILD}/moontable", "2026"],
            "moontable 2026 12": [f"{BUILD}/moontable", "2026", "12"],
        }
        if OTHER:
            commands["other: moontable --events 2026"] = [f"{OTHER}/moontable", "--events", "2026"]
            commands["other: moontable 2026"] = [f"{OTHER}/moontable", "2026"]
            commands["other: moontable 2026 12"] = [f"{OTHER}/moontable", "2026", "12"]
        for command in commands.values():  # warm the page cache
            seconds(command, work)
        times = {name: [] for name in commands}
        for _ in range(RUNS):
            for name, command in commands.items():
                times[name].append(seconds(command, work))
        median = {name: statistics.median(t) for name, t in times.items()}
        print(f"step {step} s: Moon/moon2026.dat {size / 1e6:.1f} MB, about {samples} samples read for a year; "
              f"medians of {RUNS} interleaved runs on CPU {CPU}")
        cat = median["cat Moon/moon2026.dat"]
        for name, command in commands.items():
            print(f"  {name:33} {1000 * median[name]:8.1f} ms  {median[name] / cat:5.2f} x cat  "
                  f"peak {peak_kib(command, work)} KiB")
        if OTHER:
            # The month as a user gets it, every core free (OTHER may use
            # threads): wall time, the two in the same interleaved rounds.
            month = {"moontable 2026 12": commands["moontable 2026 12"],
                     "other: moontable 2026 12": commands["other: moontable 2026 12"]}
            walls = {name: [] for name in month}
            for _ in range(max(RUNS, 41)):
                for name, command in month.items():
                    walls[name].append(seconds(command, work, pin=False))
            mine, other = (statistics.median(walls[name]) for name in month)
            print(f"  month unpinned, medians of {max(RUNS, 41)} interleaved runs: {1000 * mine:.2f} ms, "
                  f"other {1000 * other:.2f} ms, ratio {mine / other:.2f}")
        for name in ("moontable --events 2026", "other: moontable --events 2026"):
            if name in commands:
                n = instructions(commands[name], work)
                print(f"  {name:33} {n / 1e6:8.1f} M instructions, {n / samples:6.0f} a sample")


for step in (60, 600):
    measure(step)
