// The end-to-end baseline for a site list: what a user without Tolvera would write with node and
// the npm package jismesh-js (pinned in package.json). Reads a CSV of WGS 84 positions
// (header "latitude,longitude"), converts each to the Tokyo Datum with the same formula, takes
// jismesh-js's half-mesh code (level 4) and writes every row back with tokyo_lat, tokyo_lon and
// mesh_code appended. The caller times the whole process.
//
//   node jismesh-pipeline.js IN.csv OUT.csv
'use strict';
const fs = require('fs');
const jismesh = require('jismesh-js');

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error('usage: node jismesh-pipeline.js IN.csv OUT.csv');
  process.exit(2);
}

const lines = fs.readFileSync(input, 'utf8').split('\n');
const out = [lines[0] + ',tokyo_lat,tokyo_lon,mesh_code'];
for (let i = 1; i < lines.length; ++i) {
  const line = lines[i];
  if (line === '')
    continue;
  const comma = line.indexOf(',');
  const lat = parseFloat(line.slice(0, comma));
  const lon = parseFloat(line.slice(comma + 1));
  const tokyoLon = lon + 0.000046047 * lat + 0.000083049 * lon - 0.010041;
  const tokyoLat = lat + 0.00010696 * lat - 0.000017467 * lon - 0.004602;
  const code = jismesh.toMeshCode(tokyoLat, tokyoLon, 4);
  out.push(`${line},${tokyoLat.toFixed(7)},${tokyoLon.toFixed(7)},${code}`);
}
fs.writeFileSync(output, out.join('\n') + '\n');
