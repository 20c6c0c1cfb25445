// The catalogue of a collection: the cards are plain links that work without this script;
// the script adds the search over every document of every set.
import { marked, parseQuery, search } from './search.js';

/// How long typing may pause before the query runs.
const TYPING_PAUSE_MS = 200;

const layout = JSON.parse(document.getElementById('search-layout').textContent);
const section = document.getElementById('search');
const form = document.getElementById('search-form');
const input = document.getElementById('query');
const status = document.getElementById('search-status');
const list = document.getElementById('hits');

/// Each file of the index, fetched once.
const files = new Map();
function load(name) {
  if (!files.has(name)) {
    const promise = fetch(new URL(`search/${name}`, import.meta.url), { credentials: 'same-origin' }).then((response) => {
      if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
      return response.json();
    });
    promise.catch(() => files.delete(name));
    files.set(name, promise);
  }
  return files.get(name);
}

/// What the last query did, for the tests and the figures.
const state = { query: '', total: 0, computeMs: 0, fetched: [], done: 0 };
window.catalogue = state;

function hitItem(hit, terms) {
  const item = document.createElement('li');
  const link = document.createElement('a');
  link.href = hit.address;
  const where = document.createElement('span');
  where.className = 'hit-set';
  where.textContent = hit.name;
  const what = document.createElement('span');
  what.className = 'hit-document';
  what.textContent = `${hit.document}, page ${hit.page}, line ${hit.line}`;
  link.append(where, ' ', what);
  const line = document.createElement('p');
  line.className = 'hit-line';
  for (const piece of marked(hit.text.trim(), terms)) {
    if (piece.found) {
      const mark = document.createElement('mark');
      mark.textContent = piece.text;
      line.append(mark);
    } else {
      line.append(piece.text);
    }
  }
  item.append(link, line);
  return item;
}

let running = 0;
async function run() {
  const query = input.value.trim();
  const mine = ++running;
  if (query === '') {
    list.replaceChildren();
    status.textContent = '';
    return;
  }
  status.textContent = 'Searching…';
  let result;
  try {
    result = await search(query, layout, load);
  } catch (error) {
    if (mine === running) status.textContent = `The search could not be done: ${error.message}`;
    return;
  }
  if (mine !== running) return;
  const { terms } = parseQuery(query);
  list.replaceChildren(...result.hits.map((hit) => hitItem(hit, terms)));
  status.textContent = result.total === 0 ? `No page holds ${query}.`
    : `${result.total} ${result.total === 1 ? 'page' : 'pages'} found` +
      (result.total > result.hits.length ? `; the best ${result.hits.length} are listed.` : '.');
  Object.assign(state, { query, total: result.total, computeMs: result.computeMs, fetched: result.fetched, done: state.done + 1 });
}

let pause = 0;
input.addEventListener('input', () => {
  clearTimeout(pause);
  pause = setTimeout(run, TYPING_PAUSE_MS);
});
form.addEventListener('submit', (event) => {
  event.preventDefault();
  clearTimeout(pause);
  run();
});
section.hidden = false;
