'use strict';
// sendText: what reaches the text callback, the size and emptiness checks,
// and the queue of one.
const test = require('node:test');
const assert = require('node:assert');
const { sim, TEXT_TYPE, ACCEPTED, registerRecorder, sendText, turnsUntil } = require('./services_fixture.js');

const TOO_LARGE = 'The selection is too large to transfer. Select less text and try again.';
const NO_TEXT = 'Select some text to send to Velto.';
const NOT_RECEIVED = 'Velto could not receive the selected text. Please try again.';

const received = registerRecorder();

async function delivered(count) {
  assert.ok(await turnsUntil(() => received.texts.length >= count), 'the text callback was not called');
}

// After a refusal: sends a marker and waits for it, so that anything queued
// before would have arrived first.
async function drain() {
  assert.deepStrictEqual(sendText('marker'), ACCEPTED);
  assert.ok(await turnsUntil(() => received.texts.at(-1) === 'marker'), 'the marker did not arrive');
}

test('the selection reaches the text callback untrimmed, with undefined as this', async () => {
  received.clear();
  const text = '  leading blanks\n\tcaf\u00e9 \u{1F600}\u0000 trailing \n';
  assert.deepStrictEqual(sendText(text, { userData: 'ignored' }), ACCEPTED);
  await delivered(1);
  assert.deepStrictEqual(received.texts, [text]);
  assert.deepStrictEqual(received.thisValues, [undefined]);
  assert.deepStrictEqual(received.files, []);
});

test('up to 1048576 UTF-16 code units are sent; more are refused before anything else', async () => {
  const rows = [
    ['1048576 units', 'a'.repeat(1048576), null],
    ['1048577 units', 'a'.repeat(1048577), TOO_LARGE],
    ['524288 characters of two units each', '\u{1F600}'.repeat(524288), null],
    ['one unit more', '\u{1F600}'.repeat(524288) + 'a', TOO_LARGE],
    ['1048577 blanks', ' '.repeat(1048577), TOO_LARGE],
  ];
  for (const [name, text, error] of rows) {
    received.clear();
    assert.deepStrictEqual(sendText(text), { delivered: true, error }, name);
    if (error) {
      await drain();
      assert.deepStrictEqual(received.texts, ['marker'], name);
    } else {
      await delivered(1);
      assert.ok(received.texts.length === 1 && received.texts[0] === text, name);
    }
  }
});

test('no text, or only white space and line breaks, is refused and nothing is sent', async () => {
  received.clear();
  const rows = [
    ['no items', []],
    ['no text type', [{ 'public.html': '<b>x</b>' }]],
    ['text type without data', [{ [TEXT_TYPE]: null }]],
    ['bytes that are not UTF-8', [{ [TEXT_TYPE]: Buffer.from([0x61, 0xff]) }]],
    ['empty', [{ [TEXT_TYPE]: '' }]],
    ['ASCII blanks', [{ [TEXT_TYPE]: ' \t\n\v\f\r ' }]],
    ['other blanks and breaks', [{ [TEXT_TYPE]: '\u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000' }]],
  ];
  for (const [name, items] of rows) {
    assert.deepStrictEqual(sim.performService('sendText', items), { delivered: true, error: NO_TEXT }, name);
  }
  // Without a place for the error text the refusal is silent.
  assert.deepStrictEqual(sendText('  ', { errorSlot: false }), ACCEPTED);
  await drain();
  assert.deepStrictEqual(received.texts, ['marker']);
});

test('format characters are not white space', async () => {
  for (const text of ['\u200b', '\ufeff']) {
    received.clear();
    assert.deepStrictEqual(sendText(text), ACCEPTED);
    await delivered(1);
    assert.deepStrictEqual(received.texts, [text]);
  }
});

test('a selection sent while the one before is still queued is refused', async () => {
  received.clear();
  assert.deepStrictEqual(sendText('first'), ACCEPTED);
  assert.deepStrictEqual(sendText('second'), { delivered: true, error: NOT_RECEIVED });
  assert.deepStrictEqual(sendText('third', { errorSlot: false }), ACCEPTED);
  await delivered(1);
  assert.deepStrictEqual(sendText('fourth'), ACCEPTED);
  await delivered(2);
  assert.deepStrictEqual(received.texts, ['first', 'fourth']);
});
