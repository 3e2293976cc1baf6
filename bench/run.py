#!/usr/bin/python3
"""Runs the query's benchmarks side by side and writes a Markdown report.

usage: run.py BUILD_DIR SHARED_BUILD_DIR REPORT.md

The almanac, moongen and from-nothing sections of REPORT (between their
markers) are kept as they are: they are measured by bench/almanac.py,
bench/moongen.sh and bench/from_nothing.sh.

SHARED_BUILD_DIR holds a moonrise built with MOONRISE_STATIC_RUNTIME=OFF.
"""
import json
import math
import os
import resource
import subprocess
import sys
import statistics
import struct
import tempfile
import time

BUILD, SHARED_BUILD, REPORT = sys.argv[1], sys.argv[2], sys.argv[3]
MOONRISE = os.path.abspath(f"{BUILD}/moonrise")
MOONRISE_SHARED = os.path.abspath(f"{SHARED_BUILD}/moonrise")
LINE_FLOOR = os.path.abspath(f"{BUILD}/bench/line_floor")
UNFLUSHED = os.path.abspath(f"{BUILD}/bench/moonrise_unflushed")
MOONGEN = os.path.abspath(f"{BUILD}/moongen")
MICRO = os.path.abspath(f"{BUILD}/bench/micro_bench")
BASELINE = os.path.abspath(os.path.join(os.path.dirname(__file__), "baseline.awk"))
YEAR = 2026
PASSES, RUNS = 8, 5  # 40 runs of each command
SPAWNS = 400  # runs of each command for the spawned line-floor ratios


