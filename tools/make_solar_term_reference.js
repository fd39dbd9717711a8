#!/usr/bin/env node
// Writes tests/calendar/data/solar-terms.tsv: the moment of every solar term
// 1900-2100 in Beijing time (UTC+8), as an independent reference for the
// program's own computation. One line per term: the year, the term's index
// (0 = 小寒 at 285 degrees ... 23 = 冬至 at 270 degrees), the date and the
// time to the second.
//
// Source: the npm package lunar-javascript 1.7.7, whose ShouXingUtil computes
// the sun's apparent longitude with its own VSOP87 series, nutation,
// aberration and delta T (the "寿星天文历" method), independently of ours.
// Run once, with the package unpacked outside the repository:
//
//   npm install --prefix /tmp/ref lunar-javascript@1.7.7
//   node tools/make_solar_term_reference.js /tmp/ref/node_modules/lunar-javascript \
//       > tests/calendar/data/solar-terms.tsv
'use strict';
const path = require('path');

const root = process.argv[2];
if (!root) {
  process.stderr.write('usage: make_solar_term_reference.js LUNAR_JAVASCRIPT_PACKAGE_FOLDER\n');
  process.exit(2);
}
const pkg = require(path.join(path.resolve(root), 'package.json'));
const { ShouXingUtil, Solar } = require(path.resolve(root));

const J2000 = 2451545;
const pad = (n, w = 2) => String(n).padStart(w, '0');

const lines = [`# Solar terms 1900-2100, Beijing time; made by tools/make_solar_term_reference.js`,
               `# from the npm package ${pkg.name} ${pkg.version}. year, term, date, time`];
for (let year = 1900; year <= 2100; ++year) {
  for (let term = 0; term < 24; ++term) {
    // The sun's longitude counted on from J2000 without wrapping: the first
    // five terms of a year lie before its March equinox.
    const degrees = (285 + 15 * term) % 360;
    const turns = year - 2000 + (term < 5 ? 0 : 1);
    const w = (turns * 360 + degrees) * Math.PI / 180;
    const jd = ShouXingUtil.qiAccurate(w) + J2000;
    const s = Solar.fromJulianDay(jd);
    lines.push([year, term, `${s.getYear()}-${pad(s.getMonth())}-${pad(s.getDay())}`,
                `${pad(s.getHour())}:${pad(s.getMinute())}:${pad(s.getSecond())}`].join('\t'));
  }
}
process.stdout.write(lines.join('\n') + '\n');
