// Reading offline: a page that shltool web published registers its offline cache's worker
// (sw.js), which keeps the publication for the next visit. When a new publication replaces the
// one this page came from, the page loads again from it, never running half of each.
import { publishedSet } from './address.js';

const WORKER = 'sw.js';

/// canReload() tells whether loading the page again loses nothing now; if not, the page waits
/// for the next moment it does (checked each second).
export function keepForOffline({ canReload }) {
  if (!('serviceWorker' in navigator) || publishedSet() === null) return;
  const hadWorker = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    // The first visit's worker takes over a page that is already the publication's.
    if (!hadWorker) return;
    const reloadWhenIdle = () => {
      if (canReload()) window.location.reload();
      else setTimeout(reloadWhenIdle, 1000);
    };
    reloadWhenIdle();
  });
  navigator.serviceWorker.register(WORKER).catch(() => {
    // No worker (a private window, an http:// address that is not this machine): the page
    // still works, only not offline.
  });
}
