// Compares our parser's results with node's own URL class.
// Usage: node node_url_oracle.js <results.json>
// Each result: {input, ok, scheme, host, port, href}; host and port are ""
// when absent, as node reports them. Prints one line per disagreement and
// "checked <n>" at the end.
'use strict';
const fs = require('fs');

const results = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
let mismatches = 0;
for (const ours of results) {
  let theirs;
  try {
    const url = new URL(ours.input);
    theirs = {ok: true, scheme: url.protocol.slice(0, -1), host: url.hostname, port: url.port, href: url.href};
  } catch (e) {
    theirs = {ok: false};
  }
  const fields = theirs.ok && ours.ok ? ['scheme', 'host', 'port', 'href'] : ['ok'];
  const differing = fields.filter((field) => theirs[field] !== ours[field]);
  if (theirs.ok !== ours.ok || differing.length > 0) {
    ++mismatches;
    console.log('MISMATCH ' + JSON.stringify(ours.input) + ' ours=' + JSON.stringify(ours) +
                ' node=' + JSON.stringify(theirs));
  }
}
console.log('checked ' + results.length);
process.exitCode = mismatches === 0 ? 0 : 1;
