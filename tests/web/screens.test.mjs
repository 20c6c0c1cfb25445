// The page's screens are the shell's: the same key sequences as the terminal's end-to-end tests
// give the same cells as the same program on the headless PC, the text layer holds the same
// characters as the terminal's mapping. (What comes after the hand-over: publish.test.mjs.)
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  DEMO, MENU, assertSameCells, cellAt, cellsOf, checkSteps, openShell, press, referenceScreens, scratch,
  sharedForTests, site,
} from './harness.mjs';

const shared = sharedForTests(['/', DEMO]);

describe('the demo set', () => {
  it('shows the menu, a document page by page and back, key by key as the headless shell', async () => {
    const page = await checkSteps(shared.browser, shared.server.url, DEMO, [
      ['2', '32', 'Page 1 of 6'],
      ['PageDown', '0051', 'Page 2 of 6'],
      ['ArrowDown', '0050', 'Page 3 of 6'],
      ['ArrowUp', '0048', 'Page 2 of 6'],
      ['PageUp', '0049', 'Page 1 of 6'],
      ['Escape', '1b', MENU],
      ['1', '31', 'Press any key to continue'],
      ['x', '78', MENU],
    ]);
    // As the terminal's end-to-end test sees it: the page line in yellow on red.
    await press(page, '2');
    const cells = await cellsOf(page);
    assert.equal(await page.evaluate(() => textshell.rowText(25).slice(34, 45)), 'Page 1 of 6');
    assert.deepEqual(cellAt(cells, 35, 25), ['P'.charCodeAt(0), 0x4e]);
    assert.deepEqual(page.errors, []);
  });

  it('shows the print dialogue as the headless shell', async () => {
    await checkSteps(shared.browser, shared.server.url, DEMO, [
      ['4', '34', 'PRINTING OPTIONS'],
      ['1', '31', 'You have chosen to print out this Manual.'],
      ['Escape', '1b', MENU],
      ['4', '34', 'PRINTING OPTIONS'],
      ['2', '32', 'You have chosen to print the Order Form.'],
      ['Escape', '1b', MENU],
      ['4', '34', 'PRINTING OPTIONS'],
      ['Escape', '1b', MENU],
    ]);
  });
});

describe('a fatal message', () => {
  it('is the shell\'s own, at the top of the cleared screen, and the shell ends', async () => {
    // The page's folder alone holds no set at all.
    const server = await site();
    const empty = await scratch();
    try {
      const page = await openShell(shared.browser, server.url);
      const [reference] = await referenceScreens(empty.dir, []);
      assert.equal(reference.end, 'exit');
      assertSameCells(await cellsOf(page), reference.cells, 'the fatal message');
      assert.equal((await page.evaluate(() => textshell.rowText(1))).trimEnd(), "SHELL ERROR : Can't load file BKGND.SHL.");
      const cursor = await page.evaluate(() => textshell.cursor());
      assert.deepEqual([cursor.x, cursor.y, cursor.shape], reference.cursor);
      assert.equal(await page.evaluate(() => textshell.state), 'ended');
      assert.deepEqual(await page.evaluate(() => textshell.endings), [0]);
      assert.equal(await page.$eval('#ended', (bar) => bar.hidden), false);
    } finally {
      await server.close();
      await empty.remove();
    }
  });
});
