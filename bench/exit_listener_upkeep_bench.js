'use strict';
// What the upkeep of the main queue's "exit" listener costs an attaching
// call, measured on typeover.restoreClipboard() with nothing to restore:
// - with 1,000 host "exit" listeners against none, batches alternating in
//   one process: the ratio per call should stay near 1;
// - under a shim that wraps every listener it is given, in a child: the last
//   tenth of 100,000 calls against the first tenth, batch by batch: the
//   100,000th call should cost what the first did.
//
// usage: node bench/exit_listener_upkeep_bench.js build/addons/typeover/typeover.node [rounds]   (default 30)

const { spawnSync } = require('node:child_process');
const path = require('node:path');

const [moduleArgument, roundsArgument] = process.argv.slice(2);
const modulePath = moduleArgument && path.resolve(moduleArgument);
if (!modulePath) {
  console.error('usage: node bench/exit_listener_upkeep_bench.js path/to/typeover.node [rounds]');
  process.exit(2);
}
const rounds = Number(roundsArgument ?? 30);
const BATCH = 2000;

function spread(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const rank = (p) => sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(p * sorted.length) - 1))];
  return { median: rank(0.5), p10: rank(0.1), p90: rank(0.9) };
}

function print(label, { median, p10, p90 }, unit) {
  const f = (v) => v.toFixed(3);
  console.log(`${label.padEnd(44)}${f(median)}  [${f(p10)} .. ${f(p90)}] ${unit}`);
}

// Microseconds per call over one batch.
function batchMicroseconds(call) {
  const start = process.hrtime.bigint();
  for (let i = 0; i < BATCH; i += 1) call();
  return Number(process.hrtime.bigint() - start) / 1000 / BATCH;
}

// The child: the wrapping shim, then batches of calls; prints microseconds
// per call of each batch as JSON.
if (process.env.UPKEEP_BENCH_CHILD) {
  const EventEmitter = require('node:events');
  for (const method of ['on', 'addListener', 'prependListener', 'once', 'prependOnceListener']) {
    const original = EventEmitter.prototype[method];
    EventEmitter.prototype[method] = function (event, listener) {
      return original.call(this, event, function (...args) { return listener.apply(this, args); });
    };
  }
  const typeover = require(modulePath);
  const batches = [];
  for (let i = 0; i < 50; i += 1) batches.push(batchMicroseconds(() => typeover.restoreClipboard()));
  console.log(JSON.stringify(batches));
  process.exit(0);
}

const typeover = require(modulePath);
const call = () => typeover.restoreClipboard();
for (let i = 0; i < 5; i += 1) batchMicroseconds(call);  // warm up
process.setMaxListeners(0);
const hostListeners = Array.from({ length: 1000 }, () => () => {});
const none = [];
const many = [];
for (let round = 0; round < rounds; round += 1) {
  const withMany = () => {
    for (const l of hostListeners) process.on('exit', l);
    many.push(batchMicroseconds(call));
    for (const l of hostListeners) process.removeListener('exit', l);
  };
  const withNone = () => none.push(batchMicroseconds(call));
  if (round % 2 === 0) { withNone(); withMany(); } else { withMany(); withNone(); }
}
print('call, no host "exit" listeners', spread(none), 'us');
print('call, 1,000 host "exit" listeners', spread(many), 'us');
print('ratio 1,000 listeners / none', spread(many.map((m, i) => m / none[i])), '');

const child = spawnSync(process.execPath, [__filename, modulePath], {
  env: { ...process.env, UPKEEP_BENCH_CHILD: '1' }, encoding: 'utf8',
});
if (child.status !== 0) {
  console.error(child.stderr);
  process.exit(1);
}
const batches = JSON.parse(child.stdout);
const first = batches.slice(0, 5);
const last = batches.slice(-5);
print('wrapping shim, calls 1 to 10,000', spread(first), 'us');
print('wrapping shim, calls 90,001 to 100,000', spread(last), 'us');
print('ratio last / first', spread(last.map((l, i) => l / first[i])), '');
