// Lunar eclipses from Astronomy Engine (npm astronomy-engine), the
// reference for src/sky/eclipses.*:
//   node astronomy_engine_eclipses.js MODULE list FIRST_YEAR LAST_YEAR
// writes one tab-separated line an eclipse whose peak falls in those years:
// Astronomy Engine's kind, peak (JD(TT)) and penumbral, partial and total
// semi-durations (minutes), then the same eclipse twice more from
// Astronomy Engine's Sun and Moon (GeoVector with aberration, GeoMoon):
// with its own Earth of 6459 km (mean radius plus 88 km of atmosphere) and
// with Danjon's Earth of 6442.4 km, each as the kind, the seven contacts
// P1 U1 U2 greatest U3 U4 P4 in JD(TT) ("-" for one the kind lacks; each
// found by bisection to 0.01 s on its shadow, the greatest being its peak)
// and the umbral and penumbral magnitudes at the peak.
//   node astronomy_engine_eclipses.js MODULE pinned
// writes the rows that tests/eclipse_test.cpp pins.
// MODULE is the path of the installed astronomy-engine package.
'use strict';
const A = require(process.argv[2]);

const KM = A.KM_PER_AU, SUN_KM = 695700.0, MOON_KM = 1737.4;
const EARTH_AE = 6459.0, EARTH_DANJON = 6378.137 * 0.998340 * 86 / 85;
const JD_J2000 = 2451545.0;

// Astronomy Engine's own shadow (its EarthShadow, which it does not
// export) for an Earth of radius earth_km: r, k, p in km.
function shadow(t, earth_km) {
  const s = A.GeoVector(A.Body.Sun, t, true);
  const m = A.GeoMoon(t);
  const d = [-s.x, -s.y, -s.z];
  const u = (d[0] * m.x + d[1] * m.y + d[2] * m.z) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const r = KM * Math.hypot(u * d[0] - m.x, u * d[1] - m.y, u * d[2] - m.z);
  return {r, k: SUN_KM - (1 + u) * (SUN_KM - earth_km), p: -SUN_KM + (1 + u) * (SUN_KM + earth_km)};
}

// Bisection in UT days between a (outside the edge) and b (inside).
function meet(a, b, earth_km, beyond) {
  while (Math.abs(b - a) > 0.01 / 86400) {
    const m = (a + b) / 2;
    if (beyond(shadow(A.MakeTime(m), earth_km)) > 0) a = m; else b = m;
  }
  return A.MakeTime((a + b) / 2).tt + JD_J2000;
}

function circumstances(peak, earth_km) {
  const s = shadow(peak, earth_km);
  const umbral = (s.k + MOON_KM - s.r) / (2 * MOON_KM), penumbral = (s.p + MOON_KM - s.r) / (2 * MOON_KM);
  const kind = umbral >= 1 ? 'total' : umbral > 0 ? 'partial' : penumbral > 0 ? 'penumbral' : 'none';
  const edges = [x => x.r - (x.p + MOON_KM), x => x.r - (x.k + MOON_KM), x => x.r - (x.k - MOON_KM)];
  const has = [penumbral > 0, umbral > 0, umbral >= 1];
  const before = [], after = [];
  for (let i = 0; i < 3; ++i) {
    before.push(has[i] ? meet(peak.ut - 0.25, peak.ut, earth_km, edges[i]).toFixed(7) : '-');
    after.unshift(has[i] ? meet(peak.ut + 0.25, peak.ut, earth_km, edges[i]).toFixed(7) : '-');
  }
  return [kind, ...before, (peak.tt + JD_J2000).toFixed(7), ...after, umbral.toFixed(5), penumbral.toFixed(5)];
}

function eclipses(first, last) {
  const found = [];
  let e = A.SearchLunarEclipse(new Date(Date.UTC(first, 0, 1)));
  while (e.peak.date.getUTCFullYear() <= last) {
    found.push(e);
    e = A.NextLunarEclipse(e.peak);
  }
  return found;
}

function list(first, last) {
  for (const e of eclipses(first, last))
    console.log([e.kind, (e.peak.tt + JD_J2000).toFixed(7), e.sd_penum.toFixed(4), e.sd_partial.toFixed(4),
                 e.sd_total.toFixed(4), ...circumstances(e.peak, EARTH_AE), ...circumstances(e.peak, EARTH_DANJON)]
                  .join('\t'));
}

