// The screen's picture: VGA text cells drawn on a canvas, only those that change, with the
// cursor and blinking text as the VGA shows them.
import { CELL_DOTS, CELL_LINES, CELLS, COLS, HEIGHT, WIDTH } from './vga.js';

// The VGA's timing in text mode: 70.086 frames a second; the cursor blinks every 8 frames,
// blinking text every 16.
const VGA_FRAME_MS = 1000 / 70.086;
const CURSOR_BLINK_FRAMES = 8;
const TEXT_BLINK_FRAMES = 16;
// The cursor as the BIOS sets it for 16-line cells: scan lines 13 and 14, over the glyph's 8 dots.
const CURSOR_FIRST_LINE = 13;
const CURSOR_LAST_LINE = 14;
const CURSOR_DOTS = 8;
export const CURSOR_HIDDEN = 0;

export class VgaPainter {
  /// cells: video memory (character, attribute per cell), owned by the screen and read here;
  /// glyphs: 256 x 16 scan lines of 9 dots (bit 8 the leftmost); palette: 16 x 0xRRGGBB.
  constructor({ canvas, cells, glyphs, palette }) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.image = this.context.createImageData(WIDTH, HEIGHT);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.cells = cells;
    this.glyphs = glyphs;
    // ImageData holds R, G, B, A in memory order: little-endian words read 0xAABBGGRR.
    this.colours = Uint32Array.from(palette, (rgb) =>
      0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff));
    this.cursor = { x: 1, y: 1, shape: CURSOR_HIDDEN };
    this.textVisible = true;    // blinking text in its visible phase
    this.cursorVisible = true;  // the cursor in its visible phase
    this.ticks = 0;
    this.timer = setInterval(() => this.tick(), CURSOR_BLINK_FRAMES * VGA_FRAME_MS);
    this.dirty = null;
  }

  drawAll() {
    for (let cell = 0; cell < CELLS; ++cell) this.drawCell(cell);
  }

  /// Moves the cursor, redrawing the cells it leaves and enters.
  moveCursor(x, y, shape) {
    const old = this.cursor;
    if (old.x === x && old.y === y && old.shape === shape) return;
    this.cursor = { x, y, shape };
    this.drawCell((old.y - 1) * COLS + old.x - 1);
    this.drawCell((y - 1) * COLS + x - 1);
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

  /// Puts what was drawn since the last time on the canvas.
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
      for (let cell = 0; cell < CELLS; ++cell) {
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
    this.drawAll();
    this.flush();
  }
}
