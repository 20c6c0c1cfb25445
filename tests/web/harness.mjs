// What the web tests share: the page served on 127.0.0.1 beside a resource set, Debian's
// Chromium driven by puppeteer-core, and the references the page is held against (the same
// program on the headless PC, shltool, the golden printouts).
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, readdir, copyFile, rm, mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';
import { serve } from '../../scripts/serve-web.mjs';
import { installProbe } from './probe.mjs';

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
export const CHROMIUM = process.env.TEXTSHELL_CHROMIUM || '/usr/bin/chromium';
if (!existsSync(path.join(PAGE, 'textshell.wasm'))) {
  throw new Error(`${PAGE} holds no web edition: build it first (cmake --preset web && cmake --build --preset web)`);
}

export const MENU = 'Press number to select';
const run = promisify(execFile);

/// Debian's Chromium, headless; as root it runs without its sandbox, which needs a user's.
export function launchBrowser() {
  const args = ['--force-color-profile=srgb', '--hide-scrollbars', '--font-render-hinting=none'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
}

/// For a test file: Chromium, a site serving the page and the mounts (as site() takes them),
/// and a scratch folder, set up before its tests and taken down after them. The returned
/// object's browser, server and dir are there once the tests run.
export function sharedForTests(...mounts) {
  const shared = {};
  let work;
  before(async () => {
    shared.browser = await launchBrowser();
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

/// Serves the page at / and the given mounts ([prefix, folder], looked in after the page's own
/// folder): {url, close}.
export function site(...mounts) {
  return serve([{ prefix: '/', folder: PAGE }, ...mounts.map(([prefix, folder]) => ({ prefix, folder }))]);
}

const SETTLED = ['waiting', 'ended', 'handed-over', 'no-set'];

/// Waits until the program waits for a key again (more waits than since), or has ended.
export async function settle(page, since = 0) {
  await page.waitForFunction((waits, settled) => window.textshell &&
    ((textshell.state === 'waiting' && textshell.waits > waits) ||
      (textshell.state !== 'waiting' && settled.includes(textshell.state))), { timeout: 20000 }, since, SETTLED);
}

/// A new page at url in an 800x600 window, once the program waits for its first key or ends.
export async function openShell(browser, url, { viewport = { width: 800, height: 600 }, beforeLoad } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  if (viewport) await page.setViewport(viewport);
  await installProbe(page);
  // The print dialogue would hold a real browser up; here each call is counted.
  await page.evaluateOnNewDocument(() => {
    window.printCalls = 0;
    window.print = () => { ++window.printCalls; };
  });
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url);
  await settle(page);
  return page;
}

/// Presses a key (puppeteer's name, "Control+a" for chords) in the focused screen, and waits
/// for the program to settle.
export async function press(page, chord) {
  const waits = await page.evaluate(() => textshell.waits);
  const keys = chord.split('+');
  const last = keys.pop();
  for (const k of keys) await page.keyboard.down(k);
  await page.keyboard.press(last);
  for (const k of keys.reverse()) await page.keyboard.up(k);
  await settle(page, waits);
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
