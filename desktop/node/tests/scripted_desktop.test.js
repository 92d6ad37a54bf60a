'use strict';
// What platform_sim.node scripts for these tests reaches the library through
// the module: parameterised attributes, raw window-list entries, write and
// action answers, and the screen-capture service's content, failures,
// completions and frames.
const test = require('node:test');
const assert = require('node:assert');
const { sim, deskpilot, EDITOR, setUp, observed } = require('./desktop_fixture.js');

const CAPTURE_PLAN = JSON.stringify({
  width: 144, height: 90,
  regions: [{ displayId: '1', imageRect: { x: 0, y: 0, width: 144, height: 90 },
    desktopRect: { x: 0, y: 0, width: 1440, height: 900 } }],
});

async function turnsUntil(done, turns = 1000) {
  for (let i = 0; i < turns && !done(); i++) await new Promise((resolve) => setImmediate(resolve));
  return done();
}

test('a long text is read through its parameterised attribute, answered per parameter', async () => {
  const { doc } = setUp();
  const field = sim.addElement(EDITOR);
  sim.setAttribute(field, 'AXRole', 'AXTextArea');
  sim.setAttribute(field, 'AXNumberOfCharacters', 500);
  sim.setAttribute(field, 'AXValue', 'y'.repeat(500));
  sim.setAttribute(doc, 'AXChildren', [{ element: field }]);
  // Eight units kept and one more to tell that the text goes on.
  sim.setParameterizedAttribute(field, 'AXStringForRange',
    [[{ range: [0, 1] }, 'z'], [{ range: [0, 9] }, 'x'.repeat(9)]]);
  const request = (maxStringCodeUnits) => JSON.stringify({ observationId: 'o',
    scope: { kind: 'window', windowId: 'w11' }, maxDepth: 3, maxElements: 10, maxStringCodeUnits, treeBytes: 20000 });
  const values = async (limit) =>
    JSON.parse((await deskpilot.observe(request(limit), 1)).json).elements.map((e) => e.value);
  assert.deepStrictEqual(await values(8), ['x'.repeat(8)]);
  // A parameter that is not listed answers an error: no text.
  assert.deepStrictEqual(await values(4), [null]);
  sim.setParameterizedAttribute(field, 'AXStringForRange', [[{ range: [0, 9] }, { error: -25204 }]]);
  assert.deepStrictEqual(await values(8), [null]);
});

test('raw window-list entries are read as the window server lists them', () => {
  setUp();
  const bounds = { dictionary: { X: 5, Y: 6, Width: 70, Height: 80 } };
  sim.addWindowEntry({ kCGWindowNumber: 31, kCGWindowOwnerPID: EDITOR, kCGWindowLayer: 0, kCGWindowIsOnscreen: true,
    kCGWindowBounds: bounds });
  sim.addWindowEntry({ kCGWindowNumber: 32.5, kCGWindowOwnerPID: EDITOR, kCGWindowLayer: 0,
    kCGWindowIsOnscreen: true, kCGWindowBounds: bounds });
  sim.addWindowEntry({ kCGWindowNumber: 33, kCGWindowOwnerPID: EDITOR, kCGWindowLayer: 0, kCGWindowIsOnscreen: true,
    kCGWindowBounds: bounds }, true);
  assert.deepStrictEqual([31, 32, 33].map((n) => deskpilot.cursorWindowBounds(n)),
    ['{"bounds":{"x":5,"y":6,"width":70,"height":80}}', '{"bounds":null}',
      '{"bounds":{"x":5,"y":6,"width":70,"height":80}}']);
  sim.setWindowListUnavailable(true);
  assert.deepStrictEqual([31, 11].map((n) => deskpilot.cursorWindowBounds(n)), ['{"bounds":null}', '{"bounds":null}']);
});

