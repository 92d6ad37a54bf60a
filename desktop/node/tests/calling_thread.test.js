'use strict';
// The functions that run on the calling thread hand back the entry points'
// texts, and pass their arguments on.
const test = require('node:test');
const assert = require('node:assert');
const { sim, deskpilot, EDITOR, OTHER, setUp, observed } = require('./desktop_fixture.js');

test('capabilities, displays and the frontmost window are the entry points\' texts', () => {
  setUp();
  assert.strictEqual(deskpilot.capabilities(), '{"accessibility":true,"screenRecording":true}');
  const displays = JSON.parse(deskpilot.displays());
  assert.strictEqual(displays.length, 1);
  assert.deepStrictEqual(JSON.parse(deskpilot.frontmost()), { pid: OTHER, windowId: 'w21' });
  sim.reset();
  assert.strictEqual(deskpilot.capabilities(), '{"accessibility":false,"screenRecording":false}');
  assert.strictEqual(deskpilot.displays(), '[]');
});

test('cursor windows are set from a JSON list and their bounds read by number', () => {
  setUp();
  assert.strictEqual(deskpilot.cursorWindowBounds(11), '{"bounds":{"x":100,"y":100,"width":400,"height":300}}');
  assert.strictEqual(deskpilot.cursorWindowBounds(4294967295), '{"bounds":null}');
  assert.strictEqual(deskpilot.setCursorWindows('[11]'), undefined);
  assert.strictEqual(deskpilot.cursorWindowBounds(11), '{"bounds":null}');
  // Text that is no such list leaves the set as it was.
  deskpilot.setCursorWindows('not json');
  assert.strictEqual(deskpilot.cursorWindowBounds(11), '{"bounds":null}');
  deskpilot.setCursorWindows('[]');
  assert.notStrictEqual(deskpilot.cursorWindowBounds(11), '{"bounds":null}');
});

test('key characters take any 16-bit key code', () => {
  setUp();
  sim.setKeyboardLayout('current', { us: true, id: 'com.apple.keylayout.US' });
  assert.deepStrictEqual(JSON.parse(deskpilot.keyCharacters(0)), { characters: ['a'] });
  assert.strictEqual(typeof deskpilot.keyCharacters(65535), 'string');
});

test('postInput hands over its event and answers the envelope', async () => {
  await observed();
  assert.strictEqual(deskpilot.postInput('not json'),
    '{"outcome":"failed","code":"internal","message":"Malformed input event"}');
  sim.setAccessibilityTrusted(false);
  assert.strictEqual(deskpilot.postInput(JSON.stringify({ type: 'text', text: 'hi', agent: 1, pid: EDITOR })),
    '{"outcome":"permission_missing","missing":["accessibility"]}');
});

test('the input state starts the watch on the main thread and stopInputWatch ends it', () => {
  setUp();
  const state = JSON.parse(deskpilot.inputState());
  assert.deepStrictEqual(Object.keys(state), ['secondsSinceInput', 'secureInput', 'observer', 'foregroundPid']);
  assert.strictEqual(sim.eventMonitors().length, 2);
  assert.strictEqual(deskpilot.stopInputWatch(), undefined);
  assert.deepStrictEqual(sim.eventMonitors(), []);
});

test('previewPin answers retained, and a token without a stream reads stopped', async () => {
  await observed();
  assert.strictEqual(deskpilot.previewPin('{}'), '{"retained":false}');
  assert.strictEqual(deskpilot.previewPin(JSON.stringify({ token: 't', observationId: 'o', windowId: 'w11' })),
    '{"retained":true}');
  assert.deepStrictEqual(deskpilot.previewFrame('t', 0), { json: '{"state":"stopped"}' });
  assert.strictEqual(deskpilot.previewStop('t'), undefined);
  assert.strictEqual(deskpilot.previewPin(JSON.stringify({ token: 't' })), '{"retained":false}');
});
