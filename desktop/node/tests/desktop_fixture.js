'use strict';
// A simulated desktop for deskpilot.node: the active application 20 with the
// full-screen window "w21" in front of window "w11" of application 10; both
// windows can be moved, resized, raised and made main, and the window server
// shows new bounds 0.1 s after they are written. One display and one screen
// of 1440 x 900 (a 25-point menu bar), trust for Accessibility and Screen
// Recording, and the virtual clock.
const sim = require(process.env.PLATFORM_SIM_NODE);
const deskpilot = require(process.env.DESKPILOT_NODE);

const EDITOR = 10;
const OTHER = 20;

function observeRequest(observationId) {
  return JSON.stringify({
    observationId, scope: { kind: 'desktop' }, maxDepth: 1, maxElements: 10, maxStringCodeUnits: 80, treeBytes: 20000,
  });
}

function axWindow(pid, number, [x, y, width, height], title) {
  const id = sim.addElement(pid);
  sim.setAttribute(id, 'AXRole', 'AXWindow');
  sim.setAttribute(id, 'AXTitle', title);
  sim.setAttribute(id, 'AXPosition', { point: [x, y] }, true);
  sim.setAttribute(id, 'AXSize', { size: [width, height] }, true);
  sim.setAttribute(id, 'AXMinimized', false, true);
  sim.setAttribute(id, 'AXMain', false, true);
  sim.setActions(id, ['AXRaise']);
  sim.setAttribute(sim.applicationElement(pid), 'AXWindows', [{ element: id }]);
  sim.linkWindow(id, number, 0.1);
  return id;
}

function setUp() {
  // Unpinning stops a preview that an earlier test left running.
  deskpilot.previewPin(JSON.stringify({ token: 't' }));
  deskpilot.setCursorWindows('[]');
  deskpilot.releaseObservation('o');
  sim.reset();
  sim.setAccessibilityTrusted(true);
  sim.setScreenRecordingAllowed(true);
  sim.useVirtualClock(1000);
  sim.addDisplay({ id: 1, x: 0, y: 0, width: 1440, height: 900, pixelWidth: 1440 });
  sim.addScreen({ frame: [0, 0, 1440, 900], visibleFrame: [0, 0, 1440, 875] });
  sim.addApplication({ pid: OTHER, localizedName: 'Other', bundleIdentifier: 'com.example.other', active: true,
    startTime: [100, 0] });
  sim.addApplication({ pid: EDITOR, localizedName: 'Editor', bundleIdentifier: 'com.example.editor',
    startTime: [200, 0] });
  sim.addWindow({ number: 21, pid: OTHER, x: 0, y: 0, width: 1440, height: 900, title: 'Big' });
  sim.addWindow({ number: 11, pid: EDITOR, x: 100, y: 100, width: 400, height: 300, title: 'Doc' });
  const doc = axWindow(EDITOR, 11, [100, 100, 400, 300], 'Doc');
  const big = axWindow(OTHER, 21, [0, 0, 1440, 900], 'Big');
  sim.setAttribute(sim.applicationElement(OTHER), 'AXFocusedWindow', { element: big });
  sim.setAttribute(sim.systemWideElement(), 'AXFocusedApplication', { element: sim.applicationElement(OTHER) });
  return { doc, big };
}

// Sets the desktop up and observes it as "o".
async function observed() {
  const windows = setUp();
  const { json } = await deskpilot.observe(observeRequest('o'), 1);
  const result = JSON.parse(json);
  if (result.outcome !== 'ok' || !result.windows.some((w) => w.windowId === 'w11')) {
    throw new Error(`the desktop was not observed: ${json}`);
  }
  sim.clearCalls();
  sim.clearWrites();
  return windows;
}

module.exports = { sim, deskpilot, EDITOR, OTHER, observeRequest, setUp, observed };
