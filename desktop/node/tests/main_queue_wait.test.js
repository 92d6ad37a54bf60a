'use strict';
// A tile waits for the main thread to look up the window's display. It waits
// as long as the host's main thread lives and serves the main queue, however
// busy that thread is; once the main thread stops serving it (the host
// exits), or when it never did (a host that uses the module only from
// Workers), the tile gives up at once and every promise settles. That holds
// whichever module the host calls from its own "exit" handling, and however
// it moved the "exit" listeners about before its last module call.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { runScript, runChildTimingItsEnd } = require('../../../testing/node/child_script.js');
const { deskpilot, observed } = require('./desktop_fixture.js');
const {
  SHOW_RETIRE_LISTENERS, wrappingShim, FILTERING_SHIM, THROWING_LISTENERS_SHIM,
} = require('../../../testing/node/exit_listener_shims.js');

const FIXTURE = JSON.stringify(path.join(__dirname, 'desktop_fixture.js'));
const TURNS = JSON.stringify(path.join(__dirname, '../../../testing/node/turns.js'));
const TILE = JSON.stringify(JSON.stringify({ observationId: 'o', windowId: 'w11', action: 'tile_window', layout: 'left' }));
const TILED = '{"outcome":"ok","bounds":{"x":0,"y":25,"width":720,"height":875}}';
const NO_DISPLAY = '{"outcome":"failed","code":"internal","message":"Cannot find the window display"}';

test('a tile waits for a main thread that is busy for 3 s', async () => {
  await observed();
  const tile = deskpilot.windowAction(JSON.parse(TILE), 2);
  const end = Date.now() + 3000;
  while (Date.now() < end) {
    // The main thread does its own work and serves nothing meanwhile.
  }
  assert.strictEqual((await tile).json, TILED);
});

// How a host ends its main thread, and how the child then ends.
const ENDINGS = [
  { name: 'process.exit()', end: 'process.exit(3)', status: 3 },
  { name: 'an uncaught exception', end: "throw new Error('the host failed')", status: 1, stderr: /the host failed/ },
];

// Runs `script` in a child, once for each of `endings`, as a subtest of `t`
// named after the ending; the script calls `end()` to say that it ends, and
// ends so. The child must end at once after that, as the row says, having
// printed `stdout` (with the "ending" line) when it is given.
async function endsAtOnce(t, script, { name = '', runs = 1, stderr, stdout, endings = ENDINGS } = {}) {
  for (const row of endings) {
    await t.test(`${name}${name && ', '}by ${row.name}`, async () => {
      for (let run = 0; run < runs; run += 1) {
        const child = await runChildTimingItsEnd(`
          const end = () => { console.log('ending'); ${row.end}; };
          ${script}
        `, 'ending');
        assert.strictEqual(child.signal, null);
        assert.strictEqual(child.status, row.status, child.stderr);
        assert.match(child.stderr, stderr ?? row.stderr ?? /^$/);
        if (stdout !== undefined) assert.strictEqual(child.stdout, stdout);
        // A few hundred milliseconds at most; a hung child is killed after
        // a minute.
        assert.ok(child.sinceMarker !== null && child.sinceMarker < 5000, `it took ${child.sinceMarker} ms to end`);
      }
    });
  }
}

const TILES_IN_FLIGHT = `for (let i = 0; i < 20; i += 1) deskpilot.windowAction(${TILE}, 100 + i);`;

// A child script that runs `prelude` as it loads, observes the fixture's
// desktop and then runs `body` in a turn of its own.
const afterObserving = (body, prelude = '') => `
  const { deskpilot, observed } = require(${FIXTURE});
  ${prelude}
  observed().then(() => setImmediate(() => {
    ${body}
  }));
`;

test('a host that ends its main thread with 20 tiles in flight ends at once', async (t) => {
  // The tiles and the end come in one turn of the main thread, so the main
  // queue is never served again. Node waits for its four libuv threads while
  // it exits, and they take the tiles up one after the other: each must give
  // up as soon as it asks for the main thread. Giving up on a clock took 10 s.
  await endsAtOnce(t, afterObserving(`${TILES_IN_FLIGHT} end();`));
});

