'use strict';
// The functions that run on Node-API worker threads: each resolves its
// promise with {json}, a capture with "png" too, whatever the operation
// answers.
const test = require('node:test');
const assert = require('node:assert');
const { setImmediate: nextTurn } = require('node:timers/promises');
const { sim, deskpilot, EDITOR, observeRequest, setUp, observed } = require('./desktop_fixture.js');

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

function capturePlan(width, height) {
  return JSON.stringify({
    width, height,
    regions: [{ displayId: '1', imageRect: { x: 0, y: 0, width, height },
      desktopRect: { x: 0, y: 0, width: 1440, height: 900 } }],
  });
}

function pin(observationId = 'o', windowId = 'w11') {
  return JSON.parse(deskpilot.previewPin(JSON.stringify({ token: 't', observationId, windowId })));
}

test('observe resolves with the observation', async () => {
  setUp();
  const answer = await deskpilot.observe(observeRequest('o'), 1);
  assert.deepStrictEqual(Object.keys(answer), ['json']);
  const result = JSON.parse(answer.json);
  assert.strictEqual(result.outcome, 'ok');
  assert.deepStrictEqual(result.windows.map((w) => [w.windowId, w.title]), [['w21', 'Big'], ['w11', 'Doc']]);
});

test('promises resolve whatever the operation answers', async () => {
  setUp();
  const failed = (message) => JSON.stringify({ outcome: 'failed', code: 'internal', message });
  const rows = [
    [deskpilot.observe('not json', 1), failed('Invalid observe request')],
    [deskpilot.capture('{}', 2), failed('Invalid capture plan')],
    [deskpilot.elementAction('{}', 8), failed('Malformed element action')],
    [deskpilot.inspect('{"observationId":"o","maxStringCodeUnits":0}', 9), failed('Malformed inspect request')],
    [deskpilot.subtree('null', 10), failed('Malformed subtree request')],
    [deskpilot.activate('[]', 3), failed('Malformed activate request')],
    [deskpilot.windowAction('', 4), failed('Malformed window action')],
    [deskpilot.previewRead('t', 5), '{"window":null}'],
    [deskpilot.previewStart('t', 6), '{"started":false}'],
  ];
  for (const [promise, json] of rows) {
    assert.deepStrictEqual(await promise, { json });
  }
  sim.setAccessibilityTrusted(false);
  assert.deepStrictEqual(await deskpilot.observe(observeRequest('o'), 7),
    { json: '{"outcome":"permission_missing","missing":["accessibility"]}' });
});

test('a request cancelled through cancel answers cancelled, and the id is free again after it', async () => {
  setUp();
  deskpilot.cancel(-5);
  assert.deepStrictEqual(await deskpilot.observe(observeRequest('o'), -5), { json: '{"outcome":"cancelled"}' });
  assert.strictEqual(JSON.parse((await deskpilot.observe(observeRequest('o'), -5)).json).outcome, 'ok');
});

// The fixture's desktop with a toolbar in window "w11" holding a button that
// the hit test finds at (150, 215), observed as "o"; answers the indexes of
// the toolbar and the button in the observation.
async function observedWithToolbar() {
  const { doc } = setUp();
  const toolbar = sim.addElement(EDITOR);
  sim.setAttribute(toolbar, 'AXRole', 'AXToolbar');
  sim.setAttribute(toolbar, 'AXParent', { element: doc });
  const button = sim.addElement(EDITOR);
  sim.setAttribute(button, 'AXRole', 'AXButton');
  sim.setAttribute(button, 'AXTitle', 'Bold');
  sim.setAttribute(button, 'AXPosition', { point: [140, 210] });
  sim.setAttribute(button, 'AXSize', { size: [60, 20] });
  sim.setAttribute(button, 'AXWindow', { element: doc });
  sim.setAttribute(button, 'AXParent', { element: toolbar });
  sim.setActions(button, ['AXPress']);
  sim.setAttribute(toolbar, 'AXChildren', [{ element: button }]);
  sim.setAttribute(doc, 'AXChildren', [{ element: toolbar }]);
  sim.addElementAt(button, [140, 210, 60, 20]);
  const request = JSON.stringify({ observationId: 'o', scope: { kind: 'desktop' }, maxDepth: 3, maxElements: 10,
    maxStringCodeUnits: 80, treeBytes: 20000 });
  const { elements } = JSON.parse((await deskpilot.observe(request, 1)).json);
  const index = (role) => elements.findIndex((e) => e.facts.role === role);
  sim.clearCalls();
  return { toolbar: index('AXToolbar'), button: index('AXButton') };
}

test('elementAction presses an observed button on the worker thread', async () => {
  const { button } = await observedWithToolbar();
  assert.notStrictEqual(button, -1);
  assert.deepStrictEqual(
    await deskpilot.elementAction(JSON.stringify({ observationId: 'o', index: button, kind: 'ax_action',
      name: 'AXPress' }), 12),
    { json: '{"outcome":"ok"}' });
  const presses = sim.performedActions().filter((a) => a.action === 'AXPress');
  assert.strictEqual(presses.length, 1);
  assert.ok(!presses[0].mainThread);
});

