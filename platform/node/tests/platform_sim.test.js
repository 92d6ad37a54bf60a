'use strict';
// The stand-in seen from node: platform_sim.node and a second module linked
// to libplatform share one desktop and one main queue.
const test = require('node:test');
const assert = require('node:assert');
const { runScript } = require('../../../testing/node/child_script.js');
const { turnsUntil } = require('../../../testing/node/turns.js');
const {
  SHOW_RETIRE_LISTENERS, wrappingShim, FILTERING_SHIM, THROWING_LISTENERS_SHIM,
} = require('../../../testing/node/exit_listener_shims.js');

const simPath = process.env.PLATFORM_SIM_NODE;
const probePath = process.env.PLATFORM_PROBE_NODE;
const sim = require(simPath);
const probe = require(probePath);

test('both modules see one desktop', () => {
  sim.reset();
  assert.deepStrictEqual(probe.runningApplications(), []);
  assert.strictEqual(probe.isProcessTrusted(), false);
  sim.addApplication({ pid: 501, bundleIdentifier: 'com.example.notes' });
  sim.setAccessibilityTrusted(true);
  sim.setAttribute(sim.applicationElement(501), 'AXTitle', 'Notes');
  assert.deepStrictEqual(probe.runningApplications(), [{ pid: 501, bundleIdentifier: 'com.example.notes' }]);
  assert.strictEqual(probe.isProcessTrusted(), true);
  assert.strictEqual(probe.applicationTitle(501), 'Notes');
  const calls = sim.calls().filter((c) => c.function === 'AXUIElementCopyAttributeValue');
  assert.strictEqual(calls.length, 1);
  assert.strictEqual(calls[0].attribute, 'AXTitle');
  assert.strictEqual(calls[0].mainThread, true);
  sim.terminateApplication(501);
  assert.deepStrictEqual(probe.runningApplications(), []);
  assert.strictEqual(probe.applicationTitle(501), -25204);
});

test('a slow call under the virtual clock costs its time-out and fails with -25204', () => {
  sim.reset();
  sim.setAccessibilityTrusted(true);
  sim.useVirtualClock(100);
  sim.addApplication({ pid: 502 });
  const app = sim.applicationElement(502);
  sim.setAttribute(app, 'AXTitle', 'Slow');
  sim.setDelay(app, 10);
  assert.strictEqual(probe.applicationTitle(502), -25204);
  assert.strictEqual(sim.uptime(), 106);  // the system default time-out of 6 s
});

test('a task queued from a worker thread runs on node\'s main thread', async () => {
  assert.strictEqual(sim.mainQueueAttached(), true);
  assert.strictEqual(probe.attach(), true);
  const before = probe.taskState().ran;
  probe.postFromWorker();
  assert.ok(await turnsUntil(() => probe.taskState().ran > before), 'the task never ran');
  const state = probe.taskState();
  assert.strictEqual(state.onMainThread, state.ran);
  assert.strictEqual(sim.pendingMainTasks(), 0);
});

test('event monitors and run-loop timers are served on node\'s main thread', async () => {
  sim.reset();
  sim.useVirtualClock(100);
  probe.watch();
  const tag = 0x4450494c4f542103n;
  sim.userInput({ type: 10, fields: { 42: tag } });
  sim.advanceClock(0.1);
  assert.ok(await turnsUntil(() => probe.watchState().events > 0 && probe.watchState().ticks > 0), 'nothing came');
  const state = probe.watchState();
  assert.deepStrictEqual(state, {
    events: 1, eventsOnMainThread: 1, lastUserData: tag, ticks: 1, ticksOnMainThread: 1,
  });
  assert.deepStrictEqual(sim.eventMonitors(), [{ local: false, mask: 0xFFFFFFFFFFFFFFFFn }]);
  assert.deepStrictEqual(sim.runLoopTimers(), [{ interval: 0.1, fired: 1 }]);
  probe.unwatch();
  assert.deepStrictEqual(sim.eventMonitors(), []);
  assert.deepStrictEqual(sim.runLoopTimers(), []);
});

test('node exits on its own while the stand-in is attached', () => {
  const script = `
    const sim = require(${JSON.stringify(simPath)});
    const probe = require(${JSON.stringify(probePath)});
    if (!sim.mainQueueAttached()) process.exit(3);
    probe.postFromWorker();
    const wait = () => (probe.taskState().ran > 0 ? console.log('served') : setImmediate(wait));
    wait();
  `;
  assert.strictEqual(runScript(script), 'served\n');
});

