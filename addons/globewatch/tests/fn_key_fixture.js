'use strict';
// A host whose application object exists and that has Accessibility trust,
// on a virtual clock; the user's keys enter the event stream at the HID level
// one at a time, each handled by the Fn-key tap before the next.
const assert = require('node:assert');
const sim = require(process.env.PLATFORM_SIM_NODE);
const globewatch = require(process.env.GLOBEWATCH_NODE);
const { turnsUntil } = require('../../../testing/node/turns.js');

const START_ONCE = 'Start the Fn key monitor once, after the app is ready.';
const FN = 0x800000;
const SHIFT = 0x20000;
const CLOCK_START = 1000;  // seconds of uptime

// The user's input, as userInput takes it.
const input = {
  fnDown: (flags = 0) => ({ type: 12, flags: FN | flags, fields: { 9: 63 } }),
  fnUp: (flags = 0) => ({ type: 12, flags, fields: { 9: 63 } }),
  keyDown: (code) => ({ type: 10, fields: { 9: code } }),
  keyUp: (code) => ({ type: 11, fields: { 9: code } }),
  flags: (code, flags) => ({ type: 12, flags, fields: { 9: code } }),
  system: (subtype) => ({ type: 14, subtype }),
  // The system disables the tap, as after a callback that took too long.
  disable: (reason = 'timeout') => ({ disable: reason }),
};

function setUp({ trusted = true } = {}) {
  globewatch.stop();
  sim.reset();
  sim.setSharedApplicationExists(true);
  sim.setAccessibilityTrusted(trusted);
  sim.useVirtualClock(CLOCK_START);
}

// Starts the monitor with a callback that records [kind, uptime] pairs.
function startRecorder() {
  const reports = [];
  const thisValues = [];
  globewatch.start(function (kind, uptime) {
    reports.push([kind, uptime]);
    thisValues.push(this);
  });
  return { reports, thisValues };
}

function enter(...events) {
  for (const event of events) {
    if (event.disable) {
      sim.disableEventTaps(event.disable);
    } else {
      sim.userInput(event);
    }
    assert.ok(sim.settleEventTaps(), 'the tap did not handle the event');
  }
}

// What reached the session, in a form that reads in a table.
function describe(event) {
  const kinds = { 10: 'down', 11: 'up', 12: 'flags', 14: 'system' };
  let text = `${kinds[event.type] ?? event.type} ${event.type === 14 ? event.subtype : event.keyCode}`;
  if (event.type === 12) text += ` 0x${event.flags.toString(16)}`;
  return event.postedByTap ? `${text} (posted again)` : text;
}

function stream() {
  return sim.streamEvents().map(describe);
}

// Waits until `count` reports came, then a little longer for any extra one.
async function reportsAfter(recorder, count) {
  assert.ok(await turnsUntil(() => recorder.reports.length >= count), `${count} reports did not come`);
  await turnsUntil(() => false, 20);
  return recorder.reports;
}

module.exports = {
  sim, globewatch, START_ONCE, FN, SHIFT, CLOCK_START, input, setUp, startRecorder, enter, stream, reportsAfter,
  turnsUntil,
};
