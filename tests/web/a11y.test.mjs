// The page for everyone: axe finds no violation in any of its states, the keyboard reaches
// every control and leaves the screen, the print view is a modal dialogue, a listener hears
// the program's text without the background's ornaments and the window's frame, and the
// screen grows with the browser's zoom.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { assertAccessible } from './axe.mjs';
import { DEMO, openShell, press, sharedForTests, site } from './harness.mjs';

const shared = sharedForTests(['/', DEMO]);
const printView = async (page) => {
  for (const key of ['4', '1', 'Enter']) await press(page, key);
  await page.waitForFunction(() => document.getElementById('print-view').open);
};

/// A page at the fatal message of a set without its files.
async function fatalPage(run) {
  const server = await site();
  try {
    return await run(await openShell(shared.browser, server.url));
  } finally {
    await server.close();
  }
}

describe('axe', () => {
  it('finds no violation on the menu, a document, the print view', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    await assertAccessible(page, 'the menu');
    await press(page, 'Digit2');
    await assertAccessible(page, 'a document');
    await press(page, 'Escape');
    await printView(page);
    await assertAccessible(page, 'the print view');
    await page.close();
  });

  it('finds no violation on a fatal message and the closing line after it', async () => {
    await fatalPage(async (page) => {
      assert.equal(await page.$eval('#ended', (bar) => bar.hidden), false);
      await assertAccessible(page, 'a fatal message');
      await page.close();
    });
  });
});

const focused = (page) => page.evaluate(() => {
  const element = document.activeElement;
  return element.id ? `#${element.id}` : `${element.localName}.${element.className}`;
});

// [what, the state it starts from, keys (puppeteer's names), where the focus is, whether the
// print view is open]; no key of these reaches the shell.
const FOCUS = [
  ['Tab leaves the screen for the page\'s controls', 'menu', ['Tab'], '#pick-folder', false],
  ['Shift+Tab leaves it for the skip link', 'menu', ['Shift+Tab'], 'a.skip-link', false],
  ['the skip link goes to the page\'s controls', 'menu', ['Shift+Tab', 'Enter'], '#loader', false],
  ['Tab and Shift+Tab come back to the screen', 'menu', ['Tab', 'Shift+Tab'], '#screen', false],
  ['the print view opens on its close button', 'print', [], '#print-close', true],
  ['Tab goes round the print view', 'print', ['Tab'], '#print-again', true],
  ['Tab goes on in the print view', 'print', ['Tab', 'Tab'], '#print-save', true],
  ['Shift+Tab goes round it the other way', 'print', ['Shift+Tab', 'Shift+Tab', 'Shift+Tab'], '#print-close', true],
  ['Esc closes the print view, back to the screen', 'print', ['Escape'], '#screen', false],
  ['Esc closes it from any of its buttons', 'print', ['Shift+Tab', 'Shift+Tab', 'Escape'], '#screen', false],
];

describe('the keyboard', () => {
  for (const [what, state, keys, focus, open] of FOCUS) {
    it(what, async () => {
      const page = await openShell(shared.browser, shared.server.url);
      if (state === 'print') await printView(page);
      const log = await page.evaluate(() => textshell.keyLog.length);
      const screen = await page.evaluate(() => textshell.rowText(25));
      for (const key of keys) {
        const [modifier, key1] = key.includes('+') ? key.split('+') : [null, key];
        if (modifier) await page.keyboard.down(modifier);
        await page.keyboard.press(key1);
        if (modifier) await page.keyboard.up(modifier);
      }
      assert.equal(await focused(page), focus);
      assert.equal(await page.evaluate(() => document.getElementById('print-view').open), open);
      assert.deepEqual(await page.evaluate((from) => textshell.keyLog.slice(from).filter((k) => k.bytes.length > 0), log), [],
        'no key reached the shell');
      assert.equal(await page.evaluate(() => textshell.rowText(25)), screen, 'the shell\'s screen is as it was');
      await page.close();
    });
  }

  it('goes to "Start the shell again" when the shell stops, which starts it', async () => {
    await fatalPage(async (page) => {
      assert.equal(await focused(page), '#restart');
      const waits = await page.evaluate(() => textshell.waits);
      const runs = await page.evaluate(() => textshell.runs.length);
      await page.keyboard.press('Enter');
      await page.waitForFunction((n) => textshell.runs.length > n && textshell.state === 'ended', {}, runs);
      assert.equal(await page.evaluate(() => textshell.waits), waits);
      await page.close();
    });
  });
});

const INSTRUCTIONS_PAGE_1 = [
  'INSTRUCTIONS',
  'The Night of Lanterns',
  'Once a year, when the last warm wind comes down from the hills, the',
  'town of Vellamor hangs its paper lanterns. There are lanterns in',
  'every courtyard, strung together with oiled cord, and the festival',
  'cannot begin until every single one of them burns.',
  'This year the lamplighter is you. The cords are old and tangled:',
  'touch one lantern, and its neighbours flip with it. Hurry!',
  'What is in this manual',
  'page 1 The Night of Lanterns',
  'page 2 The courtyard',
  'page 3 Keys and counting',
  'page 4 Chasing the light down',
  'page 5 The shell: menus, reading, printing',
  'page 6 If something goes wrong',
  'ARROWS & PAGE keys Page 1 of 6 [ESC] for menu',
];

