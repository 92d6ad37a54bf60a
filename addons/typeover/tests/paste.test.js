'use strict';
// "paste": the focus check, the pasted text with its marker, the command-V
// press and the restore of the user's pasteboard 600 ms later.
const test = require('node:test');
const assert = require('node:assert');
const { sim, typeover, APP_PID, USER_ITEMS, setUp, pasteboard, advance } = require('./desktop_fixture.js');

const TEXT = 'pasted \u00e9 \u{1F600}';
const PASTED = [{ 'public.utf8-plain-text': TEXT, 'org.nspasteboard.TransientType': '' }];
const USER = [{ 'public.utf8-plain-text': 'user text', 'public.html': '<b>user</b>' }];
const COMMAND = 0x100000;

test('a refused paste touches nothing', async (t) => {
  const rows = [
    { name: 'a token older than the latest', token: (c) => c.token - 1 },
    { name: 'a token newer than the latest', token: (c) => c.token + 1 },
    { name: 'token 0', token: () => 0 },
    {
      name: 'focus moved to another field of the same application',
      change: ({ app }) => {
        const other = sim.addElement(APP_PID);
        sim.setAttribute(other, 'AXRole', 'AXTextField');
        sim.setAttribute(app, 'AXFocusedUIElement', { element: other });
      },
    },
    {
      name: 'another application took the keyboard',
      change: () => {
        sim.addApplication({ pid: 5000 });
        const other = sim.applicationElement(5000);
        const field = sim.addElement(5000);
        sim.setAttribute(field, 'AXRole', 'AXTextField');
        sim.setAttribute(other, 'AXFocusedUIElement', { element: field });
        sim.setAttribute(sim.systemWideElement(), 'AXFocusedApplication', { element: other });
      },
    },
    { name: 'the focused element cannot be read', change: ({ app }) => sim.setAttributeError(app, 'AXFocusedUIElement', -25204) },
    {
      name: 'a later capture found no field',
      change: ({ app }) => {
        const button = sim.addElement(APP_PID);
        sim.setAttribute(button, 'AXRole', 'AXButton');
        sim.setAttribute(app, 'AXFocusedUIElement', { element: button });
        assert.strictEqual(typeover.captureFocus(), null);
      },
    },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      const desk = setUp();
      const capture = typeover.captureFocus();
      assert.ok(capture);
      if (row.change) row.change(desk);
      const count = sim.pasteboardChangeCount();
      sim.clearWrites();
      assert.strictEqual(typeover.paste(TEXT, row.token ? row.token(capture) : capture.token), 'focus-changed');
      assert.deepStrictEqual(pasteboard(), USER);
      assert.strictEqual(sim.pasteboardChangeCount(), count);
      assert.deepStrictEqual(sim.postedEvents(), []);
      assert.deepStrictEqual(sim.writes(), []);
      assert.deepStrictEqual(sim.keyTranslations(), []);
    });
  }
});

test('a paste puts the text with its marker on the pasteboard and presses command-V once', () => {
  setUp();
  sim.setKbdType(43);
  const capture = typeover.captureFocus();
  assert.deepStrictEqual(capture, { token: capture.token, ownApp: false });
  assert.strictEqual(typeover.paste(TEXT, capture.token), 'pasted');
  assert.deepStrictEqual(pasteboard(), PASTED);

  const events = sim.postedEvents();
  assert.strictEqual(events.length, 2);
  const [down, up] = events;
  assert.deepStrictEqual([down.type, up.type], [10, 11]);
  for (const e of events) {
    assert.strictEqual(e.tap, 1);  // the session event tap
    assert.strictEqual(e.keyCode, 9);
    assert.strictEqual(e.flags, COMMAND);
    assert.strictEqual(e.mainThread, true);
  }
  // Both come from one private source of their own.
  assert.strictEqual(down.sourceStateID, up.sourceStateID);
  assert.ok(down.sourceStateID > 1);

  // "v" is key 9 of the U.S. layout: the search stopped there, asking with
  // command, without dead keys, for the keyboard in use.
  const asked = sim.keyTranslations();
  assert.deepStrictEqual(asked.map((k) => k.keyCode), [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]);
  for (const k of asked) {
    assert.deepStrictEqual(
      { action: k.keyAction, modifiers: k.modifiers, keyboardType: k.keyboardType, options: k.options, deadKeyState: k.deadKeyState, maxLength: k.maxLength },
      { action: 0, modifiers: 1, keyboardType: 43, options: 1, deadKeyState: 0, maxLength: 4 });
  }
});

