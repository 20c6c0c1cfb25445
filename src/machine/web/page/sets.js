// Where the page's resource set comes from: the web server (the page's own folder, or a folder
// of the same site named by ?set=), fetched as the program asks for each file; or a folder, a
// .zip or files given to the page, read into memory before the program starts. Nothing leaves
// the browser.

/// The largest file taken from a .zip, and the most a .zip's set may unpack to: far more than
/// any set needs, far less than a browser's memory (each run of the program holds a copy).
export const ZIP_FILE_LIMIT = 64 * 1024 * 1024;
export const ZIP_SET_LIMIT = 256 * 1024 * 1024;

/// How long a file of a set on the web server, or the program itself, may take to come before
/// the page stops waiting for it and says so.
export const FETCH_TIMEOUT_MS = 30000;

/// Where a set on the web server lists its files, one name a line (HTTP has no directory
/// listing): shltool web writes it beside them.
export const SET_FILE_LIST = 'textshell-files.txt';

/// True for a name of the set's own folder: no folder part, nothing a URL would read otherwise.
/// The only check of the names the program asks the server for.
export function plainName(name) {
  return name !== '' && name !== '.' && name !== '..' && !/[\/\\\x00-\x1f\x7f]/.test(name);
}

/// A file that did not come: the server failed (not "no such file"), the network did, or it
/// took longer than the time-out. Not remembered: the next run asks again.
export class FileDidNotCome extends Error {
  constructor(name, reason) {
    super(`${name} did not come from the web server (${reason}).`);
    this.fileName = name;
  }
}

/// Fetches url within timeout ms, the body included: what read(response) makes of it (its
/// bytes unless told), or null when the server says it has no such file (404 or 410). Throws
/// FileDidNotCome for any other failure.
export async function fetchBytes(url, name, timeout = FETCH_TIMEOUT_MS,
  read = async (response) => new Uint8Array(await response.arrayBuffer())) {
  const control = new AbortController();
  const timer = setTimeout(() => control.abort(), timeout);
  try {
    const response = await fetch(url, { credentials: 'same-origin', signal: control.signal });
    if (response.status === 404 || response.status === 410) return null;
    if (!response.ok) throw new FileDidNotCome(name, `${response.status} ${response.statusText}`.trim());
    return await read(response);
  } catch (error) {
    if (error instanceof FileDidNotCome) throw error;
    throw new FileDidNotCome(name, control.signal.aborted ? `no answer in ${timeout / 1000} s` : error.message);
  } finally {
    clearTimeout(timer);
  }
}

/// A set on the web server, in the folder base (a URL ending in '/'). It owns what the program
/// has fetched of it, and which names the server does not have, for every run of the page.
export class ServerSet {
  constructor(base, timeout = FETCH_TIMEOUT_MS) {
    this.base = base;
    this.timeout = timeout;
    this.cache = new Map();  // name -> {name, bytes}, or null where the server has no such file
    this.fetching = new Map();  // name -> the promise of a fetch under way
  }

  /// Starts fetching, side by side, the shell's files (.SHL) that the set's list names, so
  /// that the program's loads one after another find them arrived or on their way: on a slow
  /// network each would otherwise cost a round trip of its own. Without a list, nothing. A file
  /// that does not come is the load's to report, which asks for it again.
  prefetch() {
    this.listed().then((names) => {
      for (const name of names) if (/\.shl$/i.test(name)) this.fetchFile(name).catch(() => {});
    }, () => {});
  }

