// The page never hangs silently: a file that does not come (no answer, a server error, a broken
// connection) is named with a way to try again, and is asked for again then; only "no such
// file" counts as missing. A .zip that declares more than the page takes is refused before
// anything is unpacked, and the running set goes on. A program that stops on a fault says so.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createServer, request } from 'node:http';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { zipSync } from 'fflate';
import {
  DEMO, assertSameCells, cellsOf, dropFile, openShell, press, referenceScreens, sharedForTests,
} from './harness.mjs';

const shared = sharedForTests(['/', DEMO]);
let menu;  // the headless shell's first screen on the demo set
before(async () => { [menu] = await referenceScreens(DEMO, []); });

/// A server in front of shared.server whose answers for some paths the test sets: faults maps a
/// path to 'hang' (never answers), 'drop' (closes the connection) or a status code, until the
/// test tries again. (Once would not do: a browser asks again on a dropped connection itself.)
let front;
const faults = new Map();
async function startFront() {
  if (front) return;
  const target = new URL(shared.server.url);
  const held = [];
  const server = createServer((req, res) => {
    const fault = faults.get(req.url);
    if (fault === 'hang') {
      held.push(req);
      return;
    }
    if (fault === 'drop') {
      req.socket.destroy();
      return;
    }
    if (typeof fault === 'number') {
      res.writeHead(fault).end();
      return;
    }
    const forward = request({ host: target.hostname, port: target.port, path: req.url, headers: req.headers }, (answer) => {
      res.writeHead(answer.statusCode, answer.headers);
      answer.pipe(res);
    });
    forward.end();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  front = { url: `http://127.0.0.1:${server.address().port}/`, held, server };
}
after(async () => {
  front?.server.closeAllConnections();
  await new Promise((resolve) => (front ? front.server.close(resolve) : resolve()));
});

/// The page at the front server, its files' time-out set short by the embedding page.
async function openFronted() {
  await startFront();
  return openShell(shared.browser, front.url, {
    beforeLoad: (page) => page.evaluateOnNewDocument(() => { window.textshellConfig = { fetchTimeout: 500 }; }),
  });
}

async function closing(page) {
  return page.evaluate(() => ({
    state: textshell.state,
    shown: !document.getElementById('ended').hidden,
    message: document.getElementById('ended-message').textContent,
    button: document.getElementById('restart').textContent,
  }));
}

/// Tries again with the page's button; the set then comes whole (the requests left without an
/// answer are let go first, or the browser would wait on them for the same file).
async function tryAgain(page) {
  faults.clear();
  for (const req of front?.held.splice(0) ?? []) req.socket.destroy();
  const waits = await page.evaluate(() => textshell.waits);
  await page.click('#restart');
  await page.waitForFunction((w) => textshell.state === 'waiting' && textshell.waits > w, { timeout: 20000 }, waits);
  assertSameCells(await cellsOf(page), menu.cells, 'the menu after trying again');
}

describe('a file that does not come', () => {
  for (const [file, fault, reason] of [
    ['/MENU.SHL', 'hang', 'no answer in 0.5 s'],
    ['/INSTRUCT.SHL', 'hang', 'no answer in 0.5 s'],
    ['/textshell.wasm', 'hang', 'no answer in 0.5 s'],
    ['/MENU.SHL', 503, '503 Service Unavailable'],
    ['/BKGND.SHL', 500, '500 Internal Server Error'],
    ['/QUICK.SHL', 'drop', 'Failed to fetch'],
  ]) {
    it(`is named, and asked for again on the next try: ${file} ${fault}`, async () => {
      faults.set(file, fault);
      const page = await openFronted();
      assert.deepEqual(await closing(page), {
        state: 'failed', shown: true, button: 'Try again',
        message: `${file.slice(1)} did not come from the web server (${reason}).`,
      });
      assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
      await tryAgain(page);
      await page.close();
    });
  }

  it('is missing only when the server says so (404), which gives the shell\'s own message', async () => {
    faults.set('/QUICK.SHL', 404);
    faults.set('/quick.shl', 410);
    const page = await openFronted();
    assert.equal(await page.evaluate(() => textshell.state), 'ended');
    assert.equal((await page.evaluate(() => textshell.rowText(1))).trimEnd(), "SHELL ERROR : Can't load file QUICK.SHL.");
    assert.equal((await closing(page)).button, 'Start the shell again');
    await tryAgain(page);
    await page.close();
  });
});

/// A .zip of the demo set plus entries whose central directory declares sizes (bytes) larger
/// than what they hold: only what the .zip says is read before unpacking.
async function zipDeclaring(sizes) {
  const entries = {};
  for (const name of await readdir(DEMO)) entries[`lantern/${name}`] = new Uint8Array(await readFile(path.join(DEMO, name)));
  sizes.forEach((size, i) => { entries[`lantern/ZEROS${i}.BIN`] = new Uint8Array(1024); });
  const zip = Buffer.from(zipSync(entries));
  let entry = 0;
  for (let at = zip.indexOf('PK\x01\x02'); at >= 0; at = zip.indexOf('PK\x01\x02', at + 4)) {
    const name = zip.toString('latin1', at + 46, at + 46 + zip.readUInt16LE(at + 28));
    const match = /ZEROS(\d+)/.exec(name);
    if (match) {
      zip.writeUInt32LE(sizes[Number(match[1])], at + 24);
      ++entry;
    }
  }
  assert.equal(entry, sizes.length);
  return zip;
}

describe('a .zip that declares too much', () => {
  const MiB = 1024 * 1024;
  let demoBytes = 0;
  before(async () => {
    for (const name of await readdir(DEMO)) demoBytes += (await readFile(path.join(DEMO, name))).length;
  });
  for (const [what, sizes, message] of [
    ['80 files of 63 MiB', Array(80).fill(63 * MiB),
      () => `lantern.zip would unpack to ${Math.ceil(80 * 63 + demoBytes / MiB).toLocaleString('en-US')} MiB: the page takes sets of up to 256 MiB.`],
    ['one file of 65 MiB', [65 * MiB], () => 'lantern.zip holds lantern/ZEROS0.BIN of 65 MiB: the page takes files of up to 64 MiB.'],
  ]) {
    it(`is refused before unpacking, and the running set goes on: ${what}`, async () => {
      const zip = await zipDeclaring(sizes);
      const page = await openShell(shared.browser, shared.server.url);
      await dropFile(page, 'lantern.zip', zip);
      await page.waitForFunction(() => document.getElementById('loader-message').textContent !== '', { timeout: 20000 });
      assert.equal(await page.$eval('#loader-message', (p) => p.textContent), message());
      assert.deepEqual(await page.evaluate(() => textshell.runs), ['START'], 'no new run');
      await press(page, '2');
      assert.ok((await page.evaluate(() => textshell.rowText(25))).includes('Page 1 of 6'), 'the set in use still answers');
      await page.close();
    });
  }
});

describe('a program that stops on a fault', () => {
  it('says so under its last screen, and starts again', async () => {
    const page = await openShell(shared.browser, shared.server.url);
    // An error of the page's own that never went through the program leaves it running.
    await page.addScriptTag({ content: 'setTimeout(() => { throw new Error("elsewhere"); }, 0);' });
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));  // after it
    await press(page, '2');
    assert.ok((await page.evaluate(() => textshell.rowText(25))).includes('Page 1 of 6'));
    await press(page, 'Escape');
    // The next frame throws inside the program, as a fault in it would (a script of the page's
    // own, so that its error's message is not hidden as another origin's).
    await page.addScriptTag({
      content: `window.realPut = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = () => { throw new Error('drawing failed'); };`,
    });
    await page.keyboard.press('2');
    await page.waitForFunction(() => textshell.state !== 'running' && textshell.state !== 'waiting', { timeout: 20000 });
    assert.deepEqual(await closing(page), {
      state: 'failed', shown: true, button: 'Start the shell again', message: 'The shell stopped: drawing failed.',
    });
    await page.evaluate(() => { CanvasRenderingContext2D.prototype.putImageData = window.realPut; });
    await tryAgain(page);
    await page.close();
  });
});
