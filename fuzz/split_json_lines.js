// Writes every line of a corpus file that holds one JSON string into a seed
// file of its own, so a corpus kept for another test seeds a fuzz target.
// Usage: node split_json_lines.js <corpus.txt> <output-dir>
'use strict';
const fs = require('fs');
const path = require('path');

const [corpus, out] = process.argv.slice(2);
fs.mkdirSync(out, {recursive: true});
let n = 0;
for (const line of fs.readFileSync(corpus, 'utf8').split('\n')) {
  if (!line.startsWith('"')) continue;
  fs.writeFileSync(path.join(out, String(n++)), JSON.parse(line));
}