  /// The names the set's list gives (fetched once; empty without a list; a list that did not
  /// come is asked for again next time).
  listed() {
    if (!this.list) {
      this.list = fetchBytes(new URL(SET_FILE_LIST, this.base), SET_FILE_LIST, this.timeout)
        .then((bytes) => (bytes === null ? [] : new TextDecoder().decode(bytes).split(/\r?\n/).filter(plainName)));
      this.list.catch(() => { this.list = null; });
    }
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
  /// names are not): {name, bytes} as found, or null (no such file, or not a plain name).
  /// Throws FileDidNotCome.
  async fetchFile(name) {
    if (!plainName(name)) return null;
    if (this.cache.has(name)) return this.cache.get(name);
    if (!this.fetching.has(name)) {
      const fetching = (async () => {
        let file = await this.fetchOne(name);
        const lower = name.toLowerCase();
        if (!file && lower !== name) file = await this.fetchOne(lower);
        this.cache.set(name, file);
        return file;
      })();
      this.fetching.set(name, fetching);
      // Come or not, the next ask looks at the cache: a file that did not come is asked anew.
      const done = () => this.fetching.delete(name);
      fetching.then(done, done);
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
    const bytes = await fetchBytes(new URL(encodeURIComponent(name), this.base), name, this.timeout);
    return bytes === null ? null : { name, bytes };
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
/// else the page's own folder; its files' time-out in ms. Returns {set} or {error}.
export function setFromAddress(location, timeout = FETCH_TIMEOUT_MS) {
  const named = new URLSearchParams(location.search).get('set');
  const page = new URL('.', location.href);
  if (named === null || named === '') return { set: new ServerSet(page, timeout) };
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
  return { set: new ServerSet(base, timeout) };
}

/// The name in the set of each path given (path -> name): a set in one folder (as a folder or a
/// .zip of it comes) is that folder; only its own files count, not those of folders inside it.
function setNames(paths) {
  const firstParts = new Set(paths.map((p) => (p.includes('/') ? p.slice(0, p.indexOf('/')) : '')));
  const prefix = firstParts.size === 1 && !firstParts.has('') ? `${[...firstParts][0]}/` : '';
  const names = new Map();
  for (const path of paths) {
    const name = path.slice(prefix.length);
    if (name && !name.includes('/')) names.set(path, name);
  }
  return names;
}

/// The files of a set given as path -> bytes, as name -> bytes.
function setFiles(entries) {
  const files = new Map();
  for (const [path, name] of setNames([...entries.keys()])) files.set(name, entries.get(path));
  return files;
}

const MiB = (bytes) => `${Math.ceil(bytes / (1024 * 1024)).toLocaleString('en-US')} MiB`;

/// Why the page will not unpack a .zip (named zipName) holding these of its entries
/// ({path, size} as declared), or null when it will.
export function zipRefusal(zipName, entries) {
  const big = entries.find((entry) => entry.size > ZIP_FILE_LIMIT);
  if (big) return `${zipName} holds ${big.path} of ${MiB(big.size)}: the page takes files of up to ${MiB(ZIP_FILE_LIMIT)}.`;
  const total = entries.reduce((sum, entry) => sum + entry.size, 0);
  if (total > ZIP_SET_LIMIT) return `${zipName} would unpack to ${MiB(total)}: the page takes sets of up to ${MiB(ZIP_SET_LIMIT)}.`;
  return null;
}

/// A worker's answer to one message.
function ask(worker, message, transfer = []) {
  return new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => (data.error === undefined ? resolve(data) : reject(new Error(data.error)));
    worker.onerror = (event) => {
      event.preventDefault();
      reject(new Error(event.message || 'the zip reader (unzip_worker.js) could not be loaded'));
    };
    worker.postMessage(message, transfer);
  });
}

/// The set in a .zip, unpacked by a worker once the sizes it declares are seen to fit.
async function readZip(file) {
  const worker = new Worker(new URL('unzip_worker.js', import.meta.url));
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    let entries;
    try {
      ({ entries } = await ask(worker, { bytes }, [bytes.buffer]));
    } catch (error) {
      throw new Error(`${file.name} is not a .zip the page can read (${error.message}).`);
    }
    const names = setNames(entries.map((entry) => entry.path).filter((p) => !p.startsWith('__MACOSX/')));
    const refusal = zipRefusal(file.name, entries.filter((entry) => names.has(entry.path)));
    if (refusal) throw new Error(refusal);
    const { files } = await ask(worker, { wanted: [...names.keys()] });
    return new MemorySet(setFiles(new Map(Object.entries(files))), file.name);
  } finally {
    worker.terminate();
  }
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
