#!/usr/bin/python3
"""Every lunar eclipse of 1960-2100 against Astronomy Engine's eclipse
search (npm astronomy-engine, the version below, installed into the build
tree by this test; skipped, status 77, when npm or the package cannot be
had).

tests/reference/astronomy_engine_eclipses.js lists Astronomy Engine's
eclipses (kind, peak, semi-durations) and, on its Moon and Sun, the
contacts and magnitudes under its own Earth (6459 km) and under Danjon's
(6442.4 km, ours); tests/eclipse_dump.cpp lists ours. All instants are
compared in TT, where neither side's UT (ours: no leap second after the
table's last; Astronomy Engine's: its Delta T model) enters.

Required:
- every eclipse found, none extra (paired by peak within half a day);
- the same kind as Astronomy Engine's, or else the kind that Danjon's
  shadow gives on Astronomy Engine's Moon and Sun, where its own umbral
  magnitude lies within the two shadows' difference (0.0048) of the kind's
  edge;
- the greatest eclipse within 30 s of its peak;
- each contact within 60 s of its peak less or plus the semi-duration, or
  else the difference explained: within 60 s of the contact that Danjon's
  shadow gives on Astronomy Engine's Moon and Sun (what is left is the two
  shadows), or, for a contact that grazes the edge, within 60 s plus the
  two ephemerides' distance across the Moon's path (their umbral
  magnitudes' difference under the same shadow, times the Moon's
  diameter) times the contact's own seconds per km of the shadow's radius
  (its shift between the two shadows over their 16.6 km);
- the umbral and penumbral magnitudes within 0.01 of Astronomy Engine's.

usage: eclipses_vs_astronomy_engine.py ECLIPSE_DUMP REFERENCE_JS NODE_DIR
"""
import json
import os
import shutil
import statistics
import subprocess
import sys

PACKAGE = "astronomy-engine@2.1.19"
FIRST, LAST = 1960, 2100
MOON_KM = 1737.4
SHADOWS_KM = 6459.0 - 6378.137 * 0.998340 * 86 / 85  # Astronomy Engine's Earth less Danjon's
CONTACTS = ["P1", "U1", "U2", "greatest", "U3", "U4", "P4"]
GREATEST_S, CONTACT_S, MAGNITUDE = 30, 60, 0.01
SKIP = 77


def skip(why):
    print(f"skipped: {why}")
    sys.exit(SKIP)


def install(node_dir):
    module = os.path.abspath(os.path.join(node_dir, "node_modules", "astronomy-engine"))
    try:
        with open(os.path.join(module, "package.json")) as f:
            if json.load(f).get("version") == PACKAGE.split("@")[1]:
                return module
    except (OSError, ValueError):
        pass
    if not shutil.which("node") or not shutil.which("npm"):
        skip("node and npm are needed to install " + PACKAGE)
    os.makedirs(node_dir, exist_ok=True)
    try:
        r = subprocess.run(["npm", "install", "--prefix", node_dir, "--no-audit", "--no-fund", "--loglevel", "error", PACKAGE],
                           capture_output=True, text=True, timeout=300)
    except subprocess.TimeoutExpired:
        skip(f"npm install {PACKAGE} did not finish in 300 s (no registry reachable?)")
    if r.returncode != 0 or not os.path.isdir(module):
        first = (r.stderr.strip().splitlines() or ["no message"])[0]
        skip(f"npm install {PACKAGE} failed: {first}")
    return module


def jd(text):
    return None if text == "-" else float(text)


def astronomy_engine(js, module):
    out = subprocess.run(["node", js, module, "list", str(FIRST), str(LAST)], capture_output=True, text=True,
                         check=True).stdout
    rows = []
    for line in out.splitlines():
        f = line.split("\t")
        peak, sd = float(f[1]), [float(x) for x in f[2:5]]
        # Its contacts: the peak less and plus each semi-duration.
        reported = [peak - sd[0] / 1440 if sd[0] else None, peak - sd[1] / 1440 if sd[1] else None,
                    peak - sd[2] / 1440 if sd[2] else None, peak, peak + sd[2] / 1440 if sd[2] else None,
                    peak + sd[1] / 1440 if sd[1] else None, peak + sd[0] / 1440 if sd[0] else None]
        own = {"kind": f[5], "contacts": [jd(x) for x in f[6:13]], "umbral": float(f[13]), "penumbral": float(f[14])}
        danjon = {"kind": f[15], "contacts": [jd(x) for x in f[16:23]], "umbral": float(f[23]),
                  "penumbral": float(f[24])}
        rows.append({"kind": f[0], "peak": peak, "reported": reported, "own": own, "danjon": danjon})
    return rows


