// Runs address-search scripts in a real JavaScript engine and says, for each, whether it is
// exactly one call of codeAddress with exactly the expected text as its only argument.
//   node check-address-scripts.js CASES.json
// CASES.json: [{"script": "...", "expected": [UTF-16 code units]}, ...]. Prints one line per
// case, "ok" or "bad: <why>", then "checked <count>".
'use strict';
const fs = require('fs');
const vm = require('vm');

const cases = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const lines = [];
for (const c of cases) {
  let expected = '';
  for (const unit of c.expected) expected += String.fromCharCode(unit);
  const calls = [];
  const result = {}; // what the one call returns: the script's value must be it
  const context = vm.createContext({
    codeAddress(...args) {
      calls.push(args);
      return result;
    },
  });
  let value;
  try {
    value = vm.runInContext(c.script, context, {timeout: 1000});
  } catch (e) {
    lines.push('bad: ' + String(e && e.message || e).split('\n')[0]);
    continue;
  }
  if (calls.length !== 1) lines.push('bad: ' + calls.length + ' calls');
  else if (calls[0].length !== 1) lines.push('bad: ' + calls[0].length + ' arguments');
  else if (calls[0][0] !== expected) lines.push('bad: another text');
  else if (value !== result) lines.push('bad: the script is more than the call');
  else lines.push('ok');
}
lines.push('checked ' + cases.length);
process.stdout.write(lines.join('\n') + '\n');
