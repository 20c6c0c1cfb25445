// The page's core journeys in the engine TEXTSHELL_ENGINE names (Chromium, Firefox or WebKit):
// the menu and a document cell for cell, the screen's pixels, every key of the key table as
// this engine's driver sends it, the print view and its saved text, a dropped .zip, a DOS
// program's hand-over and keys, and the page on a phone. The full suite runs in Chromium.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { PNG } from 'pngjs';
import { zipSync } from 'fflate';
import {
  DEMO, ENGINE, GOLDEN, MENU, assertSameCells, assertSameImage, cellsOf, checkSteps, copyDemo, dropFile, errorsOf,
  launchBrowser, openShell, press, pressKeys, printText, publish, referenceScreens, renderPng, screenshotOf, settle,
  sharedForTests, site, withDosProgram,
} from './harness.mjs';
import { TABLE } from './key_table.mjs';

const shared = sharedForTests(['/', DEMO]);

/// What this engine's driver sends differently from Chromium's, and why: [chord, the key and
/// code the page then gets, the PC's bytes]. The page maps what it gets; these keys are the
/// keypad's, which the drivers of Firefox and WebKit send with Num Lock on (puppeteer's
/// Chromium with it off), so that Shift turns a digit into its grey key, as on a PC.
const NUM_LOCK_ON = [
  ['Numpad7', '7', 'Numpad7', [55]], ['Numpad2', '2', 'Numpad2', [50]], ['Numpad0', '0', 'Numpad0', [48]],
  ['Shift+Numpad7', 'Home', 'Numpad7', [0, 71]],
];
const ENGINE_KEYS = {
  chromium: [],
  firefox: NUM_LOCK_ON,
  webkit: [
    ...NUM_LOCK_ON,
    // WebKitGTK gives the keypad's Enter the main Enter's code.
    ['NumpadEnter', 'Enter', 'Enter', [13]],
  ],
}[ENGINE];

