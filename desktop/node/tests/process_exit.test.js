'use strict';
// deskpilot.node never keeps node alive: a script that observes once ends on
// its own, also with a preview stream still running.
const test = require('node:test');
const assert = require('node:assert');
const { runScript } = require('../../../testing/node/child_script.js');

const OBSERVE = JSON.stringify(JSON.stringify({
  observationId: 'o', scope: { kind: 'desktop' }, maxDepth: 1, maxElements: 10, maxStringCodeUnits: 80,
  treeBytes: 20000,
}));

test('a script that observes once ends on its own', () => {
  const stdout = runScript(`
    const deskpilot = require(process.env.DESKPILOT_NODE);
    deskpilot.observe(${OBSERVE}, 1).then(({ json }) => console.log(json));
  `);
  assert.strictEqual(stdout, '{"outcome":"permission_missing","missing":["accessibility"]}\n');
});

test('a script ends on its own with a preview stream still running', () => {
  const stdout = runScript(`
    const sim = require(process.env.PLATFORM_SIM_NODE);
    const deskpilot = require(process.env.DESKPILOT_NODE);
    sim.setAccessibilityTrusted(true);
    sim.setScreenRecordingAllowed(true);
    sim.addDisplay({ id: 1, x: 0, y: 0, width: 800, height: 600, pixelWidth: 800 });
    sim.addApplication({ pid: 10, localizedName: 'Editor', bundleIdentifier: 'com.example.editor', active: true,
      startTime: [200, 0] });
    sim.addWindow({ number: 11, pid: 10, x: 10, y: 10, width: 300, height: 200, title: 'Doc' });
    const window = sim.addElement(10);
    sim.setAttribute(window, 'AXRole', 'AXWindow');
    sim.setAttribute(window, 'AXTitle', 'Doc');
    sim.setAttribute(window, 'AXPosition', { point: [10, 10] });
    sim.setAttribute(window, 'AXSize', { size: [300, 200] });
    sim.setAttribute(window, 'AXMinimized', false);
    sim.setAttribute(sim.applicationElement(10), 'AXWindows', [{ element: window }]);
    (async () => {
      console.log(JSON.parse((await deskpilot.observe(${OBSERVE}, 1)).json).outcome);
      console.log(deskpilot.previewPin(JSON.stringify({ token: 't', observationId: 'o', windowId: 'w11' })));
      console.log((await deskpilot.previewStart('t', 2)).json);
      sim.settleQueues();
      console.log(sim.captureStreams().filter((s) => s.started && !s.stopped).length);
      console.log(deskpilot.previewFrame('t', 0).json);
    })();
  `);
  assert.strictEqual(stdout, 'ok\n{"retained":true}\n{"started":true}\n1\n{"state":"live","sequence":1}\n');
});