test('a module called from the host\'s own "exit" listener does not hold node up', async (t) => {
  // The queue is retired for the whole process at "exit", whichever module
  // retires it: a call through another module must not attach it again for
  // a server that never comes.
  await t.test('a tile started in the listener', async (t) => {
    await endsAtOnce(t, afterObserving('end();', `process.on('exit', () => deskpilot.windowAction(${TILE}, 99));`));
  });

  await t.test('typeover\'s restoreClipboard() in the listener, with 20 tiles in flight', async (t) => {
    const prelude = `const typeover = require(process.env.TYPEOVER_NODE);
      process.on('exit', () => typeover.restoreClipboard());`;
    await endsAtOnce(t, afterObserving(`${TILES_IN_FLIGHT} end();`, prelude), { runs: 3 });
  });

  // Only product modules on the main thread: a Worker scripts the desktop,
  // and the first module loaded attaches the queue.
  const productOnly = (load, firstCall, inListener) => `
    const { Worker } = require('node:worker_threads');
    const worker = new Worker(\`
      const { parentPort } = require('node:worker_threads');
      const { setUp, observeRequest } = require(${FIXTURE});
      setUp();
      parentPort.postMessage(observeRequest('o'));
    \`, { eval: true });
    worker.once('message', async (observeRequest) => {
      await worker.terminate();
      ${load}
      ${firstCall}
      const { json } = await deskpilot.observe(observeRequest, 1);
      if (JSON.parse(json).outcome !== 'ok') process.exit(5);
      process.on('exit', () => ${inListener});
      ${TILES_IN_FLIGHT}
      end();
    });
  `;
  const TYPEOVER = 'const typeover = require(process.env.TYPEOVER_NODE);';
  const DESKPILOT = 'const deskpilot = require(process.env.DESKPILOT_NODE);';
  await t.test('typeover.node loaded first, a tile in the listener', async (t) => {
    await endsAtOnce(t, productOnly(TYPEOVER + DESKPILOT, 'typeover.restoreClipboard();',
      `deskpilot.windowAction(${TILE}, 99)`));
  });
  await t.test('deskpilot.node loaded first, restoreClipboard() in the listener', async (t) => {
    await endsAtOnce(t, productOnly(DESKPILOT + TYPEOVER, '', 'typeover.restoreClipboard()'));
  });
});

test('a host that moves the "exit" listeners about or swaps its process still ends at once', async (t) => {
  // Each module call puts the queue's retire listener back in front; a call
  // made while node already exits retires the queue itself. The listener asks
  // the process that emits "exit", not a copy the host put in the global,
  // which holds the exit flag as it was when made.
  const SPREAD_COPY = "globalThis.process = { ...process, env: { ...process.env, MODE: 'test' } };";
  const rows = [
    { name: 'all removed, then tiles', body: `process.removeAllListeners('exit'); ${TILES_IN_FLIGHT} end();` },
    {
      name: 'a throwing one put in front, then tiles',
      body: `process.prependListener('exit', () => { throw new Error('the host listener failed'); });
        ${TILES_IN_FLIGHT} end();`,
      // Node reports the listener's error when process.exit() emits "exit",
      // but only the first error of an uncaught exception.
      stderr: /the host (listener )?failed/,
    },
    {
      name: 'all removed after the last call, then a tile from the host\'s listener',
      body: `${TILES_IN_FLIGHT} process.removeAllListeners('exit');
        process.on('exit', () => deskpilot.windowAction(${TILE}, 99)); end();`,
    },
    {
      name: 'the global process swapped for a spread copy, then tiles',
      body: `${SPREAD_COPY} ${TILES_IN_FLIGHT} end();`,
    },
    {
      name: 'tiles, a host listener that tiles put ahead, then the global process swapped for a spread copy',
      body: `${TILES_IN_FLIGHT} process.prependListener('exit', () => deskpilot.windowAction(${TILE}, 99));
        ${SPREAD_COPY} end();`,
    },
  ];
  for (const row of rows) await endsAtOnce(t, afterObserving(row.body), row);
});

