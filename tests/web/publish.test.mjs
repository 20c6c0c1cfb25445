// A set published with shltool web and served alone, as a static host serves the folder: the
// demo plays from the menu through its game and end screen to the closing screen; a DOS game
// gets its arguments exactly as the terminal edition passes them, keys and a screen; what a
// page cannot start is named; and shltool web refuses what it must.
import { readFile, rm, writeFile, mkdir, readdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { serve } from '../../scripts/serve-web.mjs';
import { assertAccessible } from './axe.mjs';
import {
  DEMO, MENU, TOKEN, cellsOf, copyDemo, openShell, press, publish, sharedForTests, withDosProgram,
} from './harness.mjs';

const shared = sharedForTests();
/// The emulator starts and ends in about a second; CI machines are loaded.
const DOS_TIMEOUT = 90000;

/// A copy of the demo set in a folder of the test's scratch folder, changed by change(folder).
async function demoSet(name, change = async () => {}) {
  const folder = path.join(shared.dir, name);
  await copyDemo(folder);
  await change(folder);
  return folder;
}

/// Publishes set, serves the folder alone, opens the page (at query) once the shell waits;
/// {page, requests (the paths asked for), close}.
async function openPublished(set, { query = '', beforeLoad, flags = [] } = {}) {
  const out = `${set}-site`;
  const published = await publish(set, out, ...flags);
  assert.equal(published.code, 0, published.stderr);
  const server = await serve([{ prefix: '/', folder: out }]);
  const requests = [];
  const page = await openShell(shared.browser, server.url + query, {
    beforeLoad: async (p) => {
      p.on('request', (request) => requests.push(new URL(request.url()).pathname));
      if (beforeLoad) await beforeLoad(p);
    },
  });
  return { page, requests, out, close: () => Promise.all([page.close(), server.close()]) };
}

/// The expected screen of a fatal message: light grey on black, the text from the top left.
function messageCells(text) {
  const cells = new Uint8Array(4000);
  for (let i = 0; i < 2000; ++i) {
    cells[i * 2] = i < text.length ? text.charCodeAt(i) : 0x20;
    cells[i * 2 + 1] = 0x07;
  }
  return cells;
}

function assertCells(actual, expected, what) {
  const differing = [];
  for (let cell = 0; cell < 2000; ++cell) {
    if (actual[cell * 2] !== expected[cell * 2] || actual[cell * 2 + 1] !== expected[cell * 2 + 1]) {
      differing.push(`(${(cell % 80) + 1},${Math.floor(cell / 80) + 1}) ${actual[cell * 2]}/${actual[cell * 2 + 1]} ` +
        `expected ${expected[cell * 2]}/${expected[cell * 2 + 1]}`);
    }
  }
  assert.equal(differing.length, 0, `${what}: ${differing.length} cells differ:\n${differing.slice(0, 12).join('\n')}`);
}

/// Presses key and waits until the program it hands over to (the runs' count-th) waits for a key.
async function pressToRun(page, key, count) {
  await page.keyboard.press(key);
  await page.waitForFunction((n) => textshell.runs.length === n && textshell.state === 'waiting', {}, count);
}

const settled = (page, state) => page.waitForFunction((s) => textshell.state === s, { timeout: DOS_TIMEOUT }, state);

describe('the demo published with shltool web', () => {
  it('plays from the menu through the game and the end screen to the closing screen, and starts again', async () => {
    const { page, requests, close } = await openPublished(await demoSet('demo'));
    try {
      assert.ok((await page.evaluate(() => textshell.rowText(25))).includes(MENU));
      const beforeGame = [...requests];
      assert.ok(!beforeGame.some((p) => p.includes('LANTERN.EXE.')), 'the game is loaded only when it starts');

      // The game, built for the web, with the argv the shell built.
      await pressToRun(page, '5', 2);
      assert.deepEqual(await page.evaluate(() => textshell.runs), ['START', 'LANTERN.EXE']);
      assert.deepEqual(await page.evaluate(() => textshell.handOvers), [{ path: 'LANTERN.EXE', argv: ['LANTERN.EXE', TOKEN, '/NODR'] }]);
      const title = await page.evaluate(() => [10, 11, 12].map((row) => textshell.rowText(row)));
      assert.equal(title[0].slice(4, 40), 'Arguments received from the shell: 2');
      assert.equal(title[1].slice(4, 8 + TOKEN.length + 2), `   1  ${TOKEN}`);
      assert.equal(title[2].slice(4, 15), '   2  /NODR');

      // Esc leaves the game for the end-screen viewer, which shows ENDSCN.SCN as it is.
      await pressToRun(page, 'Escape', 3);
      assert.deepEqual(await page.evaluate(() => textshell.runs), ['START', 'LANTERN.EXE', 'LOADSCN.EXE']);
      assert.deepEqual((await page.evaluate(() => textshell.handOvers))[1],
        { path: 'LOADSCN.EXE', argv: ['LOADSCN.EXE', 'LAST.SHL', 'ENDSCN.SCN'] });
      const endScreen = (await readFile(path.join(DEMO, 'ENDSCN.SCN'))).subarray(7, 4007);
      assertCells(await cellsOf(page), endScreen, 'the end screen');

      // A key: the farewell line over row 24, and the viewer ends; the closing screen.
      await press(page, 'Enter');
      assert.equal(await page.evaluate(() => textshell.state), 'ended');
      const farewell = (await readFile(path.join(DEMO, 'LAST.SHL'), 'latin1')).split(/\r?\n/)[0];
      const expected = Uint8Array.from(endScreen);
      for (let x = 0; x < 80; ++x) {
        expected[(23 * 80 + x) * 2] = x < farewell.length ? farewell.charCodeAt(x) : 0x20;
        expected[(23 * 80 + x) * 2 + 1] = 0x07;
      }
      assertCells(await cellsOf(page), expected, 'the end screen and its farewell');
      assert.deepEqual(await page.evaluate(() => textshell.endings), [0]);
      assert.equal(await page.$eval('#ended', (bar) => bar.hidden), false);
      assert.equal(await page.$eval('#ended-message', (line) => line.textContent), 'The end screen has closed.');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
      await assertAccessible(page, 'the closing screen');
      // Named for the game, from NAME.SHL.
      assert.deepEqual(await page.evaluate(() => [document.title, document.querySelector('h1').textContent]),
        ['LANTERN', 'LANTERN']);

      // Start again: the shell's menu, afresh.
      const waits = await page.evaluate(() => textshell.waits);
      await page.click('#restart');
      await page.waitForFunction((w) => textshell.state === 'waiting' && textshell.waits > w, {}, waits);
      assert.ok((await page.evaluate(() => textshell.rowText(25))).includes(MENU));
      assert.equal(await page.$eval('#ended', (bar) => bar.hidden), true);
      assert.ok(!requests.some((p) => p.includes('emulators/')), 'no emulator in a set without a DOS program');
      assert.deepEqual(page.errors, []);
    } finally {
      await close();
    }
  });
});

describe('the published page on its way to the first menu', () => {
  it('has the set\'s start files preloaded with its own, and fetches no file twice', async () => {
    const fetched = [];
    const { page, close } = await openPublished(await demoSet('preloaded'), {
      beforeLoad: async (p) => {
        // Without the cache a file the page asks for again goes over the network again.
        await p.setCacheEnabled(false);
        p.on('request', (request) => fetched.push({
          file: decodeURIComponent(new URL(request.url()).pathname.slice(1)), by: request.initiator()?.type,
          type: request.resourceType(),
        }));
      },
    });
    try {
      assert.ok((await page.evaluate(() => textshell.rowText(25))).includes(MENU));
      // The browser's own fetches (the tab's icon, and the same icon for the app manifest) are
      // not the page's.
      const files = fetched.filter((f) => f.type !== 'other').map((f) => f.file);
      assert.deepEqual(files.filter((file, i) => files.indexOf(file) !== i), [], `fetched: ${files.join(' ')}`);
      // The menu's screen needs every one of these: asked for by the page's head, not by its
      // program once started.
      const start = ['BKGND.SHL', 'MENU.SHL', 'PRODUCTS.SHL', 'INSTRUCT.SHL', 'QUICK.SHL', 'ORDER.SHL', 'NAME.SHL'];
      for (const file of start) {
        assert.deepEqual(fetched.filter((f) => f.file === file).map((f) => f.by), ['parser'], file);
      }
    } finally {
      await close();
    }
  });
});

/// The command tail that the DOS program wrote to TAIL.OUT on C:: its length byte, the text,
/// the CR, checked whole.
async function tailOf(page) {
  const bytes = Buffer.from(await page.evaluate(() => textshell.dosReadFile('TAIL.OUT')));
  assert.equal(bytes.at(-1), 0x0d);
  assert.equal(bytes[0], bytes.length - 2);
  return bytes.subarray(1, -1);
}

/// The command tail the terminal edition passes: every argument after a space, then the token
/// and /NODR.
function terminalTail(args) {
  return Buffer.from([...args, TOKEN, '/NODR'].map((arg) => ` ${arg}`).join(''), 'utf8');
}

describe('a DOS game', () => {
  const cases = [
    { what: 'arguments in the address', args: ['one', 'two  words', '100%', '%PATH%', '%%', 'say "hi', "it's", 'café'] },
    { what: 'arguments from the embedding page', args: ['from', 'the page', '50%'], embedded: true },
    { what: 'all 126 characters of a DOS command tail', args: ['a'.repeat(60), 'b'.repeat(57 - TOKEN.length)] },
  ];
  for (const c of cases) {
    it(`gets the terminal edition's command tail: ${c.what}`, async () => {
      const set = await demoSet(`tail-${cases.indexOf(c)}`, withDosProgram('TAILEXE.EXE', 'LANTERN.EXE'));
      const query = c.embedded ? '' : `?${c.args.map((a) => `args=${encodeURIComponent(a)}`).join('&')}`;
      const beforeLoad = c.embedded
        ? (p) => p.evaluateOnNewDocument((args) => { window.textshellConfig = { args }; }, c.args) : undefined;
      const { page, requests, close } = await openPublished(set, { query, beforeLoad });
      try {
        assert.ok(!requests.some((p) => p.includes('emulators/') || p.endsWith('dos.js')), 'the emulator waits for a DOS program');
        await page.keyboard.press('5');
        await settled(page, 'ended');
        assert.deepEqual(await tailOf(page), terminalTail(c.args));
        assert.deepEqual(await page.evaluate(() => textshell.endings), [null]);
        assert.equal(await page.$eval('#ended-message', (line) => line.textContent), 'LANTERN.EXE has ended.');
        assert.ok(requests.includes('/emulators/wdosbox.wasm'));
        assert.deepEqual(page.errors, []);
      } finally {
        await close();
      }
    });
  }

  const unpassable = (shown) => `SHELL ERROR : DOSBox cannot pass the argument "${shown}" to LANTERN.EXE unchanged.`;
  for (const [what, argument, message] of [
    ['a>b', 'a>b', unpassable('a>b')], ['x|y', 'x|y', unpassable('x|y')], ['a line end', 'line\nend', unpassable('line^Jend')],
    ['an empty argument', '', unpassable('')],
    ['a line past 126 characters', 'a'.repeat(116 - TOKEN.length),
      'SHELL ERROR : The arguments for LANTERN.EXE do not fit in DOS\'s command line of 126 characters.']]) {
    it(`refuses ${what} with the terminal edition's message`, async () => {
      const set = await demoSet(`refused-${what.replace(/\W/g, '')}`, withDosProgram('TAILEXE.EXE', 'LANTERN.EXE'));
      const { page, requests, close } = await openPublished(set, { query: `?args=ok&args=${encodeURIComponent(argument)}` });
      try {
        await press(page, '5');
        assertCells(await cellsOf(page), messageCells(message), 'the message');
        assert.deepEqual(await page.evaluate(() => textshell.endings), [0]);
        assert.deepEqual(await page.evaluate(() => textshell.handOvers), []);
        assert.ok(!requests.some((p) => p.includes('emulators/')));
      } finally {
        await close();
      }
    });
  }

  it('never starts with an argument cut short at a NUL', async () => {
    const set = await demoSet('nul-argument', withDosProgram('TAILEXE.EXE', 'LANTERN.EXE'));
    const { page, close } = await openPublished(set, { query: '?args=a%00b' });
    try {
      assert.match(await page.$eval('#ended-message', (line) => line.textContent), /NUL character \(%00\)/);
      assert.deepEqual(await page.evaluate(() => textshell.endings), []);
      assert.deepEqual(await page.evaluate(() => textshell.handOvers), []);
    } finally {
      await close();
    }
  });

  it('shows its screen in the shell\'s place, takes keys, and ends to the closing screen', async () => {
    const set = await demoSet('keys', withDosProgram('KEYCOM.EXE', 'LANTERN.EXE'));
    const { page, close } = await openPublished(set);
    try {
      await page.keyboard.press('5');
      await page.waitForFunction(() => textshell.dosFirstFrameAt !== null, { timeout: DOS_TIMEOUT });
      const box = (selector) => page.$eval(selector, (e) => { const r = e.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; });
      assert.deepEqual(await box('#dos'), await box('#vga'), 'the same place and size as the shell\'s screen');
      assert.equal(await page.$eval('#dos', (c) => c.hidden), false);
      // The program's line is on it: white-ish dots on the black screen's first rows.
      await page.waitForFunction(() => {
        const c = document.getElementById('dos');
        const data = c.getContext('2d').getImageData(0, 0, c.width, 16).data;
        for (let i = 0; i < data.length; i += 4) if (data[i] > 128) return true;
        return false;
      }, { timeout: DOS_TIMEOUT });
      // Every key is the program's; the chord under the screen leaves it, and a click comes back.
      assert.match(await page.$eval('#dos-keys', (line) => (line.hidden ? '' : line.textContent)), /Ctrl\+Shift\+F6/);
      for (const key of ['Control', 'Shift']) await page.keyboard.down(key);
      await page.keyboard.press('F6');
      for (const key of ['Shift', 'Control']) await page.keyboard.up(key);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'loader');
      await page.keyboard.press('b');  // the page's, not the program's
      await page.click('#dos');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
      await page.keyboard.press('a');
      await settled(page, 'ended');
      assert.deepEqual(await page.evaluate(() => textshell.dosReadFile('KEY.OUT')), [0x61, 0x1e]);  // 'a', its scan code
      assert.equal(await page.$eval('#dos-keys', (line) => line.hidden), true);
      // As when the emulator's window closes on a terminal: the shell's last screen again.
      assert.equal(await page.$eval('#dos', (c) => c.hidden), true);
      assert.ok((await page.evaluate(() => textshell.rowText(25))).includes(MENU));
      assert.equal(await page.$eval('#ended-message', (line) => line.textContent), 'LANTERN.EXE has ended.');
      await page.click('#restart');
      await settled(page, 'waiting');
      assert.deepEqual(await page.evaluate(() => textshell.runs), ['START', 'LANTERN.EXE', 'START']);
      assert.deepEqual(page.errors, []);
    } finally {
      await close();
    }
  });
});