test('once the host begins to exit, no module attaches the main queue again', async (t) => {
  // The first module retires the queue at "exit"; a call through another one
  // from the host's own "exit" handling must not promise a server that no
  // turn of the loop will be.
  const report = 'console.log(probe.attach(), sim.mainQueueAttached())';
  const rows = [
    { name: 'after the retire listener ran', listen: `process.on('exit', () => ${report});` },
    {
      name: 'with the retire listener removed',
      listen: `process.removeAllListeners('exit'); process.on('exit', () => ${report});`,
    },
    { name: 'from a host listener ahead of it', listen: `process.prependListener('exit', () => ${report});` },
  ];
  for (const row of rows) {
    for (const end of ['', 'process.exit(0);']) {
      await t.test(`${row.name}, ${end || 'ending on its own'}`, () => {
        const stdout = runScript(`
          const sim = require(${JSON.stringify(simPath)});
          const probe = require(${JSON.stringify(probePath)});
          ${row.listen}
          ${end}
        `);
        assert.strictEqual(stdout, 'false false\n');
      });
    }
  }
});

test('each call puts the retire listener back in front of the host\'s own', () => {
  const stdout = runScript(`
    const sim = require(${JSON.stringify(simPath)});
    const probe = require(${JSON.stringify(probePath)});
    // A host function of the same name is not taken for it.
    const namesake = function retireMainQueue() {};
    const show = (step) => console.log(step,
      process.listeners('exit').map((l) => (l === namesake ? 'namesake' : l.name)).join(' '));
    show('loaded');
    process.prependListener('exit', function hostAhead() {});
    probe.attach();
    show('ahead');
    process.removeAllListeners('exit');
    process.on('exit', function hostAfter() {});
    probe.attach();
    show('removed');
    process.prependListener('exit', namesake);
    probe.attach();
    show('namesake');
    probe.attach();
    show('again');
  `);
  assert.strictEqual(stdout, [
    'loaded retireMainQueue',
    'ahead retireMainQueue hostAhead',
    'removed retireMainQueue hostAfter',
    'namesake retireMainQueue namesake hostAfter',
    'again retireMainQueue namesake hostAfter',
    '',
  ].join('\n'));
});

// Runs a child that sees the retire listeners (SHOW_RETIRE_LISTENERS), runs
// `before`, loads both modules as `sim` and `probe`, then runs `after`;
// gives what it printed.
const withModules = (before, after) => runScript(`
  ${SHOW_RETIRE_LISTENERS}
  ${before}
  const sim = require(${JSON.stringify(simPath)});
  const probe = require(${JSON.stringify(probePath)});
  ${after}
`);

test('a host that wraps or hides its listeners gets one retire listener, however many calls', async (t) => {
  // Such a host never shows the listener: it is put in once and left be.
  const rows = [
    { name: 'every emitter\'s methods wrap', shim: wrappingShim('EventEmitter.prototype') },
    { name: 'process\'s own methods wrap', shim: wrappingShim('process') },
    { name: 'listeners() shows only the host\'s own', shim: FILTERING_SHIM },
    { name: 'listeners() throws', shim: THROWING_LISTENERS_SHIM },
    { name: 'listeners() is missing', shim: 'process.listeners = undefined;' },
    { name: 'listeners() gives no list', shim: "process.listeners = () => 'none';" },
    { name: 'listeners() gives a list that never changes', shim: 'process.listeners = () => ({ length: 0 });' },
    {
      name: 'listeners() gives a list too long to read',
      shim: `const { listeners } = EventEmitter.prototype;
        process.listeners = function (event) { const all = listeners.call(this, event); all.length = 2 ** 32 - 1; return all; };`,
    },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      const stdout = withModules(`${row.shim} process.on('exit', function hostListener() {});`, `
        for (let i = 0; i < 20000; i += 1) probe.attach();
        console.log(shown());
      `);
      assert.strictEqual(stdout, '1 first\n');
    });
  }
});

test('a removeListener that throws does not leave the retire listener behind the host\'s', async (t) => {
  const rows = [
    // It threw after it removed: the listener goes back in front.
    { name: 'after it removed', remove: 'removeListener.call(this, event, listener); throw new Error(\'logged\');', shown: '1 first' },
    // It removed nothing: putting the listener in front again would make two.
    { name: 'removing nothing', remove: 'throw new Error(\'refused\');', shown: '1 not first' },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      const stdout = withModules('', `
        const { removeListener } = EventEmitter.prototype;
        process.removeListener = function (event, listener) { ${row.remove} };
        process.prependListener('exit', function hostAhead() {});
        probe.attach();
        console.log(shown());
        for (let i = 0; i < 1000; i += 1) probe.attach();
        console.log(shown());
      `);
      assert.strictEqual(stdout, `${row.shown}\n${row.shown}\n`);
    });
  }
});

