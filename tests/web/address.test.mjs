// Every document page has an address: keys to a page give its address, and that address opened
// afresh gives the same cells; Back and Forward retrace the visits as the shell's keys would; a
// reload keeps the place; an address past the end opens the nearest page. The demo published
// with shltool web, served alone.
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve } from '../../scripts/serve-web.mjs';
import { DEMO, MENU, PAGE, SHLTOOL, assertSameCells, cellsOf, copyDemo, openShell, press, sharedForTests, site as pageSite } from './harness.mjs';

const run = promisify(execFile);
const shared = sharedForTests();
let site = null;

/// Waits until the page has led the shell to an address and it waits there: {address, cells}.
async function arrived(page, address) {
  await page.waitForFunction((want) => textshell.state === 'waiting' && !textshell.leading() &&
    textshell.address() === want && window.location.hash === want, { timeout: 20000 }, address);
  assert.equal(await page.$eval('#screen', (screen) => screen.style.visibility), '', 'the screen shows again');
  return cellsOf(page);
}

/// A fresh page at the site's address with the fragment hash, once it shows the page named.
async function openAt(hash, shown = hash) {
  const page = await openShell(shared.browser, `${site.url}index.html${hash}`);
  return { page, cells: await arrived(page, shown) };
}

describe('addresses of document pages', () => {
  before(async () => {
    const set = path.join(shared.dir, 'set');
    await copyDemo(set);
    await run(SHLTOOL, ['web', set, `${set}-site`], { env: { ...process.env, SHLTOOL_WEB: PAGE } });
    site = await serve([{ prefix: '/', folder: `${set}-site` }]);
  });
  after(() => site?.close());
  const visits = [
    { keys: [], address: '', title: 'LANTERN' },
    { keys: ['1'], address: '#quick/1', title: 'LANTERN: QUICK START' },
    { keys: ['2', 'PageDown', 'PageDown'], address: '#instruct/3', title: 'LANTERN: INSTRUCTIONS' },
    { keys: ['2', 'ArrowRight', 'ArrowDown', 'ArrowUp'], address: '#instruct/2', title: 'LANTERN: INSTRUCTIONS' },
    { keys: ['3', 'PageDown', 'PageDown', 'PageDown'], address: '#products/3', title: 'LANTERN: PRODUCTS' },
    { keys: ['2', 'Escape', '3'], address: '#products/1', title: 'LANTERN: PRODUCTS' },
  ];
  for (const visit of visits) {
    it(`keys ${visit.keys.join(' ') || '(none)'} show ${visit.address || 'the menu'}, and that address opened afresh the same cells`, async () => {
      const page = await openShell(shared.browser, site.url);
      for (const key of visit.keys) await press(page, key);
      const seen = await arrived(page, visit.address);
      assert.equal(await page.title(), visit.title);
      const fresh = await openAt(visit.address);
      try {
        assertSameCells(fresh.cells, seen, `${visit.address} opened afresh`);
        assert.equal(await fresh.page.title(), visit.title);
        // Reached through the shell's own keys, not drawn some other way: no key more than needed.
        const given = await fresh.page.evaluate(() => textshell.keyLog.length);
        assert.equal(given, visit.address === '' ? 0 : Number(visit.address.split('/')[1]));
      } finally {
        await Promise.all([page.close(), fresh.page.close()]);
      }
    });
  }

  it('Back and Forward retrace the visits, page by page and through the menu', async () => {
    const page = await openShell(shared.browser, site.url);
    try {
      const entries = await page.evaluate(() => history.length);
      const steps = [
        ['2', '#instruct/1'], ['PageDown', '#instruct/2'], ['PageDown', '#instruct/3'], ['Escape', ''],
        ['3', '#products/1'], ['PageDown', '#products/2'],
      ];
      const seen = new Map([['', await cellsOf(page)]]);
      for (const [key, address] of steps) {
        await press(page, key);
        seen.set(address, await arrived(page, address));
      }
      assert.equal(await page.evaluate(() => history.length), entries + steps.length, 'one history entry per visit');
      const moves = [
        ['back', '#products/1'], ['back', ''], ['back', '#instruct/3'], ['back', '#instruct/2'],
        ['back', '#instruct/1'], ['back', ''], ['forward', '#instruct/1'], ['forward', '#instruct/2'],
        ['forward', '#instruct/3'], ['forward', ''], ['forward', '#products/1'],
      ];
      for (const [move, address] of moves) {
        await page.evaluate((m) => (m === 'back' ? history.back() : history.forward()), move);
        assertSameCells(await arrived(page, address), seen.get(address), `${move} to ${address || 'the menu'}`);
      }
      // The shell goes on from there with the reader's keys: a new entry cuts the forward ones.
      await press(page, 'PageDown');
      await arrived(page, '#products/2');
      await press(page, 'Escape');
      assertSameCells(await arrived(page, ''), seen.get(''), 'Esc from a page reached by Forward');
    } finally {
      await page.close();
    }
  });

  it('a reload keeps the place', async () => {
    const page = await openShell(shared.browser, site.url);
    try {
      for (const key of ['2', 'PageDown', 'PageDown', 'PageDown']) await press(page, key);
      const seen = await arrived(page, '#instruct/4');
      await page.reload();
      assertSameCells(await arrived(page, '#instruct/4'), seen, 'after the reload');
      assert.ok(!(await page.evaluate(() => textshell.rowText(25))).includes(MENU));
    } finally {
      await page.close();
    }
  });

  it('works as well for a set that ?set= names, with the page\'s own name in the title', async () => {
    const server = await pageSite(['/sets/lantern/', DEMO]);
    const page = await openShell(shared.browser, `${server.url}?set=sets/lantern/`);
    try {
      for (const key of ['3', 'PageDown']) await press(page, key);
      const seen = await arrived(page, '#products/2');
      assert.equal(await page.title(), 'textshell: products');
      const fresh = await openShell(shared.browser, `${server.url}?set=sets/lantern/#products/2`);
      assertSameCells(await arrived(fresh, '#products/2'), seen, 'opened afresh');
      assert.equal(new URL(fresh.url()).search, '?set=sets/lantern/');
      await fresh.close();
    } finally {
      await page.close();
      await server.close();
    }
  });

  it('an address of a set the shell cannot start shows the shell\'s message', async () => {
    const set = path.join(shared.dir, 'broken');
    await copyDemo(set, (name) => (name === 'QUICK.SHL' ? null : name));
    await run(SHLTOOL, ['web', '--ignore-problems', set, `${set}-site`], { env: { ...process.env, SHLTOOL_WEB: PAGE } })
      .catch(() => {});
    const broken = await serve([{ prefix: '/', folder: `${set}-site` }]);
    const page = await openShell(shared.browser, `${broken.url}#quick/2`);
    try {
      assert.equal(await page.evaluate(() => textshell.state), 'ended');
      assert.equal(await page.$eval('#screen', (screen) => screen.style.visibility), '');
      assert.match(await page.evaluate(() => textshell.rowText(1)), /QUICK\.SHL/);
    } finally {
      await page.close();
      await broken.close();
    }
  });

  const nearest = [
    { asked: '#instruct/99', shown: '#instruct/6', keys: ['2', 'PageDown', 'PageDown', 'PageDown', 'PageDown', 'PageDown'] },
    { asked: '#quick/4', shown: '#quick/1', keys: ['1'] },
    { asked: '#products/0', shown: '#products/1', keys: ['3'] },
    { asked: '#PRODUCTS/2', shown: '#products/2', keys: ['3', 'PageDown'] },
    { asked: '#instruct/two', shown: '#instruct/1', keys: ['2'] },
    { asked: '#order/2', shown: '', keys: [] },
  ];
  for (const { asked, shown, keys } of nearest) {
    it(`${asked} opens the nearest page there is, ${shown || 'the menu'}, with no error`, async () => {
      const { page, cells } = await openAt(asked, shown);
      const reached = await openShell(shared.browser, site.url);
      try {
        const entries = await reached.evaluate(() => history.length);
        for (const key of keys) await press(reached, key);
        assertSameCells(cells, await cellsOf(reached), `${asked} against the keys to ${shown || 'the menu'}`);
        assert.deepEqual(page.errors, []);
        assert.equal(await page.evaluate(() => history.length), entries, 'the address is corrected in place');
      } finally {
        await Promise.all([page.close(), reached.close()]);
      }
    });
  }
});
