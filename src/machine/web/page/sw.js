// The offline cache: keeps the published page and set for reading with no connection. shltool
// web stamps PUBLICATION with the publication's files and a version that changes whenever any
// of them does; each version has a cache of its own, filled whole before it takes over and the
// older ones deleted once it has, so that a reader never gets a mix of two publications. The
// DOS emulator and anything else the page fetches later (another set's files under ?set=) join
// the current version's cache when first fetched.
const PUBLICATION = { version: 'unpublished', files: [] };
const CACHE = `textshell-${PUBLICATION.version}`;
const CACHE_PREFIX = 'textshell-';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Each checked with the server: the browser's HTTP cache may still hold the older
    // publication's files (an unchanged one costs a "not modified" answer).
    const address = (file) => file.split('/').map(encodeURIComponent).join('/');
    await cache.addAll(['./', ...PUBLICATION.files.map(address)].map((file) => new Request(file, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page's address carries ?set= and ?args=, which name no file of their own.
    const kept = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    if (kept) return kept;
    const response = await fetch(request);
    if (response.ok && response.type === 'basic') await cache.put(request, response.clone());
    return response;
  })());
});
