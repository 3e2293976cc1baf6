// Astronomy Engine (npm astronomy-engine) computing what a moongen sample
// holds, for the default observer every STEP seconds from 1 January of
// YEAR, on one core: prints samples per second and the last sample.
//
// usage: node moongen_peer.js MODULE_DIR YEAR STEP COUNT
//
// Per sample: the topocentric Moon of date without aberration (Equator),
// its horizon coordinates without refraction (Horizon), the upper limb
// from the topocentric distance plus 34', the geocentric distance
// (GeoMoon), the illuminated fraction (Illumination) and the geocentric
// ecliptic longitude of date (EclipticGeoMoon). UTC is taken as UT1; the
// engine's own Delta T gives TT.
const path = require('path');
const [moduleDir, year, step, count] = process.argv.slice(2);
const A = require(path.join(moduleDir, 'node_modules', 'astronomy-engine'));

const observer = new A.Observer(51.4769, -0.0005, 46);
const moonRadiusKm = 1737.4;
const start = Date.UTC(Number(year), 0, 1);

function sample(i) {
    const t = A.MakeTime(new Date(start + i * Number(step) * 1000));
    const eq = A.Equator(A.Body.Moon, t, observer, true, false);
    const hor = A.Horizon(t, observer, eq.ra, eq.dec);
    const el = hor.altitude + Math.asin(moonRadiusKm / (eq.dist * A.KM_PER_AU)) * 180 / Math.PI + 34 / 60;
    const r = A.GeoMoon(t).Length() * A.KM_PER_AU;
    const fi = A.Illumination(A.Body.Moon, t).phase_fraction;
    const lg = A.EclipticGeoMoon(t).lon;
    return [r, el, hor.azimuth, fi, lg];
}

let last;
const t0 = process.hrtime.bigint();
for (let i = 0; i < Number(count); ++i)
    last = sample(i);
const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
console.log(JSON.stringify({rate: Number(count) / seconds, last}));
