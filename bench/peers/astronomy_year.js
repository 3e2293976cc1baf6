// A year's almanac from Astronomy Engine (npm astronomy-engine), as a user
// of the library would write it: every rise, set and upper meridian
// transit of the Moon at one place, and the principal phases, from 00:00
// UTC on 1 January of YEAR to 00:00 UTC on 1 January of the year after.
//
// usage: node astronomy_year.js MODULE_DIR LAT LON HEIGHT YEAR
//
// Prints one event a line, "KIND<tab>SECONDS", as pyephem_year.py does. A
// rise or set is the engine's own: the upper limb on the horizon with its
// standard refraction (34' there).
const path = require('path');
const [moduleDir, lat, lon, height, year] = process.argv.slice(2);
const A = require(path.join(moduleDir, 'node_modules', 'astronomy-engine'));

const observer = new A.Observer(Number(lat), Number(lon), Number(height));
const start = A.MakeTime(new Date(Date.UTC(Number(year), 0, 1)));
const end = A.MakeTime(new Date(Date.UTC(Number(year) + 1, 0, 1)));
const days = end.ut - start.ut;
const out = [];
const minute = 1 / 1440;

for (const [kind, direction] of [['rise', +1], ['set', -1]]) {
    for (let t = A.SearchRiseSet(A.Body.Moon, observer, direction, start, days + 2);
         t && t.ut < end.ut; t = A.SearchRiseSet(A.Body.Moon, observer, direction, t.AddDays(minute), 2))
        out.push([t.ut, kind]);
}
for (let t = A.SearchHourAngle(A.Body.Moon, observer, 0, start).time; t.ut < end.ut;
     t = A.SearchHourAngle(A.Body.Moon, observer, 0, t.AddDays(minute)).time)
    out.push([t.ut, 'transit']);
const names = ['new moon', 'first quarter', 'full moon', 'last quarter'];
for (let q = A.SearchMoonQuarter(start); q.time.ut < end.ut; q = A.NextMoonQuarter(q))
    out.push([q.time.ut, names[q.quarter]]);

// The engine's ut is days of UT from 2000-01-01T12:00Z.
const epoch = Date.UTC(2000, 0, 1, 12) / 1000;
out.sort((a, b) => a[0] - b[0]);
console.log(out.map(([ut, kind]) => `${kind}\t${(epoch + ut * 86400).toFixed(3)}`).join('\n'));
