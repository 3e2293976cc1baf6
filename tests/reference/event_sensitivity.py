#!/usr/bin/python3
"""What the README's figures on the culmination and on TT and UT1 errors
come from, for 2026 at six latitudes, from PyEphem (pressure 0; the event
quantity is moongen's El: the centre's altitude + semidiameter + 34').

For each place it prints (1) the largest |greatest elevation - meridian
transit|, in minutes, over the transits above the horizon (the greatest
elevation by golden-section search within 90 min of the transit); (2) the
largest shift of a rise or a setting for 1 s of error in TT and for 0.9 s
in UT1. An error of e seconds in TT puts the Moon where it is e seconds
later while the Earth has turned as before, which is the event of an
observer e x 15.04" further west, e seconds earlier; an error of u seconds
in UT1 is the event of an observer u x 15.04" further east. Each event is
found by bisection to well under a millisecond.

usage: /usr/bin/python3 tests/reference/event_sensitivity.py   (about 3 minutes)
"""
import ephem, math, sys

SID = 15.04106864  # arcsec of Earth rotation per second of UT1
places = {
    "Singapore": (1.3521, 103.8198),
    "Greenwich": (51.4769, -0.0005),
    "Arctic circle": (66.6, 0.0),
    "Tromso": (69.65, 18.96),
    "Longyearbyen": (78.22, 15.65),
    "McMurdo": (-77.85, 166.67),
}

def observer(lat, lon_deg):
    o = ephem.Observer()
    o.lon = lon_deg * math.pi / 180
    o.lat = lat * math.pi / 180
    o.pressure = 0
    o.elevation = 0
    o.horizon = '-0:34'
    return o

moon = ephem.Moon()

def el(o, t):
    o.date = t
    moon.compute(o)
    return moon.alt + moon.radius + math.radians(34 / 60)

def root(o, a, b):
    fa = el(o, a)
    for _ in range(60):
        m = (a + b) / 2
        fm = el(o, m)
        if (fm > 0) == (fa > 0):
            a, fa = m, fm
        else:
            b = m
    return (a + b) / 2

def crossings(o, start, end, step=ephem.minute * 2):
    """Every horizon crossing between start and end: (time, rising)."""
    out = []
    t = start; f = el(o, t)
    while t < end:
        t2 = t + step; f2 = el(o, t2)
        if (f > 0) != (f2 > 0):
            out.append((root(o, t, t2), f2 > 0))
        t, f = t2, f2
    return out

def golden_max(o, a, b):
    g = (math.sqrt(5) - 1) / 2
    c = b - g * (b - a); d = a + g * (b - a)
    fc, fd = el(o, c), el(o, d)
    while b - a > 1e-7:
        if fc > fd:
            b, d, fd = d, c, fc
            c = b - g * (b - a); fc = el(o, c)
        else:
            a, c, fc = c, d, fd
            d = a + g * (b - a); fd = el(o, d)
    return (a + b) / 2

start, end = ephem.Date('2026/1/1'), ephem.Date('2027/1/1')
for name, (lat, lon) in places.items():
    o = observer(lat, lon)
    # (1) transit against greatest elevation
    worst = 0; n = 0; t = start
    while True:
        o.date = t
        tr = o.next_transit(moon)
        if tr > end:
            break
        t = ephem.Date(tr + ephem.minute)
        if el(o, tr) <= 0:
            continue
        top = golden_max(o, tr - 90 * ephem.minute, tr + 90 * ephem.minute)
        d = (top - tr) * 1440
        n += 1
        worst = max(worst, abs(d))
    # (2) event shifts
    base = crossings(o, start, end)
    ut1 = observer(lat, lon + 0.9 * SID / 3600)
    tt = observer(lat, lon - 1.0 * SID / 3600)
    worst_ut1 = worst_tt = 0; lost = 0; small_tt = []
    for (te, rising) in base:
        a, b = te - 5 * ephem.minute, te + 5 * ephem.minute
        shifts = []
        for oo, extra in ((ut1, 0.0), (tt, -1.0)):
            fa, fb = el(oo, a), el(oo, b)
            if (fa > 0) == (fb > 0):
                shifts.append(None); continue
            shifts.append((root(oo, a, b) - te) * 86400 + extra)
        if None in shifts:
            lost += 1; continue
        worst_ut1 = max(worst_ut1, abs(shifts[0])); worst_tt = max(worst_tt, abs(shifts[1]))
        small_tt.append(abs(shifts[1]))
    small_tt.sort()
    med = small_tt[len(small_tt) // 2] if small_tt else float('nan')
    print(f"{name:14} lat {lat:+7.2f}: {n} transits above the horizon, greatest elevation - transit up to {worst:.1f} min; "
          f"{len(base)} rises/sets: 1 s of TT moves them up to {worst_tt:.3f} s (median {med:.3f} s), "
          f"0.9 s of UT1 up to {worst_ut1:.3f} s; {lost} lost under a shift", flush=True)
