'use strict';
// The functions that run on Node-API worker threads: each resolves its
// promise with {json}, a capture with "png" too, whatever the operation
// answers.
const test = require('node:test');
const assert = require('node:assert');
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