test('inspect reports the window, the element and what lies under the point', async () => {
  const { toolbar, button } = await observedWithToolbar();
  const request = (more) => JSON.stringify({ observationId: 'o', windowId: 'w11', elementIndex: button,
    point: { x: 150, y: 215 }, maxStringCodeUnits: 80, ...more });
  const answer = await deskpilot.inspect(request({}), 13);
  assert.deepStrictEqual(Object.keys(answer), ['json']);
  const result = JSON.parse(answer.json);
  assert.deepStrictEqual(Object.keys(result).sort(), ['backgroundPointer', 'element', 'focus', 'foregroundWindowId',
    'hit', 'hitWindowId', 'outcome', 'targetAppFocus', 'targetWindow', 'windowAtPoint']);
  assert.deepStrictEqual(result.targetWindow,
    { windowId: 'w11', appId: 'com.example.editor', title: 'Doc', bounds: { x: 100, y: 100, width: 400, height: 300 } });
  assert.strictEqual(result.element.identity, 'same');
  assert.strictEqual(result.element.current.name, 'Bold');
  assert.strictEqual(result.foregroundWindowId, 'w21');
  assert.deepStrictEqual(result.hit, { status: 'ok', chain: [button, toolbar, null] });
  assert.strictEqual(result.hitWindowId, 'w11');
  assert.strictEqual(result.windowAtPoint, 'w21');
  assert.strictEqual(result.targetAppFocus.pid, EDITOR);

  // Behind the full-screen window, "w11" is a background target.
  const behind = JSON.parse((await deskpilot.inspect(request({ backgroundPointer: true, allowWindowOnly: true }),
    14)).json);
  assert.strictEqual(behind.hit, null);
  const { hit, hitWindowId, windowOnly, pid, windowNumber } = behind.backgroundPointer;
  assert.deepStrictEqual({ hit, hitWindowId, windowOnly, pid, windowNumber },
    { hit: { status: 'ok', chain: [button, toolbar, null] }, hitWindowId: 'w11', windowOnly: true, pid: EDITOR,
      windowNumber: 11 });
});

test('subtree reads the descendants of an observed element', async () => {
  const { toolbar, button } = await observedWithToolbar();
  const request = (index, maxElements) => JSON.stringify({ observationId: 'o', index, maxElements, maxDepth: 2,
    maxStringCodeUnits: 80 });
  const answer = await deskpilot.subtree(request(toolbar, 5), 15);
  assert.deepStrictEqual(Object.keys(answer), ['json']);
  const result = JSON.parse(answer.json);
  assert.deepStrictEqual([result.outcome, result.present, result.bounds, result.limited], ['ok', true, null, false]);
  assert.deepStrictEqual(result.elements.map((e) => [e.name, e.facts.parentRole, e.observed]),
    [['Bold', 'AXToolbar', button]]);
  assert.deepStrictEqual(await deskpilot.subtree(request(99, 5), 16),
    { json: '{"outcome":"failed","code":"internal","message":"The element is not in a live observation"}' });
});

test('a running inspect is cancelled through cancel, and its id is free again after it', async () => {
  await observedWithToolbar();
  const request = JSON.stringify({ observationId: 'o', windowId: 'w11', maxStringCodeUnits: 80 });
  // The inspection waits inside its read of the window until released.
  sim.holdCalls('AXUIElementCopyMultipleAttributeValues');
  const promise = deskpilot.inspect(request, 17);
  try {
    while (sim.heldCalls() === 0) await nextTurn();
    deskpilot.cancel(17);
  } finally {
    assert.strictEqual(sim.releaseHeldCalls(), 1);
  }
  assert.deepStrictEqual(await promise, { json: '{"outcome":"cancelled"}' });
  assert.strictEqual(JSON.parse((await deskpilot.inspect(request, 17)).json).outcome, 'ok');
});

test('capture resolves with the PNG of the plan', async () => {
  await observed();
  const answer = await deskpilot.capture(capturePlan(144, 90), 10);
  assert.deepStrictEqual(Object.keys(answer), ['json', 'png']);
  assert.strictEqual(answer.json, '{"outcome":"ok"}');
  assert.ok(Buffer.isBuffer(answer.png));
  assert.deepStrictEqual([...answer.png.subarray(0, 8)], PNG_SIGNATURE);
  // The IHDR chunk comes first: width and height at bytes 16 and 20.
  assert.strictEqual(answer.png.toString('latin1', 12, 16), 'IHDR');
  assert.deepStrictEqual([answer.png.readUInt32BE(16), answer.png.readUInt32BE(20)], [144, 90]);

  // No image without Screen Recording; the answer has no "png" key.
  sim.setScreenRecordingAllowed(false);
  assert.deepStrictEqual(await deskpilot.capture(capturePlan(144, 90), 11),
    { json: '{"outcome":"permission_missing","missing":["screen_recording"]}' });
});

