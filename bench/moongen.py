#!/usr/bin/python3
"""moongen's benchmark, written into the moongen section of a Markdown
report (between its two marker lines, or appended).

usage: moongen.py NEW_MOONGEN BASE_MOONGEN BASE_REV NODE_DIR REPORT.md THREAD_FLOOR
       moongen.py --pyephem STEP COUNT    (one peer run: prints JSON)

Every command of a table is run in turn, each round in the reverse order
of the one before, so that the machine's changing load falls on all of
them alike; each figure is a median over the rounds and each ratio
compares medians of the same run. Wall-clock time is from the spawn to the
child's exit and CPU time the child's own user and system time (wait4);
peak memory is the child's own maximum resident size, by /usr/bin/time.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

YEAR = 2026
SAMPLES_60 = 365 * 1440 + 1440   # the year's dates and the block of 31 December before it
ROUNDS = 15
THREAD_ROUNDS = 30
PEER_SAMPLES = {60: 6000, 600: 6000}


def pyephem_peer(step, count):
    """PyEphem computing a moongen sample's quantities for the default
    observer every `step` seconds from 1 January: topocentric altitude
    (no refraction: pressure 0) and azimuth, the upper limb from the
    Moon's radius, the distance (topocentric: PyEphem gives no geocentric
    distance once an observer is set, so it computes less here), the
    illuminated fraction, and the geocentric apparent ecliptic longitude
    of date. Prints samples per second."""
    import ephem
    o = ephem.Observer()
    o.lat, o.lon, o.elevation, o.pressure = "51.4769", "-0.0005", 46, 0
    moon = ephem.Moon()
    start = ephem.Date(f"{YEAR}/1/1")
    last = None
    t0 = time.perf_counter()
    for i in range(count):
        o.date = start + i * step / 86400
        moon.compute(o)
        el = moon.alt + moon.radius + 34 / 60 * ephem.degree
        lg = ephem.Ecliptic(ephem.Equatorial(moon.g_ra, moon.g_dec, epoch=o.date), epoch=o.date).lon
        last = (moon.earth_distance, el, moon.az, moon.moon_phase, lg)
    rate = count / (time.perf_counter() - t0)
    print(json.dumps({"rate": rate, "last": [float(x) for x in last]}))


def spawn(argv, cwd):
    """Wall-clock and CPU seconds of one run of argv in cwd."""
    t0 = time.perf_counter()
    with open(os.devnull, "w") as null:
        p = subprocess.Popen(argv, cwd=cwd, stdout=null, stderr=null)
        _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    if status != 0:
        raise RuntimeError(f"{argv}: status {status}")
    return wall, usage.ru_utime + usage.ru_stime


def spawn_together(argv, k, cwd):
    """k copies of argv, each in a directory of its own, held behind one
    gate until all are spawned and let go at once: each is a shell that
    reads its standard input, a pipe, and execs argv at the pipe's end of
    file, which closing the pipe gives all of them together. Returns the
    seconds from the release until the last exits, the median of their CPU
    seconds (the shell's included, as for k = 1), and the time all k ran at
    once, the first exit, over the median exit: 1 when they overlap
    wholly."""
    gate_r, gate_w = os.pipe()
    procs = []
    try:
        with open(os.devnull, "w") as null:
            for i in range(k):
                d = os.path.join(cwd, f"copy{i}")
                os.makedirs(d, exist_ok=True)
                procs.append(subprocess.Popen(["/bin/sh", "-c", 'read _; exec "$0" "$@" </dev/null'] + argv, cwd=d,
                                              stdin=gate_r, stdout=null, stderr=null))
    finally:
        os.close(gate_r)
    time.sleep(0.05)  # every shell waiting in read(2)
    t0 = time.perf_counter()
    os.close(gate_w)
    ends, cpus = [], []
    left = {p.pid for p in procs}
    while left:
        pid, status, usage = os.wait4(-1, 0)
        if pid not in left:
            continue
        left.discard(pid)
        if status != 0:
            raise RuntimeError(f"{argv}: status {status}")
        ends.append(time.perf_counter() - t0)
        cpus.append(usage.ru_utime + usage.ru_stime)
    return max(ends), statistics.median(cpus), min(ends) / statistics.median(ends)


def interleaved(commands, rounds, work):
    """Median wall and CPU seconds of each named argv over `rounds`
    rounds, taking turns; each runs in a directory of its own. A command
    given as (k, argv) is k copies at once (spawn_together)."""
    dirs = {name: os.path.join(work, f"run{i}") for i, name in enumerate(commands)}
    for d in dirs.values():
        os.makedirs(d, exist_ok=True)
    runs = {n: [] for n in commands}
    names = list(commands)
    for r in range(rounds):
        for n in (names if r % 2 == 0 else names[::-1]):
            cmd = commands[n]
            runs[n].append(spawn_together(cmd[1], cmd[0], dirs[n]) if isinstance(cmd, tuple) else spawn(cmd, dirs[n]))
    # Wall, CPU and, for runs of copies, their overlap: each a median.
    return {n: tuple(statistics.median(x) for x in zip(*runs[n])) for n in names}


def peer_rates(cpu, node_dir, rounds):
    """Median samples/s of PyEphem and Astronomy Engine at each step, one
    core, taking turns."""
    me = os.path.abspath(__file__)
    js = os.path.join(os.path.dirname(me), "moongen_peer.js")
    runs = {}
    for step, count in PEER_SAMPLES.items():
        runs[("pyephem", step)] = ["taskset", "-c", str(cpu), "/usr/bin/python3", me, "--pyephem", str(step), str(count)]
        runs[("astronomy", step)] = ["taskset", "-c", str(cpu), "node", js, os.path.abspath(node_dir), str(YEAR),
                                     str(step), str(count)]
    rates = {k: [] for k in runs}
    keys = list(runs)
    for r in range(rounds):
        for k in (keys if r % 2 == 0 else keys[::-1]):
            out = subprocess.run(runs[k], capture_output=True, text=True, check=True).stdout
            rates[k].append(json.loads(out)["rate"])
    return {k: statistics.median(v) for k, v in rates.items()}


def peak_mb(argv, work):
    d = os.path.join(work, "mem")
    os.makedirs(d, exist_ok=True)
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, cwd=d, capture_output=True, text=True, check=True)
    return int(r.stderr.strip().splitlines()[-1]) / 1024


def main():
    new, base, base_rev, node_dir, report, floor = sys.argv[1:7]
    new, base = os.path.abspath(new), os.path.abspath(base)
    cpus = sorted(os.sched_getaffinity(0))
    cpu = cpus[-1]
    n = len(cpus)
    samples = {60: SAMPLES_60, 600: SAMPLES_60 // 10}
    with tempfile.TemporaryDirectory() as work:
        one_core = {}
        for label, prog in (("base", base), ("new", new)):
            for step in (60, 600):
                one_core[(label, step)] = ["taskset", "-c", str(cpu), prog, "--force", "--threads", "1", "--step",
                                           str(step), str(YEAR)]
        single = interleaved(one_core, ROUNDS, work)
        peers = peer_rates(cpu, node_dir, 5)
        counts = sorted({1, 2, 4, 8, n})
        thread_runs = {}
        for step in (60, 600):
            thread_runs[("default", step)] = [new, "--force", "--step", str(step), str(YEAR)]
            for t in counts:
                thread_runs[(t, step)] = [new, "--force", "--threads", str(t), "--step", str(step), str(YEAR)]
        # The machine's own share: as many one-thread runs at once as the
        # default starts threads, each on its own, with no hand-off at all,
        # against one run started the same way.
        together = min(n, DEFAULT_CAP)
        for label, k in (("alone", 1), ("together", together)):
            thread_runs[(label, 60)] = (k, [new, "--force", "--threads", "1", str(YEAR)])
        # The floor: a sincos loop of about a 60 s year's CPU time, on one
        # thread and on as many as the default starts.
        for t in sorted({1, together}):
            thread_runs[("floor", t)] = [os.path.abspath(floor), str(t), str(FLOOR_ITERATIONS)]
        threads = interleaved(thread_runs, THREAD_ROUNDS, work)
        # The floor on one thread pinned to each CPU in turn: how far the
        # CPUs of this machine differ in speed at the time.
        pinned = interleaved({c: ["taskset", "-c", str(c), os.path.abspath(floor), "1", str(FLOOR_ITERATIONS)]
                              for c in cpus}, PINNED_ROUNDS, work)
        threads["pinned"] = (min(v[1] for v in pinned.values()), max(v[1] for v in pinned.values()))
        mem = {
            "60 s, default threads": peak_mb([new, "--force", str(YEAR)], work),
            "10 s, default threads": peak_mb([new, "--force", "--step", "10", str(YEAR)], work),
            "5 s, --threads 256": peak_mb([new, "--force", "--step", "5", "--threads", "256", str(YEAR)], work),
        }
    write_report(report, base_rev, cpu, n, samples, single, peers, counts, threads, mem)


def verdict(ok):
    return "met" if ok else "not met"


def write_report(report, base_rev, cpu, n, samples, single, peers, counts, threads, mem):
    rate = {k: samples[k[1]] / v[0] for k, v in single.items()}
    rows = ["| one core (`taskset -c N`, `--threads 1`), Greenwich 2026 | step 60 s | step 600 s | goal |",
            "|---|---|---|---|"]
    for label, name in (("base", f"moongen of {base_rev}"), ("new", "moongen")):
        rows.append(f"| {name}, median wall time | {single[(label, 60)][0]:.3f} s | {single[(label, 600)][0]:.3f} s | |")
    for label, name in (("base", f"moongen of {base_rev}"), ("new", "moongen")):
        rows.append(f"| {name}, samples/s | {rate[(label, 60)]:,.0f} | {rate[(label, 600)]:,.0f} | |")
    for peer, name in (("pyephem", "PyEphem (/usr/bin/python3)"), ("astronomy", "Astronomy Engine (Node)")):
        rows.append(f"| {name}, samples/s | {peers[(peer, 60)]:,.0f} | {peers[(peer, 600)]:,.0f} | |")
    r60, r600 = rate[("new", 60)] / rate[("base", 60)], rate[("new", 600)] / rate[("base", 600)]
    rows.append(f"| moongen / moongen of {base_rev} | {r60:.2f} | {r600:.2f} | ≥ 1.8 at 60 s, ≥ 2 at 600 s "
                f"({verdict(r60 >= 1.8)}, {verdict(r600 >= 2)}) |")
    p60, p600 = rate[("new", 60)] / peers[("pyephem", 60)], rate[("new", 600)] / peers[("pyephem", 600)]
    rows.append(f"| moongen / PyEphem | {p60:.1f} | {p600:.1f} | ≥ 50 at 60 s, ≥ 15 at 600 s "
                f"({verdict(p60 >= 50)}, {verdict(p600 >= 15)}) |")
    a60, a600 = rate[("new", 60)] / peers[("astronomy", 60)], rate[("new", 600)] / peers[("astronomy", 600)]
    rows.append(f"| moongen / Astronomy Engine | {a60:.1f} | {a600:.1f} | |")
    b60 = rate[("base", 60)] / peers[("pyephem", 60)]
    b600 = rate[("base", 600)] / peers[("pyephem", 600)]
    rows.append(f"| moongen of {base_rev} / PyEphem | {b60:.1f} | {b600:.1f} | |")

    trows = ["| threads (no pinning) | step 60 s: wall | CPU | step 600 s: wall | CPU |", "|---|---|---|---|---|"]
    for t in ["default"] + counts:
        name = "default" if t == "default" else f"--threads {t}"
        trows.append(f"| {name} | {threads[(t, 60)][0]:.3f} s | {threads[(t, 60)][1]:.3f} s | "
                     f"{threads[(t, 600)][0]:.3f} s | {threads[(t, 600)][1]:.3f} s |")
    checks = []
    for step in (60, 600):
        best_t = min(counts, key=lambda t: threads[(t, step)][0])
        ratio = threads[("default", step)][0] / threads[(best_t, step)][0]
        checks.append(f"| default / best fixed count (--threads {best_t}), wall, step {step} s | {ratio:.2f} | "
                      f"≤ 1, within 5 % ({verdict(ratio <= 1.05)}) |")
    same = min(n, DEFAULT_CAP)
    if same in counts:
        ratio = threads[("default", 60)][0] / threads[(same, 60)][0]
        checks.append(f"| default / the same fixed count (--threads {same}), wall, step 60 s | {ratio:.2f} | |")
    cpu_ratio = threads[("default", 60)][1] / threads[(1, 60)][1]
    checks.append(f"| default / --threads 1, CPU, step 60 s | {cpu_ratio:.2f} | ≤ 1.3 ({verdict(cpu_ratio <= 1.3)}) |")
    slowdown = threads[("together", 60)][1] / threads[("alone", 60)][1]
    checks.append(f"| {same} runs of --threads 1 at once / one alone, both behind the same gate, CPU of each, "
                  f"step 60 s: the machine's slowdown when {same} cores compute, without threads | {slowdown:.2f} | |")
    checks.append(f"| default / --threads 1, CPU, step 60 s, over the machine's slowdown: what the threads "
                  f"cost beyond it | {cpu_ratio / slowdown:.2f} | |")
    floor_ratio = threads[("floor", same)][1] / threads[("floor", 1)][1]
    checks.append(f"| the floor, `bench/thread_floor.cpp` (a sincos loop sharing nothing), {same} threads / 1, "
                  f"CPU: what any program's threads cost here | {floor_ratio:.2f} | |")
    checks.append(f"| default / --threads 1, CPU, step 60 s, over the floor's ratio | {cpu_ratio / floor_ratio:.2f} | |")
    fast, slow = threads["pinned"]
    checks.append(f"| the floor on one thread pinned to each of the {n} CPUs in turn, median CPU time of "
                  f"{PINNED_ROUNDS} rounds: the slowest CPU / the fastest | {slow / fast:.2f} | |")
    checks.append(f"| the {same} runs at once: time all ran together (the first exit) / the median run's time, "
                  f"median of {THREAD_ROUNDS} rounds | {threads[('together', 60)][2]:.2f} | near 1 |")
    mrows = ["| peak resident size of moongen itself (`/usr/bin/time -f %M`) | | goal |", "|---|---|---|"]
    for k, v in mem.items():
        mrows.append(f"| {k} | {v:.1f} MB | < 64 MB ({verdict(v < 64)}) |")

    section = f"""{BEGIN}
## moongen

Measured by `bash bench/moongen.sh {base_rev}` (Release builds of this tree and of
{base_rev}, then `bench/moongen.py`) on a machine with {n} CPUs,
{time.strftime('%Y-%m-%d', time.gmtime())}: one year, {YEAR}, for the default observer (Greenwich), each
run writing its file into a directory of its own (`--force`). Commands
take turns, every other round in the reverse order, and each figure is the
median of {ROUNDS} rounds ({THREAD_ROUNDS} for the thread counts); the
ratios compare medians of the same run. Wall-clock time runs from the spawn
to the exit and includes the file's flush to disk at its commit; CPU time
is the child's own user and system time. The one-core rows pin every
program, the peers included, to CPU {cpu}.

The peers compute a sample's quantities at the same instants and write
nothing: PyEphem (`bench/moongen.py --pyephem`) the topocentric altitude
and azimuth, the upper limb, the illuminated fraction and the geocentric
ecliptic longitude of date, but the distance only topocentric (with an
observer set it gives no geocentric one), so it computes less than moongen
there; Astronomy Engine (`bench/moongen_peer.js`, npm `astronomy-engine`)
all five, the Moon without aberration. Neither formats or writes records,
which moongen does (85 bytes a sample), so the ratios to them are what
moongen's whole run makes against their computation alone.

{chr(10).join(rows)}

The default thread count is one per CPU this process may use, at most
{DEFAULT_CAP} (`--threads` in moongen(1)): here {min(n, DEFAULT_CAP)}. moongen hands the disk each
4 MiB as it is written, so that the flush at the commit finds most of the
file written, and the slow terms of each half day are computed by the
unit of work that first needs them, so that a year runs on one pool of
threads. The
default is one of the fixed counts, so its ratio to the best of them is
that count's against the others' and the noise of two medians of the same
command, which the row "default / the same fixed count" shows. CPU time
can grow with the cores that compute at once even without threads: the
row "runs of --threads 1 at once" starts that many independent one-thread
moongens together, which share nothing, against one started the same way
(each a shell waiting on one pipe, all let go when it closes, so that
they overlap, which the last row checks), so its ratio is what this
machine takes from each core when several are busy, not a cost of the
hand-off; the row after it divides it out of the threads' CPU ratio. The
floor, `bench/thread_floor.cpp`, is a sincos loop (what most of a
sample's time is) split over threads that share nothing but their start
and join: its CPU ratio is what threads in one process cost on this
machine whatever they do, and the row after it divides that out. This
machine is a virtual one whose CPUs share their cores with other work:
the same loop pinned to one CPU takes, at one time, up to half as long
again on some CPUs as on others, and which ones changes from second to
second, so that any run's CPU time depends on the CPUs it is given; the
row "slowest CPU / the fastest" shows the spread during this run.

{chr(10).join(trows)}

| | ratio | goal |
|---|---|---|
{chr(10).join(checks)}

{chr(10).join(mrows)}
{END}
"""
    try:
        with open(report) as f:
            text = f.read()
    except FileNotFoundError:
        text = "# Performance\n"
    if BEGIN in text and END in text:
        text = text[:text.index(BEGIN)] + section.rstrip("\n") + text[text.index(END) + len(END):]
    else:
        text = text.rstrip("\n") + "\n\n" + section
    with open(report, "w") as f:
        f.write(text)


DEFAULT_CAP = 16  # max_default_threads in src/moongen/ordered_pipeline.hpp
PINNED_ROUNDS = 5
FLOOR_ITERATIONS = 15_000_000  # about 0.25 s on one thread here, as a 60 s year
BEGIN = "<!-- moongen section: written by bench/moongen.sh -->"
END = "<!-- end of the moongen section -->"

if __name__ == "__main__":
    if sys.argv[1:2] == ["--pyephem"]:
        pyephem_peer(int(sys.argv[2]), int(sys.argv[3]))
    else:
        main()
