// The baseline for the half-mesh code benchmark: jismesh-js (pinned in package.json) on the same
// Tokyo Datum positions, given as little-endian float32 pairs (latitude, longitude).
// Prints "codes_per_second <rate>" (the best of a few runs) and the first position's code.
'use strict';
const fs = require('fs');
const jismesh = require('jismesh-js');

const bytes = fs.readFileSync(process.argv[2]);
const positions = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
const count = positions.length / 2;
const runs = Number(process.argv[3] || 5);

let best = Infinity;
let length = 0; // used, so that no run can be optimised away
for (let run = 0; run < runs; ++run) {
  const start = process.hrtime.bigint();
  for (let i = 0; i < count; ++i) {
    const code = jismesh.toMeshCode(positions[2 * i], positions[2 * i + 1], 4);
    length += code.length;
  }
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  best = Math.min(best, seconds);
}
console.log(`codes_per_second ${count / best}`);
console.log(`first_code ${jismesh.toMeshCode(positions[0], positions[1], 4)}`);
console.log(`characters ${length}`);
