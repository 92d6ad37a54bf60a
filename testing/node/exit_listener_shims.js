'use strict';
// Pieces of child scripts for hosts that do odd things to process's "exit"
// listeners, and a look at the listener that retires the main queue as node
// really holds it.

// Goes first in a child script. Then `shown()` gives how many retire
// listeners node holds and whether one is first ("1 first"), whatever the
// host did to its event methods; a shim records what it wrapped in
// `wrapped`. A warning (MaxListenersExceededWarning) is printed by name.
const SHOW_RETIRE_LISTENERS = `
  const EventEmitter = require('node:events');
  const wrapped = new WeakMap();
  const unwrapped = (l) => wrapped.get(l) ?? l.listener ?? l;
  const shown = () => {
    const all = EventEmitter.prototype.rawListeners.call(process, 'exit').map(unwrapped);
    const ours = all.filter((l) => l.name === 'retireMainQueue');
    return \`\${ours.length} \${ours.length > 0 && all[0] === ours[0] ? 'first' : 'not first'}\`;
  };
  process.on('warning', (w) => console.log(w.name));
`;

// A shim that wraps every listener given to the methods of `target` (a
// script expression), as instrumentation does, without node's `.listener`
// back-pointer. Goes after SHOW_RETIRE_LISTENERS.
const wrappingShim = (target) => `
  for (const method of ['on', 'addListener', 'prependListener', 'once', 'prependOnceListener']) {
    const original = ${target}[method];
    ${target}[method] = function (event, listener) {
      const wrapper = function (...args) { return listener.apply(this, args); };
      wrapped.set(wrapper, listener);
      return original.call(this, event, wrapper);
    };
  }
`;

// A `process.listeners` that shows only the listeners the host added through
// `process.on`. Goes after SHOW_RETIRE_LISTENERS.
const FILTERING_SHIM = `
  const own = new Set();
  const { on, listeners } = EventEmitter.prototype;
  process.on = function (event, listener) { own.add(listener); return on.call(this, event, listener); };
  process.listeners = function (event) { return listeners.call(this, event).filter((l) => own.has(l)); };
`;

const THROWING_LISTENERS_SHIM = "process.listeners = () => { throw new Error('no listeners here'); };";

module.exports = { SHOW_RETIRE_LISTENERS, wrappingShim, FILTERING_SHIM, THROWING_LISTENERS_SHIM };
