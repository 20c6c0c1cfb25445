// What shltool web writes beside the page: each document as plain HTML, read with the page's
// script off and by a text browser, against shltool render's text of the same pages; the
// preview card, the icons and the manifest; and the offline cache, which opens the set with no
// connection and takes a new publication whole.
import { execFile } from 'node:child_process';
import { copyFile, readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { PNG } from 'pngjs';
import { serve } from '../../scripts/serve-web.mjs';
import { MENU, PAGE, SHLTOOL, copyDemo, openShell, sharedForTests } from './harness.mjs';

const run = promisify(execFile);
const DOS_PROGRAMS = process.env.TEXTSHELL_DOS_PROGRAMS;
if (!DOS_PROGRAMS) throw new Error('TEXTSHELL_DOS_PROGRAMS is not set: ctest sets it (tests/web/CMakeLists.txt)');
/// The emulator starts and ends in about a second; CI machines are loaded.
const DOS_TIMEOUT = 90000;
const shared = sharedForTests();

/// The documents the menu shows: address, file, heading.
const DOCUMENTS = [
  { address: 'quick', file: 'QUICK.SHL', heading: 'QUICK START' },
  { address: 'instruct', file: 'INSTRUCT.SHL', heading: 'INSTRUCTIONS' },
  { address: 'products', file: 'PRODUCTS.SHL', heading: 'PRODUCTS' },
];
/// The shell's document window: rows 3 to 22, a line's text from column 6 to 75.
const WINDOW = { top: 3, bottom: 22, left: 6, right: 75 };

async function publish(set, out, ...flags) {
  return run(SHLTOOL, ['web', ...flags, set, out], { env: { ...process.env, SHLTOOL_WEB: PAGE } });
}

/// shltool render's text of every page of file: [[row text of the window]] per page, the blank
/// rows above and below the text left out.
async function renderedPages(file) {
  const { stdout } = await run(SHLTOOL, ['render', file, '--all', '--text'], { maxBuffer: 16 << 20 });
  const pages = [];
  const lines = stdout.split('\n');
  for (let at = 0; at + 25 < lines.length; at += 26) {
    assert.match(lines[at], /, page \d+ of \d+$/);
    const rows = lines.slice(at + 1 + WINDOW.top - 1, at + 1 + WINDOW.bottom)
      .map((row) => [...row].slice(WINDOW.left - 1, WINDOW.right).join('').trimEnd());
    while (rows.length > 0 && rows.at(-1) === '') rows.pop();
    while (rows.length > 0 && rows[0] === '') rows.shift();
    pages.push(rows);
  }
  return pages;
}

describe('the documents as plain HTML', () => {
  let out;
  let server;
  before(async () => {
    const set = path.join(shared.dir, 'html');
    await copyDemo(set);
    out = `${set}-site`;
    await publish(set, out, '--url', 'https://example.org/lantern');
    server = await serve([{ prefix: '/', folder: out }]);
  });
  after(() => server?.close());

  for (const doc of DOCUMENTS) {
    it(`documents/${doc.address}.html holds every page of ${doc.file} as render shows it, with the script off`, async () => {
      const expected = await renderedPages(path.join(out, doc.file));
      const page = await shared.browser.newPage();
      try {
        await page.setJavaScriptEnabled(false);
        await page.goto(`${server.url}documents/${doc.address}.html`);
        const sections = await page.$$eval('section', (all) => all.map((section) => ({
          title: section.querySelector('h2').textContent,
          back: section.querySelector('a').getAttribute('href'),
          rows: [...section.querySelectorAll('.text > pre, .text > h3')].map((block) => block.textContent).join('\n').split('\n'),
          headings: [...section.querySelectorAll('.text > h3')].map((h) => h.textContent.trim()),
        })));
        assert.equal(sections.length, expected.length);
        sections.forEach((section, i) => {
          assert.equal(section.title, `Page ${i + 1} of ${expected.length}`);
          assert.equal(section.back, `../index.html#${doc.address}/${i + 1}`);
          assert.deepEqual(section.rows, expected[i], `page ${i + 1}`);
        });
        assert.equal(sections[0].headings[0], doc.heading);
        assert.equal(await page.$eval('h1', (h) => h.textContent), doc.heading);
        assert.equal(await page.title(), `${doc.heading} - LANTERN`);
        // The document's colours, chosen without a script: the heading white on blue.
        const colour = () => page.$eval('.text h3 span:last-child', (span) => getComputedStyle(span).color);
        const plain = await colour();
        await page.click('#colours');
        assert.notEqual(await colour(), plain);
        assert.equal(await colour(), 'rgb(255, 255, 255)');
      } finally {
        await page.close();
      }
    });
  }

  it('index.html links to them, visibly and for a browser without script; sitemap.xml lists them', async () => {
    const page = await shared.browser.newPage();
    try {
      await page.setJavaScriptEnabled(false);
      await page.goto(server.url);
      const links = await page.$$eval('noscript a', (all) => all.map((a) => [a.getAttribute('href'), a.textContent]));
      const expected = DOCUMENTS.map((doc) => [`documents/${doc.address}.html`, doc.heading]);
      assert.deepEqual(links, expected);
      assert.deepEqual(await page.$$eval('nav.documents a', (all) => all.map((a) => [a.getAttribute('href'), a.textContent])), expected);
    } finally {
      await page.close();
    }
    const sitemap = await readFile(path.join(out, 'sitemap.xml'), 'utf8');
    const locations = [...sitemap.matchAll(/<loc>([^<]*)<\/loc>/g)].map((m) => m[1]);
    assert.deepEqual(locations, ['https://example.org/lantern/',
      ...DOCUMENTS.map((doc) => `https://example.org/lantern/documents/${doc.address}.html`)]);
  });

  it('w3m -dump reads a document page by page', async () => {
    const { stdout } = await run('w3m', ['-dump', '-cols', '100', path.join(out, 'documents', 'instruct.html')]);
    const expected = await renderedPages(path.join(out, 'INSTRUCT.SHL'));
    const dumped = stdout.split('\n').map((line) => line.trim()).filter((line) => line !== '');
    // Every row of every page, in order, after its page's number.
    let at = 0;
    expected.forEach((rows, i) => {
      at = dumped.indexOf(`Page ${i + 1} of ${expected.length}`, at);
      assert.notEqual(at, -1, `page ${i + 1}'s number`);
      for (const row of rows.map((r) => r.trim()).filter((r) => r !== '')) {
        const found = dumped.indexOf(row, at);
        assert.notEqual(found, -1, `page ${i + 1}: ${row}`);
        at = found;
      }
    });
  });
});

describe('the preview card, the icons and the manifest', () => {
  for (const url of [null, 'https://example.org/lantern/']) {
    it(`are written and render${url ? ', named by their full address with --url' : ', named relative to the page'}`, async () => {
      const set = path.join(shared.dir, url ? 'card-url' : 'card');
      await copyDemo(set);
      const out = `${set}-site`;
      await publish(set, out, ...(url ? ['--url', url] : []));
      // The card is the menu as the shell shows it, dot for dot as render --png draws it.
      const card = PNG.sync.read(await readFile(path.join(out, 'card.png')));
      const menuPng = path.join(shared.dir, `${path.basename(set)}-menu.png`);
      await run(SHLTOOL, ['render', path.join(set, 'MENU.SHL'), '--png', menuPng]);
      const menu = PNG.sync.read(await readFile(menuPng));
      assert.deepEqual([card.width, card.height], [720, 400]);
      assert.ok(Buffer.compare(card.data, menu.data) === 0, 'card.png is the menu as render --png draws it');

      const server = await serve([{ prefix: '/', folder: out }]);
      const page = await shared.browser.newPage();
      try {
        await page.setJavaScriptEnabled(false);
        await page.goto(server.url);
        const meta = await page.$$eval('meta[property^="og:"]', (all) => Object.fromEntries(all.map((m) => [m.getAttribute('property'), m.content])));
        assert.equal(meta['og:title'], 'LANTERN');
        assert.match(meta['og:description'], /^Each courtyard of Lantern Night holds twenty-five paper lanterns/);
        assert.equal(meta['og:image'], `${url ?? ''}card.png`);
        const cdp = await page.createCDPSession();
        const manifest = await cdp.send('Page.getAppManifest');
        assert.deepEqual(manifest.errors, []);
        const data = JSON.parse(manifest.data);
        assert.equal(data.name, 'LANTERN');
        for (const icon of data.icons) {
          const image = PNG.sync.read(await readFile(path.join(out, icon.src)));
          assert.equal(`${image.width}x${image.height}`, icon.sizes);
          // The menu's own colours: its corner is the background's, the middle its window's.
          const colourAt = (x, y) => [...image.data.subarray((y * image.width + x) * 4, (y * image.width + x) * 4 + 3)];
          const menuAt = (x, y) => [...menu.data.subarray((y * 720 + x) * 4, (y * 720 + x) * 4 + 3)];
          assert.deepEqual(colourAt(image.width >> 1, image.height >> 1), menuAt(360, 200), `${icon.src}: its middle`);
        }
      } finally {
        await page.close();
        await server.close();
      }
    });
  }
});

describe('offline', () => {
  it('after one visit the set opens with no connection; a new publication is taken whole', async () => {
    const set = path.join(shared.dir, 'offline');
    await copyDemo(set);
    const out = `${set}-site`;
    await publish(set, out);
    const server = await serve([{ prefix: '/', folder: out }]);
    const page = await openShell(shared.browser, server.url);
    try {
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
      await page.setOfflineMode(true);
      await page.reload();
      await page.waitForFunction((menu) => textshell.state === 'waiting' && textshell.rowText(25).includes(menu),
        { timeout: 20000 }, MENU);
      // A page of a document, too, by its address.
      await page.goto(`${server.url}#instruct/2`);
      await page.waitForFunction(() => textshell.state === 'waiting' && textshell.address() === '#instruct/2', { timeout: 20000 });
      await page.setOfflineMode(false);

      // A new publication: a menu of other words; everything the page runs on comes from it.
      const menuFile = path.join(set, 'MENU.SHL');
      await writeFile(menuFile, (await readFile(menuFile, 'latin1')).replace('Quick start', 'First steps'), 'latin1');
      await publish(set, out, '--overwrite');
      const stamp = (await readFile(path.join(out, 'sw.js'), 'utf8')).match(/version: "([0-9a-f]+)"/)[1];
      await page.goto(server.url);
      await page.waitForFunction(() => textshell.state === 'waiting' &&
        Array.from({ length: 25 }, (_, row) => textshell.rowText(row + 1)).some((row) => row.includes('First steps')),
      // The new worker fetches the whole publication before it takes over: slow on a loaded machine.
      { timeout: 60000 });
      const caches = await page.evaluate(async () => {
        const names = await window.caches.keys();
        const cache = await window.caches.open(names[0]);
        const menu = await (await cache.match('MENU.SHL')).text();
        return { names, menuHasNewWords: menu.includes('First steps') };
      });
      assert.deepEqual(caches, { names: [`textshell-${stamp}`], menuHasNewWords: true });
    } finally {
      await page.setOfflineMode(false);
      await page.close();
      await server.close();
    }
  });

  it('keeps the emulator and the DOS game once it has run, and plays it again with no connection', async () => {
    const set = path.join(shared.dir, 'offline-dos');
    await copyDemo(set);
    for (const suffix of ['', '.mjs', '.wasm']) await rm(path.join(set, `LANTERN.EXE${suffix}`), { force: true });
    await copyFile(path.join(DOS_PROGRAMS, 'TAILEXE.EXE'), path.join(set, 'LANTERN.EXE'));
    const out = `${set}-site`;
    await publish(set, out);
    const server = await serve([{ prefix: '/', folder: out }]);
    const page = await openShell(shared.browser, server.url);
    const kept = () => page.evaluate(async () => {
      const cache = await window.caches.open((await window.caches.keys())[0]);
      return (await cache.keys()).map((request) => new URL(request.url).pathname).filter((p) => p.startsWith('/emulators/'));
    });
    try {
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
      assert.deepEqual(await kept(), [], 'the emulator waits for a DOS program');
      await page.keyboard.press('5');
      await page.waitForFunction(() => textshell.state === 'ended', { timeout: DOS_TIMEOUT });
      assert.ok((await kept()).includes('/emulators/wdosbox.wasm'));

      await page.setOfflineMode(true);
      await page.reload();
      await page.waitForFunction((menu) => textshell.state === 'waiting' && textshell.rowText(25).includes(menu),
        { timeout: 20000 }, MENU);
      await page.keyboard.press('5');
      await page.waitForFunction(() => textshell.state === 'ended', { timeout: DOS_TIMEOUT });
      assert.equal(await page.$eval('#ended-message', (line) => line.textContent), 'LANTERN.EXE has ended.');
      assert.deepEqual(page.errors, []);
    } finally {
      await page.setOfflineMode(false);
      await page.close();
      await server.close();
    }
  });
});
