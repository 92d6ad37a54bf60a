'use strict';
// "start" and "stop": the state and thread refusal, the argument errors, the
// Accessibility refusal, stops from any thread, and the tap thread's end.
const test = require('node:test');
const assert = require('node:assert');
const { outcome, outcomesInWorker } = require('../../../testing/node/outcomes.js');
const { sim, globewatch, START_ONCE, input, setUp, startRecorder, enter, stream, reportsAfter, turnsUntil } =
  require('./fn_key_fixture.js');

const CALLBACK_REQUIRED = 'An Fn key callback is required.';
const NO_ACCESS = 'Could not watch the Fn key. Check Accessibility access.';
const refused = { type: 'Error', message: START_ONCE, code: undefined };
const f = () => {};

function inWorker(calls) {
  return outcomesInWorker('const globewatch = require(process.env.GLOBEWATCH_NODE);', calls);
}

// A lone Fn press reaches the callback only while the monitor runs.
async function assertWatching(recorder) {
  const before = recorder.reports.length;
  enter(input.fnDown(), input.fnUp());
  assert.deepStrictEqual((await reportsAfter(recorder, before + 2)).slice(before).map(([kind]) => kind),
    ['down', 'up']);
}

function assertStopped() {
  assert.deepStrictEqual(sim.eventTaps(), []);
  sim.clearStreamEvents();
  enter(input.fnDown());
  assert.deepStrictEqual(stream(), ['flags 63 0x800000']);
}

test('the module exports start and stop, in that order', () => {
  assert.deepStrictEqual(Object.keys(globewatch), ['start', 'stop']);
});

test('before the application object exists, and on a Worker thread, start is refused with arguments unread', async () => {
  setUp();
  sim.setSharedApplicationExists(false);
  for (const call of [() => globewatch.start(f), () => globewatch.start(), () => globewatch.start(1, 2)]) {
    assert.deepStrictEqual(outcome(call), refused, call.toString());
  }
  sim.setSharedApplicationExists(true);
  assert.deepStrictEqual(await inWorker({ callback: 'globewatch.start(() => {})', none: 'globewatch.start()' }),
    { callback: refused, none: refused });
  assertStopped();
});

test('anything but exactly one function throws a TypeError and starts nothing', () => {
  setUp();
  for (const args of [[], [f, f], [1], ['f'], [null], [undefined], [{}], [Promise.resolve()]]) {
    assert.deepStrictEqual(outcome(() => globewatch.start(...args)),
      { type: 'TypeError', message: CALLBACK_REQUIRED, code: undefined }, `${args.length} arguments`);
  }
  assertStopped();
});

test('without Accessibility access start throws and leaves the module stopped, so a later start works', async () => {
  setUp({ trusted: false });
  assert.deepStrictEqual(outcome(() => globewatch.start(f)), { type: 'Error', message: NO_ACCESS, code: undefined });
  assertStopped();
  sim.setAccessibilityTrusted(true);
  const recorder = startRecorder();
  await assertWatching(recorder);
  globewatch.stop();
});

test('a second start while started is refused; stop when stopped does nothing', async () => {
  setUp();
  assert.deepStrictEqual(outcome(() => globewatch.stop()), { returned: undefined });
  const recorder = startRecorder();
  for (const call of [() => globewatch.start(f), () => globewatch.start()]) {
    assert.deepStrictEqual(outcome(call), refused, call.toString());
  }
  await assertWatching(recorder);
  assert.deepStrictEqual(outcome(() => globewatch.stop(1, 2)), { returned: undefined });
  assertStopped();
  assert.deepStrictEqual(outcome(() => globewatch.stop()), { returned: undefined });
});

test('stop drops the reports still queued for JavaScript', async () => {
  setUp();
  const recorder = startRecorder();
  enter(input.fnDown(), input.fnUp());
  globewatch.stop();
  await turnsUntil(() => false, 50);
  assert.deepStrictEqual(recorder.reports, []);
  assertStopped();
});

test('a Worker thread can stop the monitor, and the main thread can start it again', async () => {
  setUp();
  const first = startRecorder();
  assert.deepStrictEqual(await inWorker({ stop: 'globewatch.stop()', again: 'globewatch.stop()' }),
    { stop: { returned: undefined }, again: { returned: undefined } });
  assertStopped();
  await turnsUntil(() => false, 50);
  assert.deepStrictEqual(first.reports, []);
  const second = startRecorder();
  await assertWatching(second);
  globewatch.stop();
});

test('a Worker thread that loads the module and ends leaves the monitor running', async () => {
  setUp();
  const recorder = startRecorder();
  assert.deepStrictEqual(await inWorker({ loaded: 'typeof globewatch.stop' }), { loaded: { returned: 'function' } });
  assert.strictEqual(sim.eventTaps().length, 1);
  await assertWatching(recorder);
  globewatch.stop();
});
