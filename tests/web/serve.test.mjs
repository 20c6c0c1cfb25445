// The development server answers only with the files of its folders: a request whose path is
// not a plain path to one of them (an empty part, a dot part, a link leading out) gets 404.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdtemp, mkdir, rm, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serve } from '../../scripts/serve-web.mjs';

let work;
let server;
before(async () => {
  work = await mkdtemp(path.join(tmpdir(), 'textshell-serve-'));
  const site = path.join(work, 'site');
  await mkdir(path.join(site, 'sub'), { recursive: true });
  await writeFile(path.join(site, 'index.html'), 'the index');
  await writeFile(path.join(site, 'BKGND.SHL'), 'the background');
  await writeFile(path.join(site, 'sub', 'index.html'), 'the sub index');
  await writeFile(path.join(work, 'secret.txt'), 'outside');
  await symlink(path.join(work, 'secret.txt'), path.join(site, 'notes.txt'));
  await symlink(path.join(site, 'BKGND.SHL'), path.join(site, 'same.shl'));
  server = await serve([{ prefix: '/', folder: site }]);
});
after(async () => {
  await server?.close();
  await rm(work, { recursive: true, force: true });
});

/// GET with the request target exactly as given: {status, body}.
function get(target) {
  const { port } = new URL(server.url);
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, path: target, headers: { 'Accept-Encoding': 'identity' } }, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => { body += chunk; });
      res.on('end', () => resolve({ status: res.statusCode, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

describe('the development server', () => {
  it('serves each file of its folder, and 404 for any other path', async () => {
    for (const [target, status, body] of [
      ['/', 200, 'the index'],
      ['/BKGND.SHL', 200, 'the background'],
      ['/BKGND.SHL?set=x#top', 200, 'the background'],
      ['/%42KGND.SHL', 200, 'the background'],
      ['/sub/', 200, 'the sub index'],
      ['/same.shl', 200, 'the background'],
      ['//BKGND.SHL', 404],
      ['//', 404],
      ['/./BKGND.SHL', 404],
      ['/sub/../BKGND.SHL', 404],
      ['/sub//index.html', 404],
      ['/%2e%2e/secret.txt', 404],
      ['/..%2fsecret.txt', 404],
      ['/sub%5c..%5cBKGND.SHL', 404],
      ['/BKGND.SHL%00', 404],
      ['/%zz', 404],
      ['/sub', 404],
      ['/notes.txt', 404],
      ['/MISSING.SHL', 404],
    ]) {
      const got = await get(target);
      assert.equal(got.status, status, target);
      if (body !== undefined) assert.equal(got.body, body, target);
    }
  });
});
