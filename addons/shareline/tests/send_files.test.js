'use strict';
// sendFiles: the paths of the items' file URLs, the refusal without any, and
// the queue of eight.
const test = require('node:test');
const assert = require('node:assert');
const { sim, TEXT_TYPE, FILE_URL_TYPE, ACCEPTED, registerRecorder, sendFiles, turnsUntil } =
  require('./services_fixture.js');

const NO_FILES = 'Select files to attach to Velto.';
const NOT_RECEIVED = 'Velto could not receive the selected files. Please try again.';

const received = registerRecorder();

async function delivered(count) {
  assert.ok(await turnsUntil(() => received.files.length >= count), 'the files callback was not called');
}

test('the paths of the items that hold file URLs reach the files callback in order', async () => {
  received.clear();
  const items = [
    { [FILE_URL_TYPE]: 'file:///Users/me/Report%202024.pdf' },
    { [TEXT_TYPE]: 'file:///not/a/file/url/item' },
    { [FILE_URL_TYPE]: 'https://example.com/page.html' },
    { [FILE_URL_TYPE]: 'file://localhost/private/tmp/' },
    { [FILE_URL_TYPE]: 'file:///tmp/not a url' },
    { 'public.png': Buffer.from([0x89, 0x50]), [FILE_URL_TYPE]: 'FILE:///Volumes/Disk/caf%C3%A9.txt' },
    { [FILE_URL_TYPE]: 'file://server' },
    { [FILE_URL_TYPE]: 'file:///bad%FFbyte' },
    { [FILE_URL_TYPE]: null },
    { [FILE_URL_TYPE]: 'file:///tmp/x?query#fragment' },
  ];
  assert.deepStrictEqual(sim.performService('sendFiles', items, { userData: 'ignored' }), ACCEPTED);
  await delivered(1);
  assert.deepStrictEqual(received.files, [['/Users/me/Report 2024.pdf', '/private/tmp', '/Volumes/Disk/caf\u00e9.txt', '/tmp/x']]);
  assert.deepStrictEqual(received.thisValues, [undefined]);
  assert.deepStrictEqual(received.texts, []);
});

test('without a file path the message is refused and nothing is sent', async () => {
  received.clear();
  const rows = [
    ['no items', []],
    ['text only', [{ [TEXT_TYPE]: 'notes.txt' }]],
    ['other schemes', [{ [FILE_URL_TYPE]: 'https://example.com/a' }, { [FILE_URL_TYPE]: 'mailto:me@example.com' }]],
    ['no path', [{ [FILE_URL_TYPE]: 'file://server' }]],
  ];
  for (const [name, items] of rows) {
    assert.deepStrictEqual(sim.performService('sendFiles', items), { delivered: true, error: NO_FILES }, name);
  }
  assert.deepStrictEqual(sim.performService('sendFiles', [], { errorSlot: false }), ACCEPTED);
  assert.deepStrictEqual(sendFiles(['file:///marker']), ACCEPTED);
  await delivered(1);
  assert.deepStrictEqual(received.files, [['/marker']]);
});

test('eight file lists may wait for JavaScript; a ninth is refused', async () => {
  received.clear();
  const lists = Array.from({ length: 8 }, (_, i) => [`file:///tmp/${i}`, `file:///tmp/${i}b`]);
  for (const urls of lists) assert.deepStrictEqual(sendFiles(urls), ACCEPTED);
  assert.deepStrictEqual(sendFiles(['file:///tmp/9']), { delivered: true, error: NOT_RECEIVED });
  await delivered(8);
  assert.deepStrictEqual(received.files, lists.map((urls) => urls.map((url) => url.slice('file://'.length))));
  // The text queue is a separate one.
  assert.deepStrictEqual(received.texts, []);
});