describe('a DOS viewer only', () => {
  it('is published with the emulator, and the game built for the web hands over to it', async () => {
    const set = await demoSet('viewer', withDosProgram('TAILEXE.EXE', 'LOADSCN.EXE'));
    const { page, out, close } = await openPublished(set);
    try {
      assert.ok(existsSync(path.join(out, 'emulators', 'wdosbox.wasm')));
      assert.match(await readFile(path.join(out, 'LICENSES.txt'), 'utf8'), /GNU General Public License, version 2/);
      await pressToRun(page, '5', 2);
      await page.keyboard.press('Escape');
      await settled(page, 'ended');
      assert.deepEqual(await page.evaluate(() => textshell.runs), ['START', 'LANTERN.EXE', 'LOADSCN.EXE']);
      assert.deepEqual(await tailOf(page), Buffer.from(' LAST.SHL ENDSCN.SCN'));
    } finally {
      await close();
    }
  });
});

describe('a program a page cannot start', () => {
  it('is named, with why, in the shell\'s own way', async () => {
    // The demo's game as built for Linux, without its build for the web.
    const set = await demoSet('linux', async (folder) => {
      for (const suffix of ['.mjs', '.wasm']) await rm(path.join(folder, `LANTERN.EXE${suffix}`));
    });
    // shltool web names it before it is published, in the shell's words.
    const refused = await publish(set, `${set}-refused`);
    assert.equal(refused.code, 1);
    assert.match(refused.stdout, /LANTERN\.EXE: neither a DOS program nor built for the web .*cannot start in a web page/);
    assert.ok(!existsSync(`${set}-refused`));
    const { page, close } = await openPublished(set, { flags: ['--ignore-problems'] });
    try {
      await press(page, '5');
      assertCells(await cellsOf(page), messageCells('SHELL ERROR : LANTERN.EXE cannot start in a web page: it is neither a DOS '
        + 'program nor built for the web.'), 'the message');
      assert.equal(await page.evaluate(() => textshell.state), 'ended');
      assert.deepEqual(await page.evaluate(() => textshell.runs), ['START']);
    } finally {
      await close();
    }
  });
});