describe(`the core journeys in ${ENGINE}`, () => {
  it('shows the menu and a document page by page, cell for cell as the headless shell', async () => {
    const page = await checkSteps(shared.browser, shared.server.url, DEMO, [
      ['2', '32', 'Page 1 of 6'],
      ['PageDown', '0051', 'Page 2 of 6'],
      ['ArrowUp', '0048', 'Page 1 of 6'],
      ['Escape', '1b', MENU],
      ['4', '34', 'PRINTING OPTIONS'],
      ['Escape', '1b', MENU],
    ]);
    assert.deepEqual(await errorsOf(page), []);
    await page.close();
  });

  it('sets the text layer in the page\'s VGA font, each row a cell\'s 9 dots wide a character', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    const layer = await page.evaluate(async () => {
      await document.fonts.ready;
      const row = document.querySelector('#text > *');
      const probe = document.createElement('span');
      probe.textContent = 'M'.repeat(80);
      row.appendChild(probe);
      const width = probe.getBoundingClientRect().width;
      probe.remove();
      return { loaded: document.fonts.check('16px "textshell VGA"'), family: getComputedStyle(row).fontFamily, width };
    });
    assert.equal(layer.loaded, true, 'the font has loaded');
    assert.match(layer.family, /textshell VGA/);
    assert.equal(layer.width, 720, 'eighty characters over the 720 dots of a row');
    await page.close();
  });

  it('draws the menu and a document page as shltool render --png, pixel for pixel', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    await page.evaluate(() => textshell.freezeBlink(true, false));
    const screenshot = async () => PNG.sync.read(await screenshotOf(page, '#vga'));
    const render = (document, options, name) => renderPng(DEMO, document, options, path.join(shared.dir, `${name}.png`));
    assertSameImage(await screenshot(), await render('MENU.SHL', [], 'menu'), 1, 'the menu');
    await press(page, '2');
    await press(page, 'PageDown');
    assertSameImage(await screenshot(), await render('INSTRUCT.SHL', ['--page', '2'], 'instruct-2'), 1, 'INSTRUCT.SHL page 2');
    await page.close();
  });

  it('gives the PC\'s key bytes for every key of the table, as this engine sends it', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    const differs = new Map(ENGINE_KEYS.map(([chord, key, code, bytes]) => [chord, { key, code, bytes }]));
    for (const [chord, bytes] of TABLE) {
      const waits = await page.evaluate(() => textshell.waits);
      await pressKeys(page, chord);
      await settle(page, waits);
      const got = await page.evaluate(() => textshell.keyLog.at(-1));
      const other = differs.get(chord);
      if (other) {
        assert.deepEqual([got.key, got.code, got.bytes], [other.key, other.code, other.bytes], `${chord} as ${ENGINE} sends it`);
      } else {
        assert.deepEqual(got.bytes, bytes, `${chord} (sent as ${got.key} ${got.code})`);
      }
      // A keypad digit with Num Lock on is a digit, which may choose from the menu: back to it.
      if (!(await page.evaluate(() => textshell.rowText(25))).includes(MENU)) await press(page, 'Escape');
    }
    assert.ok((await page.evaluate(() => textshell.rowText(25))).includes(MENU));
    await page.close();
  });

  it('prints into the print view, whose saved text is the printer\'s, byte for byte', async () => {
    const expected = await printText(path.join(GOLDEN, 'demo_order_form.prn'));
    const page = await openShell(shared.browser, shared.server.url);
    // What the save link would download, kept as text.
    await page.evaluate(() => {
      const make = URL.createObjectURL;
      URL.createObjectURL = (blob) => {
        window.savedText = blob.text();
        return make(blob);
      };
      HTMLAnchorElement.prototype.click = function click() { window.savedName = this.download; };
    });
    for (const key of ['4', '2', 'Enter']) await press(page, key);
    await page.waitForFunction(() => !document.getElementById('print-view').hidden);
    assert.equal(await page.evaluate(() => window.printCalls), 1, 'the print dialogue was asked for once');
    const text = expected.toString('utf8');
    const sheets = await page.$$eval('.sheet', (all) => all.map((sheet) => sheet.textContent));
    assert.deepEqual(sheets, text.split('\f').slice(0, -1).map((p) => p.replaceAll('\r\n', '\n')));
    await page.click('#print-save');
    assert.equal(await page.evaluate(() => window.savedName), 'print-job-1.txt');
    assert.equal(await page.evaluate(() => window.savedText), text);
    await page.click('#print-close');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await press(page, 'KeyX');
    assert.ok((await page.evaluate(() => textshell.rowText(25))).includes(MENU));
    await page.close();
  });

  it('opens a dropped .zip of a set', async () => {
    const server = await site();
    const [menu] = await referenceScreens(DEMO, []);
    try {
      const entries = {};
      for (const name of await readdir(DEMO)) entries[`lantern/${name}`] = new Uint8Array(await readFile(path.join(DEMO, name)));
      const zip = zipSync(entries);
      const page = await openShell(shared.browser, server.url);
      const waits = await page.evaluate(() => textshell.waits);
      await dropFile(page, 'lantern.zip', zip);
      // The page alone ended at once, with no set: the next run's first key wait.
      await page.waitForFunction((w) => textshell.state === 'waiting' && textshell.waits > w, { timeout: 20000 }, waits);
      assert.equal(await page.$eval('#loader-message', (p) => p.textContent), 'Opened lantern.zip.');
      assertSameCells(await cellsOf(page), menu.cells, 'the dropped .zip');
      await page.close();
    } finally {
      await server.close();
    }
  });

  it('hands over to the game built for the web, a module loaded only then, with its arguments', async () => {
    const out = path.join(shared.dir, 'web-site');
    const published = await publish(DEMO, out);
    assert.equal(published.code, 0, published.stderr);
    const server = await site(['/', out]);
    try {
      const page = await openShell(shared.browser, server.url);
      const waits = await page.evaluate(() => textshell.waits);
      await pressKeys(page, '5');
      await page.waitForFunction((w) => textshell.runs.length === 2 && textshell.state === 'waiting' && textshell.waits > w,
        { timeout: 20000 }, waits);
      assert.deepEqual(await page.evaluate(() => textshell.runs), ['START', 'LANTERN.EXE']);
      assert.equal((await page.evaluate(() => textshell.rowText(10))).slice(4, 40), 'Arguments received from the shell: 2');
      assert.deepEqual(await errorsOf(page), []);
      await page.close();
    } finally {
      await server.close();
    }
  });

  it('hands over to a DOS program, which takes keys and ends to the closing screen', async () => {
    const set = path.join(shared.dir, 'dos-set');
    await copyDemo(set);
    await withDosProgram('KEYCOM.EXE', 'LANTERN.EXE')(set);
    const out = `${set}-site`;
    const published = await publish(set, out);
    assert.equal(published.code, 0, published.stderr);
    const server = await site(['/', out]);
    try {
      const page = await openShell(shared.browser, server.url);
      await pressKeys(page, '5');
      await page.waitForFunction(() => textshell.dosFirstFrameAt !== null, { timeout: 90000 });
      assert.deepEqual(await page.evaluate(() => textshell.handOvers.map((h) => h.path)), ['LANTERN.EXE']);
      await pressKeys(page, 'KeyA');
      await page.waitForFunction(() => textshell.state === 'ended', { timeout: 90000 });
      assert.deepEqual(await page.evaluate(() => textshell.dosReadFile('KEY.OUT')), [0x61, 0x1e]);  // 'a', its scan code
      assert.equal(await page.$eval('#ended-message', (line) => line.textContent), 'LANTERN.EXE has ended.');
      assert.deepEqual(await errorsOf(page), []);
      await page.close();
    } finally {
      await server.close();
    }
  });
});

