'use strict';
// The Fn-key state machine: what the callback hears and what the rest of the
// system still sees of each sequence of keys.
const test = require('node:test');
const assert = require('node:assert');
const { sim, globewatch, FN, SHIFT, CLOCK_START, input, setUp, startRecorder, enter, stream, reportsAfter } =
  require('./fn_key_fixture.js');

const { fnDown, fnUp, keyDown, keyUp, flags, system, disable } = input;
const UPTIME = CLOCK_START * 1000;

const rows = [
  {
    name: 'Fn alone is swallowed, and so are the globe-key events after it up to their key-up',
    keys: [fnDown(), fnUp(), keyDown(179), keyDown(179), keyUp(179), keyUp(179), keyDown(179)],
    reports: ['down', 'up'],
    passed: ['up 179', 'down 179'],
  },
  {
    name: 'Fn with an arrow key: the press is posted again ahead of the arrow',
    keys: [fnDown(), keyDown(123), keyUp(123), fnUp(), keyDown(179)],
    reports: ['down', 'other', 'up'],
    passed: ['flags 63 0x800000 (posted again)', 'down 123', 'up 123', 'flags 63 0x0', 'down 179'],
  },
  {
    name: 'a second key while Fn is held is other input again, the press goes out once',
    keys: [fnDown(), keyDown(0), keyDown(1), fnUp()],
    reports: ['down', 'other', 'other', 'up'],
    passed: ['flags 63 0x800000 (posted again)', 'down 0', 'down 1', 'flags 63 0x0'],
  },
  {
    name: 'Fn pressed while shift is held passes at once',
    keys: [flags(56, SHIFT), fnDown(SHIFT), fnUp(SHIFT)],
    reports: ['down', 'other', 'up'],
    passed: ['flags 56 0x20000', 'flags 63 0x820000', 'flags 63 0x20000'],
  },
  {
    name: 'Fn pressed while a letter key is down passes at once',
    keys: [keyDown(0), fnDown(), fnUp()],
    reports: ['down', 'other', 'up'],
    passed: ['down 0', 'flags 63 0x800000', 'flags 63 0x0'],
  },
  {
    name: 'shift pressed after Fn is other input',
    keys: [fnDown(), flags(56, FN | SHIFT), fnUp(SHIFT)],
    reports: ['down', 'other', 'up'],
    passed: ['flags 63 0x800000 (posted again)', 'flags 56 0x820000', 'flags 63 0x20000'],
  },
  {
    name: 'a media key while Fn is held is other input',
    keys: [fnDown(), system(8), fnUp()],
    reports: ['down', 'other', 'up'],
    passed: ['flags 63 0x800000 (posted again)', 'system 8', 'flags 63 0x0'],
  },
  {
    name: 'another system-defined event while Fn is held is not',
    keys: [fnDown(), system(7), fnUp()],
    reports: ['down', 'up'],
    passed: ['system 7'],
  },
  {
    name: 'a key-up while Fn is held is not other input',
    keys: [fnDown(), keyUp(0), fnUp()],
    reports: ['down', 'up'],
    passed: ['up 0'],
  },
  {
    name: 'events without Fn held pass unreported',
    keys: [keyDown(0), keyUp(0), system(8), flags(56, SHIFT), keyDown(179)],
    reports: [],
    passed: ['down 0', 'up 0', 'system 8', 'flags 56 0x20000', 'down 179'],
  },
  {
    name: 'a flag change that leaves Fn as it was passes unreported',
    keys: [fnDown(), fnDown(), fnUp(), fnUp()],
    reports: ['down', 'up'],
    passed: ['flags 63 0x800000', 'flags 63 0x0'],
  },
  {
    name: 'a disabled tap starts over: the swallowed press is gone and the Fn release is not reported',
    keys: [fnDown(), disable(), fnUp(), keyDown(179)],
    reports: ['down', 'other'],
    passed: ['flags 63 0x0', 'down 179'],
  },
  {
    name: 'disabled by user input while dropping globe-key events, the globe key passes again',
    keys: [fnDown(), fnUp(), disable('userInput'), keyDown(179), fnDown(), keyDown(2)],
    reports: ['down', 'up', 'other', 'down', 'other'],
    passed: ['down 179', 'flags 63 0x800000 (posted again)', 'down 2'],
  },
];

test('the state-machine table', async () => {
  for (const row of rows) {
    setUp();
    const recorder = startRecorder();
    enter(...row.keys);
    const reports = await reportsAfter(recorder, row.reports.length);
    assert.deepStrictEqual(reports.map(([kind]) => kind), row.reports, row.name);
    assert.deepStrictEqual(stream(), row.passed, row.name);
    // The tap is still there and enabled, also after the system disabled it.
    assert.deepStrictEqual(sim.eventTaps().map((tap) => [tap.enabled, tap.mask, tap.listenOnly, tap.placement]),
      [[true, 0x5C00, false, 'head']], row.name);
    globewatch.stop();
  }
});

test('the callback gets the kind and the uptime in milliseconds, with undefined as this', async () => {
  setUp();
  const recorder = startRecorder();
  enter(fnDown());
  sim.advanceClock(0.25);
  enter(keyDown(123));
  sim.advanceClock(1.5);
  enter(fnUp());
  await reportsAfter(recorder, 3);
  assert.deepStrictEqual(recorder.reports, [['down', UPTIME], ['other', UPTIME + 250], ['up', UPTIME + 1750]]);
  assert.deepStrictEqual(recorder.thisValues, [undefined, undefined, undefined]);
  globewatch.stop();
});