test('activate brings the window to the front', async () => {
  await observed();
  assert.deepStrictEqual(sim.windowOrder(), [21, 11]);
  assert.deepStrictEqual(await deskpilot.activate(JSON.stringify({ observationId: 'o', windowId: 'w11' }), 20),
    { json: '{"outcome":"ok"}' });
  assert.strictEqual(sim.windowOrder()[0], 11);
  assert.ok(sim.performedActions().some((a) => a.action === 'AXRaise' && a.pid === EDITOR && !a.mainThread));
});

test('a tiled window gets its screen from the main queue while the promise is pending', async () => {
  await observed();
  const promise = deskpilot.windowAction(
    JSON.stringify({ observationId: 'o', windowId: 'w11', action: 'tile_window', layout: 'right' }), 21);
  assert.deepStrictEqual(await promise,
    { json: '{"outcome":"ok","bounds":{"x":720,"y":25,"width":720,"height":875}}' });
  // The screens were read on the main thread, the window written on the worker.
  const screenReads = sim.calls().filter((c) => c.function === 'NSScreen.screens');
  assert.ok(screenReads.length > 0);
  assert.ok(screenReads.every((c) => c.mainThread));
  const writes = sim.writes().filter((w) => w.attribute === 'AXPosition' || w.attribute === 'AXSize');
  assert.ok(writes.length > 0);
  assert.ok(writes.every((w) => !w.mainThread && w.result === 0));
  assert.strictEqual(sim.pendingMainTasks(), 0);

  assert.deepStrictEqual(await deskpilot.windowAction(
    JSON.stringify({ observationId: 'o', windowId: 'w11', action: 'move_window', x: 10, y: 30 }), 22),
  { json: '{"outcome":"ok","bounds":{"x":10,"y":30,"width":720,"height":875}}' });
});

test('a preview is read and started, and its frames come as JPEG', async () => {
  await observed();
  assert.deepStrictEqual(pin(), { retained: true });
  const read = await deskpilot.previewRead('t', 30);
  assert.deepStrictEqual(Object.keys(read), ['json']);
  const { window } = JSON.parse(read.json);
  assert.deepStrictEqual([window.windowId, window.captureWindowId, window.title, window.appId, window.appName],
    ['w11', 11, 'Doc', 'com.example.editor', 'Editor']);
  assert.deepStrictEqual(window.bounds, { x: 100, y: 100, width: 400, height: 300 });

  assert.deepStrictEqual(await deskpilot.previewStart('t', 31), { json: '{"started":true}' });
  assert.ok(sim.settleQueues());
  const first = deskpilot.previewFrame('t', 0);
  assert.deepStrictEqual(Object.keys(first), ['json', 'jpeg']);
  assert.strictEqual(first.json, '{"state":"live","sequence":1}');
  assertJpeg(first.jpeg);
  // Nothing newer than what was seen: "json" alone.
  assert.deepStrictEqual(deskpilot.previewFrame('t', 1), { json: '{"state":"live","sequence":1}' });

  assert.strictEqual(sim.sendFrame(11, 'complete'), 1);
  assert.ok(sim.settleQueues());
  const second = deskpilot.previewFrame('t', 1);
  assert.strictEqual(second.json, '{"state":"live","sequence":2}');
  assertJpeg(second.jpeg);

  // The user stops the stream through the system.
  const revocations = deskpilot.previewRevocations();
  assert.strictEqual(sim.stopStreams(11, { code: -3817 }), 1);
  assert.ok(sim.settleQueues());
  assert.strictEqual(deskpilot.previewRevocations(), revocations + 1);
  assert.deepStrictEqual(deskpilot.previewFrame('t', 2), { json: '{"state":"stopped","sequence":2}' });
  assert.strictEqual(deskpilot.previewStop('t'), undefined);
  assert.deepStrictEqual(deskpilot.previewFrame('t', 2), { json: '{"state":"stopped"}' });
});

test('a stream that the system does not start reads stopped', async () => {
  await observed();
  pin();
  sim.setStreamStartError({ code: -3802 });
  // The start is under way when the promise resolves; it fails after.
  assert.deepStrictEqual(await deskpilot.previewStart('t', 40), { json: '{"started":true}' });
  assert.ok(sim.settleQueues());
  assert.deepStrictEqual(deskpilot.previewFrame('t', 0), { json: '{"state":"stopped","sequence":0}' });
});

function assertJpeg(jpeg) {
  assert.ok(Buffer.isBuffer(jpeg));
  assert.ok(jpeg.length > 4);
  assert.deepStrictEqual([...jpeg.subarray(0, 3)], [0xff, 0xd8, 0xff]);
  assert.deepStrictEqual([...jpeg.subarray(jpeg.length - 2)], [0xff, 0xd9]);
}
