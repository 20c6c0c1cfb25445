#!/usr/bin/env node
// A static web server for the web edition on this machine only: serves folders under URL
// prefixes, gzip-compressed when the browser takes it, as any static host does.
//
//   node scripts/serve-web.mjs [--port N] PREFIX=FOLDER...
//
// A request is answered from the first PREFIX=FOLDER whose folder holds the file, so the page's
// folder and a resource set can be served as one: /=build-web/page /=build/demo. It listens on
// 127.0.0.1, on port N or a free one, and prints the address.
import { createServer } from 'node:http';
import { readFile, realpath, stat } from 'node:fs/promises';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.ttf': 'font/ttf',
  '.txt': 'text/plain; charset=utf-8',
  '.json': 'application/json',
  '.zip': 'application/zip',
  '.png': 'image/png',
};

/// The path of a request's target ("/a/b.txt?x" gives "/a/b.txt"), decoded; null unless each
/// of its parts is a plain name: no empty part ("//"), no "." or "..", no backslash or control
/// character. Read as a path and never as an address, "//BKGND.SHL" names no host.
export function requestPath(target) {
  const end = target.search(/[?#]/);
  const raw = end < 0 ? target : target.slice(0, end);
  if (!raw.startsWith('/')) return null;
  let decoded;
  try {
    decoded = decodeURIComponent(raw);
  } catch {
    return null;
  }
  const parts = decoded.slice(1).split('/');
  // The last part may be empty: "/" and "/folder/" name the folder's index.html.
  const named = parts.at(-1) === '' ? parts.slice(0, -1) : parts;
  const plain = (part) => part !== '' && part !== '.' && part !== '..' && !/[\\\x00-\x1f\x7f]/.test(part);
  return named.every(plain) ? decoded : null;
}

/// True when file, links followed, lies inside folder.
async function insideFolder(folder, file) {
  const [root, real] = await Promise.all([realpath(folder), realpath(file)]);
  return real === root || real.startsWith(root + path.sep);
}

/// Serves mounts ([{prefix, folder}]) on 127.0.0.1:port (0: a free port). Resolves to
/// {server, url, close()}.
export function serve(mounts, { port = 0, gzipLevel = 9 } = {}) {
  const compressed = new Map();  // file -> {mtime, bytes}

  async function find(urlPath) {
    for (const { prefix, folder } of mounts) {
      if (!urlPath.startsWith(prefix)) continue;
      let file = path.join(folder, urlPath.slice(prefix.length));
      try {
        let info = await stat(file);
        if (info.isDirectory() && urlPath.endsWith('/')) {
          file = path.join(file, 'index.html');
          info = await stat(file);
        }
        if (info.isFile() && await insideFolder(folder, file)) return { file, info };
      } catch {
        // not in this folder
      }
    }
    return null;
  }

  const server = createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const urlPath = requestPath(request.url);
    const found = urlPath === null ? null : await find(urlPath);
    if (found === null) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Not found\n');
      return;
    }
    const type = TYPES[path.extname(found.file).toLowerCase()] ?? 'application/octet-stream';
    let body = await readFile(found.file);
    const headers = { 'Content-Type': type, 'Cache-Control': 'no-cache' };
    if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      let cached = compressed.get(found.file);
      if (!cached || cached.mtime !== found.info.mtimeMs) {
        cached = { mtime: found.info.mtimeMs, bytes: gzipSync(body, { level: gzipLevel }) };
        compressed.set(found.file, cached);
      }
      body = cached.bytes;
      headers['Content-Encoding'] = 'gzip';
      headers.Vary = 'Accept-Encoding';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const url = `http://127.0.0.1:${server.address().port}/`;
      resolve({ server, url, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

/// PREFIX=FOLDER arguments as mounts.
export function parseMounts(args) {
  return args.map((arg) => {
    const at = arg.indexOf('=');
    if (at < 1) throw new Error(`"${arg}" is not PREFIX=FOLDER`);
    let prefix = arg.slice(0, at);
    if (!prefix.startsWith('/')) prefix = `/${prefix}`;
    if (!prefix.endsWith('/')) prefix += '/';
    return { prefix, folder: arg.slice(at + 1) };
  });
}

if (import.meta.url === `file://${process.argv[1]}` || process.argv[1]?.endsWith('serve-web.mjs')) {
  const args = process.argv.slice(2);
  let port = 0;
  if (args[0] === '--port') {
    port = Number(args[1]);
    args.splice(0, 2);
  }
  if (args.length === 0 || !Number.isInteger(port)) {
    console.error('usage: serve-web.mjs [--port N] PREFIX=FOLDER...');
    process.exit(2);
  }
  const { url } = await serve(parseMounts(args), { port });
  console.log(`Serving the web edition at ${url} (Ctrl+C ends)`);
}
