'use strict';
// What calls into a Node-API module came to, as plain data that tests compare
// and that crosses back from a Worker thread: {returned} or, for a throw,
// {type, message, code}; a returned promise is awaited into {resolved} or,
// when it rejects, the outcome of a throw.
const { Worker } = require('node:worker_threads');

function thrown(e) {
  return { type: e.constructor.name, message: e.message, code: e.code };
}

function outcome(call) {
  try {
    return { returned: call() };
  } catch (e) {
    return thrown(e);
  }
}

async function settledOutcome(call) {
  const result = outcome(call);
  if (!(result.returned instanceof Promise)) return result;
  try {
    return { resolved: await result.returned };
  } catch (e) {
    return thrown(e);
  }
}

// Runs the calls in a new Worker thread, one after the other, and gives their
// outcomes by name. `prelude` is source that runs first (it requires what the
// calls use); each call is the source of one expression.
async function outcomesInWorker(prelude, calls) {
  const entries = Object.entries(calls).map(([name, call]) => `[${JSON.stringify(name)}, () => ${call}]`);
  const worker = new Worker(`
    const { parentPort } = require('node:worker_threads');
    ${thrown.toString()}
    ${outcome.toString()}
    ${settledOutcome.toString()}
    ${prelude}
    const calls = [${entries.join(', ')}];
    (async () => {
      const results = {};
      for (const [name, call] of calls) results[name] = await settledOutcome(call);
      parentPort.postMessage(results);
    })();
  `, { eval: true });
  // Listened for from the start: a Worker that ends before its message is
  // read hands over the message and its end in one turn.
  const exited = new Promise((resolve) => worker.once('exit', resolve));
  const result = await new Promise((resolve, reject) => {
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  await exited;
  return result;
}

module.exports = { outcome, settledOutcome, outcomesInWorker };