describe('the published page', () => {
  it('carries no test hooks: without the tests\' probe it has no window.textshell, and works', async () => {
    const set = await demoSet('bare');
    const out = `${set}-site`;
    assert.equal((await publish(set, out, '--title', 'Lantern Night')).code, 0);
    const server = await serve([{ prefix: '/', folder: out }]);
    const page = await shared.browser.newPage();
    try {
      await page.goto(server.url);
      await page.waitForFunction((menu) => document.getElementById('text').textContent.includes(menu), {}, MENU);
      assert.equal(await page.evaluate(() => typeof window.textshell), 'undefined');
      assert.deepEqual(await page.evaluate(() => [document.title, document.querySelector('h1').textContent]),
        ['Lantern Night', 'Lantern Night']);
    } finally {
      await page.close();
      await server.close();
    }
  });
});

describe('shltool web', () => {
  it('refuses a faulty set and a folder that holds something, and writes nothing', async () => {
    const faulty = await demoSet('faulty', (folder) => rm(path.join(folder, 'MENU.SHL')));
    const out = path.join(shared.dir, 'faulty-out');
    let result = await publish(faulty, out);
    assert.equal(result.code, 1);
    assert.match(result.stdout, /MENU\.SHL: missing/);
    assert.ok(!existsSync(out));

    const full = path.join(shared.dir, 'full');
    await mkdir(full);
    await writeFile(path.join(full, 'index.html'), 'mine');
    result = await publish(await demoSet('good'), full);
    assert.equal(result.code, 2);
    assert.deepEqual(await readdir(full), ['index.html']);
    assert.equal(await readFile(path.join(full, 'index.html'), 'utf8'), 'mine');
  });
});
