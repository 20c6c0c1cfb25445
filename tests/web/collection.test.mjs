// Collections (shltool collection): sets of the tests' own and the demo published as one site
// that a static host serves. The catalogue lists them, with pictures, without script; the
// search finds a word on exactly the pages that hold it, and a hit opens that page's address;
// a faulty set is refused by name; a second run adds a set and leaves the others' files alone.
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { copyFile, cp, mkdir, readFile, readdir, rm, stat, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { serve } from '../../scripts/serve-web.mjs';
import { copyDemo, installProbe, PAGE, SHLTOOL, settle, sharedForTests } from './harness.mjs';
import { search } from '../../src/machine/web/catalogue/search.js';

const DOS_PROGRAMS = process.env.TEXTSHELL_DOS_PROGRAMS;
if (!DOS_PROGRAMS) throw new Error('TEXTSHELL_DOS_PROGRAMS is not set: ctest sets it (tests/web/CMakeLists.txt)');
const run = promisify(execFile);
const shared = sharedForTests();

async function shltool(...args) {
  try {
    const { stdout, stderr } = await run(SHLTOOL, args, { env: { ...process.env, SHLTOOL_WEB: PAGE }, maxBuffer: 1 << 24 });
    return { code: 0, stdout, stderr };
  } catch (error) {
    return { code: error.code, stdout: error.stdout, stderr: error.stderr };
  }
}

/// A set made by shltool new in dir/folder, its instructions replaced by pages (each an array of
/// lines, in UTF-8).
async function smallSet(folder, game, pages) {
  const dir = path.join(shared.dir, 'sets', folder);
  await mkdir(path.dirname(dir), { recursive: true });
  const made = await shltool('new', dir, '--game', game);
  assert.equal(made.code, 0, made.stderr);
  // The game and viewer that new writes are scripts for a terminal: a page needs builds of its own.
  for (const program of [`${game}.EXE`, 'LOADSCN.EXE'])
    for (const suffix of ['.mjs', '.wasm']) await writeFile(path.join(dir, program + suffix), 'a build for the web');
  if (pages) {
    const text = pages.map((lines) => `^CE^FGF^BG1 INSTRUCTIONS \n^BG7^FG0\n\n${lines.join('\n')}\n^EP\n`).join('');
    const source = path.join(shared.dir, `${game}.txt`);
    await writeFile(source, text);
    const encoded = await shltool('encode', source, path.join(dir, 'INSTRUCT.SHL'));
    assert.equal(encoded.code, 0, encoded.stderr);
  }
  return dir;
}

/// The instructions of the set that the search tests look in: a rare word on pages 2 and 3, an
/// accented one, and two words together on page 1 and apart on page 2.
const MOTH_PAGES = [
  ['Under a blue moon rising the moths come to the crème lanterns.'],
  ['Find the quillwort by the well, then turn the moon to blue.'],
  ['The quillwort grows back at dawn.'],
];

/// A served collection: {url, close}.
async function served(out) {
  return serve([{ prefix: '/', folder: out }]);
}

/// Every file under folder, by path, with its inode and change time.
async function filesOf(folder) {
  const found = new Map();
  for (const name of await readdir(folder, { recursive: true })) {
    const info = await stat(path.join(folder, name), { bigint: true });
    if (info.isFile()) found.set(name, `${info.ino}:${info.mtimeNs}:${info.ctimeNs}`);
  }
  return found;
}

/// The search script on a collection's index, read from the disk: as the page runs it.
async function searchOnDisk(out, query) {
  const html = await readFile(path.join(out, 'index.html'), 'utf8');
  const layout = JSON.parse(html.match(/<script type="application\/json" id="search-layout">(.*?)<\/script>/)[1]);
  const load = async (name) => JSON.parse(await readFile(path.join(out, 'catalogue', 'search', name), 'utf8'));
  return search(query, layout, load);
}

describe('a collection', () => {
  let demo, moth, second, out;
  before(async () => {
    demo = path.join(shared.dir, 'sets', 'demo');
    await copyDemo(demo);
    moth = await smallSet('Moth Garden', 'MOTH', MOTH_PAGES);
    second = await smallSet('second', 'SECOND', [['A quill, but no wort.'], ['The moon is not blue tonight.']]);
    out = path.join(shared.dir, 'site');
    const made = await shltool('collection', '--title', 'Our sets', out, demo, moth, second);
    assert.equal(made.code, 0, made.stderr);
  });

  it('shares one page among its sets, without the emulator when no set needs it', async () => {
    for (const folder of ['demo', 'moth-garden', 'second']) {
      const names = await readdir(path.join(out, folder));
      assert.ok(names.includes('index.html') && names.includes('MENU.SHL'), folder);
      assert.ok(!names.some((n) => n.startsWith('textshell.') || n === 'vga9.ttf'), `${folder} has a copy of the page`);
      const html = await readFile(path.join(out, folder, 'index.html'), 'utf8');
      assert.match(html, /<script type="module" src="\.\.\/page\/textshell\.js"><\/script>/);
    }
    assert.ok(existsSync(path.join(out, 'page', 'textshell.wasm')));
    assert.ok(!existsSync(path.join(out, 'page', 'emulators')));
  });

  it('lists its sets as links with their pictures, without script', async () => {
    const server = await served(out);
    const page = await shared.browser.newPage();
    try {
      await page.setJavaScriptEnabled(false);
      await page.setViewport({ width: 1100, height: 1200 });
      await page.goto(`${server.url}index.html`, { waitUntil: 'load' });
      const cards = await page.$$eval('.card a', (links) => links.map((a) => ({
        href: a.getAttribute('href'),
        name: a.querySelector('.name').textContent,
        line: a.querySelector('.line').textContent,
        image: a.querySelector('img').getAttribute('src'),
      })));
      assert.deepEqual(cards, [
        { href: 'demo/index.html', name: 'demo', line: 'LANTERN NIGHT', image: 'catalogue/cards/demo.png' },
        { href: 'moth-garden/index.html', name: 'Moth Garden', line: 'MOTH', image: 'catalogue/cards/moth-garden.png' },
        { href: 'second/index.html', name: 'second', line: 'SECOND', image: 'catalogue/cards/second.png' },
      ]);
      assert.equal(await page.$eval('h1', (h) => h.textContent), 'Our sets');
      assert.equal(await page.$eval('#search', (s) => s.hidden), true, 'no search box without script');

      // Each picture is the set's menu as shltool render draws it, two by two dots to one.
      for (const [folder, set] of [['demo', demo], ['moth-garden', moth]]) {
        const full = path.join(shared.dir, `${folder}-menu.png`);
        const rendered = await shltool('render', path.join(set, 'MENU.SHL'), '--png', full, '--cell-width', '8');
        assert.equal(rendered.code, 0, rendered.stderr);
        await copyFile(full, path.join(out, `${folder}-full.png`));
        const differing = await page.evaluate(async (thumb, whole) => {
          const pixels = async (src) => {
            const image = new Image();
            image.src = src;
            await image.decode();
            const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
            const context = canvas.getContext('2d');
            context.drawImage(image, 0, 0);
            return { width: image.naturalWidth, data: context.getImageData(0, 0, image.naturalWidth, image.naturalHeight).data };
          };
          const small = await pixels(thumb);
          const big = await pixels(whole);
          if (small.width !== 320 || big.width !== 640) return [`sizes ${small.width} and ${big.width}`];
          const wrong = [];
          for (let y = 0; y < 200; ++y)
            for (let x = 0; x < 320; ++x)
              for (let c = 0; c < 3; ++c) {
                let sum = 0;
                for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) sum += big.data[((y * 2 + dy) * 640 + x * 2 + dx) * 4 + c];
                if (small.data[(y * 320 + x) * 4 + c] !== Math.floor((sum + 2) / 4)) wrong.push(`(${x},${y})`);
              }
          return wrong.slice(0, 5);
        }, `catalogue/cards/${folder}.png`, `${folder}-full.png`);
        assert.deepEqual(differing, [], `the picture of ${folder}`);
      }
    } finally {
      await page.close();
      await server.close();
    }
  });

  const queries = [
    { query: 'quillwort', found: ['moth-garden/index.html#instruct/2', 'moth-garden/index.html#instruct/3'] },
    { query: 'QuillWort', found: ['moth-garden/index.html#instruct/2', 'moth-garden/index.html#instruct/3'] },
    { query: 'quill', found: ['second/index.html#instruct/1'] },
    { query: 'creme', found: ['moth-garden/index.html#instruct/1'] },
    { query: 'CRÈME', found: ['moth-garden/index.html#instruct/1'] },
    { query: '"blue moon"', found: ['moth-garden/index.html#instruct/1'] },
    { query: 'blue moon', found: ['moth-garden/index.html#instruct/1', 'moth-garden/index.html#instruct/2', 'second/index.html#instruct/2'] },
    { query: '"demo disk of lantern night"', found: ['demo/index.html'] },
    { query: 'nowhere-to-be-found', found: [] },
  ];
  for (const { query, found } of queries) {
    it(`finds ${JSON.stringify(query)} on exactly its pages, best first`, async () => {
      const result = await searchOnDisk(out, query);
      assert.deepEqual(result.hits.map((h) => h.address), found);
      assert.equal(result.total, found.length);
    });
  }

  it('fetches only the parts of the index that a query needs', async () => {
    const result = await searchOnDisk(out, 'quillwort moths');
    assert.ok(result.fetched.every((name) => /^[tp]\d+\.json$/.test(name)), result.fetched.join());
    assert.ok(result.fetched.filter((n) => n.startsWith('t')).length <= 2);
  });

  it('shows the hits in the catalogue, and a hit opens its page at its address', async () => {
    const server = await served(out);
    const page = await shared.browser.newPage();
    await installProbe(page);
    const requests = [];
    page.on('request', (request) => requests.push(new URL(request.url()).pathname));
    try {
      await page.goto(`${server.url}index.html`, { waitUntil: 'load' });
      await page.focus('#query');
      await page.keyboard.type('Quillwort');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.catalogue?.query === 'Quillwort');
      const hits = await page.$$eval('#hits li', (items) => items.map((li) => ({
        href: li.querySelector('a').getAttribute('href'),
        where: li.querySelector('a').textContent,
        line: li.querySelector('.hit-line').textContent,
        marked: [...li.querySelectorAll('mark')].map((m) => m.textContent),
      })));
      assert.deepEqual(hits, [
        { href: 'moth-garden/index.html#instruct/2', where: 'Moth Garden Instructions, page 2, line 3',
          line: 'Find the quillwort by the well, then turn the moon to blue.', marked: ['quillwort'] },
        { href: 'moth-garden/index.html#instruct/3', where: 'Moth Garden Instructions, page 3, line 3',
          line: 'The quillwort grows back at dawn.', marked: ['quillwort'] },
      ]);
      assert.equal(await page.$eval('#search-status', (s) => s.textContent), '2 pages found.');

      // The first hit, by the keyboard: the set's page at that address, with the shared page's files.
      await page.focus('#hits a');
      await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
      assert.equal(new URL(page.url()).pathname + new URL(page.url()).hash, '/moth-garden/index.html#instruct/2');
      await settle(page);
      assert.ok(requests.includes('/page/textshell.wasm') && requests.includes('/moth-garden/MENU.SHL'));
      // The set's own list of files is the set's; the page's files come from the shared folder.
      assert.ok(!requests.some((p) => p.startsWith('/moth-garden/textshell') && p !== '/moth-garden/textshell-files.txt'));
    } finally {
      await page.close();
      await server.close();
    }
  });

  it('adds a set on a second run, leaving the others\' files as they were', async () => {
    const before = new Map();
    for (const folder of ['demo', 'moth-garden', 'second', 'catalogue/cards']) before.set(folder, await filesOf(path.join(out, folder)));
    const third = await smallSet('third', 'THIRD', [['Periwinkle tea at noon.']]);
    const added = await shltool('collection', out, third, moth);
    assert.equal(added.code, 0, added.stderr);
    assert.match(added.stdout, /holds 4 sets \(1 published now, 1 unchanged\)/);
    for (const [folder, files] of before) {
      const now = await filesOf(path.join(out, folder));
      for (const [name, identity] of files) assert.equal(now.get(name), identity, `${folder}/${name} was rewritten`);
    }
    assert.ok(existsSync(path.join(out, 'catalogue', 'cards', 'third.png')));
    assert.deepEqual((await searchOnDisk(out, 'periwinkle')).hits.map((h) => h.address), ['third/index.html#instruct/1']);
    assert.equal((await searchOnDisk(out, 'quillwort')).total, 2);
    const html = await readFile(path.join(out, 'index.html'), 'utf8');
    assert.match(html, /<h1>Our sets<\/h1>/, 'the title of the first run is kept');
    assert.deepEqual([...html.matchAll(/<li class="card"><a href="([^"]+)"/g)].map((m) => m[1]),
      ['demo/index.html', 'moth-garden/index.html', 'second/index.html', 'third/index.html']);

    // A set whose files changed is published again.
    await writeFile(path.join(moth, 'QUICK.SHL'), '^CE QUICK \r\nHornbeam only.\r\n^EP\r\n', 'latin1');
    const changed = await shltool('collection', out, moth);
    assert.equal(changed.code, 0, changed.stderr);
    assert.match(changed.stdout, /\(1 published now, 0 unchanged\)/);
    assert.equal(await readFile(path.join(out, 'moth-garden', 'QUICK.SHL'), 'latin1'), '^CE QUICK \r\nHornbeam only.\r\n^EP\r\n');
    assert.deepEqual((await searchOnDisk(out, 'hornbeam')).hits.map((h) => h.address), ['moth-garden/index.html#quick/1']);
  });
});