const PRINT_CHOSEN = [
  'You have chosen to print out this Manual.',
  'Prepare your printer, then',
  'Press ENTER to print, or',
  'Press ESC to abort and return to options menu.',
];

// [the screen, keys from the menu, what a listener hears of it row by row, and what was
// announced of it: the rows that changed from the screen before].
const SPOKEN = [
  ['the demo\'s instructions, page 1', ['Digit2'], INSTRUCTIONS_PAGE_1, INSTRUCTIONS_PAGE_1],
  ['the print dialogue', ['Digit4', 'Digit1'], PRINT_CHOSEN, PRINT_CHOSEN],
];

/// The names in the accessibility tree, every node's.
function treeNames(node, into = []) {
  if (node.name) into.push(node.name);
  for (const child of node.children ?? []) treeNames(child, into);
  return into;
}

/// announced: the lines the live region said last (a fatal message is said by the closing line).
async function assertHeard(page, what, lines, announced) {
  assert.deepEqual(await page.evaluate(() => textshell.spoken()), lines, `${what}: the screen's text`);
  assert.deepEqual(await page.$eval('#announce', (region) => region.textContent.split('\n').filter(Boolean)), announced,
    `${what}: announced`);
  // The tree holds the text and none of the backdrop: its ornaments, the window's frame.
  const tree = treeNames(await page.accessibility.snapshot({ interestingOnly: false, root: await page.$('#text') }));
  for (const line of lines) assert.ok(tree.some((name) => name.replace(/\s+/g, ' ').includes(line)), `${what}: ${line} in the tree`);
  assert.deepEqual(tree.filter((name) => /[·∙*║═╔╗╚╝▐█▌│]/.test(name)), [], `${what}: no decoration in the tree`);
}

describe('what a listener hears', () => {
  for (const [what, keys, lines, announced] of SPOKEN) {
    it(`of ${what}: the window's text, no background, no frame`, async () => {
      const page = await openShell(shared.browser, shared.server.url);
      for (const key of keys) await press(page, key);
      await assertHeard(page, what, lines, announced);
      // The rows stay whole for selection and the browser's find, decoration and all.
      const rows = await page.evaluate(() => Array.from({ length: 25 }, (_, y) => textshell.rowText(y + 1)));
      assert.ok(rows[2].startsWith('  ·║'), rows[2]);
      await page.close();
    });
  }

  it('of a fatal message: the message, and at once that the shell stopped because of it', async () => {
    await fatalPage(async (page) => {
      const message = "SHELL ERROR : Can't load file BKGND.SHL.";
      await assertHeard(page, 'a fatal message', [message], []);
      assert.equal(await page.$eval('#ended-message', (line) => line.getAttribute('role')), 'alert');
      assert.equal(await page.$eval('#ended-message', (line) => line.textContent),
        `The shell stopped because of the message on its screen: ${message}`);
      await page.close();
    });
  });

  it('of the next page: only what changed', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    await press(page, 'Digit2');
    await press(page, 'PageDown');
    const said = await page.$eval('#announce', (region) => region.textContent.split('\n'));
    assert.ok(said.includes('ARROWS & PAGE keys Page 2 of 6 [ESC] for menu'), said.join('\n'));
    assert.ok(!said.includes('INSTRUCTIONS'), 'the title, unchanged, is not said again');
    await page.close();
  });
});

// The window at 100 % zoom: 1200 x 800 CSS pixels. At zoom z the page has 1/z of them, and
// z times the device's pixels per CSS pixel, as a browser's zoom gives it.
const ZOOMS = [1, 1.25, 1.5, 1.75, 2];
const DEVICE_SCALES = [1, 1.25, 2];

