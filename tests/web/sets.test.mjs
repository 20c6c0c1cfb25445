// Where the page's resource set comes from: the page's own folder, a folder of the same site
// named by ?set= (each name tried as the shell asks for it, then in lower case), never another
// site; a dropped .zip or folder, or one chosen with the file picker. A missing file gives the
// shell's own message.
import { before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { zipSync } from 'fflate';
import {
  DEMO, assertSameCells, cellsOf, copyDemo, dropFile, openShell, referenceScreens, sharedForTests, site,
} from './harness.mjs';

// The page alone at its site: no set on the server.
const shared = sharedForTests();
let menu;  // the headless shell's first screen on the demo set
before(async () => { [menu] = await referenceScreens(DEMO, []); });

/// Every request the page makes, as paths (or whole URLs when on another host).
function recordRequests(page, origin) {
  const requests = [];
  page.on('request', (request) => {
    const url = new URL(request.url());
    requests.push(url.origin === origin ? url.pathname : url.href);
  });
  return requests;
}

async function assertMenu(page, what) {
  assert.equal(await page.evaluate(() => textshell.state), 'waiting', what);
  assertSameCells(await cellsOf(page), menu.cells, what);
}

/// The set's next run, once the page has started it: its first key wait.
async function nextRun(page, act) {
  const waits = await page.evaluate(() => textshell.waits);
  await act();
  await page.waitForFunction((w) => textshell.state === 'waiting' && textshell.waits > w, { timeout: 20000 }, waits);
}

describe('a set on the web server', () => {
  it('is read from the page\'s own folder', async () => {
    const server = await site(['/', DEMO]);
    try {
      const page = await openShell(shared.browser, server.url);
      await assertMenu(page, 'the set beside the page');
    } finally {
      await server.close();
    }
  });

  it('is read from the folder ?set= names, names tried as asked and then in lower case', async () => {
    const root = path.join(shared.dir, 'site');
    await copyDemo(path.join(root, 'sets', 'lantern'), (name) => name.toLowerCase());
    const server = await site(['/', root]);
    try {
      for (const set of ['sets/lantern/', 'sets/lantern']) {
        let requests;
        const page = await openShell(shared.browser, `${server.url}?set=${set}`, {
          beforeLoad: (p) => { requests = recordRequests(p, new URL(server.url).origin); },
        });
        await assertMenu(page, `?set=${set}`);
        const asked = requests.filter((r) => r.startsWith('/sets/') && !r.endsWith('/textshell-files.txt'));
        assert.deepEqual(asked.slice(0, 4), ['/sets/lantern/BKGND.SHL', '/sets/lantern/bkgnd.shl',
          '/sets/lantern/MENU.SHL', '/sets/lantern/menu.shl'], `?set=${set}`);
        assert.ok(!requests.includes('/BKGND.SHL'), 'nothing asked of the page\'s own folder');
        await page.close();
      }
    } finally {
      await server.close();
    }
  });

  it('with a list of its files, has the shell\'s files fetched side by side, not one by one', async () => {
    const root = path.join(shared.dir, 'listed');
    await copyDemo(root);
    const shellFiles = (await readdir(root)).filter((name) => name.endsWith('.SHL'));
    await writeFile(path.join(root, 'textshell-files.txt'), `${(await readdir(root)).join('\n')}\n`);
    const server = await site(['/', root]);
    try {
      // The first file the shell loads is answered only once every other one has been asked
      // for: loads one after another would never get past it.
      const page = await openShell(shared.browser, server.url, {
        beforeLoad: async (p) => {
          await p.setRequestInterception(true);
          const asked = new Set();
          let held = null;
          p.on('request', (request) => {
            const name = decodeURIComponent(new URL(request.url()).pathname.slice(1));
            if (name === 'BKGND.SHL') held = request;
            else request.continue();
            if (shellFiles.includes(name)) asked.add(name);
            if (held && asked.size === shellFiles.length) {
              held.continue();
              held = null;
            }
          });
        },
      });
      await assertMenu(page, 'a listed set');
      await page.close();
    } finally {
      await server.close();
    }
  });

  it('is never read from another site', async () => {
    const server = await site(['/', DEMO]);
    try {
      for (const set of ['https://elsewhere.example/set/', '//elsewhere.example/set/', 'javascript:alert(1)']) {
        let requests;
        const page = await openShell(shared.browser, `${server.url}?set=${encodeURIComponent(set)}`, {
          beforeLoad: (p) => { requests = recordRequests(p, new URL(server.url).origin); },
        });
        assert.equal(await page.evaluate(() => textshell.state), 'no-set', set);
        assert.match(await page.$eval('#loader-message', (p) => p.textContent), /must be on this site/, set);
        assert.deepEqual(requests.filter((r) => r.includes('elsewhere')), [], set);
        await page.close();
      }
    } finally {
      await server.close();
    }
  });

  it('gives the shell\'s own message for a missing file', async () => {
    const folder = path.join(shared.dir, 'no-quick');
    await copyDemo(folder, (name) => (name === 'QUICK.SHL' ? null : name));
    const server = await site(['/', folder]);
    try {
      const page = await openShell(shared.browser, server.url);
      const [reference] = await referenceScreens(folder, []);
      assertSameCells(await cellsOf(page), reference.cells, 'without QUICK.SHL');
      assert.equal((await page.evaluate(() => textshell.rowText(1))).trimEnd(), "SHELL ERROR : Can't load file QUICK.SHL.");
      assert.equal(await page.evaluate(() => textshell.state), 'ended');
    } finally {
      await server.close();
    }
  });
});

describe('a set given to the page', () => {
  it('is read from a dropped .zip of its folder, nothing fetched', async () => {
    const entries = {};
    for (const name of await readdir(DEMO)) entries[`lantern/${name}`] = new Uint8Array(await readFile(path.join(DEMO, name)));
    entries['lantern/extras/README.TXT'] = new TextEncoder().encode('not part of the set');
    const zip = zipSync(entries);
    let requests;
    const page = await openShell(shared.browser, shared.server.url, {
      beforeLoad: (p) => { requests = recordRequests(p, new URL(shared.server.url).origin); },
    });
    assert.equal(await page.evaluate(() => textshell.state), 'ended');  // nothing beside the page
    const before = requests.length;
    await nextRun(page, () => dropFile(page, 'lantern.zip', zip));
    await assertMenu(page, 'the dropped .zip');
    assert.equal(await page.$eval('#loader-message', (p) => p.textContent), 'Opened lantern.zip.');
    assert.deepEqual(requests.slice(before), ['/unzip_worker.js', '/fflate.js'], 'only the zip reader is fetched');
  });

  it('is read from a dropped folder and from a folder chosen with the picker', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    const cdp = await page.createCDPSession();
    const data = { items: [], files: [DEMO], dragOperationsMask: 1 };
    await nextRun(page, async () => {
      for (const type of ['dragEnter', 'dragOver', 'drop']) {
        await cdp.send('Input.dispatchDragEvent', { type, x: 300, y: 200, data });
      }
    });
    await assertMenu(page, 'the dropped folder');
    assert.equal(await page.$eval('#loader-message', (p) => p.textContent), `Opened the folder ${path.basename(DEMO)}.`);

    const picked = await openShell(shared.browser, shared.server.url);
    const input = await picked.$('#folder-input');
    await nextRun(picked, () => input.uploadFile(DEMO));
    await assertMenu(picked, 'the chosen folder');
  });

  it('with a file missing gives the shell\'s message, as on a terminal', async () => {
    const folder = path.join(shared.dir, 'no-name');
    await copyDemo(folder, (name) => (name === 'NAME.SHL' ? null : name));
    const page = await openShell(shared.browser, shared.server.url);
    const input = await page.$('#files-input');
    const files = (await readdir(folder)).map((name) => path.join(folder, name));
    const ended = await page.evaluate(() => textshell.endings.length);
    await input.uploadFile(...files);
    await page.waitForFunction((n) => textshell.endings.length > n, {}, ended);
    const [reference] = await referenceScreens(folder, []);
    assertSameCells(await cellsOf(page), reference.cells, 'the chosen files without NAME.SHL');
    assert.equal((await page.evaluate(() => textshell.rowText(1))).trimEnd(), "SHELL ERROR : Can't load file NAME.SHL.");
  });
});
