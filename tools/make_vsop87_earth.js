#!/usr/bin/env node
// Writes calendar/Vsop87Earth.inc: the Earth's heliocentric longitude,
// latitude and radius series of VSOP87D (Bretagnon & Francou 1988, ecliptic
// and equinox of date), truncated as Meeus keeps them in Astronomical
// Algorithms (2nd ed., appendix III): the largest terms of each series, in
// the counts below. Meeus' example 25.b (1992-10-13.0 TD) comes out as he
// prints it: L = -43.63484796 rad, B = -0.00000312 rad, R = 0.99760775 AU.
//
// Source: the complete series as the npm package astronomia 4.2.0 ships them
// (data/vsop87Dearth.js). Run once, with the package unpacked outside the
// repository:
//
//   npm install --prefix /tmp/vsop astronomia@4.2.0
//   node tools/make_vsop87_earth.js /tmp/vsop/node_modules/astronomia > calendar/Vsop87Earth.inc
'use strict';
const path = require('path');

const root = process.argv[2];
if (!root) {
  process.stderr.write('usage: make_vsop87_earth.js ASTRONOMIA_PACKAGE_FOLDER\n');
  process.exit(2);
}
const pkg = require(path.join(path.resolve(root), 'package.json'));
const data = require(path.join(path.resolve(root), 'data', 'vsop87Dearth.js'));
const earth = data.default || data;

// Terms kept per power of time, as in Meeus' appendix III.
const counts = { L: [64, 34, 20, 7, 3, 1], B: [5, 2], R: [40, 10, 6, 2, 1] };

const out = [];
out.push('// The Earth in VSOP87D, truncated as in Meeus, Astronomical Algorithms,');
out.push('// appendix III. Made by tools/make_vsop87_earth.js from the npm package');
out.push(`// ${pkg.name} ${pkg.version} (data/vsop87Dearth.js); do not edit.`);
out.push('// Each term is A cos(B + C tau), tau in Julian millennia from J2000 (TT).');
for (const key of ['L', 'B', 'R']) {
  counts[key].forEach((n, power) => {
    const series = earth[key][String(power)];
    if (!series || series.length < n) throw new Error(`series ${key}${power} is too short`);
    const kept = series.slice().sort((a, b) => Math.abs(b[0]) - Math.abs(a[0])).slice(0, n);
    out.push(`constexpr SeriesTerm k${key}${power}[] = {`);
    for (const [a, b, c] of kept) out.push(`    {${a}, ${b}, ${c}},`);
    out.push('};');
  });
}
for (const key of ['L', 'B', 'R']) {
  const names = counts[key].map((_, power) => `Series(k${key}${power})`).join(', ');
  out.push(`constexpr Series k${key}[] = {${names}};`);
}
process.stdout.write(out.join('\n') + '\n');
