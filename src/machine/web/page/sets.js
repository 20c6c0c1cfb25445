// Where the page's resource set comes from: the web server (the page's own folder, or a folder
// of the same site named by ?set=), fetched as the program asks for each file; or a folder, a
// .zip or files given to the page, read into memory before the program starts. Nothing leaves
// the browser.

/// The largest file taken from a .zip: far more than any set's file, far less than a browser's
/// memory.
const ZIP_FILE_LIMIT = 64 * 1024 * 1024;

/// Where a set on the web server lists its files, one name a line (HTTP has no directory
/// listing): shltool web writes it beside them.
export const SET_FILE_LIST = 'textshell-files.txt';

/// True for a name of the set's own folder: no folder part, nothing a URL would read otherwise.
function plainName(name) {
  return name !== '' && name !== '.' && name !== '..' && !/[\/\\\x00-\x1f\x7f]/.test(name);
}

/// A set on the web server, in the folder base (a URL ending in '/').
export class ServerSet {
  constructor(base) {
    this.base = base;
    this.cache = new Map();  // name -> {name, bytes} or null; kept for every run of the page
    this.fetching = new Map();  // name -> the promise of a fetch under way
  }

  /// Starts fetching, side by side, the shell's files (.SHL) that the set's list names, so
  /// that the program's loads one after another find them arrived or on their way: on a slow
  /// network each would otherwise cost a round trip of its own. Without a list, nothing.
  prefetch() {
    this.listed().then((names) => {
      for (const name of names) if (/\.shl$/i.test(name)) this.fetchFile(name);
    });
  }

  /// The names the set's list gives (fetched once; empty without a list).
  listed() {
    this.list ??= (async () => {
      try {
        const response = await fetch(new URL(SET_FILE_LIST, this.base), { credentials: 'same-origin' });
        if (!response.ok) return [];
        return (await response.text()).split(/\r?\n/).filter(plainName);
      } catch {
        return [];
      }
    })();
    return this.list;
  }

  fetchesFiles() {
    return true;
  }

  /// Forgets the names that were not there, so that a new run asks for them again.
  forgetMisses() {
    for (const [name, file] of this.cache) if (file === null) this.cache.delete(name);
  }

  describe() {
    return `the folder ${this.base.pathname}`;
  }

  /// The file name, else the same name in lower case (web servers are case-sensitive, DOS
  /// names are not): {name, bytes} as found, or null.
  async fetchFile(name) {
    if (this.cache.has(name)) return this.cache.get(name);
    if (!this.fetching.has(name)) {
      this.fetching.set(name, (async () => {
        let file = await this.fetchOne(name);
        const lower = name.toLowerCase();
        if (!file && lower !== name) file = await this.fetchOne(lower);
        this.cache.set(name, file);
        this.fetching.delete(name);
        return file;
      })());
    }
    return this.fetching.get(name);
  }

  /// Every file of the set, as name -> bytes: those its list names, and those fetched already
  /// (names, such as a program's, that the list may lack).
  async allFiles(names = []) {
    // Without a list, the files the shell has seen.
    const wanted = new Set([...names, ...await this.listed()]);
    for (const file of this.cache.values()) if (file) wanted.add(file.name);
    const files = new Map();
    const found = await Promise.all([...wanted].map((name) => this.fetchFile(name)));
    for (const file of found) if (file) files.set(file.name, file.bytes);
    return files;
  }

  async fetchOne(name) {
    try {
      const response = await fetch(new URL(encodeURIComponent(name), this.base), { credentials: 'same-origin' });
      if (!response.ok) return null;
      return { name, bytes: new Uint8Array(await response.arrayBuffer()) };
    } catch (error) {
      console.warn(`textshell: ${name} could not be fetched:`, error);
      return null;
    }
  }
}

/// A set held in memory: files maps each name to its bytes.
export class MemorySet {
  constructor(files, description) {
    this.files = files;
    this.description = description;
  }

  fetchesFiles() {
    return false;
  }

  prefetch() {}

  describe() {
    return this.description;
  }

  async fetchFile() {
    return null;
  }

  async allFiles() {
    return this.files;
  }
}

