'use strict';
// The stand-in seen from node: platform_sim.node and a second module linked
// to libplatform share one desktop and one main queue.
const test = require('node:test');
const assert = require('node:assert');
const { runScript } = require('../../../testing/node/child_script.js');
const { turnsUntil } = require('../../../testing/node/turns.js');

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
