// The screen's size in the page: as large as the window allows, so that the browser's zoom
// enlarges it as it enlarges any text, and crisp.
import { CELL_LINES, HEIGHT, WIDTH } from './vga.js';

/// The scale (CSS pixels per dot) for a screen in a box availableWidth x availableHeight CSS
/// pixels (a touch screen: the width alone). The largest whole number of device pixels per dot
/// that fits, when that is at least one CSS pixel; else as large as the box allows. pixelated:
/// drawn nearest-neighbour, which only below one device pixel per dot would drop whole dots.
export function fitScale(availableWidth, availableHeight, devicePixelRatio, touch) {
  const fits = touch ? availableWidth / WIDTH : Math.min(availableWidth / WIDTH, availableHeight / HEIGHT);
  const whole = Math.floor(fits * devicePixelRatio + 1e-9);
  const scale = whole / devicePixelRatio >= 1 ? whole / devicePixelRatio : fits;
  return { scale, pixelated: scale * devicePixelRatio >= 1 };
}

/// Sizes the screen's canvas and its text layer for scale.
export function applyScale({ canvas, textLayer }, { scale, pixelated }) {
  canvas.style.width = `${WIDTH * scale}px`;
  canvas.style.height = `${HEIGHT * scale}px`;
  canvas.classList.toggle('smooth', !pixelated);
  textLayer.style.fontSize = `${CELL_LINES * scale}px`;
  textLayer.style.lineHeight = `${CELL_LINES * scale}px`;
}
