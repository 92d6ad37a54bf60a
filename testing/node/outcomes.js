'use strict';
// What calls into a Node-API module came to, as plain data that tests compare
// and that crosses back from a Worker thread: {returned} or, for a throw,
// {type, message, code}.
const { Worker } = require('node:worker_threads');

function outcome(call) {
  try {
    return { returned: call() };
  } catch (e) {
    return { type: e.constructor.name, message: e.message, code: e.code };
  }
}

// Runs the calls in a new Worker thread and gives their outcomes by name.
// `prelude` is source that runs first (it requires what the calls use); each
// call is the source of one expression.
async function outcomesInWorker(prelude, calls) {
  const entries = Object.entries(calls).map(([name, call]) => `[${JSON.stringify(name)}, () => ${call}]`);
  const worker = new Worker(`
    const { parentPort } = require('node:worker_threads');
    ${outcome.toString()}
    ${prelude}
    const calls = [${entries.join(', ')}];
    parentPort.postMessage(Object.fromEntries(calls.map(([name, call]) => [name, outcome(call)])));
  `, { eval: true });
  const result = await new Promise((resolve, reject) => {
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  await new Promise((resolve) => worker.once('exit', resolve));
  return result;
}

module.exports = { outcome, outcomesInWorker };
