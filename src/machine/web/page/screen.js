// The PC's screen in the page: VGA text cells drawn on a canvas, only those that change, and
// the same characters as text in a layer over it, for selection, the browser's find and screen
// readers.

export const COLS = 80;
export const ROWS = 25;
export const CELL_DOTS = 9;
export const CELL_LINES = 16;
export const WIDTH = COLS * CELL_DOTS;  // dots across the screen
export const HEIGHT = ROWS * CELL_LINES;

// The VGA's timing in text mode: 70.086 frames a second; the cursor blinks every 8 frames,
// blinking text every 16.
const VGA_FRAME_MS = 1000 / 70.086;
const CURSOR_BLINK_FRAMES = 8;
const TEXT_BLINK_FRAMES = 16;
// The cursor as the BIOS sets it for 16-line cells: scan lines 13 and 14, over the glyph's 8 dots.
const CURSOR_FIRST_LINE = 13;
const CURSOR_LAST_LINE = 14;
const CURSOR_DOTS = 8;
const CURSOR_HIDDEN = 0;

// Characters that are pictures rather than words (box drawing, blocks, shades, shapes): left
// out of what is read aloud.
const PICTURE_CHARACTERS = /[\u2500-\u25ff]/g;

export class VgaScreen {
  /// glyphs: 256 x 16 scan lines of 9 dots (bit 8 the leftmost); palette: 16 x 0xRRGGBB;
  /// cp437: the Unicode code point of each byte.
  constructor({ canvas, textLayer, announcer, glyphs, palette, cp437 }) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.image = this.context.createImageData(WIDTH, HEIGHT);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.glyphs = glyphs;
    // ImageData holds R, G, B, A in memory order: little-endian words read 0xAABBGGRR.
    this.colours = Uint32Array.from(palette, (rgb) =>
      0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff));
    this.characters = Array.from(cp437, (cp) => String.fromCodePoint(cp));
    this.cells = new Uint8Array(COLS * ROWS * 2);
    this.cursor = { x: 1, y: 1, shape: CURSOR_HIDDEN };
    this.textLayer = textLayer;
    this.rows = [];
    for (let y = 0; y < ROWS; ++y) {
      const row = document.createElement('div');
      textLayer.appendChild(row);
      this.rows.push(row);
    }
    this.announcer = announcer;
    this.announced = new Array(ROWS).fill('');
    this.textVisible = true;    // blinking text in its visible phase
    this.cursorVisible = true;  // the cursor in its visible phase
    this.ticks = 0;
    this.timer = setInterval(() => this.tick(), CURSOR_BLINK_FRAMES * VGA_FRAME_MS);
    this.frames = 0;
    this.dirty = null;
    // The canvas starts black, as the blanks are: the program's first frame draws every cell.
    this.blank();
  }

  blank() {
    for (let i = 0; i < this.cells.length; i += 2) {
      this.cells[i] = 0x20;
      this.cells[i + 1] = 0x07;
    }
  }

  /// The screen as video mode 3 starts it: blanks in light grey on black.
  clear() {
    this.blank();
    for (let cell = 0; cell < COLS * ROWS; ++cell) this.drawCell(cell);
    for (let y = 0; y < ROWS; ++y) this.rows[y].textContent = this.rowText(y);
    this.flush();
  }

  /// A frame from the program: cells is video memory, changed the cells that differ from the
  /// last frame.
  frame(cells, changed, cursorX, cursorY, cursorShape) {
    const rowsChanged = new Set();
    for (const cell of changed) {
      this.cells[cell * 2] = cells[cell * 2];
      this.cells[cell * 2 + 1] = cells[cell * 2 + 1];
      this.drawCell(cell);
      rowsChanged.add(Math.floor(cell / COLS));
    }
    const old = this.cursor;
    if (old.x !== cursorX || old.y !== cursorY || old.shape !== cursorShape) {
      this.cursor = { x: cursorX, y: cursorY, shape: cursorShape };
      this.drawCell((old.y - 1) * COLS + old.x - 1);
      this.drawCell((cursorY - 1) * COLS + cursorX - 1);
    }
    this.flush();
    for (const y of rowsChanged) this.rows[y].textContent = this.rowText(y);
    ++this.frames;
  }

  /// The text of row y (from 0), each cell's character as Unicode.
  rowText(y) {
    let text = '';
    for (let x = 0; x < COLS; ++x) text += this.characters[this.cells[(y * COLS + x) * 2]];
    return text;
  }

  /// Tells screen readers, politely, the rows that changed since the last time: a new page,
  /// the print dialogue's screens, a message; nothing for a key that changed nothing.
  announce() {
    const lines = [];
    for (let y = 0; y < ROWS; ++y) {
      const text = this.rows[y].textContent;
      if (text === this.announced[y]) continue;
      this.announced[y] = text;
      const words = text.replace(PICTURE_CHARACTERS, ' ').replace(/\s+/g, ' ').trim();
      if (words) lines.push(words);
    }
    if (lines.length > 0) this.announcer.textContent = lines.join('\n');
  }

  drawCell(cell) {
    const x = cell % COLS;
    const y = Math.floor(cell / COLS);
    const character = this.cells[cell * 2];
    const attribute = this.cells[cell * 2 + 1];
    const back = this.colours[(attribute >> 4) & 7];  // bit 7 blinks the text, it is no bright background
    const hidden = (attribute & 0x80) !== 0 && !this.textVisible;
    const text = hidden ? back : this.colours[attribute & 15];
    const cursorHere = this.cursor.shape !== CURSOR_HIDDEN && this.cursorVisible &&
      this.cursor.x === x + 1 && this.cursor.y === y + 1;
    let at = y * CELL_LINES * WIDTH + x * CELL_DOTS;
    for (let line = 0; line < CELL_LINES; ++line, at += WIDTH) {
      let dots = this.glyphs[character * CELL_LINES + line];
      if (cursorHere && line >= CURSOR_FIRST_LINE && line <= CURSOR_LAST_LINE) {
        dots |= ((1 << CURSOR_DOTS) - 1) << (CELL_DOTS - CURSOR_DOTS);
      }
      for (let dot = 0; dot < CELL_DOTS; ++dot) {
        this.pixels[at + dot] = (dots >> (CELL_DOTS - 1 - dot)) & 1 ? text : back;
      }
    }
    this.grow(x * CELL_DOTS, y * CELL_LINES);
  }

  grow(left, top) {
    const right = left + CELL_DOTS;
    const bottom = top + CELL_LINES;
    const d = this.dirty;
    this.dirty = d
      ? { left: Math.min(d.left, left), top: Math.min(d.top, top), right: Math.max(d.right, right), bottom: Math.max(d.bottom, bottom) }
      : { left, top, right, bottom };
  }

  flush() {
    const d = this.dirty;
    if (!d) return;
    this.context.putImageData(this.image, 0, 0, d.left, d.top, d.right - d.left, d.bottom - d.top);
    this.dirty = null;
  }

  tick() {
    ++this.ticks;
    this.cursorVisible = !this.cursorVisible;
    if (this.cursor.shape !== CURSOR_HIDDEN) this.drawCell((this.cursor.y - 1) * COLS + this.cursor.x - 1);
    if (this.ticks % (TEXT_BLINK_FRAMES / CURSOR_BLINK_FRAMES) === 0) {
      this.textVisible = !this.textVisible;
      for (let cell = 0; cell < COLS * ROWS; ++cell) {
        if (this.cells[cell * 2 + 1] & 0x80) this.drawCell(cell);
      }
    }
    this.flush();
  }

  /// Stops the blinking, with blinking text and the cursor shown or not (for screenshots).
  freezeBlink(textVisible, cursorVisible) {
    clearInterval(this.timer);
    this.textVisible = textVisible;
    this.cursorVisible = cursorVisible;
    for (let cell = 0; cell < COLS * ROWS; ++cell) this.drawCell(cell);
    this.flush();
  }

  /// Sets the screen's size: scale CSS pixels per dot; whole multiples of the device's pixels
  /// are drawn sharp, others (a phone's width) smoothly.
  setScale(scale, sharp) {
    const width = `${WIDTH * scale}px`;
    const height = `${HEIGHT * scale}px`;
    this.canvas.style.width = width;
    this.canvas.style.height = height;
    this.canvas.classList.toggle('smooth', !sharp);
    this.textLayer.style.fontSize = `${CELL_LINES * scale}px`;
    this.textLayer.style.lineHeight = `${CELL_LINES * scale}px`;
  }
}

/// The scale for a screen in a box availableWidth x availableHeight CSS pixels: the largest
/// whole number of device pixels per dot that fits; a touch screen, or a box narrower than one
/// pixel per dot, gets the screen fitted to its width instead.
export function fitScale(availableWidth, availableHeight, devicePixelRatio, touch) {
  const whole = Math.floor(Math.min(availableWidth * devicePixelRatio / WIDTH, availableHeight * devicePixelRatio / HEIGHT));
  if (!touch && whole >= 1) return { scale: whole / devicePixelRatio, sharp: true };
  const scale = availableWidth / WIDTH;
  const sharp = Number.isInteger(scale * devicePixelRatio);
  return { scale, sharp };
}
