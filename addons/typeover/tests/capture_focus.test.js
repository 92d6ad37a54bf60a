'use strict';
// "captureFocus": which focused element becomes the paste target, the token,
// and the manual-accessibility nudge for applications without a focused element.
const test = require('node:test');
const assert = require('node:assert');
const { sim, typeover, APP_PID, setUp } = require('./desktop_fixture.js');

function focus(app, attributes) {
  const element = sim.addElement(APP_PID);
  for (const [name, [value, settable]] of Object.entries(attributes)) sim.setAttribute(element, name, value, settable);
  sim.setAttribute(app, 'AXFocusedUIElement', { element });
  return element;
}

test('which focused elements are paste targets', async (t) => {
  const rows = [
    { name: 'a text area with a settable value', attributes: { AXRole: ['AXTextArea'], AXValue: ['x', true] }, target: true },
    { name: 'a settable value whatever the role', attributes: { AXRole: ['AXGroup'], AXValue: ['x', true] }, target: true },
    { name: 'a text field whose value is fixed', attributes: { AXRole: ['AXTextField'], AXValue: ['x', false] }, target: true },
    { name: 'a combo box', attributes: { AXRole: ['AXComboBox'] }, target: true },
    { name: 'a text area without value', attributes: { AXRole: ['AXTextArea'] }, target: true },
    { name: 'a button', attributes: { AXRole: ['AXButton'], AXValue: ['x', false] }, target: false },
    { name: 'a role that is no string', attributes: { AXRole: [7] }, target: false },
    { name: 'an element without role or value', attributes: {}, target: false },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      const { app } = setUp();
      focus(app, row.attributes);
      const capture = typeover.captureFocus();
      if (row.target) {
        assert.deepStrictEqual(capture, { token: capture.token, ownApp: false });
      } else {
        assert.strictEqual(capture, null);
      }
      // A focused element of any kind never asks for manual accessibility.
      assert.deepStrictEqual(sim.writes(), []);
    });
  }
});

test('every capture advances the token, also one that finds nothing', () => {
  const { app } = setUp();
  const first = typeover.captureFocus();
  focus(app, { AXRole: ['AXButton'] });
  assert.strictEqual(typeover.captureFocus(), null);
  focus(app, { AXRole: ['AXTextField'] });
  const third = typeover.captureFocus();
  assert.strictEqual(third.token, first.token + 2);
  // The failed capture forgot the earlier target.
  assert.strictEqual(typeover.paste('x', first.token), 'focus-changed');
  assert.strictEqual(typeover.paste('x', third.token), 'pasted');
});

test('the keyboard application is asked with a 0.25 s time-out', () => {
  setUp();
  typeover.captureFocus();
  const reads = sim.calls().filter((c) => c.function === 'AXUIElementCopyAttributeValue');
  assert.deepStrictEqual(reads.map((c) => [c.attribute, c.timeout]),
    [['AXFocusedApplication', 0.25], ['AXFocusedUIElement', 0.25]]);
  const timeouts = sim.calls().filter((c) => c.function === 'AXUIElementSetMessagingTimeout');
  assert.deepStrictEqual(timeouts.map((c) => [c.element, c.timeout]),
    [[sim.systemWideElement(), 0.25], [sim.applicationElement(APP_PID), 0.25]]);
});

test('without a focused application the frontmost one is asked', async (t) => {
  const rows = [
    { name: 'no focused application', change: () => sim.setAttribute(sim.systemWideElement(), 'AXFocusedApplication', null) },
    { name: 'a focused application that is no element', change: () => sim.setAttribute(sim.systemWideElement(), 'AXFocusedApplication', 'Notes') },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      setUp();
      row.change();
      assert.ok(typeover.captureFocus());
    });
  }
  await t.test('and with no frontmost application there is no target', () => {
    setUp();
    sim.setAttribute(sim.systemWideElement(), 'AXFocusedApplication', null);
    sim.terminateApplication(APP_PID);
    assert.strictEqual(typeover.captureFocus(), null);
    assert.deepStrictEqual(sim.writes(), []);
  });
});

test('an application without a focused element is given manual accessibility, unless it is a code editor', async (t) => {
  const editors = ['com.microsoft.VSCode', 'com.microsoft.VSCodeInsiders', 'com.vscodium', 'com.vscodium.VSCodiumInsiders',
    'com.todesktop.230313mzl4w4u92', 'com.exafunction.windsurf'];
  const rows = [
    { name: 'an ordinary application', bundle: 'com.example.electron', nudged: true },
    { name: 'an application without bundle identifier', bundle: undefined, nudged: true },
    { name: 'an application whose identifier only resembles an editor', bundle: 'com.microsoft.vscode', nudged: true },
    ...editors.map((bundle) => ({ name: bundle, bundle, nudged: false })),
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      const { app } = setUp();
      sim.addApplication({ pid: APP_PID, bundleIdentifier: row.bundle, active: true });
      const appAgain = sim.applicationElement(APP_PID);
      sim.setAttribute(sim.systemWideElement(), 'AXFocusedApplication', { element: appAgain });
      assert.notStrictEqual(appAgain, app);
      assert.strictEqual(typeover.captureFocus(), null);
      const writes = sim.writes().map((w) => [w.element, w.attribute, w.value, w.timeout]);
      assert.deepStrictEqual(writes, row.nudged ? [[appAgain, 'AXManualAccessibility', true, 0.25]] : []);
    });
  }
});
