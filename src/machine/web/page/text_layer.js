// The screen's characters as text, in a layer over the canvas: each row selectable and found by
// the browser's find. For screen readers, only what the program wrote over its backdrop (the
// screen as it last set it whole: a background image, a cleared screen) counts: a window's text
// and the footer, not the background's ornaments nor the window's frame. The backdrop's cells
// are hidden from the accessibility tree, and each new page's text is announced politely.
import { CELLS, COLS, ROWS } from './vga.js';

/// True for text a listener wants: it holds a letter or a digit (a row of rules does not).
const WORDS = /[\p{L}\p{N}]/u;

/// For each cell, true when it is the program's text: it differs from the backdrop. A screen
/// the program wrote whole (a game's picture, an end screen) is all text.
export function textCells(cells, backdrop) {
  const text = new Uint8Array(CELLS);
  let any = false;
  for (let cell = 0; cell < CELLS; ++cell) {
    if (cells[cell * 2] !== backdrop[cell * 2] || cells[cell * 2 + 1] !== backdrop[cell * 2 + 1]) {
      text[cell] = 1;
      any = true;
    }
  }
  if (!any) text.fill(1);
  return text;
}

/// What a listener hears of row y, whose characters are rowCharacters: its text cells'
/// characters, the rest as spaces, spaces folded; nothing for a row without words.
export function spokenRow(rowCharacters, text, y) {
  let line = '';
  for (let x = 0; x < COLS; ++x) line += text[y * COLS + x] ? rowCharacters[x] : ' ';
  const words = line.replace(/\s+/g, ' ').trim();
  return WORDS.test(words) ? words : '';
}

export class TextLayer {
  /// container: the layer's element, filled with a row each; announcer: the live region;
  /// characters: the Unicode character of each byte of the PC's character set.
  constructor({ container, announcer, characters }) {
    this.container = container;
    this.announcer = announcer;
    this.characters = characters;
    this.rows = [];
    for (let y = 0; y < ROWS; ++y) {
      const row = document.createElement('div');
      container.appendChild(row);
      this.rows.push(row);
    }
    this.shown = new Array(ROWS).fill(null);  // each row's characters and text cells, as drawn
    this.said = new Array(ROWS).fill('');       // what each row said when last announced
    this.rowCharacters = Array.from({ length: ROWS }, () => new Array(COLS).fill(' '));
    this.text = new Uint8Array(CELLS).fill(1);
  }

  /// Shows cells (video memory) against backdrop: the rows whose characters or text changed.
  update(cells, backdrop) {
    this.text = textCells(cells, backdrop);
    for (let y = 0; y < ROWS; ++y) {
      const characters = this.rowCharacters[y];
      for (let x = 0; x < COLS; ++x) characters[x] = this.characters[cells[(y * COLS + x) * 2]];
      const key = characters.join('') + String.fromCharCode(...this.text.subarray(y * COLS, (y + 1) * COLS));
      if (key === this.shown[y]) continue;
      this.shown[y] = key;
      this.drawRow(y);
    }
  }

  /// Row y as runs of the backdrop's marks, hidden from screen readers, and of the rest (text,
  /// and blanks, which keep words apart).
  drawRow(y) {
    const row = this.rows[y];
    const characters = this.rowCharacters[y];
    const hidden = (x) => !this.text[y * COLS + x] && characters[x].trim() !== '';
    const runs = [];
    let start = 0;
    for (let x = 1; x <= COLS; ++x) {
      if (x < COLS && hidden(x) === hidden(start)) continue;
      const span = document.createElement('span');
      span.textContent = characters.slice(start, x).join('');
      if (hidden(start)) span.setAttribute('aria-hidden', 'true');
      runs.push(span);
      start = x;
    }
    row.replaceChildren(...runs);
    if (this.spokenText(y) === '') row.setAttribute('aria-hidden', 'true');
    else row.removeAttribute('aria-hidden');
  }

  /// The characters of row y (from 0), as Unicode.
  rowText(y) {
    return this.rowCharacters[y].join('');
  }

  spokenText(y) {
    return spokenRow(this.rowCharacters[y], this.text, y);
  }

  /// Tells screen readers, politely, the rows whose words changed since the last time: a new
  /// page, the print dialogue's screens, a message; nothing for a key that changed nothing.
  announce() {
    const lines = [];
    for (let y = 0; y < ROWS; ++y) {
      const words = this.spokenText(y);
      if (words === this.said[y]) continue;
      this.said[y] = words;
      if (words) lines.push(words);
    }
    if (lines.length > 0) this.announcer.textContent = lines.join('\n');
  }

  /// What the screen says now, row by row, without its backdrop.
  spoken() {
    return Array.from({ length: ROWS }, (_, y) => this.spokenText(y)).filter((line) => line !== '');
  }
}
