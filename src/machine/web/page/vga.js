// The VGA's text mode 3 as the page draws it: 80 x 25 cells of 9 x 16 dots.

export const COLS = 80;
export const ROWS = 25;
export const CELL_DOTS = 9;
export const CELL_LINES = 16;
export const WIDTH = COLS * CELL_DOTS;  // dots across the screen
export const HEIGHT = ROWS * CELL_LINES;
export const CELLS = COLS * ROWS;