test('a host that calls a module from inside the upkeep leaves one retire listener', async (t) => {
  // The nested call goes through a second load of the module as well as the
  // first: the upkeep under way is the process's, not the module's.
  const load = `
    const other = { exports: {} };
    process.dlopen(other, ${JSON.stringify(probePath)});
    let nested = 0;
    const callModules = () => { nested += 1; probe.attach(); other.exports.attach(); };
  `;
  const rows = [
    { name: 'a "newListener" handler', hook: "process.on('newListener', (event) => { if (event === 'exit') callModules(); });" },
    {
      name: 'a prependListener wrapper',
      hook: `const { prependListener } = process;
        process.prependListener = function (...args) { callModules(); return prependListener.apply(this, args); };`,
    },
    {
      name: 'a listeners() that calls',
      hook: `const { listeners } = process;
        process.listeners = function (...args) { callModules(); return listeners.apply(this, args); };`,
    },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      const stdout = withModules('', `
        ${load}
        ${row.hook}
        for (let i = 0; i < 100; i += 1) {
          process.removeAllListeners('exit');
          (i % 2 === 0 ? probe : other.exports).attach();
        }
        console.log(shown(), nested > 0);
      `);
      assert.strictEqual(stdout, '1 first true\n');
    });
  }
});

test('a host whose listeners() hides it now and then holds two at most', async (t) => {
  // Each time it shows two, one goes; a host that hides one of them at
  // random cannot be told from one that removed it.
  const hiding = (when) => `const { listeners } = EventEmitter.prototype;
    let reads = 0;
    process.listeners = function (event) {
      const all = listeners.call(this, event);
      return ${when} ? all : all.filter((l) => l.name !== 'retireMainQueue');
    };`;
  const rows = [
    { name: 'every other call', shim: hiding('Math.floor(reads++ / 3) % 2') },
    { name: 'every other read', shim: hiding('reads++ % 2') },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      const stdout = withModules('', `
        ${row.shim}
        const counts = new Set();
        for (let i = 0; i < 1000; i += 1) {
          probe.attach();
          counts.add(shown().split(' ')[0]);
        }
        console.log([...counts].sort().join(' '));
      `);
      assert.match(stdout, /^1( 2)?\n$/);
    });
  }
});

test('a host that shows its listeners in its own way gets the retire listener back in front', async (t) => {
  // The host puts one of its own ahead; the next call puts the retire
  // listener back.
  const rows = [
    {
      name: 'listeners() behind a Proxy',
      shim: `const { listeners } = EventEmitter.prototype;
        process.listeners = function (event) { return new Proxy(listeners.call(this, event), {}); };`,
      shown: '1 first',
    },
    {
      name: 'listeners() kept for a turn',
      shim: `const { listeners } = EventEmitter.prototype;
        let kept = null;
        process.listeners = function (event) {
          if (!kept) {
            kept = listeners.call(this, event);
            queueMicrotask(() => { kept = null; });
          }
          return kept;
        };`,
      shown: '1 first',
    },
    {
      name: 'prependListener() that keeps the host\'s logger first',
      shim: `const { prependListener } = EventEmitter.prototype;
        const logger = function hostLogger() {};
        process.prependListener = function (event, listener) {
          prependListener.call(this, event, listener);
          this.removeListener(event, logger);
          return prependListener.call(this, event, logger);
        };`,
      shown: '1 not first',
    },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      const stdout = withModules(row.shim, `
        // A turn of its own for each step, as a host's own events come.
        const turn = () => new Promise((resolve) => setImmediate(resolve));
        (async () => {
          await turn();
          process.prependListener('exit', function hostAhead() {});
          probe.attach();
          console.log(shown());
          await turn();
          probe.attach();
          await turn();
          process.removeAllListeners('exit');
          probe.attach();
          console.log(shown());
        })();
      `);
      assert.strictEqual(stdout, `${row.shown}\n${row.shown}\n`);
    });
  }
});

