// The web edition's figures, measured in headless Chromium on the page served from this
// machine with gzip, as a static host serves it:
//   - the bytes the page transfers (HTML, JavaScript, WebAssembly, font), gzip-compressed;
//   - the time from navigation to the first menu on the screen, median of 10 cold loads;
//   - the time from a key press to the changed frame on the screen, median of 10 page turns;
//   - the program's memory at the menu (WebAssembly memory, and what its heap uses of it);
//   - the same first menu and keys on an emulated mid-range phone: the CPU slowed 4 times and
//     a "Slow 4G" network (150 ms latency a request, 1.6 Mbit/s down, 750 kbit/s up), median
//     of 10;
//   - with two folders published by shltool web, one without a DOS program and one whose game
//     is a DOS program: the bytes each transfers before the first menu (the emulator must not
//     be among them), the emulator's bytes at the hand-over, and the time from the hand-over
//     to the DOS program's first frame on the screen, median of 5 cold loads.
// Usage: node bench/web_figures.mjs [PAGE_DIR [SET_DIR [PUBLISHED_DEMO PUBLISHED_DOS]]]
//   (bench/web_figures.sh builds and publishes them all)
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { median } from './median.mjs';
import { serve } from '../scripts/serve-web.mjs';
import { installProbe } from '../tests/web/probe.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const pageDir = process.argv[2] ?? path.join(root, 'build-web', 'page');
const setDir = process.argv[3] ?? path.join(root, 'build', 'demo');
const RUNS = 10;
const MENU = 'Press number to select';

const count = (n) => n.toLocaleString('en-US');

const [publishedDemo, publishedDos] = [process.argv[4], process.argv[5]];
const DOS_RUNS = 5;
let { url, close } = await serve([{ prefix: '/', folder: pageDir }, { prefix: '/', folder: setDir }]);
const args = ['--force-color-profile=srgb', '--hide-scrollbars'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.TEXTSHELL_CHROMIUM || '/usr/bin/chromium', headless: true, args,
});

const PHONE_CPU_SLOWDOWN = 4;
// A "Slow 4G" network as a phone meets it: 150 ms round trips, 1.6 Mbit/s down, 750 kbit/s up
// (DevTools' preset of that name applies 562.5 ms to every request instead).
const PHONE_NETWORK = { offline: false, download: 1.6e6 / 8, upload: 750e3 / 8, latency: 150 };

/// A cold load: no cache; on the emulated phone when phone is set. Returns the page, once the
/// program waits at its first key.
async function load(record, address = url, phone = false) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await page.setCacheEnabled(false);
  await installProbe(page);
  if (phone) {
    await page.emulateCPUThrottling(PHONE_CPU_SLOWDOWN);
    await page.emulateNetworkConditions(PHONE_NETWORK);
  }
  if (record) {
    // Each response's body as it came over the wire: all it took less its headers.
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    const responses = new Map();
    cdp.on('Network.responseReceived', (event) => responses.set(event.requestId, event.response));
    cdp.on('Network.loadingFinished', (event) => {
      const response = responses.get(event.requestId);
      record.push({ url: response.url, bytes: event.encodedDataLength - response.encodedDataLength });
    });
  }
  await page.goto(address);
  await page.waitForFunction(() => window.textshell?.state === 'waiting', { timeout: 30000 });
  return page;
}

/// Bytes transferred before the first menu from a published folder: {total, emulator, files}.
async function publishedBytes(folder) {
  const site = await serve([{ prefix: '/', folder }]);
  const bytes = [];
  const page = await load(bytes, site.url);
  await page.close();
  await site.close();
  const total = bytes.reduce((sum, f) => sum + f.bytes, 0);
  const emulator = bytes.filter((f) => f.url.includes('/emulators/') || f.url.endsWith('/dos.js'));
  return { total, emulator: emulator.length, files: bytes.length };
}

/// The hand-over to a DOS game and its first frame: [{ms, emulatorBytes}], one per cold load.
async function dosFirstFrames(folder) {
  const site = await serve([{ prefix: '/', folder }]);
  const runs = [];
  for (let i = 0; i < DOS_RUNS; ++i) {
    const bytes = [];
    const page = await load(bytes, site.url);
    const before = bytes.length;
    await page.keyboard.press('5');
    await page.waitForFunction(() => textshell.dosFirstFrameAt !== null, { timeout: 90000 });
    const ms = await page.evaluate(() => textshell.dosFirstFrameAt - textshell.handOverAt);
    runs.push({ ms, emulatorBytes: bytes.slice(before).reduce((sum, f) => sum + f.bytes, 0) });
    await page.close();
  }
  await site.close();
  return runs;
}

// Transferred bytes, from one cold load.
const record = [];
const first = await load(record);
const set = new Set((await import('node:fs')).readdirSync(setDir));
const pageFiles = [];
const setFiles = [];
for (const { url: address, bytes } of record) {
  const name = decodeURIComponent(new URL(address).pathname.slice(1)) || 'index.html';
  (set.has(name) ? setFiles : pageFiles).push({ name, bytes });
}
const heap = await first.evaluate(() => ({ memory: textshell.heapBytes, inUse: textshell.heapInUse }));
await first.close();