describe('what a collection refuses or leaves out', () => {
  it('refuses a faulty set by name and writes nothing; --ignore-problems leaves it out', async () => {
    const good = await smallSet('good', 'GOOD');
    const faulty = await smallSet('faulty', 'FAULTY');
    await rm(path.join(faulty, 'FAULTY.EXE'));
    const out = path.join(shared.dir, 'refused-site');
    const refused = await shltool('collection', out, good, faulty);
    assert.equal(refused.code, 1);
    assert.match(refused.stderr, new RegExp(`refused, with the problems above: ${faulty.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')} `));
    assert.ok(!refused.stderr.includes(`${good} `) && !refused.stderr.includes(`${good},`));
    assert.ok(!existsSync(out), 'nothing written');

    const left = await shltool('collection', '--ignore-problems', out, good, faulty);
    assert.equal(left.code, 0, left.stderr);
    assert.match(left.stdout, new RegExp(`left out, with the problems above: ${faulty.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\n`));
    assert.deepEqual((await readdir(out)).sort(), ['catalogue', 'good', 'index.html', 'page']);

    const none = path.join(shared.dir, 'empty-site');
    const nothing = await shltool('collection', '--ignore-problems', none, faulty);
    assert.equal(nothing.code, 1);
    assert.match(nothing.stderr, /no set is left to publish/);
    assert.ok(!existsSync(none));
  });

  it('replaces no folder of its own: a folder that is not a collection, or a set\'s folder it did not make', async () => {
    const set = await smallSet('keep', 'KEEP');
    const foreign = path.join(shared.dir, 'foreign-site');
    await mkdir(path.join(foreign, 'keep'), { recursive: true });
    await writeFile(path.join(foreign, 'keep', 'mine.txt'), 'mine');
    const refused = await shltool('collection', foreign, set);
    assert.equal(refused.code, 2);
    assert.match(refused.stderr, /is neither empty nor a collection/);

    const out = path.join(shared.dir, 'keep-site');
    assert.equal((await shltool('collection', out, await smallSet('other', 'OTHER'))).code, 0);
    await mkdir(path.join(out, 'keep'));
    await writeFile(path.join(out, 'keep', 'mine.txt'), 'mine');
    const clash = await shltool('collection', out, set);
    assert.equal(clash.code, 2);
    assert.match(clash.stderr, /keep is there already, and is not a set of the collection/);
    assert.deepEqual(await readdir(path.join(out, 'keep')), ['mine.txt']);
    assert.deepEqual(await readdir(path.join(foreign, 'keep')), ['mine.txt']);
  });

  it('leaves nothing of a set it cannot publish, and keeps those it published before it', async () => {
    const first = await smallSet('first', 'FIRST');
    const clashing = await smallSet('clashing', 'CLASHING');
    await writeFile(path.join(clashing, 'textshell.js'), '');
    const out = path.join(shared.dir, 'clashing-site');
    const failed = await shltool('collection', out, first, clashing);
    assert.equal(failed.code, 2);
    assert.match(failed.stderr, /clashing\/textshell\.js has the name of a file of the page/);
    assert.ok(!existsSync(path.join(out, 'clashing')));

    await rm(path.join(clashing, 'textshell.js'));
    const again = await shltool('collection', out, first, clashing);
    assert.equal(again.code, 0, again.stderr);
    assert.match(again.stdout, /holds 2 sets \(1 published now, 1 unchanged\)/);
  });

  it('names each set\'s folder safely for an address, and refuses two sets that would share one', async () => {
    const cases = [['Café Noir', 'cafe-noir'], ['My  Set!!', 'my-set'], ['page', 'page-set'], ['v1.2_final', 'v1.2_final']];
    const sets = [];
    for (const [name] of cases) sets.push(await smallSet(path.join('named', name), 'GAME'));
    const out = path.join(shared.dir, 'named-site');
    const made = await shltool('collection', out, path.join(shared.dir, 'sets', 'named'));
    assert.equal(made.code, 0, made.stderr);
    const folders = (await readdir(out)).filter((n) => !['catalogue', 'index.html', 'page'].includes(n)).sort();
    assert.deepEqual(folders, cases.map(([, folder]) => folder).sort());

    const clash = await smallSet('my-set', 'GAME');
    const refused = await shltool('collection', path.join(shared.dir, 'clash-site'), sets[1], clash);
    assert.equal(refused.code, 2);
    assert.match(refused.stderr, /would both be published as my-set\//);
  });

  it('shares the emulator once when a set\'s game is a DOS program', async () => {
    const dos = await smallSet('dos', 'DOSGAME');
    await copyFile(path.join(DOS_PROGRAMS, 'TAILEXE.EXE'), path.join(dos, 'DOSGAME.EXE'));
    for (const suffix of ['.mjs', '.wasm']) await rm(path.join(dos, `DOSGAME.EXE${suffix}`));
    const out = path.join(shared.dir, 'dos-site');
    const made = await shltool('collection', out, dos);
    assert.equal(made.code, 0, made.stderr);
    assert.ok(existsSync(path.join(out, 'page', 'emulators', 'wdosbox.wasm')));
    assert.ok(!existsSync(path.join(out, 'dos', 'emulators')));
  });
});

describe('a set\'s page in a collection', () => {
  it('loads the page\'s files from the shared folder, and keeps its own addresses', async () => {
    // A web edition whose page links to files of every kind.
    const edition = path.join(shared.dir, 'edition');
    await cp(PAGE, edition, { recursive: true });
    const links = [
      ['index.html#quick/1', 'index.html#quick/1'],
      ['LICENSES.txt', '../page/LICENSES.txt'],
      ['textshell.css?v=2', '../page/textshell.css?v=2'],
      ['emulators/emulators.js', '../page/emulators/emulators.js'],
      ['https://example.org/textshell.js', 'https://example.org/textshell.js'],
      ['#top', '#top'],
      ['manifest.webmanifest', 'manifest.webmanifest'],
    ];
    const original = await readFile(path.join(edition, 'index.html'), 'utf8');
    const added = links.map(([href], i) => `<a id="link${i}" href="${href}">${i}</a>`).join('\n');
    await writeFile(path.join(edition, 'index.html'), original.replace('</body>', `${added}\n</body>`));
    const set = await smallSet('linked', 'LINKED');
    const out = path.join(shared.dir, 'linked-site');
    const made = await run(SHLTOOL, ['collection', out, set], { env: { ...process.env, SHLTOOL_WEB: edition } });
    assert.match(made.stdout, /holds 1 set/);
    const html = await readFile(path.join(out, 'linked', 'index.html'), 'utf8');
    for (const [i, [, expected]] of links.entries()) assert.ok(html.includes(`<a id="link${i}" href="${expected}">`), expected);
  });
});

describe('the search\'s words', () => {
  it('folds every letter of code page 437 as shltool does', async () => {
    // Each letter of the code page outside ASCII in a word of its own, on one page.
    const letters = [...'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜƒáíóúñÑªºαßΓπΣσµτΦΘΩδφε'];
    const lines = [];
    for (let i = 0; i < letters.length; i += 10) lines.push(letters.slice(i, i + 10).map((c) => `x${c}x`).join(' '));
    const set = await smallSet('letters', 'LETTERS', [lines]);
    const out = path.join(shared.dir, 'letters-site');
    const made = await shltool('collection', out, set);
    assert.equal(made.code, 0, made.stderr);
    const missed = [];
    for (const c of letters) {
      // The other case of a letter, where the code page has it too (not 'SS' for 'ß').
      const forms = [c, c.toUpperCase(), c.toLowerCase()].filter((f) => [...f].every((l) => letters.includes(l)));
      for (const form of new Set(forms)) {
        const result = await searchOnDisk(out, `x${form}x`);
        if (result.hits.length !== 1 || result.hits[0].address !== 'letters/index.html#instruct/1') missed.push(form);
      }
    }
    assert.deepEqual(missed, []);
  });
});
