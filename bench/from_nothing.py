#!/usr/bin/python3
"""A year's almanac from nothing: moongen then moontable --events, against
a PyEphem and an Astronomy Engine script that find the same events
(bench/peers/), written into the from-nothing section of a Markdown report
(between its two marker lines, or appended).

usage: from_nothing.py BUILD_DIR NODE_DIR REPORT.md BASE_DIR BASE_REV

BUILD_DIR holds the built moongen and moontable, NODE_DIR the npm prefix
that holds astronomy-engine, BASE_DIR the moongen of commit BASE_REV, to
which moongen's fixed cost and cost per sample are compared. The place is Paris (48.8566 N 2.3522 E, 35 m),
the year 2027, moongen's file in UTC.

Each round runs every command once, in the reverse order of the round
before, so that the machine's changing load falls on all alike; figures
are medians over the rounds and ratios compare medians of this run. CPU
time is each process's own user and system time (wait4), summed over
moongen and moontable; "one core" runs pin each process to one CPU
(taskset) and moongen to one thread; the default runs leave both as a
user gets them (moongen's default thread count) and give wall-clock time
beside CPU. The events of the three are compared kind by kind: their
counts, and the largest difference between the project's event and the
peer's nearest of the same kind (moontable prints whole seconds).
"""
import datetime
import os
import statistics
import subprocess
import sys
import tempfile
import time

LAT, LON, HEIGHT, YEAR = "48.8566", "2.3522", "35", 2027
ROUNDS = 21
CPU = os.environ.get("BENCH_CPU", "2")
KINDS = ["rise", "set", "transit", "new moon", "first quarter", "full moon", "last quarter"]
HERE = os.path.dirname(os.path.abspath(__file__))
BEGIN = "<!-- from-nothing section: written by bench/from_nothing.sh -->"
END = "<!-- end of the from-nothing section -->"


def run(argv, cwd, out=subprocess.DEVNULL):
    """Runs argv; returns (wall s, CPU s). Fails on a non-zero status."""
    t0 = time.perf_counter()
    p = subprocess.Popen(argv, cwd=cwd, stdout=out, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"from_nothing.py: {' '.join(argv)} failed with status {status}")
    return wall, usage.ru_utime + usage.ru_stime


def pinned(argv):
    return ["taskset", "-c", CPU] + argv


def project(build, step, one_core, events_to=subprocess.DEVNULL):
    """moongen for the year at step, then moontable --events, in a new
    directory: (wall, CPU) of the two together, and moongen's CPU."""
    with tempfile.TemporaryDirectory() as d:
        gen = [os.path.join(build, "moongen"), "--lat", LAT, "--lon", LON, "--height", HEIGHT, "--step", str(step)]
        if one_core:
            gen += ["--threads", "1"]
        table = [os.path.join(build, "moontable"), "--events", str(YEAR)]
        w1, c1 = run((pinned if one_core else list)(gen + [str(YEAR)]), d)
        w2, c2 = run((pinned if one_core else list)(table), d, events_to)
        return w1 + w2, c1 + c2, c1


def moongen_alone(moongen, step):
    """CPU of moongen alone on one core and one thread, for the year at step
    (0: --version, the process's start)."""
    with tempfile.TemporaryDirectory() as d:
        args = ["--version"] if step == 0 else ["--threads", "1", "--step", str(step), str(YEAR)]
        return run(pinned([moongen] + args), d)[1]


def events_of_project(build, step):
    """The project's events of the year: [(kind, UTC seconds)]."""
    with tempfile.TemporaryFile("w+") as f:
        project(build, step, True, f)
        f.seek(0)
        out = []
        for line in f:
            stamp, kind = line.split("\t")[:2]
            if kind in KINDS:
                out.append((kind, datetime.datetime.fromisoformat(stamp).timestamp()))
        return out


def events_of_peer(argv):
    text = subprocess.run(argv, check=True, capture_output=True, text=True).stdout
    return [(kind, float(t)) for kind, t in (line.split("\t") for line in text.splitlines())]


def compare(ours, theirs):
    """{kind: (our count, their count, largest difference in s)}."""
    result = {}
    for kind in KINDS:
        a = sorted(t for k, t in ours if k == kind)
        b = sorted(t for k, t in theirs if k == kind)
        worst = max((min(abs(x - y) for y in b) for x in a), default=0) if b else float("nan")
        result[kind] = (len(a), len(b), worst)
    return result


def median(xs):
    return statistics.median(xs)


