'use strict';
// Turns of the event loop until `done()` holds: the main queue and calls
// queued for JavaScript run between them. Gives whether `done()` came to hold.
async function turnsUntil(done, turns = 1000) {
  for (let i = 0; i < turns && !done(); i++) {
    await new Promise((resolve) => setImmediate(resolve));
  }
  return done();
}

module.exports = { turnsUntil };
