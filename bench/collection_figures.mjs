// A collection's figures at 10, 100 and 1,000 generated small sets (or the counts given), each
// published by shltool collection and served from this machine with gzip, as a static host
// serves it, and measured in headless Chromium with its cache off:
//   - the time shltool collection takes to publish the sets into an empty folder, and to run
//     again with one set more;
//   - the bytes transferred before the catalogue's first view (the page, its script, the
//     pictures that a 1280x800 window loads), gzip-compressed;
//   - for each query of a table (a rare word, a common word, two words, a phrase): the bytes
//     it fetches, the time its search takes once its parts have arrived (the script's own
//     count, fetching left out), and from the key to the hits on the screen.
// Each generated set is made by shltool new, its documents filled with lines of words drawn
// from a made-up vocabulary of Zipf-like frequencies (a seeded generator: the same sets each run).
// Usage: node bench/collection_figures.mjs SHLTOOL PAGE_DIR [COUNT...]
//   (bench/web_figures.sh builds what it needs and runs it last)
import { execFile } from 'node:child_process';
import { cp, mkdir, mkdtemp, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import puppeteer from 'puppeteer-core';
import { serve } from '../scripts/serve-web.mjs';

const [shltool, pageDir, ...given] = process.argv.slice(2);
if (!shltool || !pageDir) throw new Error('usage: node bench/collection_figures.mjs SHLTOOL PAGE_DIR [COUNT...]');
const COUNTS = given.length ? given.map(Number) : [10, 100, 1000];
const run = promisify(execFile);
const env = { ...process.env, SHLTOOL_WEB: pageDir };
const count = (n) => Math.round(n).toLocaleString('en-US');

/// A seeded generator (mulberry32): the same sets on every run.
function generator(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const random = generator(34);
const SYLLABLES = ['ka', 'lo', 'mi', 'ter', 'on', 'ra', 'vel', 'sun', 'dra', 'pe', 'qui', 'no', 'bar', 'el', 'tis', 'gor'];
const VOCABULARY = Array.from({ length: 6000 }, (_, i) => {
  let word = '';
  for (let n = 2 + (i % 3), k = i + 1; n > 0; --n, k = Math.floor(k / SYLLABLES.length) + 7 * n)
    word += SYLLABLES[k % SYLLABLES.length];
  return `${word}${i}`;
});
/// A word of the vocabulary, the first ones far more often than the last (Zipf-like).
const word = () => VOCABULARY[Math.floor(VOCABULARY.length ** random()) - 1];

/// A document of pages of 16 lines of about 55 characters each, in the shell's markup.
function document(title, pages) {
  let text = '';
  for (let p = 0; p < pages; ++p) {
    text += `^CE^FGF^BG1 ${title} \r\n^BG7^FG0\r\n\r\n`;
    for (let line = 0; line < 16; ++line) {
      let row = '';
      while (row.length < 48) row += `${word()} `;
      text += `^TB2${row.trimEnd()}\r\n`;
    }
    text += '^EP\r\n';
  }
  return text;
}

/// n small sets in folder: shltool new's set, its documents rewritten.
async function makeSets(folder, n, template) {
  await mkdir(folder, { recursive: true });
  for (let i = 0; i < n; ++i) {
    const set = path.join(folder, `set-${String(i).padStart(4, '0')}`);
    await cp(template, set, { recursive: true });
    await writeFile(path.join(set, 'QUICK.SHL'), document('QUICK START', 1), 'latin1');
    await writeFile(path.join(set, 'INSTRUCT.SHL'), document('INSTRUCTIONS', 3), 'latin1');
    await writeFile(path.join(set, 'PRODUCTS.SHL'), document('PRODUCTS', 1), 'latin1');
  }
}

async function timed(action) {
  const start = process.hrtime.bigint();
  await action();
  return Number(process.hrtime.bigint() - start) / 1e9;
}

const args = ['--force-color-profile=srgb', '--hide-scrollbars'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.TEXTSHELL_CHROMIUM || '/usr/bin/chromium', headless: true, args });

/// The catalogue opened cold: {page, bytes: () => the bytes transferred so far, mark()}.
async function openCatalogue(url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.setCacheEnabled(false);
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const responses = new Map();
  let bytes = 0;
  cdp.on('Network.responseReceived', (event) => responses.set(event.requestId, event.response));
  cdp.on('Network.loadingFinished', (event) => {
    const response = responses.get(event.requestId);
    if (response) bytes += event.encodedDataLength - response.encodedDataLength;
  });
  await page.goto(url, { waitUntil: 'networkidle0' });
  return { page, bytes: () => bytes };
}

const QUERIES = [
  { what: 'a rare word', query: () => VOCABULARY[4000] },
  { what: 'the commonest word', query: () => VOCABULARY[0] },
  { what: 'two words', query: () => `${VOCABULARY[2]} ${VOCABULARY[40]}` },
  { what: 'a phrase', query: () => `"${VOCABULARY[0]} ${VOCABULARY[1]}"` },
];

const rows = [];
const work = await mkdtemp(path.join(tmpdir(), 'textshell-collection-'));
try {
  const template = path.join(work, 'template');
  await run(shltool, ['new', template, '--game', 'GAME']);
  for (const n of COUNTS) {
    const sets = path.join(work, `sets-${n}`);
    const out = path.join(work, `site-${n}`);
    await makeSets(sets, n, template);
    const publish = await timed(() => run(shltool, ['collection', out, sets], { env, maxBuffer: 1 << 28 }));
    const extra = path.join(work, `extra-${n}`);
    await makeSets(extra, 1, template);
    const again = await timed(() => run(shltool, ['collection', out, extra], { env, maxBuffer: 1 << 28 }));
    const indexFiles = (await readdir(path.join(out, 'catalogue', 'search'))).length;

    const site = await serve([{ prefix: '/', folder: out }]);
    const { page, bytes } = await openCatalogue(`${site.url}index.html`);
    const firstView = bytes();
    const queries = [];
    for (const q of QUERIES) {
      const query = q.query();
      const before = bytes();
      const done = await page.evaluate(() => window.catalogue.done);
      await page.$eval('#query', (input, value) => { input.value = value; }, query);
      const start = Date.now();
      await page.$eval('#search-form', (form) => form.requestSubmit());
      await page.waitForFunction((d) => window.catalogue.done > d, {}, done);
      const wall = Date.now() - start;
      await page.waitForNetworkIdle({ idleTime: 100 });
      const state = await page.evaluate(() => ({ ...window.catalogue }));
      queries.push({ what: q.what, total: state.total, bytes: bytes() - before, computeMs: state.computeMs, wall });
    }
    await page.close();
    await site.close();
    rows.push({ n, publish, again, indexFiles, firstView, queries });
    await rm(sets, { recursive: true, force: true });
    await rm(out, { recursive: true, force: true });
  }
} finally {
  await browser.close();
  await rm(work, { recursive: true, force: true });
}

console.log('| Sets | Publishing | One more set | Index files | Catalogue first view, gzip | Target |');
console.log('|---|---|---|---|---|---|');
for (const r of rows)
  console.log(`| ${count(r.n)} | ${r.publish.toFixed(1)} s | ${r.again.toFixed(1)} s | ${count(r.indexFiles)} | ${count(r.firstView)} bytes | <= 300 KB |`);
console.log('\n| Sets | Query | Pages found | Fetched, gzip (<= 300 KB) | Search once fetched (< 100 ms) | Key to hits |');
console.log('|---|---|---|---|---|---|');
for (const r of rows)
  for (const q of r.queries)
    console.log(`| ${count(r.n)} | ${q.what} | ${count(q.total)} | ${count(q.bytes)} bytes | ${q.computeMs.toFixed(1)} ms | ${q.wall} ms |`);
