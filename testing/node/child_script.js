'use strict';
// Runs a script in a child node process and gives how it ended.
const assert = require('node:assert');
const { spawn, spawnSync } = require('node:child_process');

// The child's {status, signal, stdout, stderr}. The time-out only guards
// against a hang (a hung child ends with a signal); a passing run ends long
// before it.
function runChild(script) {
  const child = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8', timeout: 60000 });
  assert.strictEqual(child.error, undefined, `the child did not end: ${child.stderr}`);
  return { status: child.status, signal: child.signal, stdout: child.stdout, stderr: child.stderr };
}

// A script that must end on its own (or by its own process.exit) with status
// 0, no signal and nothing on stderr; gives what it printed.
function runScript(script, message) {
  const child = runChild(script);
  assert.strictEqual(child.signal, null, message);
  assert.strictEqual(child.status, 0, child.stderr);
  assert.strictEqual(child.stderr, '', message);
  return child.stdout;
}

// Like runChild, but asynchronous, and it also gives how many milliseconds
// passed between the child printing `marker` on a line of its own and its
// end (`sinceMarker`, null when it never printed it).
function runChildTimingItsEnd(script, marker) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, ['-e', script]);
    const guard = setTimeout(() => child.kill('SIGKILL'), 60000);
    let stdout = '';
    let stderr = '';
    let markedAt = null;
    child.stdout.setEncoding('utf8').on('data', (chunk) => {
      stdout += chunk;
      if (markedAt === null && stdout.split('\n').slice(0, -1).includes(marker)) markedAt = performance.now();
    });
    child.stderr.setEncoding('utf8').on('data', (chunk) => { stderr += chunk; });
    child.on('error', reject);
    child.on('close', (status, signal) => {
      clearTimeout(guard);
      const sinceMarker = markedAt === null ? null : performance.now() - markedAt;
      resolve({ status, signal, stdout, stderr, sinceMarker });
    });
  });
}

module.exports = { runChild, runScript, runChildTimingItsEnd };
