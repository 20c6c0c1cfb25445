// Unpacks a .zip off the page's main thread, in two steps, so that nothing is unpacked before
// the page has seen what the .zip declares:
//   {bytes}  -> {entries: [{path, size}]}  the files it holds and the sizes it declares for them
//   {wanted} -> {files: {path: bytes}}     those paths unpacked, each into its declared size
// A failure answers {error}.
/* global fflate */
importScripts('fflate.js');

let zip = null;

function entriesOf(bytes) {
  const entries = [];
  // The filter sees each entry's declared size and unpacks none.
  fflate.unzipSync(bytes, {
    filter: (entry) => {
      if (!entry.name.endsWith('/')) entries.push({ path: entry.name, size: entry.originalSize });
      return false;
    },
  });
  return entries;
}

self.onmessage = ({ data }) => {
  try {
    if (data.bytes) {
      zip = data.bytes;
      self.postMessage({ entries: entriesOf(zip) });
      return;
    }
    const wanted = new Set(data.wanted);
    // An entry unpacks into a buffer of its declared size: a stream that would run longer
    // cannot grow it.
    const files = fflate.unzipSync(zip, { filter: (entry) => wanted.has(entry.name) });
    zip = null;
    self.postMessage({ files }, Object.values(files).map((bytes) => bytes.buffer));
  } catch (error) {
    self.postMessage({ error: error.message });
  }
};
