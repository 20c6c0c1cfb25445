// What the web tests share: the page served on 127.0.0.1 beside a resource set, one of Debian's
// browsers (Chromium, or as TEXTSHELL_ENGINE says Firefox ESR or WebKitGTK), and the references
// the page is held against (the same program on the headless PC, shltool, the golden printouts).
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, readdir, readFile, copyFile, rm, mkdir, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { PNG } from 'pngjs';
import { serve } from '../../scripts/serve-web.mjs';
import { ENGINES, keyFor, launchBrowser as launchEngine } from './engines.mjs';
import { installProbe, PROBE } from './probe.mjs';

export { installProbe };

function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: ctest sets it (tests/web/CMakeLists.txt)`);
  return value;
}

export const PAGE = setting('TEXTSHELL_WEB_PAGE');
export const DEMO = setting('TEXTSHELL_DEMO');
export const REFERENCE = setting('TEXTSHELL_WEB_REFERENCE');
export const SHLTOOL = setting('TEXTSHELL_SHLTOOL');
export const GOLDEN = setting('TEXTSHELL_GOLDEN');
export const TOKEN = setting('TEXTSHELL_TOKEN');
export const DOS_PROGRAMS = setting('TEXTSHELL_DOS_PROGRAMS');
/// The engine the tests drive: chromium (puppeteer over the DevTools protocol), firefox
/// (puppeteer over WebDriver BiDi) or webkit (WebDriver, webdriver.mjs).
export const ENGINE = process.env.TEXTSHELL_ENGINE || 'chromium';
if (!ENGINES.includes(ENGINE)) throw new Error(`TEXTSHELL_ENGINE=${ENGINE}: ${ENGINES.join(', ')}`);
if (!existsSync(path.join(PAGE, 'textshell.wasm'))) {
  throw new Error(`${PAGE} holds no web edition: build it first (cmake --preset web && cmake --build --preset web)`);
}

export const MENU = 'Press number to select';
const run = promisify(execFile);

/// The engine's browser (TEXTSHELL_ENGINE's unless told), headless.
export function launchBrowser({ engine = ENGINE, deviceScaleFactor = 1 } = {}) {
  return launchEngine({ engine, deviceScaleFactor });
}

/// Holds the keys of chord ("Control+KeyA") down in order, presses the last, and lets go.
export async function pressKeys(page, chord) {
  const keys = chord.split('+').map((name) => keyFor(page.engine, name));
  const last = keys.pop();
  for (const k of keys) await page.keyboard.down(k);
  await page.keyboard.press(last);
  for (const k of keys.reverse()) await page.keyboard.up(k);
}

/// The element's pixels as the browser shows them, at the device's resolution, as PNG.
export async function screenshotOf(page, selector) {
  if (page.screenshotOf) return page.screenshotOf(selector);
  return Buffer.from(await (await page.$(selector)).screenshot({ type: 'png' }));
}

/// For a test file: Chromium, a site serving the page and the mounts (as site() takes them),
/// and a scratch folder, set up before its tests and taken down after them. The returned
/// object's browser, server and dir are there once the tests run.
export function sharedForTests(...mounts) {
  const shared = {};
  let work;
  before(async () => {
    shared.browser = await launchBrowser();
    shared.engine = shared.browser.engine;
    shared.server = await site(...mounts);
    work = await scratch();
    shared.dir = work.dir;
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
    await work?.remove();
  });
  return shared;
}

/// A scratch folder, removed by the returned function.
export async function scratch() {
  const dir = await mkdtemp(path.join(tmpdir(), 'textshell-web-'));
  return { dir, remove: () => rm(dir, { recursive: true, force: true }) };
}

/// Copies the demo set into folder, each name passed through rename (null leaves a file out).
export async function copyDemo(folder, rename = (name) => name) {
  await mkdir(folder, { recursive: true });
  for (const name of await readdir(DEMO)) {
    const to = rename(name);
    if (to !== null) await copyFile(path.join(DEMO, name), path.join(folder, to));
  }
}

/// A folder whose index.html is the page's with the probe (page_probe.js) loaded before the
/// page's own script: for an engine whose driver cannot run a script before a page loads
/// (WebKit's), the probe comes with the page.
async function probedPage() {
  const folder = await mkdtemp(path.join(tmpdir(), 'textshell-probed-'));
  const html = await readFile(path.join(PAGE, 'index.html'), 'utf8');
  await writeFile(path.join(folder, 'page_probe.js'), PROBE);
  await writeFile(path.join(folder, 'index.html'), html.replace('<head>', '<head>\n<script src="page_probe.js"></script>'));
  return folder;
}

/// Serves the page at / (with the probe) and the given mounts ([prefix, folder], looked in
/// after the page's own folder): {url, close}.
export async function site(...mounts) {
  const probed = await probedPage();
  const server = await serve([{ prefix: '/', folder: probed }, { prefix: '/', folder: PAGE },
    ...mounts.map(([prefix, folder]) => ({ prefix, folder }))]);
  const close = server.close;
  return { ...server, close: async () => { await close(); await rm(probed, { recursive: true, force: true }); } };
}

const SETTLED = ['waiting', 'ended', 'handed-over', 'no-set', 'failed'];

/// Waits until the program waits for a key again (more waits than since), or has ended.
export async function settle(page, since = 0) {
  await page.waitForFunction((waits, settled) => window.textshell &&
    ((textshell.state === 'waiting' && textshell.waits > waits) ||
      (textshell.state !== 'waiting' && settled.includes(textshell.state))), { timeout: 20000 }, since, SETTLED);
}

/// The print dialogue would hold a real browser up; here each call is counted.
function countPrintCalls() {
  window.printCalls = 0;
  window.print = () => { ++window.printCalls; };
}

/// A new page at url in an 800x600 window, once the program waits for its first key or ends.
/// beforeLoad(page) runs before the page loads (not in WebKit, whose driver cannot).
export async function openShell(browser, url, { viewport = { width: 800, height: 600 }, beforeLoad } = {}) {
  const page = await browser.newPage();
  page.engine = browser.engine ?? 'chromium';
  if (page.engine === 'webkit') {
    if (beforeLoad) throw new Error('WebKit\'s driver cannot run a script before the page loads');
    if (viewport) await page.setViewport(viewport);
    await page.goto(url);
    // Before any print job, which comes only after a key; errors from here on.
    await page.evaluate(countPrintCalls);
    await page.evaluate(() => {
      window.pageErrors = [];
      window.addEventListener('error', (event) => window.pageErrors.push(event.message));
      window.addEventListener('unhandledrejection', (event) => window.pageErrors.push(String(event.reason)));
    });
    await settle(page);
    return page;
  }
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  if (viewport) await page.setViewport(viewport);
  await installProbe(page);
  await page.evaluateOnNewDocument(countPrintCalls);
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url);
  await settle(page);
  return page;
}

/// The errors the page's scripts have thrown and not caught (in WebKit, since it loaded).
export async function errorsOf(page) {
  return page.errors ?? page.evaluate(() => window.pageErrors);
}

/// Presses a key (puppeteer's name, "Control+a" for chords) in the focused screen, and waits
/// for the program to settle.
export async function press(page, chord) {
  const waits = await page.evaluate(() => textshell.waits);
  await pressKeys(page, chord);
  await settle(page, waits);
}

/// Drops a file named name holding bytes on the page, as a file dragged from the desktop.
export function dropFile(page, name, bytes) {
  return page.evaluate((fileName, base64) => {
    const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([data], fileName, { type: 'application/zip' }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, name, Buffer.from(bytes).toString('base64'));
}

/// The page's video memory: 4000 bytes, character then attribute per cell.
export async function cellsOf(page) {
  return Uint8Array.from(await page.evaluate(() => textshell.cells()));
}

/// The headless PC's screens for the set in folder: at the start and after each step (PC key
/// bytes in hex): [{end, cells (Uint8Array), cursor, rows}].
export async function referenceScreens(folder, steps) {
  const { stdout } = await run(REFERENCE, ['screens', folder, ...steps], { maxBuffer: 64 << 20 });
  return stdout.trim().split('\n').map((line) => {
    const screen = JSON.parse(line);
    screen.cells = Uint8Array.from(Buffer.from(screen.cells, 'hex'));
    return screen;
  });
}

/// The printer bytes of file as UTF-8 text, as the print service gets them.
export async function printText(file) {
  const { stdout } = await run(REFERENCE, ['print-text', file], { encoding: 'buffer', maxBuffer: 16 << 20 });
  return stdout;
}

/// Fails with the cells that differ, as (column,row) character/attribute pairs.
export function assertSameCells(actual, expected, what) {
  const differing = [];
  for (let cell = 0; cell < 2000; ++cell) {
    const [a, b] = [actual.subarray(cell * 2, cell * 2 + 2), expected.subarray(cell * 2, cell * 2 + 2)];
    if (a[0] !== b[0] || a[1] !== b[1]) {
      const hex = (pair) => `${pair[0].toString(16).padStart(2, '0')}/${pair[1].toString(16).padStart(2, '0')}`;
      differing.push(`(${(cell % 80) + 1},${Math.floor(cell / 80) + 1}) page ${hex(a)} headless ${hex(b)}`);
    }
  }
  assert.equal(differing.length, 0, `${what}: ${differing.length} cells differ:\n${differing.slice(0, 12).join('\n')}`);
}

/// The cell at column x, row y (1-based): [character, attribute].
export function cellAt(cells, x, y) {
  const at = ((y - 1) * 80 + x - 1) * 2;
  return [cells[at], cells[at + 1]];
}

/// Steps: [key as the browser names it, the PC's key bytes in hex for the headless run, what the
/// screen then shows].
export async function checkSteps(browser, url, folder, steps) {
  const page = await openShell(browser, url);
  const reference = await referenceScreens(folder, steps.map(([, bytes]) => bytes));
  for (let i = 0; i <= steps.length; ++i) {
    if (i > 0) await press(page, steps[i - 1][0]);
    const what = i === 0 ? 'the first screen' : `after ${steps.slice(0, i).map(([key]) => key).join(' ')}`;
    const cells = await cellsOf(page);
    assertSameCells(cells, reference[i].cells, what);
    const cursor = await page.evaluate(() => textshell.cursor());
    assert.deepEqual([cursor.x, cursor.y, cursor.shape], reference[i].cursor, `${what}: the cursor`);
    if (i > 0 && steps[i - 1][2]) {
      assert.ok(reference[i].rows.join('\n').includes(steps[i - 1][2]), `${what}: the reference shows ${steps[i - 1][2]}`);
    }
    // The text layer: each row's characters in Unicode, as the terminal binding maps them.
    const rows = await page.evaluate(() => Array.from({ length: 25 }, (_, y) => textshell.rowText(y + 1)));
    assert.deepEqual(rows, reference[i].rows, `${what}: the text layer`);
  }
  return page;
}

/// shltool render --png of a page of document (in folder, over its BKGND.SHL) into the file
/// out, decoded.
export async function renderPng(folder, document, options, out) {
  await run(SHLTOOL, ['render', path.join(folder, document), ...options, '--png', out]);
  return PNG.sync.read(await readFile(out));
}

/// Fails with the first pixels that differ; the page's image is compared dot for dot with
/// expected scaled by scale (each dot a scale x scale square).
export function assertSameImage(actual, expected, scale, what) {
  assert.deepEqual([actual.width, actual.height], [expected.width * scale, expected.height * scale], `${what}: size`);
  const differing = [];
  for (let y = 0; y < actual.height && differing.length < 8; ++y) {
    for (let x = 0; x < actual.width && differing.length < 8; ++x) {
      const a = (y * actual.width + x) * 4;
      const e = (Math.floor(y / scale) * expected.width + Math.floor(x / scale)) * 4;
      const rgb = (png, at) => (png.data[at] << 16) | (png.data[at + 1] << 8) | png.data[at + 2];
      if (rgb(actual, a) !== rgb(expected, e)) {
        differing.push(`(${x},${y}) page #${rgb(actual, a).toString(16)} expected #${rgb(expected, e).toString(16)}`);
      }
    }
  }
  assert.equal(differing.length, 0, `${what}: pixels differ:\n${differing.join('\n')}`);
}

/// shltool web SET OUT with the web edition under test: {code, stdout, stderr}.
export async function publish(set, out, ...flags) {
  try {
    const { stdout, stderr } = await run(SHLTOOL, ['web', ...flags, set, out], { env: { ...process.env, SHLTOOL_WEB: PAGE } });
    return { code: 0, stdout, stderr };
  } catch (error) {
    return { code: error.code, stdout: error.stdout, stderr: error.stderr };
  }
}

/// The demo set with the DOS program (tests/dos) as the program named, in place of the demo's.
export function withDosProgram(program, as) {
  return async (folder) => {
    for (const suffix of ['', '.mjs', '.wasm']) await rm(path.join(folder, as + suffix), { force: true });
    await copyFile(path.join(DOS_PROGRAMS, program), path.join(folder, as));
  };
}
