'use strict';
// deskpilot.node in a Worker thread: its functions answer there as on the
// main thread, while the main thread serves the main queue; the watch on the
// user's input stays on the main thread.
const test = require('node:test');
const assert = require('node:assert');
const { outcomesInWorker } = require('../../../testing/node/outcomes.js');
const { sim, deskpilot, observeRequest, observed } = require('./desktop_fixture.js');

test('a Worker thread loads the module and runs its functions', async () => {
  await observed();
  deskpilot.stopInputWatch();
  const result = await outcomesInWorker('const deskpilot = require(process.env.DESKPILOT_NODE);', {
    abi: 'deskpilot.abi',
    keys: 'Object.keys(deskpilot).length',
    capabilities: 'deskpilot.capabilities()',
    badArguments: 'deskpilot.observe(1, 1)',
    observe: `deskpilot.observe(${JSON.stringify(observeRequest('fromWorker'))}, 50)
      .then((a) => JSON.parse(a.json).outcome)`,
    tile: `deskpilot.windowAction(${JSON.stringify(JSON.stringify(
      { observationId: 'o', windowId: 'w11', action: 'tile_window', layout: 'left' }))}, 51)`,
    inputState: 'typeof deskpilot.inputState()',
    stopInputWatch: 'deskpilot.stopInputWatch()',
  });
  assert.deepStrictEqual(result, {
    abi: { returned: 13 },
    keys: { returned: Object.keys(deskpilot).length },
    capabilities: { returned: '{"accessibility":true,"screenRecording":true}' },
    badArguments: { type: 'TypeError', message: 'Expected (string, number)', code: undefined },
    observe: { resolved: 'ok' },
    tile: { resolved: { json: '{"outcome":"ok","bounds":{"x":0,"y":25,"width":720,"height":875}}' } },
    inputState: { returned: 'string' },
    stopInputWatch: { returned: undefined },
  });
  // The observation the Worker made is the process's own.
  assert.deepStrictEqual(JSON.parse(deskpilot.previewPin(JSON.stringify({ token: 't', observationId: 'fromWorker',
    windowId: 'w11' }))), { retained: true });
  // Off the main thread the input state starts no watch.
  assert.deepStrictEqual(sim.eventMonitors(), []);
  assert.deepStrictEqual(sim.runLoopTimers(), []);
});
