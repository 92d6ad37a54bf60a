'use strict';
// "watchApps": applications that become active are given manual
// accessibility, with three tries for one that cannot complete the call.
const test = require('node:test');
const assert = require('node:assert');
const { sim, typeover, APP_PID, setUp } = require('./desktop_fixture.js');

const OTHER_PID = 5151;
const CANNOT_COMPLETE = -25204;

function manualWrites() {
  return sim.writes().filter((w) => w.attribute === 'AXManualAccessibility').map((w) => [w.pid, w.value, w.result]);
}

function addOther(bundleIdentifier = 'com.example.browser') {
  sim.addApplication({ pid: OTHER_PID, bundleIdentifier });
  sim.setAttribute(sim.applicationElement(OTHER_PID), 'AXManualAccessibility', false, true);
}

test('watching prepares the frontmost application and every one activated later, once each', () => {
  setUp();
  sim.setAttribute(sim.applicationElement(APP_PID), 'AXManualAccessibility', false, true);
  addOther();
  typeover.watchApps(true);
  typeover.watchApps(true);  // a second call installs nothing more
  assert.deepStrictEqual(manualWrites(), [[APP_PID, true, 0]]);
  const first = sim.writes()[0];
  assert.strictEqual(first.timeout, 0.25);
  assert.strictEqual(first.mainThread, true);

  sim.activateApplication(OTHER_PID);
  sim.activateApplication(APP_PID);
  sim.activateApplication(OTHER_PID);
  assert.deepStrictEqual(manualWrites(), [[APP_PID, true, 0], [OTHER_PID, true, 0]]);
});

test('a failure other than "cannot complete" also counts as prepared', () => {
  setUp();
  typeover.watchApps(true);  // the attribute is unknown to this application
  sim.activateApplication(APP_PID);
  assert.deepStrictEqual(manualWrites(), [[APP_PID, true, -25205]]);
});

test('an application that cannot complete the call is tried three times, then again after it ended', () => {
  setUp();
  addOther();
  sim.setWriteAnswers(sim.applicationElement(OTHER_PID), 'AXManualAccessibility',
    [CANNOT_COMPLETE, CANNOT_COMPLETE, CANNOT_COMPLETE, CANNOT_COMPLETE]);
  typeover.watchApps(true);
  sim.clearWrites();
  for (let i = 0; i < 5; i++) sim.activateApplication(OTHER_PID);
  assert.deepStrictEqual(manualWrites(), [
    [OTHER_PID, true, CANNOT_COMPLETE], [OTHER_PID, true, CANNOT_COMPLETE], [OTHER_PID, true, CANNOT_COMPLETE]]);

  // Its end forgets it: a new process with the pid starts the count afresh.
  sim.terminateApplication(OTHER_PID);
  addOther();
  sim.setWriteAnswers(sim.applicationElement(OTHER_PID), 'AXManualAccessibility', [CANNOT_COMPLETE]);
  sim.clearWrites();
  sim.activateApplication(OTHER_PID);
  sim.activateApplication(OTHER_PID);
  sim.activateApplication(OTHER_PID);
  assert.deepStrictEqual(manualWrites(), [[OTHER_PID, true, CANNOT_COMPLETE], [OTHER_PID, true, 0]]);
});

test('a slow application runs into the 0.25 s time-out and gets its three tries', () => {
  setUp();
  addOther();
  sim.setDelay(sim.applicationElement(OTHER_PID), 5);
  typeover.watchApps(true);
  sim.clearWrites();
  const before = sim.uptime();
  for (let i = 0; i < 4; i++) sim.activateApplication(OTHER_PID);
  assert.deepStrictEqual(manualWrites().map((w) => w[2]), [CANNOT_COMPLETE, CANNOT_COMPLETE, CANNOT_COMPLETE]);
  assert.strictEqual(sim.uptime() - before, 0.75);
});

test('applications that are left alone', async (t) => {
  const rows = [
    { name: 'a code editor', setUp: () => addOther('com.exafunction.windsurf'), pid: OTHER_PID },
    { name: 'this process', setUp: () => sim.addApplication({ pid: process.pid }), pid: process.pid },
    { name: 'any application while this process is not trusted', setUp: () => { addOther(); sim.setAccessibilityTrusted(false); }, pid: OTHER_PID },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      setUp();
      row.setUp();
      typeover.watchApps(true);
      sim.clearWrites();
      sim.activateApplication(row.pid);
      assert.deepStrictEqual(manualWrites(), []);
    });
  }
});

test('turning watching off removes the observers and forgets the prepared applications', () => {
  setUp();
  addOther();
  typeover.watchApps(true);
  sim.activateApplication(OTHER_PID);
  typeover.watchApps(false);
  sim.clearWrites();
  sim.activateApplication(APP_PID);
  sim.activateApplication(OTHER_PID);
  assert.deepStrictEqual(manualWrites(), []);
  typeover.watchApps(true);  // the frontmost one is prepared anew
  assert.deepStrictEqual(manualWrites(), [[OTHER_PID, true, 0]]);
});

test('watching with nothing frontmost prepares nothing until an activation', () => {
  setUp();
  sim.terminateApplication(APP_PID);
  addOther();
  typeover.watchApps(true);
  assert.deepStrictEqual(manualWrites(), []);
  sim.activateApplication(OTHER_PID);
  assert.deepStrictEqual(manualWrites(), [[OTHER_PID, true, 0]]);
});
