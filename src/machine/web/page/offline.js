// Reading offline: a page that shltool web published registers its offline cache's worker
// (sw.js), which keeps the publication for the next visit. When a new publication replaces the
// one this page came from, the page loads again from it, never running half of each.
import { publishedSet } from './address.js';

const WORKER = 'sw.js';

/// Registers the worker once ready resolves (the first menu on the screen: the worker's fetches
/// never hold the page up). canReload() tells whether loading the page again loses nothing
/// now; if not, the page waits for the next moment it does (checked each second).
export async function keepForOffline({ ready, canReload }) {
  if (!('serviceWorker' in navigator) || publishedSet() === null) return;
  const worker = navigator.serviceWorker;
  const servedBy = worker.controller;
  let reloading = false;
  const reloadWhenIdle = () => {
    if (reloading) return;
    if (canReload()) {
      reloading = true;
      window.location.reload();
    } else {
      setTimeout(reloadWhenIdle, 1000);
    }
  };
  // The first visit's worker takes over a page that is already the publication's; a later
  // one brings a new publication.
  worker.addEventListener('controllerchange', () => {
    if (servedBy !== null) reloadWhenIdle();
  });
  await ready;
  try {
    const registration = await worker.register(WORKER);
    // Asked on every visit, not left to the browser's own schedule, so that a new publication
    // is taken on the visit after it appears.
    if (servedBy !== null) await registration.update();
  } catch {
    // No worker (a private window, an http:// address that is not this machine), or no
    // connection to ask: the page still works, only not offline or not renewed now.
  }
}
