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
import { readFile, stat } from 'node:fs/promises';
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

/// The file a URL path names in folder, or null when it would lie outside it.
function fileIn(folder, relative) {
  const file = path.resolve(folder, `.${path.posix.normalize(`/${relative}`)}`);
  const root = path.resolve(folder);
  return file === root || file.startsWith(root + path.sep) ? file : null;
}

/// Serves mounts ([{prefix, folder}]) on 127.0.0.1:port (0: a free port). Resolves to
/// {server, url, close()}.
export function serve(mounts, { port = 0, gzipLevel = 9 } = {}) {
  const compressed = new Map();  // file -> {mtime, bytes}

  async function find(urlPath) {
    for (const { prefix, folder } of mounts) {
      if (!urlPath.startsWith(prefix)) continue;
      let file = fileIn(folder, urlPath.slice(prefix.length));
      if (file === null) continue;
      try {
        let info = await stat(file);
        if (info.isDirectory()) {
          file = path.join(file, 'index.html');
          info = await stat(file);
        }
        if (info.isFile()) return { file, info };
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
    let urlPath;
    try {
      urlPath = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    const found = await find(urlPath);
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