def main():
    build, node_dir, report, base = (os.path.abspath(a) for a in sys.argv[1:5])
    base_rev = sys.argv[5]
    py = ["/usr/bin/python3", os.path.join(HERE, "peers", "pyephem_year.py"), LAT, LON, HEIGHT, str(YEAR)]
    ae = ["node", os.path.join(HERE, "peers", "astronomy_year.js"), node_dir, LAT, LON, HEIGHT, str(YEAR)]
    commands = {
        "60 s, one core": lambda: project(build, 60, True),
        "600 s, one core": lambda: project(build, 600, True),
        "60 s, default threads": lambda: project(build, 60, False),
        "600 s, default threads": lambda: project(build, 600, False),
        "PyEphem": lambda: run(pinned(py), HERE) + (0,),
        "Astronomy Engine": lambda: run(pinned(ae), HERE) + (0,),
    }
    names = list(commands)
    # moongen alone at each step (0: its start), this tree's and the base's.
    steps = [0, 86400, 43200, 21600, 7200, 600, 60]
    for label, gen in (("new", os.path.join(build, "moongen")), ("base", os.path.join(base, "moongen"))):
        for step in steps:
            commands[(label, step)] = (lambda g, st: lambda: (0, moongen_alone(g, st), 0))(gen, step)
    order = list(commands)
    times = {n: [] for n in order}
    for r in range(ROUNDS):
        for n in order if r % 2 == 0 else reversed(order):
            times[n].append(commands[n]())
    wall = {n: median([t[0] for t in times[n]]) * 1000 for n in order}
    cpu = {n: median([t[1] for t in times[n]]) * 1000 for n in order}
    gen_cpu = {n: median([t[2] for t in times[n]]) * 1000 for n in names}

    ours = {60: events_of_project(build, 60), 600: events_of_project(build, 600)}
    peers = {"PyEphem": events_of_peer(py), "Astronomy Engine": events_of_peer(ae)}

    lines = [BEGIN, "", "## From nothing: moongen and moontable against PyEphem and Astronomy Engine", "",
             f"A year's almanac where there is no year file: `moongen` for {YEAR} at Paris "
             f"({LAT} N {LON} E, {HEIGHT} m) then `moontable --events {YEAR}`, against a PyEphem "
             "script (Debian's python3-ephem) and an Astronomy Engine script (npm) that find the same "
             "events: every rise, set and meridian transit of the Moon and the principal phases "
             "(bench/peers/). Measured by `bash bench/from_nothing.sh`: medians of "
             f"{ROUNDS} interleaved rounds on a machine with {os.cpu_count()} CPUs shared with other work, "
             f"{datetime.date.today().isoformat()}; CPU time of each process (user and system, moongen's "
             "and moontable's added); one core is `taskset` on one CPU with `moongen --threads 1`.", "",
             "| from nothing | CPU time | wall time | ÷ PyEphem (CPU) | ÷ Astronomy Engine (CPU) |",
             "|---|---|---|---|---|"]
    for n in names:
        lines.append(f"| {n} | {cpu[n]:.1f} ms | {wall[n]:.1f} ms | {cpu[n] / cpu['PyEphem']:.3f} | "
                     f"{cpu[n] / cpu['Astronomy Engine']:.3f} |")
    # moongen's fixed cost: the line through its CPU at the steps of an hour
    # and more (one Moon evaluation a sample), at no samples, less the
    # process's start; its cost per sample from 600 s to 60 s.
    def samples(step):
        return (365 + 1) * (86400 // step)  # the year's dates and the one before

    fixed, per_sample = {}, {}
    for label in ("new", "base"):
        xs = [samples(st) for st in (86400, 43200, 21600, 7200)]
        ys = [cpu[(label, st)] for st in (86400, 43200, 21600, 7200)]
        mx, my = statistics.mean(xs), statistics.mean(ys)
        slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
        fixed[label] = my - slope * mx - cpu[(label, 0)]
        per_sample[label] = (cpu[(label, 60)] - cpu[(label, 600)]) / (samples(60) - samples(600)) * 1e6
    lines += ["", "Of the one-core runs, moongen took "
              f"{gen_cpu['60 s, one core']:.1f} ms at 60 s and {gen_cpu['600 s, one core']:.1f} ms at 600 s. "
              "moongen alone, one core, against commit " + base_rev + " (the same rounds):", "",
              "| moongen, one core | this tree | " + base_rev + " | ratio |", "|---|---|---|---|"]
    for st in steps[1:]:
        lines.append(f"| `--step {st}` | {cpu[('new', st)]:.1f} ms | {cpu[('base', st)]:.1f} ms | "
                     f"{cpu[('new', st)] / cpu[('base', st)]:.2f} |")
    lines += [f"| start (`--version`) | {cpu[('new', 0)]:.1f} ms | {cpu[('base', 0)]:.1f} ms | |",
              f"| fixed cost a year, start excluded | {fixed['new']:.1f} ms | {fixed['base']:.1f} ms | "
              f"{fixed['new'] / fixed['base']:.2f} |",
              f"| cost per sample, 600 s to 60 s | {per_sample['new']:.0f} ns | {per_sample['base']:.0f} ns | "
              f"{per_sample['new'] / per_sample['base']:.2f} |", "",
              "The fixed cost is where the line through the CPU times at 86400, 43200, 21600 and 7200 s "
              "(a Moon evaluation and a record a sample) meets no samples, less the process's start."]
    lines += ["", "The events compared (counts of the project at 60 s and 600 s, of the peer, and the "
              "largest difference from the peer's nearest event of the kind; moontable rounds to the "
              "second):", "",
              "| kind | 60 s | 600 s | PyEphem | largest difference, 60 s | 600 s | Astronomy Engine | "
              "largest difference, 60 s | 600 s |", "|---|---|---|---|---|---|---|---|---|"]
    for kind in KINDS:
        row = [kind, str(compare(ours[60], [])[kind][0]), str(compare(ours[600], [])[kind][0])]
        for peer in peers.values():
            c60, c600 = compare(ours[60], peer)[kind], compare(ours[600], peer)[kind]
            row += [str(c60[1]), f"{c60[2]:.2f} s", f"{c600[2]:.2f} s"]
        lines.append("| " + " | ".join(row) + " |")
    equal = all(compare(ours[s], p)[k][0] == compare(ours[s], p)[k][1]
                for s in ours for p in peers.values() for k in KINDS)
    lines += ["", "Counts equal for every kind and both peers: " + ("yes." if equal else "**no**."), "", END]
    section = "\n".join(lines) + "\n"
    try:
        with open(report) as f:
            old = f.read()
    except FileNotFoundError:
        old = ""
    if BEGIN in old and END in old:
        new = old[:old.index(BEGIN)] + section + old[old.index(END) + len(END) + 1:]
    else:
        new = old + ("\n" if old and not old.endswith("\n\n") else "") + section
    with open(report, "w") as f:
        f.write(new)
    print(section)
    if not equal:
        sys.exit("from_nothing.py: the event counts differ")


main()
