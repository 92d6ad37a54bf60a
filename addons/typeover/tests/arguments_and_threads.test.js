'use strict';
// The module's shape, its argument errors, its refusal of other threads, and
// a process that pastes and ends on its own.
const test = require('node:test');
const assert = require('node:assert');
const { runChild, runScript } = require('../../../testing/node/child_script.js');
const { outcome, outcomesInWorker } = require('../../../testing/node/outcomes.js');
const { sim, typeover, setUp, pasteboard, advance } = require('./desktop_fixture.js');

const PASTE_ARGS = 'Text to paste and a focus token are required.';
const WATCH_ARGS = 'Pass whether to watch apps.';
const MAIN_THREAD = 'Call the paste helper from the main thread.';

test('the module exports its four functions in order', () => {
  assert.deepStrictEqual(Object.keys(typeover), ['paste', 'restoreClipboard', 'captureFocus', 'watchApps']);
});

test('bad arguments throw a TypeError without code and touch nothing', () => {
  setUp();
  const { token } = typeover.captureFocus();
  const count = sim.pasteboardChangeCount();
  const rows = [
    [() => typeover.paste(), PASTE_ARGS],
    [() => typeover.paste('text'), PASTE_ARGS],
    [() => typeover.paste('text', token, 1), PASTE_ARGS],
    [() => typeover.paste(1, token), PASTE_ARGS],
    [() => typeover.paste('text', String(token)), PASTE_ARGS],
    [() => typeover.paste('text', null), PASTE_ARGS],
    [() => typeover.paste(new String('text'), token), PASTE_ARGS],
    [() => typeover.paste('text', BigInt(token)), PASTE_ARGS],
    [() => typeover.watchApps(), WATCH_ARGS],
    [() => typeover.watchApps('yes'), WATCH_ARGS],
    [() => typeover.watchApps(1), WATCH_ARGS],
    [() => typeover.watchApps(true, false), WATCH_ARGS],
  ];
  for (const [call, message] of rows) {
    assert.deepStrictEqual(outcome(call), { type: 'TypeError', message, code: undefined }, call.toString());
  }
  assert.strictEqual(sim.pasteboardChangeCount(), count);
  assert.deepStrictEqual(sim.postedEvents(), []);
  assert.deepStrictEqual(sim.writes(), []);
});

test('arguments of restoreClipboard and captureFocus are ignored', () => {
  setUp();
  const capture = typeover.captureFocus('ignored', 1);
  assert.ok(capture);
  assert.strictEqual(typeover.paste('x', capture.token), 'pasted');
  assert.strictEqual(typeover.restoreClipboard(false, {}), undefined);
  assert.strictEqual(pasteboard()[0]['public.utf8-plain-text'], 'user text');
});

test('every function refuses a Worker thread before it looks at its arguments', async () => {
  setUp();
  const count = sim.pasteboardChangeCount();
  const result = await outcomesInWorker('const typeover = require(process.env.TYPEOVER_NODE);', {
    paste: 'typeover.paste()',
    pasteWithArguments: "typeover.paste('text', 1)",
    restoreClipboard: 'typeover.restoreClipboard()',
    captureFocus: 'typeover.captureFocus()',
    watchApps: "typeover.watchApps('not a boolean')",
  });
  const refused = { type: 'Error', message: MAIN_THREAD, code: undefined };
  assert.deepStrictEqual(result, {
    paste: refused, pasteWithArguments: refused, restoreClipboard: refused, captureFocus: refused, watchApps: refused,
  });
  assert.strictEqual(sim.pasteboardChangeCount(), count);
  assert.deepStrictEqual(sim.calls(), []);
  assert.deepStrictEqual(sim.writes(), []);
  assert.deepStrictEqual(sim.postedEvents(), []);
});