// Navigation to the first menu on the screen.
const toMenu = [];
for (let i = 0; i < RUNS; ++i) toMenu.push(await firstMenu(false));

/// Navigation to the first menu on the screen, ms, on one cold load of address: the time the
/// frame the program drew before it first waited for a key (the menu) was on the screen.
async function firstMenu(phone, address = url) {
  const page = await load(null, address, phone);
  await page.waitForFunction(() => textshell.frames > 0 && textshell.paintTimes.length >= textshell.frames);
  const [menuShown, painted] = await page.evaluate(() => [textshell.rowText(25), textshell.paintTimes[textshell.frames - 1]]);
  if (!menuShown.includes(MENU)) throw new Error('the first screen is not the menu');
  await page.close();
  return painted;
}

/// A key press to its frame on the screen: pages of a document, turned back and forth.
async function keysToFrames(phone) {
  const page = await load(null, url, phone);
  const press = async (key) => {
    const shown = await page.evaluate(() => textshell.keyToFrame.length);
    await page.keyboard.press(key);
    await page.waitForFunction((n) => textshell.keyToFrame.length > n, {}, shown);
  };
  await press('2');
  await page.evaluate(() => { textshell.keyToFrame.length = 0; });
  for (let i = 0; i < RUNS; ++i) await press(i % 2 === 0 ? 'PageDown' : 'PageUp');
  const times = await page.evaluate(() => textshell.keyToFrame);
  await page.close();
  return times;
}

const keyToFrame = await keysToFrames(false);
// The phone loads the demo as shltool web publishes it (with the list of its files, which the
// page fetches side by side) where there is one, else the page and the set as above.
const phoneSite = publishedDemo ? await serve([{ prefix: '/', folder: publishedDemo }]) : null;
const phoneMenu = [];
for (let i = 0; i < RUNS; ++i) phoneMenu.push(await firstMenu(true, phoneSite?.url ?? url));
await phoneSite?.close();
const phoneKeys = await keysToFrames(true);
let published = null;
if (publishedDemo && publishedDos) {
  published = {
    demo: await publishedBytes(publishedDemo),
    dos: await publishedBytes(publishedDos),
    frames: await dosFirstFrames(publishedDos),
  };
}
await browser.close();
await close();

const pageTotal = pageFiles.reduce((sum, f) => sum + f.bytes, 0);
console.log('| Figure | Measured | Goal |');
console.log('|---|---|---|');
console.log(`| Page transferred, gzip (${pageFiles.map((f) => `${f.name} ${count(f.bytes)}`).join(', ')}) | ${count(pageTotal)} bytes | <= 250 KB |`);
console.log(`| The demo set's files fetched for the menu, gzip (${setFiles.length} files) | ${count(setFiles.reduce((s, f) => s + f.bytes, 0))} bytes | - |`);
console.log(`| Navigation to the first menu on the screen, median of ${RUNS} cold loads | ${median(toMenu).toFixed(1)} ms (${Math.min(...toMenu).toFixed(1)}-${Math.max(...toMenu).toFixed(1)}) | <= 300 ms |`);
console.log(`| Key press to the changed frame on the screen, median of ${RUNS} page turns | ${median(keyToFrame).toFixed(1)} ms (${Math.min(...keyToFrame).toFixed(1)}-${Math.max(...keyToFrame).toFixed(1)}) | <= 16 ms |`);
const phone = `the phone (CPU ${PHONE_CPU_SLOWDOWN}x slower, Slow 4G: ${PHONE_NETWORK.latency} ms a request, ${count(PHONE_NETWORK.download)} bytes/s down, ${count(PHONE_NETWORK.upload)} up)`;
console.log(`| On ${phone}: navigation to the first menu${phoneSite ? ', the published demo' : ''}, median of ${RUNS} cold loads | ${median(phoneMenu).toFixed(0)} ms (${Math.min(...phoneMenu).toFixed(0)}-${Math.max(...phoneMenu).toFixed(0)}) | <= 1,500 ms |`);
console.log(`| On the phone: key press to the changed frame, median of ${RUNS} page turns | ${median(phoneKeys).toFixed(1)} ms (${Math.min(...phoneKeys).toFixed(1)}-${Math.max(...phoneKeys).toFixed(1)}) | <= 16 ms |`);
console.log(`| WebAssembly memory at the menu; its heap in use | ${count(heap.memory)} bytes; ${count(heap.inUse)} bytes | - |`);
if (published) {
  const { demo, dos, frames } = published;
  const times = frames.map((f) => f.ms);
  console.log(`| Published with shltool web, bytes before the first menu, gzip: the demo (its game built for the web); a set whose game is a DOS program | ${count(demo.total)} bytes (${demo.files} files); ${count(dos.total)} bytes (${dos.files} files); emulator files among them: ${demo.emulator + dos.emulator} | emulator not among them |`);
  console.log(`| Hand-over to the DOS game to its first frame on the screen, median of ${DOS_RUNS} cold loads | ${median(times).toFixed(0)} ms (${Math.min(...times).toFixed(0)}-${Math.max(...times).toFixed(0)}); fetched at the hand-over ${count(Math.round(median(frames.map((f) => f.emulatorBytes))))} bytes | - |`);
}
