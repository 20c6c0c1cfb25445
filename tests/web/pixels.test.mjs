// The page's screen, pixel for pixel: a screenshot of it at scale 1 is shltool render --png of
// the same cells; larger windows get whole multiples of the device's pixels; blinking text and
// the cursor as the VGA shows them.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { PNG } from 'pngjs';
import {
  DEMO, assertSameImage, copyDemo, openShell, press, renderPng, screenshotOf, sharedForTests, site,
} from './harness.mjs';

const shared = sharedForTests(['/', DEMO]);

const render = (folder, document, options, name) => renderPng(folder, document, options, path.join(shared.dir, `${name}.png`));
const screenshot = async (page) => PNG.sync.read(await screenshotOf(page, '#vga'));

describe('the screen at scale 1', () => {
  it('is shltool render --png of the menu and of document pages, pixel for pixel', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    await page.evaluate(() => textshell.freezeBlink(true, false));
    assertSameImage(await screenshot(page), await render(DEMO, 'MENU.SHL', [], 'menu'), 1, 'the menu');
    await press(page, '2');
    await press(page, 'PageDown');
    assertSameImage(await screenshot(page), await render(DEMO, 'INSTRUCT.SHL', ['--page', '2'], 'instruct-2'), 1,
      'INSTRUCT.SHL page 2');
    await press(page, 'Escape');
    await press(page, '3');
    assertSameImage(await screenshot(page), await render(DEMO, 'PRODUCTS.SHL', [], 'products-1'), 1,
      'PRODUCTS.SHL page 1');
  });

  it('is drawn in whole device pixels: two per dot in a large window, on a 1.25 and on a 2 display', async () => {
    const expected = await render(DEMO, 'MENU.SHL', [], 'menu-scaled');
    for (const [viewport, scale] of [
      [{ width: 1600, height: 1000 }, 2],
      [{ width: 1300, height: 900, deviceScaleFactor: 1.25 }, 2],
      [{ width: 1000, height: 700, deviceScaleFactor: 2 }, 2],
    ]) {
      const page = await openShell(shared.browser, shared.server.url, { viewport });
      await page.evaluate(() => textshell.freezeBlink(true, false));
      assertSameImage(await screenshot(page), expected, scale, `a window of ${JSON.stringify(viewport)}`);
      await page.close();
    }
  });
});

describe('blinking text and the cursor', () => {
  it('blink as the VGA blinks them: the text in its background colour, the cursor under its cell', async () => {
    // The demo set with the top row's first 40 cells blinking, and the same with those cells
    // blank: what the blinking cells show in their hidden phase.
    const folder = path.join(shared.dir, 'blink');
    const blank = path.join(shared.dir, 'blank');
    await copyDemo(folder);
    await copyDemo(blank);
    const background = await readFile(path.join(DEMO, 'BKGND.SHL'));
    const blinking = Buffer.from(background);
    const blanked = Buffer.from(background);
    for (let x = 0; x < 40; ++x) {
      blinking[7 + x * 2 + 1] |= 0x80;
      blanked[7 + x * 2] = 0x20;
    }
    await writeFile(path.join(folder, 'BKGND.SHL'), blinking);
    await writeFile(path.join(blank, 'BKGND.SHL'), blanked);
    const server = await site(['/', folder]);
    try {
      const page = await openShell(shared.browser, server.url);
      await page.evaluate(() => textshell.freezeBlink(true, false));
      assertSameImage(await screenshot(page), await render(folder, 'MENU.SHL', [], 'blink-shown'), 1, 'shown');
      await page.evaluate(() => textshell.freezeBlink(false, false));
      assertSameImage(await screenshot(page), await render(blank, 'MENU.SHL', [], 'blink-hidden'), 1, 'hidden');
    } finally {
      await server.close();
    }

    // The fatal message leaves the cursor shown at the start of row 2: scan lines 13 and 14 of
    // that cell, over the glyph's 8 dots, in the cell's light grey.
    const empty = await site();
    try {
      const page = await openShell(shared.browser, empty.url);
      await page.evaluate(() => textshell.freezeBlink(true, true));
      const image = await screenshot(page);
      const dot = (x, y) => {
        const at = (y * image.width + x) * 4;
        return (image.data[at] << 16) | (image.data[at + 1] << 8) | image.data[at + 2];
      };
      for (let line = 0; line < 16; ++line) {
        for (let x = 0; x < 9; ++x) {
          const lit = (line === 13 || line === 14) && x < 8;
          assert.equal(dot(x, 16 + line), lit ? 0xaaaaaa : 0x000000, `cursor cell, line ${line}, dot ${x}`);
        }
      }
      await page.evaluate(() => textshell.freezeBlink(true, false));
      const hidden = await screenshot(page);
      assert.equal(hidden.data[(16 + 13) * hidden.width * 4], 0, 'the cursor in its hidden phase');
    } finally {
      await empty.close();
    }
  });
});