test('a host that wraps, hides or calls modules from its event methods still ends at once', async (t) => {
  // Such a host keeps one retire listener, in front, however many calls it
  // makes; one that does not show it gets it once and keeps it.
  const CALLS = 'for (let i = 0; i < 20000; i += 1) deskpilot.inputState(); console.log(shown());';
  // A module called from inside the upkeep, through typeover.node. It is
  // loaded beforehand: node loads no module from inside another's loading.
  const CALL_MODULE = `const typeover = require(process.env.TYPEOVER_NODE);
    let nested = 0; const callModule = () => { nested += 1; typeover.restoreClipboard(); };`;
  const RECALLS = `for (let i = 0; i < 100; i += 1) { process.removeAllListeners('exit'); deskpilot.inputState(); }
    console.log(shown(), nested > 0);`;
  const rows = [
    { name: 'every listener wrapped', shim: wrappingShim('EventEmitter.prototype'), body: CALLS, stdout: '1 first' },
    { name: 'listeners() showing only the host\'s own', shim: FILTERING_SHIM, body: CALLS, stdout: '1 first' },
    { name: 'listeners() throwing', shim: THROWING_LISTENERS_SHIM, body: CALLS, stdout: '1 first' },
    {
      name: 'a "newListener" handler that calls a module',
      shim: `${CALL_MODULE} process.on('newListener', (event) => { if (event === 'exit') callModule(); });`,
      body: RECALLS,
      stdout: '1 first true',
    },
    {
      name: 'a prependListener wrapper that calls a module',
      shim: `${CALL_MODULE} const { prependListener } = process;
        process.prependListener = function (...args) { callModule(); return prependListener.apply(this, args); };`,
      body: RECALLS,
      stdout: '1 first true',
    },
    {
      name: 'listeners() behind a Proxy, and a throwing listener put ahead',
      shim: `const { listeners } = EventEmitter.prototype;
        process.listeners = function (event) { return new Proxy(listeners.call(this, event), {}); };`,
      body: `process.prependListener('exit', () => { throw new Error('the host listener failed'); });
        deskpilot.inputState(); console.log(shown());`,
      stdout: '1 first',
      stderr: /the host (listener )?failed/,
    },
  ];
  for (const row of rows) {
    const script = SHOW_RETIRE_LISTENERS + row.shim + afterObserving(`${row.body} ${TILES_IN_FLIGHT} end();`);
    await endsAtOnce(t, script, { name: row.name, stdout: `${row.stdout}\nending\n`, stderr: row.stderr });
  }

  await t.test('all removed, then a listeners() that throws', async (t) => {
    // Listeners that cannot be read get one more, once.
    const body = `process.removeAllListeners('exit'); ${THROWING_LISTENERS_SHIM}
      deskpilot.inputState(); deskpilot.inputState(); console.log(shown());`;
    await endsAtOnce(t, SHOW_RETIRE_LISTENERS + afterObserving(`${body} ${TILES_IN_FLIGHT} end();`),
      { stdout: '1 first\nending\n' });
  });

  await t.test('a listeners() that threw at first and shows them later', async (t) => {
    // The listener it got once is kept up again once it is shown.
    const shim = `const { listeners } = EventEmitter.prototype;
      let showing = false;
      process.listeners = function (event) { if (!showing) throw new Error('not yet'); return listeners.call(this, event); };`;
    const body = `showing = true; deskpilot.inputState(); process.removeAllListeners('exit');
      ${TILES_IN_FLIGHT} console.log(shown());`;
    await endsAtOnce(t, SHOW_RETIRE_LISTENERS + shim + afterObserving(`${body} end();`), { stdout: '1 first\nending\n' });
  });

  // node's own exit comes while the listener is out for a moment, and the
  // host's "exit" listener starts a tile: that call retires the queue.
  await t.test('an exit from a "newListener" handler while the listener is put back', async (t) => {
    const body = `process.prependListener('exit', () => deskpilot.windowAction(${TILE}, 99));
      process.on('newListener', (event) => { if (event === 'exit') end(); });
      deskpilot.inputState();`;
    // What the handler throws does not leave the module call; only exiting ends.
    await endsAtOnce(t, afterObserving(body), { endings: ENDINGS.slice(0, 1) });
  });
});

test('a host that emits "exit" itself and runs on keeps what the main queue serves', async (t) => {
  // The paste's restore, the input watch and the tile all go through the main
  // queue; only node's own exit ends the serving, the one after still does.
  const body = `(async () => {
    const { sim, OTHER } = require(${FIXTURE});
    const { turnsUntil } = require(${TURNS});
    const typeover = require(process.env.TYPEOVER_NODE);
    const clipboard = () => sim.pasteboardItems()[0]['public.utf8-plain-text'].toString();
    const served = async () => (await turnsUntil(() => sim.pendingMainTasks() === 0)) && sim.pendingMainTasks();
    deskpilot.inputState();
    process.emit('exit', 0);

    sim.setKeyboardLayout('current', { us: true });
    const field = sim.addElement(OTHER);
    sim.setAttribute(field, 'AXRole', 'AXTextField');
    sim.setAttribute(sim.applicationElement(OTHER), 'AXFocusedUIElement', { element: field });
    sim.pasteboardWrite([{ 'public.utf8-plain-text': 'mine' }]);
    console.log(typeover.paste('theirs', typeover.captureFocus().token), clipboard());
    sim.advanceClock(0.6);
    console.log('restored', await served(), clipboard());

    for (let i = 0; i < 1000; i += 1) sim.userInput({ type: 10 });
    console.log('watched', await served(), JSON.parse(deskpilot.inputState()).observer.secondsSinceExternalInput);

    console.log((await deskpilot.windowAction(${TILE}, 2)).json);
    ${TILES_IN_FLIGHT}
    end();
  })();`;
  const stdout = ['pasted theirs', 'restored 0 mine', 'watched 0 0', TILED, 'ending', ''].join('\n');
  await endsAtOnce(t, afterObserving(body), { stdout });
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
