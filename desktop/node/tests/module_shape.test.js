'use strict';
// The exports of deskpilot.node, their attributes, and the argument checks
// with their TypeErrors.
const test = require('node:test');
const assert = require('node:assert');
const { outcome } = require('../../../testing/node/outcomes.js');
const { sim, deskpilot, observeRequest, observed } = require('./desktop_fixture.js');

// Every property in registration order.
const PROPERTIES = [
  'abi', 'previewPin', 'previewRead', 'previewStart', 'previewStop', 'previewRevocations', 'previewFrame',
  'capabilities', 'displays', 'observe', 'capture', 'elementAction', 'postInput', 'frontmost', 'cursorWindowBounds',
  'setCursorWindows', 'inspect', 'subtree', 'activate', 'windowAction', 'keyCharacters', 'inputState',
  'stopInputWatch', 'cancel', 'releaseObservation',
];
const ASYNC = ['previewRead', 'previewStart', 'observe', 'capture', 'elementAction', 'inspect', 'subtree', 'activate',
  'windowAction'];

const STRING = 'Expected (string)';
const STRING_NUMBER = 'Expected (string, number)';
const KEY_CODE = 'Expected (keyCode: number)';
const WINDOW_NUMBER = 'Expected a window number';

test('the properties come in registration order, enumerable, neither writable nor configurable', () => {
  assert.deepStrictEqual(Object.keys(deskpilot), PROPERTIES);
  for (const name of PROPERTIES) {
    const descriptor = Object.getOwnPropertyDescriptor(deskpilot, name);
    assert.deepStrictEqual(
      { enumerable: descriptor.enumerable, writable: descriptor.writable, configurable: descriptor.configurable },
      { enumerable: true, writable: false, configurable: false }, name);
    assert.strictEqual(typeof descriptor.value, name === 'abi' ? 'number' : 'function', name);
  }
});

test('"abi" reads 13 and can be neither reassigned nor deleted', () => {
  assert.strictEqual(deskpilot.abi, 13);
  assert.throws(() => { deskpilot.abi = 14; }, TypeError);
  assert.throws(() => { delete deskpilot.abi; }, TypeError);
  assert.throws(() => { deskpilot.observe = () => {}; }, TypeError);
  assert.strictEqual(deskpilot.abi, 13);
});

test('bad arguments throw a TypeError without code and start nothing', async () => {
  await observed();
  // A request that would run and store observation "bad" if it were started.
  const request = observeRequest('bad');
  const rows = [];
  for (const name of ASYNC) {
    const f = deskpilot[name];
    rows.push(
      [name, () => f(), STRING_NUMBER],
      [name, () => f(request), STRING_NUMBER],
      [name, () => f(request, 1, 2), STRING_NUMBER],
      [name, () => f(42, 1), STRING_NUMBER],
      [name, () => f(null, 1), STRING_NUMBER],
      [name, () => f(request, '1'), STRING_NUMBER],
      [name, () => f(request, 1n), STRING_NUMBER],
      [name, () => f(request, null), STRING_NUMBER]);
  }
  for (const name of ['previewPin', 'postInput', 'previewStop', 'setCursorWindows']) {
    const f = deskpilot[name];
    rows.push([name, () => f(), STRING], [name, () => f('[]', '[]'), STRING], [name, () => f(1), STRING],
      [name, () => f(['[]']), STRING]);
  }
  rows.push(
    ['keyCharacters', () => deskpilot.keyCharacters(65536), KEY_CODE],
    ['keyCharacters', () => deskpilot.keyCharacters(-1), KEY_CODE],
    ['keyCharacters', () => deskpilot.keyCharacters('0'), KEY_CODE],
    ['keyCharacters', () => deskpilot.keyCharacters(), KEY_CODE],
    ['keyCharacters', () => deskpilot.keyCharacters(0, 0), KEY_CODE],
    ['cursorWindowBounds', () => deskpilot.cursorWindowBounds('11'), WINDOW_NUMBER],
    ['cursorWindowBounds', () => deskpilot.cursorWindowBounds(), WINDOW_NUMBER],
    ['cursorWindowBounds', () => deskpilot.cursorWindowBounds(11, 21), WINDOW_NUMBER],
    ['previewFrame', () => deskpilot.previewFrame('t', '0'), STRING_NUMBER],
    ['previewFrame', () => deskpilot.previewFrame('t'), STRING_NUMBER],
    ['previewFrame', () => deskpilot.previewFrame(0, 0), STRING_NUMBER],
    ['previewFrame', () => deskpilot.previewFrame('t', 0, 0), STRING_NUMBER],
    ['previewFrame', () => deskpilot.previewFrame(), STRING_NUMBER]);
  for (const [name, call, message] of rows) {
    assert.deepStrictEqual(outcome(call), { type: 'TypeError', message, code: undefined }, `${name}: ${call}`);
  }
  assert.deepStrictEqual(sim.calls(), []);
  assert.deepStrictEqual(sim.writes(), []);
  // Nothing was queued: no observation "bad" came to be, while "o" lives.
  await deskpilot.observe(observeRequest('later'), 2);
  const pin = (observationId) =>
    JSON.parse(deskpilot.previewPin(JSON.stringify({ token: 't', observationId, windowId: 'w11' }))).retained;
  assert.strictEqual(pin('bad'), false);
  assert.strictEqual(pin('o'), true);
});

test('functions without arguments ignore what they are given', () => {
  assert.strictEqual(deskpilot.capabilities(1, 2), deskpilot.capabilities());
  assert.strictEqual(deskpilot.displays('x'), deskpilot.displays());
  assert.strictEqual(deskpilot.frontmost({}), deskpilot.frontmost());
  assert.strictEqual(typeof deskpilot.inputState(1), 'string');
  assert.strictEqual(typeof deskpilot.previewRevocations('x'), 'number');
  assert.strictEqual(deskpilot.stopInputWatch(true), undefined);
});

test('cancel and releaseObservation never throw and ignore other argument lists', async () => {
  await observed();
  for (const args of [[], ['3'], [3, 4], [3n], [{}]]) {
    assert.deepStrictEqual(outcome(() => deskpilot.cancel(...args)), { returned: undefined }, String(args));
  }
  // None of them cancelled request 3.
  assert.strictEqual(JSON.parse((await deskpilot.observe(observeRequest('p'), 3)).json).outcome, 'ok');

  for (const args of [[], [1], ['o', 'o'], [['o']]]) {
    assert.deepStrictEqual(outcome(() => deskpilot.releaseObservation(...args)), { returned: undefined },
      String(args));
  }
  // Observation "o" is still there.
  assert.deepStrictEqual(JSON.parse(deskpilot.previewPin(JSON.stringify({ token: 't', observationId: 'o',
    windowId: 'w11' }))), { retained: true });
  assert.strictEqual(deskpilot.releaseObservation('o'), undefined);
  assert.deepStrictEqual(JSON.parse(deskpilot.previewPin(JSON.stringify({ token: 't', observationId: 'o',
    windowId: 'w11' }))), { retained: false });
});
