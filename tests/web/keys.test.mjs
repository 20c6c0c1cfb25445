// Every key of the page's table, typed as a browser sends it, gives the PC's key bytes, and the
// page takes it from the browser (no scrolling, no find bar) only while the screen has focus.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { DEMO, MENU, openShell, press, settle, sharedForTests } from './harness.mjs';

const shared = sharedForTests(['/', DEMO]);

const ext = (scan) => [0, scan];

// The grey keys: plain (Shift alike), with Ctrl, with Alt.
const NAV = [
  ['Home', 71, 119, 151], ['ArrowUp', 72, 141, 152], ['PageUp', 73, 132, 153], ['ArrowLeft', 75, 115, 155],
  ['ArrowRight', 77, 116, 157], ['End', 79, 117, 159], ['ArrowDown', 80, 145, 160], ['PageDown', 81, 118, 161],
  ['Insert', 82, 146, 162], ['Delete', 83, 147, 163],
];

// [keys as puppeteer presses them, the PC's bytes]; none of them leaves the menu.
const TABLE = [
  ...NAV.flatMap(([key, plain, ctrl, alt]) => [
    [key, ext(plain)], [`Shift+${key}`, ext(plain)], [`Control+${key}`, ext(ctrl)], [`Alt+${key}`, ext(alt)],
  ]),
  ...Array.from({ length: 10 }, (_, i) => [
    // F6 and Shift+F6 are the browser's (below).
    ...(i === 5 ? [] : [[`F${i + 1}`, ext(59 + i)], [`Shift+F${i + 1}`, ext(84 + i)]]),
    [`Control+F${i + 1}`, ext(94 + i)], [`Alt+F${i + 1}`, ext(104 + i)],
  ]).flat(),
  ['Enter', [13]], ['NumpadEnter', [13]], ['Backspace', [8]],
  ['Space', [32]], ['KeyA', [97]], ['Shift+KeyA', [65]], ['Digit7', [55]], ['Digit0', [48]],
  ['Control+KeyA', [1]], ['Control+KeyZ', [26]], ['Control+KeyC', [3]], ['Control+Space', ext(3)],
  ['Alt+KeyA', ext(30)], ['Alt+KeyQ', ext(16)], ['Alt+KeyZ', ext(44)], ['Alt+Digit1', ext(120)],
  ['Alt+Digit9', ext(128)], ['Alt+Digit0', ext(129)], ['Alt+Minus', ext(130)], ['Alt+Equal', ext(131)],
  // The keypad as puppeteer types it, with Num Lock off: the grey keys, digits with Shift.
  ['Numpad7', ext(71)], ['Numpad2', ext(80)], ['Numpad0', ext(82)], ['Shift+Numpad7', [55]],
  ['NumpadAdd', [43]], ['NumpadSubtract', [45]], ['NumpadMultiply', [42]], ['NumpadDivide', [47]],
];

// Keys the PC has no code for: they stay with the browser (full screen, developer tools, the
// system's shortcuts).
const LEFT_TO_THE_BROWSER = ['F11', 'F12', 'Meta+KeyA', 'Alt+Comma', 'Control+Digit5'];
// Keys the PC has codes for that the shell reads in no state, and the browser needs: to the
// address bar. (Tab and Shift+Tab, which move the focus: a11y.test.mjs.)
const THE_BROWSERS_OWN = ['F6', 'Shift+F6', 'Control+KeyL', 'Alt+KeyD'];

async function lastKey(page) {
  return page.evaluate(() => ({ ...textshell.keyLog.at(-1), prevented: window.lastKeyPrevented }));
}

async function pressKeys(page, chord) {
  const keys = chord.split('+');
  const last = keys.pop();
  for (const k of keys) await page.keyboard.down(k);
  await page.keyboard.press(last);
  for (const k of keys.reverse()) await page.keyboard.up(k);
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
