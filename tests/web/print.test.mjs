// Printing in the page: the print dialogue's screens are the shell's own, each job becomes a
// print view whose text is the terminal build's printer output (the golden printouts) cut at
// form feeds, the browser's print dialogue opens on it, and the job saves as UTF-8 text.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import {
  DEMO, GOLDEN, MENU, assertSameCells, cellsOf, openShell, press, printText, referenceScreens, sharedForTests,
} from './harness.mjs';

const shared = sharedForTests(['/', DEMO]);

async function waitForFile(folder, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    // Chromium makes the folder when the download starts: until then nothing is saved.
    const names = (await readdir(folder).catch((error) => {
      if (error.code === 'ENOENT') return [];
      throw error;
    })).filter((name) => !name.endsWith('.crdownload'));
    if (names.length > 0) return path.join(folder, names[0]);
    if (Date.now() > end) throw new Error(`nothing was saved in ${folder}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

for (const [choice, golden, what] of [['1', 'demo_manual', 'the manual'], ['2', 'demo_order_form', 'the order form']]) {
  describe(`printing ${what}`, () => {
    it('shows the shell\'s screens, then the print view of the printer\'s text, and saves it', async () => {
      const expected = await printText(path.join(GOLDEN, `${golden}.prn`));
      const text = expected.toString('utf8');
      const page = await openShell(shared.browser, shared.server.url);
      const keys = [['4', '34'], [choice, choice.charCodeAt(0).toString(16)], ['Enter', '0d']];
      for (const [key] of keys) await press(page, key);

      // The shell's own done screen, cell for cell.
      const reference = await referenceScreens(DEMO, keys.map(([, bytes]) => bytes));
      assertSameCells(await cellsOf(page), reference.at(-1).cells, 'after printing');
      assert.ok(reference.at(-1).rows.join('\n').includes('PRINTING IS DONE.'));

      // The job as the print service would get it, whole.
      assert.deepEqual(await page.evaluate(() => textshell.printJobs), [text]);
      await page.waitForFunction(() => document.getElementById('print-view').open);
      assert.equal(await page.evaluate(() => window.printCalls), 1, 'the print dialogue opened once');

      // One sheet per page of the printout: the pages end at its form feeds.
      const sheets = await page.$$eval('.sheet', (all) => all.map((sheet) => sheet.textContent));
      const pages = text.split('\f');
      assert.equal(pages.at(-1), '', 'the printout ends with a form feed');
      assert.equal(sheets.length, pages.length - 1);
      assert.deepEqual(sheets, pages.slice(0, -1).map((p) => p.replaceAll('\r\n', '\n')));

      // Saved as a text file: the job's bytes, UTF-8.
      const downloads = path.join(shared.dir, golden);
      const cdp = await page.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      await page.click('#print-save');
      const saved = await readFile(await waitForFile(downloads));
      assert.ok(saved.equals(expected), 'the saved job is the printer\'s text in UTF-8');

      // Back to the shell, which waits on its done screen for any key.
      await page.click('#print-close');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
      await press(page, 'KeyX');
      assert.ok((await page.evaluate(() => textshell.rowText(25))).includes(MENU));
    });
  });
}

describe('the print view', () => {
  it('prints one sheet a paper page, though it is a modal dialogue over the page', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    for (const key of ['4', '1', 'Enter']) await press(page, key);
    await page.waitForFunction(() => document.getElementById('print-view').open);
    const pdf = Buffer.from(await page.pdf({ format: 'A4' })).toString('latin1');
    const pages = pdf.match(/\/Type\s*\/Page\b(?!s)/g) ?? [];
    const sheets = await page.$$eval('.sheet', (all) => all.length);
    assert.ok(sheets > 1, 'the manual has several pages');
    assert.equal(pages.length, sheets);
    await page.close();
  });


  it('closes with Esc, and a second job shows its own text', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    for (const round of [1, 2]) {
      for (const key of ['4', '2', 'Enter']) await press(page, key);
      await page.waitForFunction(() => document.getElementById('print-view').open);
      assert.equal(await page.evaluate(() => window.printCalls), round);
      await page.keyboard.press('Escape');
      assert.equal(await page.$eval('#print-view', (view) => view.open), false);
      await press(page, 'KeyX');
    }
    const jobs = await page.evaluate(() => textshell.printJobs);
    assert.equal(jobs.length, 2);
    assert.equal(jobs[0], jobs[1]);
    assert.equal(await page.$$eval('.sheet', (all) => all.length), jobs[1].split('\f').length - 1);
  });
});
