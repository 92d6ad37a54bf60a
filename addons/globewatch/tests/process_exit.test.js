'use strict';
// A started monitor never keeps node alive: the process ends on its own, or
// by process.exit, with reports still queued for JavaScript and events still
// on their way through the tap thread.
const test = require('node:test');
const assert = require('node:assert');
const { runScript } = require('../../../testing/node/child_script.js');

function run(ending) {
  return runScript(`
    const sim = require(process.env.PLATFORM_SIM_NODE);
    const globewatch = require(process.env.GLOBEWATCH_NODE);
    sim.setSharedApplicationExists(true);
    sim.setAccessibilityTrusted(true);
    globewatch.start((kind) => console.log(kind));
    const fn = (flags) => ({ type: 12, flags, fields: { 9: 63 } });
    const keys = [fn(0x800000), { type: 10, fields: { 9: 123 } }, fn(0)];
    for (const key of keys) sim.userInput(key);
    console.log(sim.settleEventTaps());
    process.on('exit', () => console.log('exit'));
    for (let i = 0; i < 300; i++) sim.userInput(keys[i % 3]);
    ${ending}
  `, ending);
}

test('the process ends on its own, and by process.exit, while the monitor runs', () => {
  for (const ending of ['', 'process.exit(0);']) {
    // No callback ran before the end: the reports were still queued.
    assert.strictEqual(run(ending), 'true\nexit\n', ending);
  }
});
