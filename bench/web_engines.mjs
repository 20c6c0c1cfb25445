// The page's speed in each engine, side by side: the time from navigation to the first menu on
// the screen (median of 10 loads) and from a key press to the changed frame (median of 10 page
// turns), in Debian's Chromium, Firefox ESR and WebKitGTK, on the page served from this machine.
// Usage: node bench/web_engines.mjs PAGE_DIR SET_DIR   (bench/web_figures.sh runs it)
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { median } from './median.mjs';
import { serve } from '../scripts/serve-web.mjs';
import { ENGINES, keyFor, launchBrowser } from '../tests/web/engines.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const pageDir = process.argv[2] ?? path.join(root, 'build-web', 'page');
const setDir = process.argv[3] ?? path.join(root, 'build', 'demo');
const RUNS = 10;
const MENU = 'Press number to select';

const figure = (values) => `${median(values).toFixed(1)} ms (${Math.min(...values).toFixed(1)}-${Math.max(...values).toFixed(1)})`;

/// Polls fn in the page until it is true (WebKit's driver has no waiting of its own).
async function until(page, fn, ...args) {
  for (const end = Date.now() + 30000; Date.now() < end;) {
    if (await page.evaluate(fn, ...args)) return;
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  throw new Error(`timed out: ${fn}`);
}

async function measure(engine, url) {
  const browser = await launchBrowser({ engine });
  try {
    const toMenu = [];
    let page;
    for (let i = 0; i < RUNS; ++i) {
      page = await browser.newPage();
      if (page.setViewport) await page.setViewport({ width: 800, height: 600 });
      // Served with no-cache and no validators: each load fetches every file again.
      await page.goto(`${url}?load=${i}`);
      await until(page, () => window.textshell?.state === 'waiting' && textshell.paintTimes.length > 0);
      const [row, painted] = await page.evaluate(() => [textshell.rowText(25), textshell.paintTimes[0]]);
      if (!row.includes(MENU)) throw new Error(`${engine}: the first frame is not the menu`);
      toMenu.push(painted);
      if (i < RUNS - 1) await page.close();
    }
    const press = async (key) => {
      const shown = await page.evaluate(() => textshell.keyToFrame.length);
      await page.keyboard.press(keyFor(engine, key));
      await until(page, (n) => textshell.keyToFrame.length > n, shown);
    };
    await press('2');
    await page.evaluate(() => { textshell.keyToFrame.length = 0; });
    for (let i = 0; i < RUNS; ++i) await press(i % 2 === 0 ? 'PageDown' : 'PageUp');
    const keyToFrame = await page.evaluate(() => textshell.keyToFrame);
    return { version: browser.version instanceof Function ? await browser.version() : browser.version, toMenu, keyToFrame };
  } finally {
    await browser.close();
  }
}

const { url, close } = await serve([{ prefix: '/', folder: pageDir }, { prefix: '/', folder: setDir }]);
const results = [];
try {
  for (const engine of ENGINES) results.push([engine, await measure(engine, url)]);
} finally {
  await close();
}
console.log(`| Engine | Navigation to the first menu, median of ${RUNS} | Key press to the changed frame, median of ${RUNS} |`);
console.log('|---|---|---|');
for (const [engine, r] of results) console.log(`| ${engine} (${r.version}) | ${figure(r.toMenu)} | ${figure(r.keyToFrame)} |`);
