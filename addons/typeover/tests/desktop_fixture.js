'use strict';
// A simulated desktop with one text field focused in a note-taking
// application, a U.S. keyboard and something the user copied.
const sim = require(process.env.PLATFORM_SIM_NODE);
const typeover = require(process.env.TYPEOVER_NODE);
const { turnsUntil } = require('../../../testing/node/turns.js');

const APP_PID = 4242;
const USER_ITEMS = [{ 'public.utf8-plain-text': 'user text', 'public.html': '<b>user</b>' }];

function setUp({ trusted = true } = {}) {
  // Drop what earlier tests left saved or watched before the desktop goes.
  typeover.restoreClipboard();
  typeover.watchApps(false);
  sim.reset();
  sim.setAccessibilityTrusted(trusted);
  sim.useVirtualClock(1000);
  sim.setKeyboardLayout('current', { us: true, id: 'com.apple.keylayout.US' });
  sim.setKeyboardLayout('asciiCapable', { us: true, id: 'com.apple.keylayout.US' });
  sim.addApplication({ pid: APP_PID, bundleIdentifier: 'com.example.notes', active: true });
  const app = sim.applicationElement(APP_PID);
  const field = sim.addElement(APP_PID);
  sim.setAttribute(field, 'AXRole', 'AXTextArea');
  sim.setAttribute(field, 'AXValue', 'draft', true);
  sim.setAttribute(sim.systemWideElement(), 'AXFocusedApplication', { element: app });
  sim.setAttribute(app, 'AXFocusedUIElement', { element: field });
  sim.pasteboardWrite(USER_ITEMS);
  sim.clearCalls();
  sim.clearWrites();
  sim.clearPostedEvents();
  return { app, field };
}

// The pasteboard as plain strings: [{type: text or null}].
function pasteboard() {
  return sim.pasteboardItems().map((item) =>
    Object.fromEntries(Object.entries(item).map(([type, data]) => [type, data === null ? null : data.toString('utf8')])));
}

// Moves the virtual clock and lets the main queue run what fell due.
async function advance(seconds) {
  sim.advanceClock(seconds);
  assert(await turnsUntil(() => sim.pendingMainTasks() === 0), 'the main queue was not served');
}

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

module.exports = { sim, typeover, APP_PID, USER_ITEMS, setUp, pasteboard, advance, turnsUntil };