// A child process that asks the stand-in to print the pasteboard at the end
// (`print` calls one of its printers), loads typeover as `load` says (as
// `captor` and `paster`), pastes 'theirs' over the user's 'mine' and then
// runs `ending`. It prints the paste's outcome.
const LOAD_ONCE = 'const captor = require(process.env.TYPEOVER_NODE); const paster = captor;';
const pasteThen = (ending, { print = 'printPasteboardAtExit()', load = LOAD_ONCE } = {}) => `
  const sim = require(process.env.PLATFORM_SIM_NODE);
  sim.${print};
  ${load}
  sim.setAccessibilityTrusted(true);
  sim.setKeyboardLayout('current', { us: true });
  sim.addApplication({ pid: 4242, active: true });
  const app = sim.applicationElement(4242);
  const field = sim.addElement(4242);
  sim.setAttribute(field, 'AXRole', 'AXTextField');
  sim.setAttribute(app, 'AXFocusedUIElement', { element: field });
  sim.pasteboardWrite([{ 'public.utf8-plain-text': 'mine' }]);
  const { token } = captor.captureFocus();
  console.log(paster.paste('theirs', token));
  ${ending}
`;
const PRINT_PASTED = "process.on('exit', () => console.log(sim.pasteboardItems()[0]['public.utf8-plain-text'].toString()));";

test('a process that pastes and ends within 600 ms gets the user\'s pasteboard back as node tears down', () => {
  // It ends long before the 600 ms restore: the pasted text is still in place
  // when it says it exits. The environment's clean-up hook puts the user's
  // back before the process's own exit: the count shows one clear for the
  // paste and one for the restore.
  assert.strictEqual(runScript(pasteThen(PRINT_PASTED, { print: 'printPasteboardAtTeardown()' })),
    'pasted\ntheirs\n3 mine\n');
});

test('a process that pastes and exits at once puts the user\'s pasteboard back', () => {
  // Neither ending tears the environment down: the process's exit restores.
  for (const [ending, status] of [['process.exit(0);', 0], ["throw new Error('the host failed');", 1]]) {
    const child = runChild(pasteThen(ending));
    assert.deepStrictEqual({ status: child.status, stdout: child.stdout }, { status, stdout: 'pasted\nmine\n' }, ending);
  }
});

test('a module loaded twice in one process shares one paste state and restores once', async (t) => {
  const LOADED_TWICE = "if (captor === paster || typeof paster.paste !== 'function') process.exit(5);";
  const rows = [
    {
      name: 'require after the cache was cleared',
      load: `const captor = require(process.env.TYPEOVER_NODE);
        delete require.cache[require.resolve(process.env.TYPEOVER_NODE)];
        const paster = require(process.env.TYPEOVER_NODE);`,
    },
    {
      name: 'process.dlopen of the file twice',
      load: `const modules = [{ exports: {} }, { exports: {} }];
        for (const m of modules) process.dlopen(m, process.env.TYPEOVER_NODE);
        const [captor, paster] = modules.map((m) => m.exports);`,
    },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      // The focus captured through one load is the one the other pastes into.
      const stdout = runScript(pasteThen(`${LOADED_TWICE} ${PRINT_PASTED}`,
        { print: 'printPasteboardAtTeardown()', load: row.load }));
      assert.strictEqual(stdout, 'pasted\ntheirs\n3 mine\n');
    });
    // Neither ending tears the environment down: the process's exit restores,
    // once (one clear for the paste, one for the restore).
    for (const [ending, status] of [['process.exit(0);', 0], ["throw new Error('the host failed');", 1]]) {
      await t.test(`${row.name}, ending by ${ending}`, () => {
        const child = runChild(pasteThen(`${LOADED_TWICE} ${ending}`,
          { print: 'printPasteboardAtExit(true)', load: row.load }));
        assert.deepStrictEqual({ status: child.status, stdout: child.stdout }, { status, stdout: 'pasted\n3 mine\n' });
      });
    }
  }
});

test('a Worker that loaded the module and ended leaves the main thread\'s restore to its time', async () => {
  setUp();
  const { token } = typeover.captureFocus();
  assert.strictEqual(typeover.paste('theirs', token), 'pasted');
  assert.deepStrictEqual(await outcomesInWorker('const typeover = require(process.env.TYPEOVER_NODE);', {
    loaded: 'Object.keys(typeover).length',
  }), { loaded: { returned: 4 } });
  assert.strictEqual(pasteboard()[0]['public.utf8-plain-text'], 'theirs');
  await advance(0.6);
  assert.strictEqual(pasteboard()[0]['public.utf8-plain-text'], 'user text');
});