const jd_ut = t => t.ut + JD_J2000;

function pinned() {
  // Each kind, from both ends of the years and between: the first of 1960,
  // a partial eclipse all but total, the century's longest totality, two
  // small penumbral and partial ones, the last of 2100.
  const dates = ['1960-03-13', '1961-08-26', '1982-07-06', '2000-01-21', '2001-12-30', '2018-07-27', '2019-07-16',
                 '2020-07-05', '2023-10-28', '2024-03-25', '2025-03-14', '2025-09-07', '2054-08-18', '2100-08-19'];
  const all = eclipses(1960, 2100);
  console.log('// Astronomy Engine ' + require(process.argv[2] + '/package.json').version +
              ': name, kind, peak JD(TT), semi-durations (min), umbral and penumbral magnitudes');
  for (const d of dates) {
    const e = all.find(x => x.peak.date.toISOString().slice(0, 10) === d);
    const s = shadow(e.peak, EARTH_AE);
    const umbral = (s.k + MOON_KM - s.r) / (2 * MOON_KM), penumbral = (s.p + MOON_KM - s.r) / (2 * MOON_KM);
    console.log(`    {"${e.kind}_${d.replace(/-/g, '_')}", sky::eclipse_kind::${e.kind}, ${(e.peak.tt + JD_J2000).toFixed(6)}, ` +
                `${e.sd_penum.toFixed(3)}, ${e.sd_partial.toFixed(3)}, ${e.sd_total.toFixed(3)}, ${umbral.toFixed(4)}, ` +
                `${penumbral.toFixed(4)}},`);
  }
  // Places that see an eclipse whole, rise into it, set during it, or not
  // at all: the Moon's rise and set (the upper limb with 34' of refraction)
  // between P1 and P4 (0: none), and its elevation and azimuth (apparent,
  // topocentric, no refraction) at P1 and at the greatest eclipse.
  const places = [
    ['greenwich', 51.4769, -0.0005, 46, '2019-01-21'],
    ['greenwich', 51.4769, -0.0005, 46, '2025-03-14'],
    ['greenwich', 51.4769, -0.0005, 46, '2025-09-07'],
    ['sydney', -33.8688, 151.2093, 58, '2019-01-21'],
    ['tromso', 69.6492, 18.9553, 10, '2022-11-08'],
  ];
  console.log('// name, lat, lon, height, peak JD(TT), moonrise, moonset (JD(UTC)), P1 and greatest:' +
              ' JD(UTC), elevation, azimuth');
  for (const [name, lat, lon, height, d] of places) {
    const e = eclipses(+d.slice(0, 4), +d.slice(0, 4)).find(x => x.peak.date.toISOString().slice(0, 10) === d);
    const o = new A.Observer(lat, lon, height);
    const p1 = e.peak.AddDays(-e.sd_penum / 1440), p4 = e.peak.AddDays(e.sd_penum / 1440);
    const event = dir => {
      const t = A.SearchRiseSet(A.Body.Moon, o, dir, p1, p4.ut - p1.ut);
      return t ? jd_ut(t).toFixed(7) : '0';
    };
    const seen = t => {
      const q = A.Equator(A.Body.Moon, t, o, true, true);
      const h = A.Horizon(t, o, q.ra, q.dec);
      return `${jd_ut(t).toFixed(7)}, ${h.altitude.toFixed(4)}, ${h.azimuth.toFixed(4)}`;
    };
    console.log(`    {"${name}_${d.replace(/-/g, '_')}", {${lat}, ${lon}, ${height}}, ${(e.peak.tt + JD_J2000).toFixed(6)}, ` +
                `${event(+1)}, ${event(-1)}, {${seen(p1)}}, {${seen(e.peak)}}},`);
  }
}

if (process.argv[3] === 'list')
  list(+process.argv[4], +process.argv[5]);
else if (process.argv[3] === 'pinned')
  pinned();
else {
  console.error('usage: node astronomy_engine_eclipses.js MODULE list FIRST_YEAR LAST_YEAR | pinned');
  process.exit(2);
}