/// The set the page's address names: ?set=FOLDER (a folder of this site, relative to the page),
/// else the page's own folder. Returns {set} or {error}.
export function setFromAddress(location) {
  const named = new URLSearchParams(location.search).get('set');
  const page = new URL('.', location.href);
  if (named === null || named === '') return { set: new ServerSet(page) };
  let base;
  try {
    base = new URL(named.endsWith('/') ? named : `${named}/`, page);
  } catch {
    return { error: `The set's folder "${named}" is not an address.` };
  }
  if (base.origin !== location.origin) {
    return { error: `The set must be on this site: "${named}" is elsewhere.` };
  }
  base.search = '';
  base.hash = '';
  return { set: new ServerSet(base) };
}

/// The files of a set given as path -> bytes: a set in one folder (as a folder or a .zip of it
/// comes) is that folder; only its own files count, not those of folders inside it.
function setFiles(entries) {
  const paths = [...entries.keys()];
  const firstParts = new Set(paths.map((p) => (p.includes('/') ? p.slice(0, p.indexOf('/')) : '')));
  const prefix = firstParts.size === 1 && !firstParts.has('') ? `${[...firstParts][0]}/` : '';
  const files = new Map();
  for (const [path, bytes] of entries) {
    const name = path.slice(prefix.length);
    if (name && !name.includes('/')) files.set(name, bytes);
  }
  return files;
}

let zipLibrary = null;

/// fflate, loaded the first time a .zip comes.
function loadZipLibrary() {
  zipLibrary ??= new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = new URL('fflate.js', import.meta.url).href;
    script.onload = () => resolve(window.fflate);
    script.onerror = () => reject(new Error('the zip reader (fflate.js) could not be loaded'));
    document.head.appendChild(script);
  });
  return zipLibrary;
}

async function readZip(file) {
  const fflate = await loadZipLibrary();
  const data = new Uint8Array(await file.arrayBuffer());
  let unzipped;
  try {
    unzipped = fflate.unzipSync(data, {
      filter: (entry) => !entry.name.endsWith('/') && !entry.name.startsWith('__MACOSX/') &&
        entry.originalSize <= ZIP_FILE_LIMIT,
    });
  } catch (error) {
    throw new Error(`${file.name} is not a .zip the page can read (${error.message})`);
  }
  return new MemorySet(setFiles(new Map(Object.entries(unzipped))), file.name);
}

function isZip(file) {
  return /\.zip$/i.test(file.name);
}

/// The set in files chosen with a file picker: one .zip, a folder (webkitdirectory), or the
/// set's files themselves.
export async function setFromPickedFiles(fileList) {
  const files = [...fileList];
  if (files.length === 0) return null;
  if (files.length === 1 && isZip(files[0])) return readZip(files[0]);
  const entries = new Map();
  for (const file of files) {
    entries.set(file.webkitRelativePath || file.name, new Uint8Array(await file.arrayBuffer()));
  }
  const folder = files[0].webkitRelativePath ? files[0].webkitRelativePath.split('/')[0] : '';
  return new MemorySet(setFiles(entries), folder ? `the folder ${folder}` : `${files.length} files`);
}

function readDirectory(directory) {
  return new Promise((resolve, reject) => {
    const reader = directory.createReader();
    const all = [];
    const next = () => reader.readEntries((batch) => {
      if (batch.length === 0) resolve(all);
      else {
        all.push(...batch);
        next();
      }
    }, reject);
    next();
  });
}

function entryFile(entry) {
  return new Promise((resolve, reject) => entry.file(resolve, reject));
}

/// The set in what was dropped on the page: a folder, a .zip, or the set's files.
export async function setFromDrop(dataTransfer) {
  const entries = [...dataTransfer.items].filter((item) => item.kind === 'file')
    .map((item) => item.webkitGetAsEntry?.()).filter((entry) => entry);
  if (entries.length === 1 && entries[0].isDirectory) {
    const files = new Map();
    for (const entry of await readDirectory(entries[0])) {
      if (!entry.isFile) continue;
      const file = await entryFile(entry);
      files.set(entry.name, new Uint8Array(await file.arrayBuffer()));
    }
    return new MemorySet(files, `the folder ${entries[0].name}`);
  }
  return setFromPickedFiles(dataTransfer.files);
}