test('a host that handles its listeners its own way keeps one retire listener, in front', async (t) => {
  const rows = [
    {
      name: 'listeners() gives node\'s own list, changed in place',
      before: `process.listeners = function (event) {
          const list = this._events[event];
          return Array.isArray(list) ? list : list ? [list.listener ?? list] : [];
        };`,
      after: `process.on('exit', function hostAfter() {});
        process.prependListener('exit', function hostAhead() {});
        probe.attach();
        console.log(shown());
        process.removeAllListeners('exit');
        probe.attach();
        console.log(shown());`,
      stdout: '1 first\n1 first\n',
    },
    {
      // As a test runner does around each file.
      name: 'the host puts its own listeners back',
      after: `process.on('exit', function hostListener() {});
        for (let file = 0; file < 20; file += 1) {
          const saved = process.listeners('exit');
          process.removeAllListeners('exit');
          probe.attach();
          for (const listener of saved) process.on('exit', listener);
          probe.attach();
        }
        console.log(shown());`,
      stdout: '1 first\n',
    },
    {
      name: 'no prependListener at first, then one',
      before: `process.listeners = () => { throw new Error('no listeners here'); };
        process.prependListener = undefined;`,
      after: `console.log(shown());
        delete process.prependListener;
        probe.attach();
        console.log(shown());`,
      stdout: '0 not first\n1 first\n',
    },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      assert.strictEqual(withModules(row.before ?? '', row.after), row.stdout);
    });
  }
});

test('a module call from the host\'s exit flag getter, in the first call of all, attaches', () => {
  // The first call reads the flag before it attaches the queue.
  const stdout = runScript(`
    ${SHOW_RETIRE_LISTENERS}
    const probe = require(${JSON.stringify(probePath)});
    let nested;
    let exiting = false;
    Object.defineProperty(process, '_exiting', {
      configurable: true,
      get() { nested ??= probe.attach(); return exiting; },
      set(value) { exiting = value; },
    });
    console.log(probe.attach(), nested, shown());
  `);
  assert.strictEqual(stdout, 'true true 1 first\n');
});

test('the retire listener asks the process that emits "exit" whether node exits', async (t) => {
  // Node calls it with its process as `this`; a spread copy in the global
  // holds the flag as it was when made. Unless `this` says node exits, the
  // global process is asked as well: shims call the listener unbound or with
  // a `this` of their own, a stale copy among them. Each row may put a copy
  // in the global, then sets node's exit flag (or hides it), calls the
  // listener as an emitter or a shim would and shows whether the queue is
  // still served.
  const COPY = "globalThis.process = { ...node, env: { ...node.env, MODE: 'test' } };";
  const HIDDEN = "Object.defineProperty(node, '_exiting', { configurable: true, get() {}, set() {} });";
  const OWN_THIS = 'listener.call({}, 0);';
  const UNBOUND = 'listener(0);';
  const rows = [
    { name: 'node exiting, a spread copy in the global', copy: true, exiting: true, call: 'listener.call(node, 0);' },
    { name: 'node exiting, called unbound', exiting: true, call: UNBOUND },
    { name: 'node exiting, a this of the shim\'s own', exiting: true, call: OWN_THIS },
    { name: 'node exiting, a stale copy as this', exiting: true, call: 'listener.call({ ...node, _exiting: false }, 0);' },
    { name: 'the flag hidden, called with node\'s process', call: `${HIDDEN} listener.call(node, 0);` },
    { name: 'the flag hidden, a this of the shim\'s own', call: `${HIDDEN} ${OWN_THIS}` },
    { name: 'emitted by hand, a spread copy in the global', copy: true, call: "node.emit('exit', 0);", served: true },
    {
      name: 'emitted by hand on a spread copy',
      copy: true,
      call: "EventEmitter.prototype.emit.call(process, 'exit', 0);",
      served: true,
    },
    { name: 'called unbound by hand', call: UNBOUND, served: true },
    { name: 'called unbound, a global _exiting of the host\'s', call: `var _exiting = true; ${UNBOUND}`, served: true },
    { name: 'called by hand with a this of the shim\'s own', call: OWN_THIS, served: true },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      const stdout = withModules('', `
        const node = process;
        probe.attach();
        const listener = node.listeners('exit').find((l) => l.name === 'retireMainQueue');
        ${row.copy ? COPY : ''}
        node._exiting = ${row.exiting ?? false};
        ${row.call}
        node._exiting = false;
        console.log(sim.mainQueueAttached());
      `);
      assert.strictEqual(stdout, `${row.served ?? false}\n`);
    });
  }
});

test('a host that emits "exit" itself and runs on keeps the main queue', () => {
  // Only node's own exit ends the serving; the one after still does.
  const stdout = runScript(`
    const sim = require(${JSON.stringify(simPath)});
    const probe = require(${JSON.stringify(probePath)});
    process.emit('exit', 0);
    console.log(probe.attach(), sim.mainQueueAttached());
    probe.postFromWorker();
    const wait = () => (probe.taskState().ran > 0 ? console.log('served') : setImmediate(wait));
    wait();
    process.on('exit', () => console.log(probe.attach(), sim.mainQueueAttached()));
  `);
  assert.strictEqual(stdout, 'true true\nserved\nfalse false\n');
});
