'use strict';
// A tile waits for the main thread to look up the window's display. It waits
// as long as the host's main thread lives and serves the main queue, however
// busy that thread is; once the main thread stops serving it (the host
// exits), or when it never did (a host that uses the module only from
// Workers), the tile gives up at once and every promise settles.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { runScript, runChildTimingItsEnd } = require('../../../testing/node/child_script.js');
const { deskpilot, observed } = require('./desktop_fixture.js');

const FIXTURE = JSON.stringify(path.join(__dirname, 'desktop_fixture.js'));
const TILE = JSON.stringify(JSON.stringify({ observationId: 'o', windowId: 'w11', action: 'tile_window', layout: 'left' }));
const NO_DISPLAY = '{"outcome":"failed","code":"internal","message":"Cannot find the window display"}';

test('a tile waits for a main thread that is busy for 3 s', async () => {
  await observed();
  const tile = deskpilot.windowAction(JSON.parse(TILE), 2);
  const end = Date.now() + 3000;
  while (Date.now() < end) {
    // The main thread does its own work and serves nothing meanwhile.
  }
  assert.strictEqual((await tile).json, '{"outcome":"ok","bounds":{"x":0,"y":25,"width":720,"height":875}}');
});

test('a host that ends its main thread with 20 tiles in flight ends at once', async (t) => {
  // The tiles and the end come in one turn of the main thread, so the main
  // queue is never served again. Node waits for its four libuv threads while
  // it exits, and they take the tiles up one after the other: each must give
  // up as soon as it asks for the main thread.
  const rows = [
    { name: 'process.exit()', end: 'process.exit(3)', status: 3 },
    { name: 'an uncaught exception', end: "throw new Error('the host failed')", status: 1, stderr: /the host failed/ },
  ];
  for (const row of rows) {
    await t.test(row.name, async () => {
      const child = await runChildTimingItsEnd(`
        const { deskpilot, observed } = require(${FIXTURE});
        observed().then(() => setImmediate(() => {
          for (let i = 0; i < 20; i += 1) deskpilot.windowAction(${TILE}, 100 + i);
          console.log('ending');
          ${row.end};
        }));
      `, 'ending');
      assert.strictEqual(child.signal, null);
      assert.strictEqual(child.status, row.status, child.stderr);
      assert.match(child.stderr, row.stderr ?? /^$/);
      // A few hundred milliseconds at most; giving up on a clock took 10 s.
      assert.ok(child.sinceMarker !== null && child.sinceMarker < 5000, `it took ${child.sinceMarker} ms to end`);
    });
  }
});

test('a host that uses the module only from a Worker thread', async (t) => {
  // Nothing runs on the main thread but the Worker itself, so nobody serves
  // the main queue.
  const source = `
    const { parentPort } = require('node:worker_threads');
    const { deskpilot, observed } = require(${FIXTURE});
    observed().then(async () => {
      const tile = deskpilot.windowAction(${TILE}, 2);
      parentPort.postMessage('tiling');
      parentPort.postMessage((await tile).json);
    });
  `;
  const worker = `new Worker(${JSON.stringify(source)}, { eval: true })`;

  await t.test('its tile settles and the Worker still ends', () => {
    const stdout = runScript(`
      const { Worker } = require('node:worker_threads');
      const worker = ${worker};
      worker.on('message', async (message) => {
        console.log(message);
        if (message === 'tiling') return;
        await worker.terminate();
        console.log('terminated');
      });
    `);
    assert.strictEqual(stdout, `tiling\n${NO_DISPLAY}\nterminated\n`);
  });

  await t.test('terminate() returns while its tile is in flight', () => {
    const stdout = runScript(`
      const { Worker } = require('node:worker_threads');
      const worker = ${worker};
      worker.once('message', async () => {
        await worker.terminate();
        console.log('terminated');
      });
    `);
    assert.strictEqual(stdout, 'terminated\n');
  });
});