test('a paste into this process reports ownApp and still pastes', () => {
  setUp();
  sim.addApplication({ pid: process.pid, active: true });
  const own = sim.applicationElement(process.pid);
  const field = sim.addElement(process.pid);
  sim.setAttribute(field, 'AXRole', 'AXTextField');
  sim.setAttribute(own, 'AXFocusedUIElement', { element: field });
  sim.setAttribute(sim.systemWideElement(), 'AXFocusedApplication', { element: own });
  const capture = typeover.captureFocus();
  assert.deepStrictEqual(capture, { token: capture.token, ownApp: true });
  assert.strictEqual(typeover.paste('x', capture.token), 'pasted');
});

test('the user\'s pasteboard comes back 600 ms after the paste, not before', async () => {
  setUp();
  sim.pasteboardWrite([...USER_ITEMS, { 'public.png': Buffer.from([0, 1, 2, 255]), 'com.example.promise': null }]);
  const count = sim.pasteboardChangeCount();
  const { token } = typeover.captureFocus();
  assert.strictEqual(typeover.paste(TEXT, token), 'pasted');
  assert.strictEqual(sim.pasteboardChangeCount(), count + 1);
  await advance(0.599);
  assert.deepStrictEqual(pasteboard(), PASTED);
  await advance(0.001);
  // Types whose data could not be had are left out.
  assert.deepStrictEqual(sim.pasteboardItems(), [
    { 'public.utf8-plain-text': Buffer.from('user text'), 'public.html': Buffer.from('<b>user</b>') },
    { 'public.png': Buffer.from([0, 1, 2, 255]) },
  ]);
  assert.strictEqual(sim.pasteboardChangeCount(), count + 2);
});

test('restoreClipboard puts the saved contents back at once, and only once', async () => {
  setUp();
  const { token } = typeover.captureFocus();
  typeover.paste(TEXT, token);
  assert.strictEqual(typeover.restoreClipboard(), undefined);
  assert.deepStrictEqual(pasteboard(), USER);
  const count = sim.pasteboardChangeCount();
  await advance(0.6);
  typeover.restoreClipboard();
  assert.strictEqual(sim.pasteboardChangeCount(), count);
});

test('an empty pasteboard is empty again after the restore', async () => {
  setUp();
  sim.pasteboardWrite([]);
  const { token } = typeover.captureFocus();
  typeover.paste(TEXT, token);
  await advance(0.6);
  assert.deepStrictEqual(pasteboard(), []);
});

test('of two quick pastes only the second restore acts, and it restores the user\'s contents', async () => {
  setUp();
  const { token } = typeover.captureFocus();
  assert.strictEqual(typeover.paste('first', token), 'pasted');
  await advance(0.25);
  assert.strictEqual(typeover.paste(TEXT, token), 'pasted');
  assert.deepStrictEqual(pasteboard(), PASTED);
  await advance(0.375);  // past the first paste's time: its restore stands back
  assert.deepStrictEqual(pasteboard(), PASTED);
  await advance(0.25);
  assert.deepStrictEqual(pasteboard(), USER);
  assert.strictEqual(sim.postedEvents().length, 4);
});

test('a copy made after the paste is kept and the saved contents are dropped', async () => {
  setUp();
  const { token } = typeover.captureFocus();
  typeover.paste(TEXT, token);
  await advance(0.2);
  sim.pasteboardWrite([{ 'public.utf8-plain-text': 'copied meanwhile' }]);
  await advance(0.4);
  assert.deepStrictEqual(pasteboard(), [{ 'public.utf8-plain-text': 'copied meanwhile' }]);
  // Nothing is left to restore later either.
  const count = sim.pasteboardChangeCount();
  typeover.restoreClipboard();
  assert.strictEqual(sim.pasteboardChangeCount(), count);
});

