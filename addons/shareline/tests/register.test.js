'use strict';
// "register": the state and thread refusal before any argument is looked at,
// the argument errors, and the one provider it leaves behind.
const test = require('node:test');
const assert = require('node:assert');
const { outcome, outcomesInWorker } = require('../../../testing/node/outcomes.js');
const { sim, shareline, TEXT_TYPE } = require('./services_fixture.js');

const REGISTER_ONCE = 'Register the macOS service once, after the app is ready.';
const CALLBACKS_REQUIRED = 'Selected-text and selected-files callbacks are required.';
const f = () => {};

// "register" from a Worker thread, with good and with bad arguments.
function registerInWorker() {
  return outcomesInWorker('const shareline = require(process.env.SHARELINE_NODE);', {
    callbacks: 'shareline.register(() => {}, () => {})',
    none: 'shareline.register()',
  });
}

const refused = { type: 'Error', message: REGISTER_ONCE, code: undefined };

function assertNothingRegistered() {
  assert.strictEqual(sim.hasServicesProvider(), false);
  assert.strictEqual(sim.dynamicServicesUpdates(), 0);
  assert.deepStrictEqual(sim.performService('sendText', [{ [TEXT_TYPE]: 'x' }]), { delivered: false, error: null });
}

test('the module exports register alone', () => {
  assert.deepStrictEqual(Object.keys(shareline), ['register']);
  assert.strictEqual(typeof shareline.register, 'function');
});

test('before the application object exists every call is refused, arguments unread', () => {
  sim.reset();
  for (const call of [() => shareline.register(f, f), () => shareline.register(), () => shareline.register(1)]) {
    assert.deepStrictEqual(outcome(call), refused, call.toString());
  }
  assertNothingRegistered();
});

test('a Worker thread is refused, arguments unread', async () => {
  sim.reset();
  sim.setSharedApplicationExists(true);
  assert.deepStrictEqual(await registerInWorker(), { callbacks: refused, none: refused });
  assertNothingRegistered();
});

test('anything but exactly two functions throws a TypeError and registers nothing', () => {
  sim.reset();
  sim.setSharedApplicationExists(true);
  const rows = [[], [f], [f, f, f], [f, 1], ['f', f], [f, null], [f, undefined], [{}, f], [f, Promise.resolve()]];
  for (const args of rows) {
    assert.deepStrictEqual(outcome(() => shareline.register(...args)),
      { type: 'TypeError', message: CALLBACKS_REQUIRED, code: undefined }, `${args.length} arguments`);
  }
  assertNothingRegistered();
});

test('a registration sets the provider and updates the Services once; any later one is refused', async () => {
  sim.reset();
  sim.setSharedApplicationExists(true);
  assert.deepStrictEqual(outcome(() => shareline.register(f, async () => {})), { returned: undefined });
  assert.strictEqual(sim.hasServicesProvider(), true);
  assert.strictEqual(sim.dynamicServicesUpdates(), 1);
  for (const call of [() => shareline.register(f, f), () => shareline.register()]) {
    assert.deepStrictEqual(outcome(call), refused, call.toString());
  }
  assert.deepStrictEqual(await registerInWorker(), { callbacks: refused, none: refused });
  assert.strictEqual(sim.dynamicServicesUpdates(), 1);
});
