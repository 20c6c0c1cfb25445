// The search of a collection's catalogue, over the index that shltool collection writes: term
// files (t<N>.json, a word's pages and places on them) and page files (p<N>.json, the pages'
// lines). A query fetches the term files of its words and the page files of the hits it shows,
// nothing else. No page, no DOM: the catalogue and the tests in node both use it.

/// The documents' names as a reader knows them, by the stem of their file.
export const DOCUMENT_NAMES = {
  menu: 'Menu',
  quick: 'Quick start',
  instruct: 'Instructions',
  products: 'Products',
  order: 'Order form',
};
/// The menu's hits open the set's page as it starts.
const MENU_STEM = 'menu';

/// How much more a page in which the words stand together, in the order asked, weighs.
const TOGETHER_WEIGHT = 3;

/// Text as the index compares it: without accents, in lower case (shltool's FoldForSearch).
export function fold(text) {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
}

/// The words of text, folded.
export function words(text) {
  return fold(text).match(/[\p{L}\p{Nd}]+/gu) ?? [];
}

/// A query's words, and its phrases: the words in quotes, which must stand together.
export function parseQuery(query) {
  const phrases = [];
  for (const quoted of query.matchAll(/"([^"]*)"?/g)) {
    const phrase = words(quoted[1]);
    if (phrase.length > 1) phrases.push(phrase);
  }
  const all = words(query.replace(/"/g, ' '));
  return { all, terms: [...new Set(all)], phrases };
}

/// The term file of a word: 32-bit FNV-1a over its UTF-8, as shltool writes them.
export function bucketOf(term, buckets) {
  let hash = 0x811c9dc5;
  for (const byte of new TextEncoder().encode(term)) {
    hash ^= byte;
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash % buckets;
}

/// A term's postings as page -> {count, places: [[line, position]...]}.
function postingsOf(list, kept) {
  const pages = new Map();
  for (let i = 0; i < list.length;) {
    const page = list[i];
    const count = list[i + 1];
    const places = [];
    const n = Math.min(count, kept);
    for (let k = 0; k < n; ++k) places.push([list[i + 2 + k * 2], list[i + 3 + k * 2]]);
    pages.set(page, { count, places });
    i += 2 + n * 2;
  }
  return pages;
}

/// The line at which the words of sequence stand one after the other on a page, or -1.
function togetherAt(sequence, postings, page) {
  const first = postings.get(sequence[0]).get(page);
  for (const [line, position] of first.places) {
    const follows = sequence.every((term, k) =>
      postings.get(term).get(page).places.some(([, p]) => p === position + k));
    if (follows) return line;
  }
  return -1;
}

/// Searches the index for query. layout is the catalogue's ({buckets, pagesPerChunk,
/// positionsKept, pages}); load(name) fetches a file of the index as parsed JSON. Returns
/// {total, hits, fetched, computeMs}: every page found, counted; the best limit of them, best
/// first, each {folder, name, stem, document, page, line, text, address}; the files fetched;
/// and the time spent other than fetching.
export async function search(query, layout, load, { limit = 20, now = () => performance.now() } = {}) {
  const { all, terms, phrases } = parseQuery(query);
  const result = { total: 0, hits: [], fetched: [], computeMs: 0 };
  if (terms.length === 0) return result;
  const bucketNames = [...new Set(terms.map((t) => `t${bucketOf(t, layout.buckets)}.json`))];
  result.fetched.push(...bucketNames);
  const files = new Map(await Promise.all(bucketNames.map(async (name) => [name, await load(name)])));
  let started = now();
  const postings = new Map();
  for (const term of terms) {
    const list = files.get(`t${bucketOf(term, layout.buckets)}.json`)[term];
    if (!list) return { ...result, computeMs: now() - started };
    postings.set(term, postingsOf(list, layout.positionsKept));
  }
  // The pages that hold every word, rarest word first.
  const byRarity = [...terms].sort((a, b) => postings.get(a).size - postings.get(b).size);
  let candidates = [...postings.get(byRarity[0]).keys()];
  for (const term of byRarity.slice(1)) candidates = candidates.filter((page) => postings.get(term).has(page));

  const found = [];
  for (const page of candidates) {
    let line = -1;
    let missing = false;
    for (const phrase of phrases) {
      const at = togetherAt(phrase, postings, page);
      if (at < 0) missing = true;
      else if (line < 0) line = at;
    }
    if (missing) continue;
    let score = 0;
    for (const term of terms) {
      const idf = Math.log(1 + layout.pages / postings.get(term).size);
      score += (1 + Math.log(postings.get(term).get(page).count)) * idf;
    }
    if (all.length > 1) {
      const at = togetherAt(all, postings, page);
      if (at >= 0) {
        score *= TOGETHER_WEIGHT;
        if (line < 0) line = at;
      }
    }
    if (line < 0) line = postings.get(byRarity[0]).get(page).places[0][0];
    found.push({ page, score, line });
  }
  found.sort((a, b) => b.score - a.score || a.page - b.page);
  result.total = found.length;
  const shown = found.slice(0, limit);
  result.computeMs += now() - started;

  const chunkNames = [...new Set(shown.map((f) => `p${Math.floor(f.page / layout.pagesPerChunk)}.json`))];
  result.fetched.push(...chunkNames);
  const chunks = new Map(await Promise.all(chunkNames.map(async (name) => [name, await load(name)])));
  started = now();
  for (const f of shown) {
    const chunk = chunks.get(`p${Math.floor(f.page / layout.pagesPerChunk)}.json`);
    const entry = chunk[f.page % layout.pagesPerChunk];
    result.hits.push({
      folder: entry.s,
      name: entry.n,
      stem: entry.d,
      document: DOCUMENT_NAMES[entry.d] ?? entry.d,
      page: entry.p,
      line: f.line + 1,
      text: entry.l[f.line] ?? '',
      address: entry.d === MENU_STEM ? `${entry.s}/index.html` : `${entry.s}/index.html#${entry.d}/${entry.p}`,
    });
  }
  result.computeMs += now() - started;
  return result;
}

/// The line cut into pieces, each {text, found}: found for a word of terms.
export function marked(line, terms) {
  const wanted = new Set(terms);
  const pieces = [];
  let at = 0;
  for (const match of line.matchAll(/[\p{L}\p{M}\p{Nd}]+/gu)) {
    if (!wanted.has(fold(match[0]))) continue;
    if (match.index > at) pieces.push({ text: line.slice(at, match.index), found: false });
    pieces.push({ text: match[0], found: true });
    at = match.index + match[0].length;
  }
  if (at < line.length) pieces.push({ text: line.slice(at), found: false });
  return pieces;
}
