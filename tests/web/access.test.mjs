// Text that is text: the screen's characters are in the accessibility tree, selectable, found
// by the browser's find; each new page is announced politely, a key that changes nothing is
// not. On a touch screen the screen fits the width and the touch keys work.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { KnownDevices } from 'puppeteer-core';
import { DEMO, MENU, installProbe, openShell, press, settle, sharedForTests } from './harness.mjs';

const shared = sharedForTests(['/', DEMO]);

function names(node, into = []) {
  if (node.name) into.push(node.name);
  for (const child of node.children ?? []) names(child, into);
  return into;
}

async function announcements(page) {
  return page.evaluate(() => ({ count: window.announced, text: document.getElementById('announce').textContent }));
}

describe('the screen as text', () => {
  it('is in the accessibility tree, and new pages are announced politely, once each', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    await page.evaluate(() => {
      window.announced = 0;
      new MutationObserver(() => { ++window.announced; })
        .observe(document.getElementById('announce'), { childList: true, characterData: true, subtree: true });
    });
    assert.equal(await page.$eval('#announce', (region) => region.getAttribute('aria-live')), 'polite');

    await press(page, 'Digit2');
    const tree = names(await page.accessibility.snapshot({ interestingOnly: false }));
    const line = 'Once a year, when the last warm wind comes down from the hills, the';
    assert.ok(tree.some((name) => name.includes(line)), 'the document\'s text in the accessibility tree');
    let said = await announcements(page);
    assert.equal(said.count, 1);
    assert.match(said.text, /INSTRUCTIONS/);
    assert.ok(said.text.includes(line));
    assert.ok(said.text.includes('Page 1 of 6'));
    assert.doesNotMatch(said.text, /[\u2500-\u25ff]/, 'no box drawing read aloud');

    await press(page, 'KeyX');  // the reader ignores it: nothing changes, nothing is said
    assert.equal((await announcements(page)).count, 1);

    await press(page, 'PageDown');
    said = await announcements(page);
    assert.equal(said.count, 2);
    assert.match(said.text, /Page 2 of 6/);
    assert.doesNotMatch(said.text, /INSTRUCTIONS|Once a year/, 'only what changed');
  });

  it('is found by the browser\'s find, and selected and copied like any text', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    await press(page, 'Digit2');
    assert.equal(await page.evaluate(() => window.find('The Night of Lanterns', true)), true);
    assert.equal(await page.evaluate(() => window.find('THE COURTYARD', true)), false, 'page 2 is not on the screen');
    await press(page, 'Escape');

    // A drag over the footer, on the screen itself: from the left edge of column 6 to that of
    // column 28.
    const box = await page.$eval('#vga', (canvas) => canvas.getBoundingClientRect().toJSON());
    const at = (column, row) => [box.x + (column - 1) * 9 + 1, box.y + (row - 1) * 16 + 8];
    await page.mouse.move(...at(6, 25));
    await page.mouse.down();
    await page.mouse.move(...at(28, 25), { steps: 5 });
    await page.mouse.up();
    assert.equal(await page.evaluate(() => document.getSelection().toString()), MENU);

    // Ctrl+C copies the selection: the key is the browser's then, not the shell's.
    const keys = await page.evaluate(() => textshell.keyLog.length);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    const typed = await page.evaluate((from) => textshell.keyLog.slice(from).map((k) => k.key), keys);
    assert.deepEqual(typed, ['Control'], 'only Ctrl itself reached the key table');
    assert.equal(await page.evaluate(() => document.getSelection().toString()), MENU);
  });
});

describe('a touch screen', () => {
  it('shows the touch keys under a screen as wide as the window, and they work', async () => {
    const page = await shared.browser.newPage();
    await page.emulate(KnownDevices['iPhone 13']);
    await installProbe(page);
    await page.goto(shared.server.url);
    await settle(page);
    assert.equal(await page.$eval('#touch-keys', (row) => row.hidden), false);
    const labels = await page.$$eval('#touch-keys button', (all) => all.map((b) => b.textContent));
    assert.deepEqual(labels, ['1', '2', '3', '4', '5', '6', '7', '8', '9', 'Enter', 'Esc', '↑', '↓', '←', '→',
      'PgUp', 'PgDn', 'Home', 'End']);
    const width = await page.evaluate(() => window.innerWidth);
    const box = await page.$eval('#vga', (canvas) => canvas.getBoundingClientRect().toJSON());
    assert.ok(box.x >= 0 && box.x + box.width <= width, `the screen (${box.width} wide) within the window (${width})`);
    assert.ok(box.width >= width - 20, `the screen (${box.width} wide) fills the window's width (${width})`);

    const tap = async (key, shows) => {
      const waits = await page.evaluate(() => textshell.waits);
      await page.tap(`#touch-keys button[data-key="${key}"]`);
      await settle(page, waits);
      assert.ok((await page.evaluate(() => textshell.rowText(25))).includes(shows), `${key}: ${shows}`);
    };
    await tap('2', 'Page 1 of 6');
    await tap('PageDown', 'Page 2 of 6');
    await tap('ArrowUp', 'Page 1 of 6');
    await tap('Escape', MENU);
  });
});