test('the paste key comes from the layouts in use', async (t) => {
  const rows = [
    {
      name: '"v" on another key of the current layout wins over the U.S. layout',
      current: { id: 'com.example.dvorak', keys: [{ keyCode: 47, modifiers: 1, text: 'v' }, { keyCode: 9, modifiers: 1, text: '.' }] },
      key: 47,
    },
    {
      name: 'an uppercase "V" counts',
      current: { id: 'com.example.caps', keys: [{ keyCode: 20, modifiers: 1, text: 'V' }] },
      key: 20,
    },
    {
      name: 'the lowest key code wins within a layout',
      current: { id: 'com.example.twice', keys: [{ keyCode: 90, modifiers: 1, text: 'v' }, { keyCode: 60, modifiers: 1, text: 'v' }] },
      key: 60,
    },
    {
      name: 'only the command state counts',
      current: { id: 'com.example.plain', keys: [{ keyCode: 3, modifiers: 0, text: 'v' }] },
      key: 9,
    },
    {
      name: 'a current layout without "v" leaves it to the ASCII-capable one',
      current: { id: 'com.example.cyrillic', keys: [{ keyCode: 9, modifiers: 1, text: '\u043c' }] },
      key: 9,
    },
    { name: 'a current source without layout data is passed over', current: { id: 'com.example.ime', us: true, layoutData: false }, key: 9 },
    { name: 'no current layout at all', current: null, key: 9 },
    {
      name: 'with no dead-key processing a dead "v" types',
      current: { id: 'com.example.dead', keys: [{ keyCode: 33, modifiers: 1, text: 'v', dead: true }] },
      ascii: null,
      key: 33,
    },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      setUp();
      sim.setKeyboardLayout('current', row.current);
      if ('ascii' in row) sim.setKeyboardLayout('asciiCapable', row.ascii);
      const { token } = typeover.captureFocus();
      assert.strictEqual(typeover.paste(TEXT, token), 'pasted');
      assert.deepStrictEqual(sim.postedEvents().map((e) => e.keyCode), [row.key, row.key]);
    });
  }
});

test('without a key for "v" in either layout nothing is touched', () => {
  setUp();
  sim.setKeyboardLayout('current', { id: 'com.example.cyrillic', keys: [{ keyCode: 9, modifiers: 1, text: '\u043c' }] });
  sim.setKeyboardLayout('asciiCapable', { id: 'com.example.bare', us: true, layoutData: false });
  const { token } = typeover.captureFocus();
  const count = sim.pasteboardChangeCount();
  assert.strictEqual(typeover.paste(TEXT, token), 'no-paste-key');
  assert.deepStrictEqual(pasteboard(), USER);
  assert.strictEqual(sim.pasteboardChangeCount(), count);
  assert.deepStrictEqual(sim.postedEvents(), []);
});

test('a key event that cannot be made posts nothing, yet the pasteboard is still put back', async (t) => {
  for (const keyDown of [true, false]) {
    await t.test(keyDown ? 'key down' : 'key up', async () => {
      setUp();
      sim.setKeyboardEventCreationFails(keyDown, true);
      const { token } = typeover.captureFocus();
      assert.strictEqual(typeover.paste(TEXT, token), 'key-press-failed');
      assert.deepStrictEqual(sim.postedEvents(), []);
      assert.deepStrictEqual(pasteboard(), PASTED);
      await advance(0.6);
      assert.deepStrictEqual(pasteboard(), USER);
    });
  }
});

test('without a private event source the events are still made and posted', () => {
  setUp();
  sim.setEventSourceCreationFails(true);
  const { token } = typeover.captureFocus();
  assert.strictEqual(typeover.paste(TEXT, token), 'pasted');
  assert.deepStrictEqual(sim.postedEvents().map((e) => [e.type, e.flags]), [[10, COMMAND], [11, COMMAND]]);
});

test('on the real clock the restore arrives by itself through the main queue', async () => {
  setUp();
  sim.reset();  // back to the real clock, keeping the scripted desktop out of it
  sim.setAccessibilityTrusted(true);
  sim.setKeyboardLayout('current', { us: true });
  sim.addApplication({ pid: APP_PID, active: true });
  const app = sim.applicationElement(APP_PID);
  const field = sim.addElement(APP_PID);
  sim.setAttribute(field, 'AXRole', 'AXTextField');
  sim.setAttribute(app, 'AXFocusedUIElement', { element: field });
  sim.pasteboardWrite(USER_ITEMS);
  const { token } = typeover.captureFocus();
  assert.strictEqual(typeover.paste(TEXT, token), 'pasted');
  assert.deepStrictEqual(pasteboard(), PASTED);
  // Waits for the restore, not for a time: the guard only stops a hang.
  const deadline = Date.now() + 60000;
  while (pasteboard()[0]['public.utf8-plain-text'] !== 'user text' && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.deepStrictEqual(pasteboard(), USER);
});