describe('the screen and the browser\'s zoom', () => {
  it('grows with the zoom at every device scale, crisp, one CSS pixel a dot at least where that fits', async () => {
    for (const deviceScale of DEVICE_SCALES) {
      const lastDevicePixels = [0];
      for (const zoom of ZOOMS) {
        const viewport = { width: Math.round(1200 / zoom), height: Math.round(800 / zoom), deviceScaleFactor: deviceScale * zoom };
        const what = `device scale ${deviceScale}, zoom ${zoom * 100} %`;
        const page = await openShell(shared.browser, shared.server.url, { viewport });
        const { box, rendering, textSize, dpr } = await page.evaluate(() => ({
          box: document.getElementById('vga').getBoundingClientRect().toJSON(),
          rendering: getComputedStyle(document.getElementById('vga')).imageRendering,
          textSize: parseFloat(getComputedStyle(document.getElementById('text')).fontSize),
          dpr: window.devicePixelRatio,
        }));
        assert.equal(dpr, deviceScale * zoom, what);
        const cssPerDot = box.width / 720;
        assert.ok(Math.abs(box.height - 400 * cssPerDot) < 0.05, `${what}: the screen's proportions (${box.width} x ${box.height})`);
        assert.ok(box.x >= 0 && box.x + box.width <= viewport.width, `${what}: within the window's width`);
        assert.ok(Math.abs(textSize - 16 * cssPerDot) < 0.01, `${what}: the text layer over the cells`);
        assert.equal(rendering, 'pixelated', `${what}: never blurred`);
        const fitsOneCssPixel = viewport.width - 16 >= 720 && viewport.height - 32 >= 400;
        if (fitsOneCssPixel) assert.ok(cssPerDot >= 1, `${what}: ${cssPerDot} CSS pixels a dot`);
        const devicePerDot = cssPerDot * dpr;
        if (Math.ceil(dpr) / dpr <= (viewport.width - 16) / 720 && Math.ceil(dpr) / dpr <= (viewport.height - 32) / 400) {
          assert.ok(Math.abs(devicePerDot - Math.round(devicePerDot)) < 1e-3, `${what}: ${devicePerDot} device pixels a dot`);
        }
        // Never smaller on the device than at a lower zoom (the next whole multiple may not fit
        // yet), unless it fills the window; larger at 200 % than at 100 %.
        const fills = box.width >= viewport.width - 16 - 1 || box.height >= viewport.height - 32 - 1;
        const devicePixels = box.width * dpr;
        assert.ok(devicePixels >= lastDevicePixels[lastDevicePixels.length - 1] - 1 || fills,
          `${what}: ${devicePixels} device pixels wide, smaller than at the zoom before`);
        lastDevicePixels.push(devicePixels);
        await page.close();
      }
      assert.ok(lastDevicePixels.at(-1) > lastDevicePixels[1], `device scale ${deviceScale}: larger at 200 % than at 100 %`);
    }
  });

  it('is 720 x 400 CSS pixels at 100 % on a plain display, and twice that on a double one', async () => {
    for (const [viewport, width] of [
      [{ width: 1200, height: 800, deviceScaleFactor: 1 }, 720],
      [{ width: 1600, height: 900, deviceScaleFactor: 1 }, 1440],
      [{ width: 1200, height: 800, deviceScaleFactor: 2 }, 1080],
      [{ width: 1000, height: 700, deviceScaleFactor: 1.25 }, 984],
    ]) {
      const page = await openShell(shared.browser, shared.server.url, { viewport });
      assert.equal(await page.$eval('#vga', (canvas) => canvas.getBoundingClientRect().width), width, JSON.stringify(viewport));
      await page.close();
    }
  });
});

/// The contrast ratio of two CSS colours "rgb(r, g, b)", as WCAG computes it.
function contrast(a, b) {
  const luminance = (colour) => {
    const [r, g, b2] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((c) => {
      const v = c / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b2;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

describe('focus indicators', () => {
  it('are at least 3:1 against what is around them, in the page and in the print view', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    const rings = async (selectors) => {
      const found = [];
      for (const selector of selectors) {
        // Reached by the keyboard, as :focus-visible wants: the focus moved by a key.
        await page.$eval(selector, (element) => element.focus());
        await page.keyboard.press('Shift');
        found.push(await page.$eval(selector, (element) => {
          const style = getComputedStyle(element);
          const ring = style.outlineStyle !== 'none' ? style.outlineColor
            : (style.boxShadow.match(/rgba?\([^)]*\)/) ?? [null])[0];
          // What the ring lies on: the nearest box with a background of its own.
          let under = element.parentElement;
          while (under && getComputedStyle(under).backgroundColor.replace(/\s/g, '').endsWith(',0)')) under = under.parentElement;
          return { selector: element.id || element.className || element.localName, ring, under: getComputedStyle(under ?? document.body).backgroundColor };
        }, selector));
      }
      return found;
    };
    const found = await rings(['#screen', 'a.skip-link', '#pick-folder', '#pick-files', '.credits a']);
    await page.click('#vga');
    await printView(page);
    found.push(...await rings(['#print-again', '#print-save', '#print-close']));
    for (const { selector, ring, under } of found) {
      assert.ok(ring, `${selector}: a focus indicator`);
      assert.ok(contrast(ring, under) >= 3, `${selector}: ${ring} on ${under} is ${contrast(ring, under).toFixed(2)}:1`);
    }
    await page.close();
  });
});

describe('the page\'s names', () => {
  it('has a title, a level-one heading and landmarks for the screen and the controls', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    const names = await page.evaluate(() => ({
      title: document.title,
      heading: [...document.querySelectorAll('h1')].map((h) => h.textContent),
      main: document.querySelector('main').getAttribute('aria-labelledby'),
      controls: document.getElementById('loader').getAttribute('aria-label'),
    }));
    assert.deepEqual(names, { title: 'textshell', heading: ['textshell'], main: 'set-title', controls: 'Open a resource set' });
    await page.close();
  });
});
