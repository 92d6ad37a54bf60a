'use strict';
// A started monitor never keeps node alive: the process ends on its own, or
// by process.exit, with reports still queued for JavaScript and events still
// on their way through the tap thread.
const test = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');

function run(ending) {
  const script = `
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
  `;
  // The time-out only guards against a hang; a passing run ends at once.
  return spawnSync(process.execPath, ['-e', script], { encoding: 'utf8', timeout: 60000 });
}

test('the process ends on its own, and by process.exit, while the monitor runs', () => {
  for (const ending of ['', 'process.exit(0);']) {
    const child = run(ending);
    assert.strictEqual(child.error, undefined, ending);
    assert.strictEqual(child.signal, null, ending);
    assert.strictEqual(child.status, 0, child.stderr);
    assert.strictEqual(child.stderr, '');
    // No callback ran before the end: the reports were still queued.
    assert.strictEqual(child.stdout, 'true\nexit\n', ending);
  }
});