def ours(dump):
    out = subprocess.run([dump, str(FIRST), str(LAST)], capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.splitlines():
        f = line.split("\t")
        rows.append({"kind": f[0], "contacts": [jd(x) for x in f[1:8]], "umbral": float(f[8]),
                     "penumbral": float(f[9])})
    return rows


def date(tt):
    # The civil date of a JD, near enough to name an eclipse.
    z = int(tt + 0.5)
    a = z + 32044
    b = (4 * a + 3) // 146097
    c = a - 146097 * b // 4
    d = (4 * c + 3) // 1461
    e = c - 1461 * d // 4
    m = (5 * e + 2) // 153
    return f"{100 * b + d - 4800 + m // 10:04d}-{m + 3 - 12 * (m // 10):02d}-{e - (153 * m + 2) // 5 + 1:02d}"


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    dump, js, node_dir = sys.argv[1:]
    module = install(node_dir)
    ae, us = astronomy_engine(js, module), ours(dump)
    failures = []

    # Pairs by peak.
    pairs, left = [], list(us)
    for a in ae:
        near = [u for u in left if abs(u["contacts"][3] - a["peak"]) < 0.5]
        if not near:
            failures.append(f"{date(a['peak'])}: Astronomy Engine's {a['kind']} eclipse not found")
            continue
        left.remove(near[0])
        pairs.append((a, near[0]))
    for u in left:
        failures.append(f"{date(u['contacts'][3])}: {u['kind']} eclipse that Astronomy Engine does not find")
    print(f"eclipses {FIRST}-{LAST}: Astronomy Engine {len(ae)}, ours {len(us)}, paired {len(pairs)}")

    kinds_explained, greatest, magnitude = [], [], {"umbral": (0, ""), "penumbral": (0, "")}
    within = {c: (0, "") for c in CONTACTS if c != "greatest"}
    explained, compared = [], 0
    same_shadow = {c: (0, "", 0) for c in CONTACTS}  # ours - Danjon's on Astronomy Engine's Moon and Sun
    for a, u in pairs:
        name = date(a["peak"])
        if u["kind"] != a["kind"]:
            edge = min(abs(a["own"]["umbral"]), abs(a["own"]["umbral"] - 1))
            if u["kind"] == a["danjon"]["kind"] and edge < SHADOWS_KM / (2 * MOON_KM):
                kinds_explained.append(f"{name}: {a['kind']} to Astronomy Engine (umbral magnitude "
                                       f"{a['own']['umbral']:+.5f}), {u['kind']} under Danjon's shadow on its Moon "
                                       f"and Sun ({a['danjon']['umbral']:+.5f}) and to us ({u['umbral']:+.5f})")
            else:
                failures.append(f"{name}: {u['kind']}, Astronomy Engine {a['kind']}")
            continue
        dg = (u["contacts"][3] - a["peak"]) * 86400
        greatest.append((dg, name))
        if abs(dg) > GREATEST_S:
            failures.append(f"{name}: greatest eclipse {dg:+.1f} s from Astronomy Engine's peak")
        for key in magnitude:
            d = u[key] - a["own"][key]
            if abs(d) > abs(magnitude[key][0]):
                magnitude[key] = (d, name)
            if abs(d) > MAGNITUDE:
                failures.append(f"{name}: {key} magnitude {u[key]:.5f}, Astronomy Engine {a['own'][key]:.5f}")
        across_km = abs(u["umbral"] - a["danjon"]["umbral"]) * 2 * MOON_KM
        for i, c in enumerate(CONTACTS):
            if c == "greatest" or u["contacts"][i] is None:
                continue
            d = (u["contacts"][i] - a["reported"][i]) * 86400
            compared += 1
            if a["danjon"]["contacts"][i] is not None:
                d_same = (u["contacts"][i] - a["danjon"]["contacts"][i]) * 86400
                if abs(d_same) > abs(same_shadow[c][0]):
                    rate = abs(a["own"]["contacts"][i] - a["danjon"]["contacts"][i]) * 86400 / SHADOWS_KM
                    same_shadow[c] = (d_same, name, rate)
            if abs(d) <= CONTACT_S:
                if abs(d) > abs(within[c][0]):
                    within[c] = (d, name)
                continue
            shadows = (a["own"]["contacts"][i] - a["danjon"]["contacts"][i]) * 86400
            d_danjon = (u["contacts"][i] - a["danjon"]["contacts"][i]) * 86400
            per_km = abs(shadows) / SHADOWS_KM
            allowed = CONTACT_S + across_km * per_km
            line = (f"{name} {u['kind']:9} {c}: {d:+7.1f} s; the shadows {shadows:+7.1f} s ({per_km:5.2f} s/km); "
                    f"from Danjon's on its Moon and Sun {d_danjon:+6.1f} s, the ephemerides {across_km:4.2f} km "
                    f"apart across the path")
            if abs(d_danjon) <= CONTACT_S:
                explained.append(line + ": the shadows")
            elif abs(d_danjon) <= allowed:
                explained.append(line + f": grazing, within {allowed:.0f} s")
            else:
                failures.append(line + f": more than {allowed:.0f} s")

    d = [g for g, _ in greatest]
    worst = max(greatest, key=lambda x: abs(x[0]))
    print(f"greatest eclipse: ours - Astronomy Engine's peak: mean {statistics.mean(d):+.1f} s, "
          f"sd {statistics.pstdev(d):.1f} s, worst {worst[0]:+.1f} s ({worst[1]}); allowed {GREATEST_S} s")
    for c, (v, name) in within.items():
        print(f"{c}: worst within {CONTACT_S} s: {v:+.1f} s ({name})")
    for c, (v, name, rate) in same_shadow.items():
        if c != "greatest":
            print(f"{c}: worst from Danjon's shadow on Astronomy Engine's Moon and Sun: {v:+.1f} s ({name}, "
                  f"{rate:.2f} s/km)")
    for key, (v, name) in magnitude.items():
        print(f"{key} magnitude: worst {v:+.5f} ({name}); allowed {MAGNITUDE}")
    print(f"kinds that differ, explained by the shadows: {len(kinds_explained)}")
    for line in kinds_explained:
        print("  " + line)
    print(f"contacts compared: {compared}; more than {CONTACT_S} s from Astronomy Engine's, explained: "
          f"{len(explained)}")
    for line in explained:
        print("  " + line)
    for line in failures:
        print("FAIL " + line)
    print(f"{len(failures)} beyond the limits" if failures else "every eclipse within the limits")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
