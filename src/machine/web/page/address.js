// An address for every document page: #<document>/<page>, the document's file name in lower
// case without its extension (#quick/2, #instruct/3), pages from 1. The shell itself tells
// where it is, by what it shows each time it waits for a key: the menu's footer, or a
// document's page line. An address opened afresh is reached through the shell (from its start,
// the menu's key and the page keys) with the screen hidden until it is there, so that the
// screen is exactly what the reader saw; Back and Forward take the keys that lead from the
// page shown to the one asked for.

/// The menu's footer and a document's page line on row 25, as the shell draws them.
const MENU_FOOTER = 'Press number to select';
const PAGE_LINE = /Page (\d+) of (\d+)/;
const FOOTER_ROW = 25;
/// The title of a page that knows no set's name.
const PAGE_NAME = 'textshell';

/// The documents the shell's menu shows and the choice of each (src/shell/menu.h), for a page
/// that shltool web has not written them into.
const SHELL_DOCUMENTS = [
  { address: 'quick', key: '1' },
  { address: 'instruct', key: '2' },
  { address: 'products', key: '3' },
];
/// The bytes of the menu's choices, and of Esc (quit), which all leave the menu.
const MENU_CHOICES = new Set([0x31, 0x32, 0x33, 0x34, 0x35, 0x1b]);

const KEYS = {
  escape: ['Escape', 'Escape'],
  back: ['PageUp', 'PageUp'],
  forward: ['PageDown', 'PageDown'],
};

/// The set's name and documents as shltool web wrote them into the page, if it did.
export function publishedSet(doc = document) {
  const element = doc.getElementById('textshell-documents');
  if (!element) return null;
  try {
    const data = JSON.parse(element.textContent);
    return Array.isArray(data.documents) ? data : null;
  } catch {
    return null;
  }
}

