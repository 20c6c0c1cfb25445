// The PC's screen in the page: video memory as the program sends it, drawn on a canvas
// (paint.js) and kept as text in a layer over it (text_layer.js), sized by scale.js.
import { VgaPainter } from './paint.js';
import { applyScale } from './scale.js';
import { TextLayer } from './text_layer.js';
import { CELLS } from './vga.js';

export class VgaScreen {
  /// glyphs: 256 x 16 scan lines of 9 dots (bit 8 the leftmost); palette: 16 x 0xRRGGBB;
  /// cp437: the Unicode code point of each byte.
  constructor({ canvas, textLayer, announcer, glyphs, palette, cp437 }) {
    this.canvas = canvas;
    this.textElement = textLayer;
    this.cells = new Uint8Array(CELLS * 2);
    this.backdrop = new Uint8Array(CELLS * 2);
    this.painter = new VgaPainter({ canvas, cells: this.cells, glyphs, palette });
    this.text = new TextLayer({
      container: textLayer,
      announcer,
      characters: Array.from(cp437, (cp) => String.fromCodePoint(cp)),
    });
    // The canvas starts black, as the blanks are: the program's first frame draws every cell.
    this.blank();
  }

  blank() {
    for (let i = 0; i < this.cells.length; i += 2) {
      this.cells[i] = 0x20;
      this.cells[i + 1] = 0x07;
    }
    this.backdrop.set(this.cells);
  }

  /// The screen as video mode 3 starts it: blanks in light grey on black.
  clear() {
    this.blank();
    this.painter.drawAll();
    this.painter.flush();
    this.text.update(this.cells, this.backdrop);
  }

  /// A frame from the program: cells is video memory, changed the cells that differ from the
  /// last frame; backdrop, when it changed, the screen as the program last set it whole.
  frame(cells, changed, cursorX, cursorY, cursorShape, backdrop = null) {
    for (const cell of changed) {
      this.cells[cell * 2] = cells[cell * 2];
      this.cells[cell * 2 + 1] = cells[cell * 2 + 1];
      this.painter.drawCell(cell);
    }
    if (backdrop) this.backdrop.set(backdrop);
    this.painter.moveCursor(cursorX, cursorY, cursorShape);
    this.painter.flush();
    if (changed.length > 0 || backdrop) this.text.update(this.cells, this.backdrop);
  }

  get cursor() {
    return this.painter.cursor;
  }

  /// The text of row y (from 0), each cell's character as Unicode.
  rowText(y) {
    return this.text.rowText(y);
  }

  /// What a screen reader gets of the screen: the rows of the program's text, without its backdrop.
  spoken() {
    return this.text.spoken();
  }

  announce() {
    this.text.announce();
  }

  freezeBlink(textVisible, cursorVisible) {
    this.painter.freezeBlink(textVisible, cursorVisible);
  }

  setScale(fitted) {
    applyScale({ canvas: this.canvas, textLayer: this.textElement }, fitted);
  }
}
