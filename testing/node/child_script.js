'use strict';
// Runs a script in a child node process that must end on its own (or by its
// own process.exit) with status 0, no signal and nothing on stderr; gives
// what it printed.
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');

function runScript(script, message) {
  // The time-out only guards against a hang; a passing run ends at once.
  const child = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8', timeout: 60000 });
  assert.strictEqual(child.error, undefined, message);
  assert.strictEqual(child.signal, null, message);
  assert.strictEqual(child.status, 0, child.stderr);
  assert.strictEqual(child.stderr, '', message);
  return child.stdout;
}

module.exports = { runScript };
