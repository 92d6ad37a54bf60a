'use strict';
// A tile waits for the main thread to look up the window's display. A host
// whose main thread stops serving the main queue (it exits, or it never
// touched a module there) must still be able to end: the tile gives up in
// time and every promise settles.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { runChild, runScript } = require('../../../testing/node/child_script.js');

const FIXTURE = JSON.stringify(path.join(__dirname, 'desktop_fixture.js'));
const TILE = JSON.stringify(JSON.stringify({ observationId: 'o', windowId: 'w11', action: 'tile_window', layout: 'left' }));
const NO_DISPLAY = '{"outcome":"failed","code":"internal","message":"Cannot find the window display"}';

test('a host that ends its main thread with a tile in flight ends', async (t) => {
  // The tile and the end come in one turn of the main thread, so the main
  // queue is never served again: node then waits for the tile's worker
  // thread while it exits.
  const rows = [
    { name: 'process.exit()', end: 'process.exit(3)', status: 3 },
    { name: 'an uncaught exception', end: "throw new Error('the host failed')", status: 1, stderr: /the host failed/ },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      const child = runChild(`
        const { deskpilot, observed } = require(${FIXTURE});
        observed().then(() => setImmediate(() => {
          deskpilot.windowAction(${TILE}, 2);
          ${row.end};
        }));
      `);
      assert.strictEqual(child.signal, null);
      assert.strictEqual(child.status, row.status, child.stderr);
      assert.match(child.stderr, row.stderr ?? /^$/);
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