describe(`a phone in ${ENGINE}`, () => {
  it('gives the screen the width of 390 CSS pixels at scale 3, with nothing wider, and does not zoom', async () => {
    const browser = ENGINE === 'webkit' ? await launchBrowser({ deviceScaleFactor: 3 }) : shared.browser;
    try {
      let page;
      if (browser.engine === 'webkit') {
        // MiniBrowser's window is no narrower than its toolbar: the page in a frame of the
        // phone's size, on a display at scale 3.
        const wrapper = path.join(shared.dir, 'phone');
        await mkdir(wrapper, { recursive: true });
        await writeFile(path.join(wrapper, 'index.html'),
          '<!doctype html><body style="margin:0"><iframe src="/" style="width:390px;height:844px;border:0"></iframe>');
        const server = await site(['/phone/', wrapper], ['/', DEMO]);
        page = await browser.newPage();
        page.engine = ENGINE;
        await page.goto(`${server.url}phone/`);
        page.closeServer = () => server.close();
        await page.enterFrame('iframe');
        await settle(page);
      } else {
        const viewport = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
        page = await openShell(browser, shared.server.url, { viewport });
      }
      const measure = () => page.evaluate(() => {
        const screen = document.getElementById('screen').getBoundingClientRect();
        return {
          dpr: window.devicePixelRatio,
          width: document.documentElement.clientWidth,
          scrollWidth: document.documentElement.scrollWidth,
          screenLeft: screen.left,
          screenRight: screen.right,
          zoom: window.visualViewport ? window.visualViewport.scale : 1,
        };
      });
      const shown = await measure();
      assert.equal(shown.dpr, 3);
      assert.equal(shown.width, 390);
      assert.ok(shown.scrollWidth <= shown.width, `nothing wider than the phone: ${shown.scrollWidth}`);
      assert.ok(shown.screenLeft >= 0 && shown.screenRight <= 390, `the screen within the width: ${JSON.stringify(shown)}`);
      assert.ok(shown.screenRight - shown.screenLeft >= 390 - 16 - 1, `the screen takes the width: ${JSON.stringify(shown)}`);

      const touch = await page.$eval('#touch-keys', (keys) => !keys.hidden);
      if (ENGINE !== 'chromium') {
        // Only Chromium's driver makes a touch screen: Firefox's (WebDriver BiDi) sets the
        // size and scale alone, and WebKitGTK on a display without one reports a fine pointer
        // and no touch points. The page rightly shows no touch keys there.
        assert.equal(touch, false);
      } else {
        assert.equal(touch, true, 'touch keys on a touch screen');
        const waits = await page.evaluate(() => textshell.waits);
        await page.tap('#touch-keys button[data-key="2"]');
        await settle(page, waits);
        assert.ok((await page.evaluate(() => textshell.rowText(25))).includes('Page 1 of 6'));
        for (const key of ['PageDown', 'PageDown']) {
          const w = await page.evaluate(() => textshell.waits);
          await page.tap(`#touch-keys button[data-key="${key}"]`);
          await settle(page, w);
        }
        assert.ok((await page.evaluate(() => textshell.rowText(25))).includes('Page 3 of 6'));
        assert.equal((await measure()).zoom, 1, 'no zoom after quick taps');
        assert.equal(await page.$$eval('#touch-keys button', (buttons) => buttons.every((b) =>
          getComputedStyle(b).touchAction === 'manipulation')), true, 'the keys take no double-tap zoom');
      }
      await page.close();
      await page.closeServer?.();
    } finally {
      if (browser !== shared.browser) await browser.close();
    }
  });
});
