// Every key of the page's table, typed as a browser sends it, gives the PC's key bytes, and the
// page takes it from the browser (no scrolling, no find bar) only while the screen has focus.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { DEMO, MENU, openShell, press, pressKeys, settle, sharedForTests } from './harness.mjs';
import { LEFT_TO_THE_BROWSER, THE_BROWSERS_OWN, TABLE } from './key_table.mjs';

const shared = sharedForTests(['/', DEMO]);

async function lastKey(page) {
  return page.evaluate(() => ({ ...textshell.keyLog.at(-1), prevented: window.lastKeyPrevented }));
}

/// A key typed through the DevTools protocol, as a browser sends a key of another layout.
async function typeRaw(page, event) {
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...event });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  await cdp.detach();
}

async function menuPage() {
  const page = await openShell(shared.browser, shared.server.url);
  // Registered after the page's own listener on the screen, so it sees what that one did.
  await page.evaluate(() => document.getElementById('screen').addEventListener('keydown', (event) => {
    window.lastKeyPrevented = event.defaultPrevented;
  }));
  return page;
}

describe('the key table', () => {
  it('gives the PC\'s key bytes for every key it lists, and takes them from the browser', async () => {
    const page = await menuPage();
    for (const [chord, bytes] of TABLE) {
      const waits = await page.evaluate(() => textshell.waits);
      await pressKeys(page, chord);
      await settle(page, waits);
      const got = await lastKey(page);
      assert.deepEqual(got.bytes, bytes, chord);
      assert.equal(got.prevented, true, `${chord} taken from the browser`);
    }
    // The menu takes none of them: it is still there.
    assert.ok((await page.evaluate(() => textshell.rowText(25))).includes(MENU));
    assert.equal(await page.evaluate(() => textshell.state), 'waiting');

    for (const chord of LEFT_TO_THE_BROWSER) {
      await pressKeys(page, chord);
      const got = await lastKey(page);
      assert.deepEqual(got.bytes, [], chord);
      assert.equal(got.prevented, false, `${chord} left to the browser`);
    }
    for (const chord of THE_BROWSERS_OWN) {
      const from = await page.evaluate(() => textshell.keyLog.length);
      await pressKeys(page, chord);
      const reached = await page.evaluate((n) => textshell.keyLog.slice(n).map((k) => k.code), from);
      assert.deepEqual(reached.filter((code) => !/Shift|Control|Alt/.test(code)), [], `${chord} kept from the key table`);
      assert.equal(await page.evaluate(() => window.lastKeyPrevented), false, `${chord} left to the browser`);
    }

    // The keypad with Num Lock on; another layout's letter; AltGr (Ctrl+Alt as Windows reports
    // it) with its character, and with one the PC's character set lacks.
    for (const [event, bytes] of [
      [{ key: '7', code: 'Numpad7', text: '7', location: 3 }, [55]],
      [{ key: '0', code: 'Numpad0', text: '0', location: 3 }, [48]],
      [{ key: '.', code: 'NumpadDecimal', text: '.', location: 3 }, [46]],
      [{ key: 'é', code: 'Digit2', text: 'é' }, [0x82]],
      [{ key: '@', code: 'KeyQ', text: '@', modifiers: 3 }, [64]],
      [{ key: '€', code: 'KeyE', text: '€', modifiers: 3 }, []],
      // A key the browser could not name (as WebKitGTK sends Shift+Tab, which the page leaves
      // to the browser by its place): named by its place.
      [{ key: 'Unidentified', code: 'Backspace' }, [8]],
      [{ key: 'Unidentified', code: 'F3' }, [0, 61]],
      [{ key: 'Unidentified', code: 'KeyA' }, []],
    ]) {
      await typeRaw(page, event);
      assert.deepEqual((await lastKey(page)).bytes, bytes, event.key);
    }
  });

  it('selects as the PC does: a digit, or Alt+N whose scan code is the digit\'s; Esc leaves', async () => {
    const page = await menuPage();
    for (const chord of ['Digit1', 'Alt+KeyN']) {
      await press(page, chord);
      assert.ok((await page.evaluate(() => textshell.rowText(25))).includes('Press any key to continue'), chord);
      await press(page, 'KeyX');
    }
    await press(page, 'Escape');
    assert.deepEqual((await lastKey(page)).bytes, [27]);
    assert.deepEqual((await page.evaluate(() => textshell.handOvers)).map((h) => h.path), ['LOADSCN.EXE']);
  });

  it('leaves every key to the browser while the screen does not have the focus', async () => {
    const page = await menuPage();
    await page.focus('#pick-folder');
    const before = await page.evaluate(() => textshell.keyLog.length);
    for (const chord of ['PageDown', 'F3', 'Digit2']) await pressKeys(page, chord);
    assert.equal(await page.evaluate(() => textshell.keyLog.length), before);
    assert.ok((await page.evaluate(() => textshell.rowText(25))).includes(MENU));
    // Back on the screen, keys reach the shell again.
    await page.click('#vga');
    await press(page, 'Digit2');
    assert.ok((await page.evaluate(() => textshell.rowText(25))).includes('Page 1 of 6'));
  });
});