test('write and action answers reach window actions and activation', async () => {
  const { doc } = await observed();
  sim.setWriteAnswers(doc, 'AXPosition', [-25204]);
  assert.deepStrictEqual(JSON.parse((await deskpilot.windowAction(
    JSON.stringify({ observationId: 'o', windowId: 'w11', action: 'move_window', x: 10, y: 30 }), 2)).json),
  { outcome: 'failed', code: 'action_result_unknown',
    message: 'The accessibility API reported error -25204 after setting window bounds' });

  sim.setActivationRefused(EDITOR, true);
  sim.setActionAnswers(doc, 'AXRaise', Array(20).fill(-25204));
  sim.clearPerformedActions();
  const activation = await deskpilot.activate(JSON.stringify({ observationId: 'o', windowId: 'w11' }), 3);
  assert.deepStrictEqual(JSON.parse(activation.json),
    { outcome: 'failed', code: 'activation_failed', message: 'The window is not in front after activation' });
  const raises = sim.performedActions().filter((a) => a.action === 'AXRaise');
  assert.ok(raises.length > 0 && raises.every((a) => a.result === -25204));
  assert.deepStrictEqual(sim.windowOrder(), [21, 11]);
});

test('screen capture: colours, failures and completions held back while a capture waits', async () => {
  await observed();
  const png = async () => (await deskpilot.capture(CAPTURE_PLAN, 4)).png;
  sim.setDisplayColour(1, [10, 20, 30]);
  const first = await png();
  assert.ok(first.equals(await png()));
  sim.setWindowColour(21, [200, 0, 0, 255]);
  assert.ok(!first.equals(await png()));

  sim.holdCaptureCompletions(true);
  const held = deskpilot.capture(CAPTURE_PLAN, 5);
  assert.ok(await turnsUntil(() => sim.heldCaptureCompletions() === 1));
  sim.holdCaptureCompletions(false);
  assert.strictEqual(sim.releaseCaptureCompletions(), 1);
  const answer = await held;
  assert.deepStrictEqual([answer.json, Buffer.isBuffer(answer.png)], ['{"outcome":"ok"}', true]);

  sim.setDisplayImageFails(1, true);
  assert.deepStrictEqual(Object.keys(await deskpilot.capture(CAPTURE_PLAN, 6)), ['json']);
  sim.setDisplayImageFails(1, false);
  sim.setShareableContentFails(true);
  assert.deepStrictEqual(Object.keys(await deskpilot.capture(CAPTURE_PLAN, 7)), ['json']);
});

test('screen capture: the frames a stream sends, and one that cannot take an output', async () => {
  await observed();
  sim.setApplicationIcon(EDITOR, null);
  deskpilot.previewPin(JSON.stringify({ token: 't', observationId: 'o', windowId: 'w11' }));
  // No icon, no "iconPNG".
  assert.ok(!('iconPNG' in JSON.parse((await deskpilot.previewRead('t', 8)).json).window));

  sim.setStreamStartFrames(['idle']);
  assert.deepStrictEqual(await deskpilot.previewStart('t', 9), { json: '{"started":true}' });
  assert.ok(sim.settleQueues());
  assert.deepStrictEqual(sim.captureStreams().map((s) => [s.window, s.started, s.stopped, s.outputs]),
    [[11, true, false, 1]]);
  assert.deepStrictEqual(deskpilot.previewFrame('t', 0), { json: '{"state":"waiting","sequence":0}' });
  assert.strictEqual(sim.sendSampleWithoutAttachments(11), 1);
  assert.ok(sim.settleQueues());
  assert.deepStrictEqual(deskpilot.previewFrame('t', 0), { json: '{"state":"waiting","sequence":0}' });
  assert.strictEqual(sim.sendFrame(11, 'complete', false), 1);
  assert.ok(sim.settleQueues());
  assert.deepStrictEqual(deskpilot.previewFrame('t', 0), { json: '{"state":"waiting","sequence":0}' });
  deskpilot.previewStop('t');

  sim.setStreamOutputFails(true);
  assert.deepStrictEqual(await deskpilot.previewStart('t', 10), { json: '{"started":true}' });
  assert.ok(sim.settleQueues());
  assert.deepStrictEqual(deskpilot.previewFrame('t', 0), { json: '{"state":"stopped","sequence":0}' });
});