/// The place an address names: {address, page} for a document page (page 1 for a page that is
/// not a number from 1), {address: null} for the menu (no fragment).
export function parseAddress(hash) {
  const text = decodeURIComponent(hash.replace(/^#/, ''));
  if (text === '') return { address: null, page: 0 };
  const [address, page] = text.split('/');
  const number = /^\d+$/.test(page ?? '') ? Number(page) : 1;
  return { address: address.toLowerCase(), page: Math.max(1, number) };
}

export function formatAddress(place) {
  return place.address === null ? '' : `#${place.address}/${place.page}`;
}

export class Addresses {
  /// typeKey(key, code) gives a key to the shell; rowText(row) reads a row (1-based) of the
  /// screen; restart() starts the shell afresh; screen is the element hidden while the shell
  /// is led to a page.
  constructor({ typeKey, rowText, restart, screen, announce, published = publishedSet(), location = window.location,
    history = window.history }) {
    this.typeKey = typeKey;
    this.rowText = rowText;
    this.restart = restart;
    this.screen = screen;
    this.announce = announce;
    this.location = location;
    this.history = history;
    // What shltool web wrote is the published set's: a set named by ?set= is another one.
    const own = published !== null && !new URLSearchParams(location.search).has('set');
    this.documents = own ? published.documents : SHELL_DOCUMENTS;
    this.setName = own ? published.name : PAGE_NAME;
    this.view = { kind: 'starting' };  // menu, document ({address, page, pages}), other
    this.chosen = null;   // the document the last menu choice opens
    this.typed = false;   // a key came from the reader since the shell last waited
    this.waiters = [];
    this.leading = false; // the page gives the keys, with the screen hidden
    this.queued = 0;      // leads asked for and not yet begun
    this.queue = Promise.resolve();
    this.wanted = parseAddress(location.hash);
    // Hidden from the first frame: the shell is to be led to the page first.
    if (this.wanted.address !== null) screen.style.visibility = 'hidden';
  }

  /// True while the page leads the shell, or is about to.
  get busy() {
    return this.leading || this.queued > 0;
  }

  /// The shell has started afresh.
  started() {
    this.view = { kind: 'starting' };
    this.chosen = null;
  }

  /// Another set replaces the published one (dropped on the page or chosen): the page's own
  /// name, and no headings.
  otherSet() {
    this.documents = SHELL_DOCUMENTS;
    this.setName = PAGE_NAME;
  }

  /// The shell has ended or handed over: no key will lead it further, and what it shows now
  /// is to be seen.
  stopped() {
    this.view = { kind: 'other' };
    this.chosen = null;
    this.wanted = null;
    if (!this.leading) this.screen.style.visibility = '';
    const waiters = this.waiters;
    this.waiters = [];
    for (const wake of waiters) wake();
  }

  /// A key's PC bytes went to the shell: a menu choice decides which document opens.
  keyGiven(bytes) {
    if (!this.leading) this.typed = true;
    if (this.view.kind !== 'menu') return;
    const choice = bytes.find((byte) => MENU_CHOICES.has(byte));
    if (choice === undefined) return;
    this.chosen = this.documents.find((doc) => doc.key.charCodeAt(0) === choice) ?? null;
    this.view = { kind: 'other' };
  }

  /// The shell waits for a key: where it is now, from what it shows.
  waited() {
    const footer = this.rowText(FOOTER_ROW);
    if (footer.includes(MENU_FOOTER)) {
      this.view = { kind: 'menu' };
      this.chosen = null;
    } else if (this.chosen !== null) {
      // A document of one page has no page line: its one page, until a key leaves it.
      const line = footer.match(PAGE_LINE);
      this.view = line ? { kind: 'document', address: this.chosen.address, page: Number(line[1]), pages: Number(line[2]) }
        : { kind: 'document', address: this.chosen.address, page: 1, pages: 1 };
    } else {
      this.view = { kind: 'other' };
    }
    const waiters = this.waiters;
    this.waiters = [];
    for (const wake of waiters) wake();
    if (this.busy) return;
    if (this.view.kind === 'other') {
      // Not at the menu when an address was to be reached from it: the screen as it is.
      this.wanted = null;
      this.screen.style.visibility = '';
      return;
    }
    const first = this.wanted !== null;
    if (first) {
      const wanted = this.wanted;
      this.wanted = null;
      if (wanted.address !== null) {
        this.goTo(wanted, false);
        return;
      }
    }
    this.record(this.typed && !first);
    this.typed = false;
  }

  /// Back and Forward: the shell is led to the page the address names.
  popped() {
    this.goTo(parseAddress(this.location.hash), false);
  }

  /// The view's place, or null where there is no address (the print dialogue, a program).
  place() {
    if (this.view.kind === 'menu') return { address: null, page: 0 };
    if (this.view.kind === 'document') return { address: this.view.address, page: this.view.page };
    return null;
  }

  /// Puts the view's address into the history: a new entry after a reader's key, else in place.
  record(newEntry) {
    const place = this.place();
    if (place === null) return;
    const hash = formatAddress(place);
    const url = `${this.location.pathname}${this.location.search}${hash}`;
    if (hash !== this.location.hash || (hash === '' && this.location.href.includes('#'))) {
      if (newEntry) this.history.pushState(null, '', url);
      else this.history.replaceState(null, '', url);
    }
    this.showTitle(place);
  }

  showTitle(place) {
    const doc = this.documents.find((d) => d.address === place.address);
    document.title = doc ? `${this.setName}: ${doc.heading ?? doc.address}` : this.setName;
  }

  nextWait() {
    return new Promise((resolve) => this.waiters.push(resolve));
  }

  async press([key, code]) {
    const waited = this.nextWait();
    if (this.typeKey(key, code) === 0) return false;
    await waited;
    return true;
  }

  /// Leads the shell to target ({address, page}) with keys, one at a time, each after the
  /// shell has waited; in turn with any other lead in progress.
  goTo(target, newEntry) {
    ++this.queued;
    this.queue = this.queue.then(() => this.lead(target, newEntry)).catch(() => {});
    return this.queue;
  }

  async lead(target, newEntry) {
    --this.queued;
    this.leading = true;
    this.screen.style.visibility = 'hidden';
    try {
      const doc = this.documents.find((d) => d.address === target.address) ?? null;
      if (this.view.kind === 'document' && this.view.address !== doc?.address) {
        await this.press(KEYS.escape);
      }
      if (this.view.kind === 'starting') {
        await this.nextWait();
      } else if (this.view.kind !== 'menu' && this.view.kind !== 'document') {
        // The print dialogue or a program: the shell from its start, as a new tab would.
        const waited = this.nextWait();
        this.restart();
        await waited;
      }
      if (doc !== null && this.view.kind === 'menu') {
        await this.press([doc.key, `Digit${doc.key}`]);
      }
      // Page by page, as far as the document goes: past its end is its last page.
      while (this.view.kind === 'document' && this.view.pages > 1 && this.view.page !== target.page) {
        const step = this.view.page < target.page ? KEYS.forward : KEYS.back;
        const before = this.view.page;
        if (!(await this.press(step)) || this.view.page === before) break;
      }
    } finally {
      this.leading = false;
      this.screen.style.visibility = '';
      this.typed = false;
      this.record(newEntry);
      this.announce();
    }
  }
}
