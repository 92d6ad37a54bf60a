'use strict';
// A registered process never waits for Services: it ends on its own, or by
// process.exit, with messages still queued for JavaScript.
const test = require('node:test');
const assert = require('node:assert');
const { runScript } = require('../../../testing/node/child_script.js');

function run(ending) {
  return runScript(`
    const sim = require(process.env.PLATFORM_SIM_NODE);
    const shareline = require(process.env.SHARELINE_NODE);
    sim.setSharedApplicationExists(true);
    shareline.register(() => console.log('text'), () => console.log('files'));
    const answers = [sim.performService('sendText', [{ 'public.utf8-plain-text': 'queued' }])];
    for (let i = 0; i < 8; i++) {
      answers.push(sim.performService('sendFiles', [{ 'public.file-url': 'file:///tmp/' + i }]));
    }
    console.log(answers.every((a) => a.delivered && a.error === null));
    process.on('exit', () => console.log('exit'));
    ${ending}
  `, ending);
}

test('the process ends with the text and eight file lists still queued', () => {
  for (const ending of ['', 'process.exit(0);']) {
    // No callback ran before the end: the messages were still queued.
    assert.strictEqual(run(ending), 'true\nexit\n', ending);
  }
});