def hyperfine(commands, cwd, passes=PASSES, runs=RUNS, warmup=2):
    """Median wall-clock seconds of each command over short hyperfine
    passes, every other one in the reverse order: the commands take turns,
    so that a change in the machine's load falls on all of them alike and
    no command gains from its place in the sequence."""
    out = os.path.join(cwd, "hyperfine.json")
    times = {c: [] for c in commands}
    for i in range(passes):
        order = commands if i % 2 == 0 else commands[::-1]
        subprocess.run(["hyperfine", "--style", "none", "--runs", str(runs), "--warmup", str(warmup),
                        "--export-json", out] + order, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
        with open(out) as f:
            for c, r in zip(order, json.load(f)["results"]):
                times[c] += r["times"]
    return [statistics.median(times[c]) for c in commands]


def spawned(commands, cwd, n=SPAWNS):
    """Median wall-clock seconds of each (argv, stdin, stdout) over n runs
    each, spawned straight from this process (no shell, whose start-up
    hyperfine can only estimate), taking turns and reversing the order
    every other round."""
    times = [[] for _ in commands]
    home = os.getcwd()
    os.chdir(cwd)  # posix_spawn starts the child where this process is
    for i in range(n):
        order = list(enumerate(commands))
        for k, (argv, stdin, stdout) in order if i % 2 == 0 else order[::-1]:
            fin = os.open(stdin or os.devnull, os.O_RDONLY)
            fout = os.open(stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            t0 = time.perf_counter()
            pid = os.posix_spawn(argv[0], argv, os.environ,
                                 file_actions=[(os.POSIX_SPAWN_DUP2, fin, 0), (os.POSIX_SPAWN_DUP2, fout, 1)])
            _, status = os.waitpid(pid, 0)
            times[k].append(time.perf_counter() - t0)
            os.close(fin)
            os.close(fout)
            assert status == 0, f"{argv} failed"
    os.chdir(home)
    return [statistics.median(t) for t in times]


def peak_rss_mb(command, cwd, stdin=None):
    """The command's own peak resident memory, as /usr/bin/time reports it
    (-f %M, KiB) for that one process, not for a parent that started it."""
    with tempfile.NamedTemporaryFile("r") as report:
        with open(stdin or os.devnull) as f:
            subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%M"] + command, cwd=cwd, check=True,
                           stdin=f, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(report.read().split()[-1]) / 1024


def query_bench(work, step):
    d = os.path.join(work, f"step{step}")
    os.makedirs(d)
    subprocess.run([MOONGEN, "--step", str(step), str(YEAR)], cwd=d, check=True, stderr=subprocess.DEVNULL)
    for name, date in (("jan1", f"{YEAR} 1 1\n"), ("dec31", f"{YEAR} 12 31\n")):
        with open(os.path.join(d, name), "w") as f:
            f.write(date)
    out = subprocess.run([MOONRISE], input=f"{YEAR} 12 31\n", capture_output=True, text=True, cwd=d,
                         check=True).stdout
    lines = out.splitlines()
    k = 86400 // step
    path = f"Moon/moon{YEAR}.dat"
    headsize = len(lines[5]) + 1
    day_size, ordinal = int(lines[6 + k - 1]), int(lines[6 + k])
    written = len(out.encode())
    written_jan1 = len(subprocess.run([MOONRISE], input=f"{YEAR} 1 1\n".encode(), capture_output=True, cwd=d,
                                      check=True).stdout)
    lengths = [len(line) for line in out.encode().splitlines(keepends=True)]
    with open(os.path.join(d, "lengths"), "wb") as f:
        f.write(struct.pack(f"{len(lengths)}I", *lengths))
    with open(os.path.join(d, "one_length"), "wb") as f:
        f.write(struct.pack("I", written))
    baseline = subprocess.run(["awk", "-v", f"day={ordinal}", "-f", BASELINE, path], capture_output=True,
                              text=True, cwd=d, check=True).stdout
    assert baseline.splitlines()[-3:] == lines[-3:], "the baseline disagrees with moonrise"
    shared = subprocess.run([MOONRISE_SHARED], input=f"{YEAR} 12 31\n", capture_output=True, text=True, cwd=d,
                            check=True).stdout
    assert shared == out, "the two builds of moonrise disagree"
    line_floor = f"{LINE_FLOOR} {path} {headsize} {day_size} {ordinal} lengths"
    commands = {
        "jan1": f"{MOONRISE} < jan1 > out",
        "dec31": f"{MOONRISE} < dec31 > out",
        "baseline": f"awk -v day={ordinal} -f {BASELINE} {path} > out",
        "floor": f"{LINE_FLOOR} {path} {headsize} {day_size} {ordinal} one_length > out",
        "line_floor": f"{line_floor} > out",
        "unflushed": f"{UNFLUSHED} < dec31 > out",
        "shared": f"{MOONRISE_SHARED} < dec31 > out",
        "dec31_null": f"{MOONRISE} < dec31 > /dev/null",
        "line_floor_null": f"{line_floor} > /dev/null",
    }
    t = hyperfine(list(commands.values()), d)
    result = dict(zip(commands, t))
    floor_argv = [LINE_FLOOR, path, str(headsize), str(day_size), str(ordinal), "lengths"]
    s = spawned([([MOONRISE], "dec31", "out"), (floor_argv, None, "out"),
                 ([MOONRISE], "dec31", os.devnull), (floor_argv, None, os.devnull)], d)
    result.update({"spawn_file": s[0] / s[1], "spawn_null": s[2] / s[3], "spawn_null_moonrise": s[2],
                   "spawn_null_floor": s[3]})
    result["mem"] = peak_rss_mb([MOONRISE], d, os.path.join(d, "dec31"))
    result.update({"step": step, "records": k, "bytes_out": written, "bytes_jan1": written_jan1,
                   "lines_out": len(lengths),
                   "file_mb": os.path.getsize(os.path.join(d, path)) / 1e6})
    return result


# The sections that other benchmarks measure and this report keeps, in
# this order: (begin marker, end marker).
KEPT_SECTIONS = [
    ("<!-- almanac section: measured by bench/almanac.py, kept by bench/run.py -->",
     "<!-- end of the almanac section -->"),
    ("<!-- moongen section: written by bench/moongen.sh -->", "<!-- end of the moongen section -->"),
    ("<!-- from-nothing section: written by bench/from_nothing.sh -->", "<!-- end of the from-nothing section -->"),
]


def kept_section(report, begin_marker, end_marker):
    """The section of the report at path report between begin_marker and
    end_marker, markers included, or "" when the report or the section is
    not there."""
    try:
        with open(report) as f:
            old = f.read()
    except FileNotFoundError:
        return ""
    if begin_marker not in old or end_marker not in old:
        return ""
    begin = old.index(begin_marker)
    return old[begin:old.index(end_marker, begin) + len(end_marker)]


def micro():
    r = subprocess.run([MICRO, "--benchmark_format=json", "--benchmark_repetitions=5",
                        "--benchmark_report_aggregates_only=true"], capture_output=True, text=True, check=True)
    out = {}
    for b in json.loads(r.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            out[b["run_name"]] = (b["real_time"], b["time_unit"], b.get("items_per_second"))
    return out


def ms(s):
    return f"{s * 1000:.2f} ms"


def per_record(q):
    """Nanoseconds a record that moonrise spends beyond the line-write
    floor to /dev/null, over the two blocks it reads."""
    return 1e9 * (q["spawn_null_moonrise"] - q["spawn_null_floor"]) / (2 * q["records"])


def verdict(ok):
    return "met" if ok else "not met"


def main():
    with tempfile.TemporaryDirectory() as work:
        queries = [query_bench(work, 60), query_bench(work, 10)]
    mic = micro()
    cores = os.cpu_count()

    rows = []
    rows.append("| | step 60 s | step 10 s | goal |")
    rows.append("|---|---|---|---|")
    q60, q10 = queries
    rows.append(f"| year file size | {q60['file_mb']:.1f} MB | {q10['file_mb']:.1f} MB | |")
    rows.append(f"| records in a block | {q60['records']} | {q10['records']} | |")
    rows.append(f"| bytes moonrise writes (31 December) | {q60['bytes_out']} | {q10['bytes_out']} | |")
    rows.append(f"| bytes moonrise writes (1 January) | {q60['bytes_jan1']} | {q10['bytes_jan1']} | |")
    rows.append(f"| lines moonrise writes (31 December) | {q60['lines_out']} | {q10['lines_out']} | |")
    rows.append(f"| moonrise's own peak memory (/usr/bin/time -f %M), 31 December | {q60['mem']:.1f} MB | "
                f"{q10['mem']:.1f} MB | |")
    for key, label in (("jan1", "moonrise, 1 January"), ("dec31", "moonrise, 31 December"),
                       ("baseline", "sequential awk baseline, 31 December"),
                       ("line_floor", "line-write floor (same reads, one write(2) per line)"),
                       ("floor", "one-write floor (same reads, one write(2))"),
                       ("unflushed", "moonrise without the per-line flush, 31 December"),
                       ("shared", "moonrise on shared libraries (MOONRISE_STATIC_RUNTIME=OFF), 31 December"),
                       ("dec31_null", "moonrise, 31 December, to /dev/null"),
                       ("line_floor_null", "line-write floor, to /dev/null")):
        rows.append(f"| {label} | {ms(q60[key])} | {ms(q10[key])} | |")
    ratio_rows = [
        ("moonrise / line-write floor, to a file", lambda q: q["dec31"] / q["line_floor"], "≤ 1.3",
         lambda r: r <= 1.3),
        ("moonrise / line-write floor, to /dev/null", lambda q: q["dec31_null"] / q["line_floor_null"], "≤ 1.45",
         lambda r: r <= 1.45),
        (f"the same, to a file, {SPAWNS} runs spawned without a shell", lambda q: q["spawn_file"], "≤ 1.3",
         lambda r: r <= 1.3),
        (f"the same, to /dev/null, {SPAWNS} runs spawned without a shell", lambda q: q["spawn_null"], "≤ 1.45",
         lambda r: r <= 1.45),
        ("sequential awk baseline / moonrise, 31 December", lambda q: q["baseline"] / q["dec31"], "≥ 50",
         lambda r: r >= 50),
        ("sequential awk baseline / line-write floor: the most a line-flushing query can reach",
         lambda q: q["baseline"] / q["line_floor"], "", None),
        ("31 December / 1 January", lambda q: q["dec31"] / q["jan1"], "≤ 1.05", lambda r: r <= 1.05),
        ("moonrise on shared libraries / line-write floor", lambda q: q["shared"] / q["line_floor"], "", None),
        ("moonrise / one-write floor", lambda q: q["dec31"] / q["floor"], "", None),
        ("moonrise without flush / one-write floor", lambda q: q["unflushed"] / q["floor"], "", None),
        ("share of the per-line flush", lambda q: 1 - q["unflushed"] / q["dec31"], "", None),
    ]
    for label, f, goal, ok in ratio_rows:
        vals = [f(q) for q in queries]
        fmt = (lambda v: f"{100 * v:.0f} %") if label.startswith("share") else (lambda v: f"{v:.2f}")
        status = "" if ok is None else " (" + ", ".join(verdict(ok(v)) for v in vals) + ")"
        rows.append(f"| {label} | {fmt(vals[0])} | {fmt(vals[1])} | {goal}{status} |")

    mrows = ["| benchmark | median | items/s |", "|---|---|---|"]
    for name, (t, unit, ips) in mic.items():
        mrows.append(f"| {name} | {t:,.0f} {unit} | {'' if ips is None else f'{ips:,.0f}'} |")

    text = f"""# Performance

Measured by `bash bench/run.sh` (a fresh Release build, then `bench/run.py`)
on a machine with {cores} cores, {time.strftime('%Y-%m-%d', time.gmtime())}. Whole-process times are
medians of {PASSES * RUNS} hyperfine runs: all the
commands of a table are measured side by side in one run, taking turns in
{PASSES} short passes, every other one in the reverse order, so that the
machine's changing load falls on all of them alike; ratios compare medians
of the same run. Machines here are shared, so absolute times vary from run
to run; the ratios are the figures to compare. hyperfine starts each
command through a shell and subtracts an estimate of the shell's start-up;
the rows "spawned without a shell" measure the two line-floor ratios again
from {SPAWNS} runs of each, started by posix_spawn from the benchmark itself
and taking turns, so that no shell is in them.

## The query

`moonrise` on year files from `moongen` for {YEAR}, standard output to a
file unless the row says /dev/null; the goals are for the 60 s step, the
10 s step is reported beside them. The sequential baseline is
`bench/baseline.awk`: it reads the file from the start to the date's block
and scans that block the same way. `moonrise` must flush every line it
writes, so the least any conforming query can do is `bench/line_floor.c`:
one process that reads the header and the two blocks that `moonrise` reads
and writes the same number of bytes as one write(2) per line, with
`moonrise`'s line lengths. Given one length, the whole output, it makes
the same reads and writes the bytes in one write(2), which no
line-flushing query can reach;
`bench/moonrise_unflushed.cpp` runs the same query with the output
collected and written once, to show the per-line share. `moonrise` is
linked statically by default (`MOONRISE_STATIC_RUNTIME`), and the floors
are built the same way, so that no ratio compares a static program with a
floor that pays the dynamic loader; the row on shared libraries is the same
code with that option off, as a distribution package may build it. The
peak memory is the program's own, as `/usr/bin/time -f %M` reports it for
the one process.

{chr(10).join(rows)}

The sequential baseline takes {q60['baseline'] / q60['line_floor']:.1f} times (60 s step) and
{q10['baseline'] / q10['line_floor']:.1f} times (10 s step) as long as the line-write floor itself, so a
ratio of 50 to it is beyond any query that flushes every line to a file on
this machine: the write(2) per line is most of what `moonrise` costs. To
/dev/null a write(2) costs little, and what separates `moonrise` from the
floor is its own work per record: reading eight fields and writing six
doubles as `%g`, about {per_record(q60):.0f} ns a record at the 60 s step and
{per_record(q10):.0f} ns at the 10 s step (the difference of the spawned /dev/null
medians over the two blocks read). At the 10 s step six times as many records
are read and echoed as at 60 s, so that work weighs more against the
floor's whole run, which to /dev/null comes to about
{1e9 * q10['spawn_null_floor'] / q10['lines_out']:.0f} ns a line at the 10 s step and
{1e9 * q60['spawn_null_floor'] / q60['lines_out']:.0f} ns at the 60 s step, start-up included.

The queries for 1 January and 31 December do the same work: each reads
the header, the first block and the date's block (for 1 January the first
block a second time) and writes the same number of lines, {q60['bytes_jan1']} and
{q60['bytes_out']} bytes at the 60 s step, {q10['bytes_jan1']} and {q10['bytes_out']} at the
10 s step. Their ratio differs from 1 by what the machine's load does to
two medians and by where the date's block lies, not by the distance to it:
`moonrise` seeks to the block, where the sequential baseline reads every
block before it.

## Micro-benchmarks (Google Benchmark)

`moon_sample`: one sample (UTC to TT, the interpolated Moon, rotation to
the horizon). `slow_terms`: precession-nutation and the Sun, computed twice
per date. `record_line`: an hour of samples at 60 s written as records,
per sample. `day_scan`: the day scan over a 1441-record block, per record.

{chr(10).join(mrows)}
"""
    for begin_marker, end_marker in KEPT_SECTIONS:
        kept = kept_section(REPORT, begin_marker, end_marker)
        if kept:
            text += "\n" + kept + "\n"
    os.makedirs(os.path.dirname(REPORT) or ".", exist_ok=True)
    with open(REPORT, "w") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    main()
