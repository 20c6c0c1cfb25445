// The page's key table as the tests type it: each key or chord (puppeteer's key names) with
// the PC's key bytes it gives, and the keys that stay with the browser.

const ext = (scan) => [0, scan];

// The grey keys: plain (Shift alike), with Ctrl, with Alt.
const NAV = [
  ['Home', 71, 119, 151], ['ArrowUp', 72, 141, 152], ['PageUp', 73, 132, 153], ['ArrowLeft', 75, 115, 155],
  ['ArrowRight', 77, 116, 157], ['End', 79, 117, 159], ['ArrowDown', 80, 145, 160], ['PageDown', 81, 118, 161],
  ['Insert', 82, 146, 162], ['Delete', 83, 147, 163],
];

// [keys as puppeteer presses them, the PC's bytes]; none of them leaves the menu.
export const TABLE = [
  ...NAV.flatMap(([key, plain, ctrl, alt]) => [
    [key, ext(plain)], [`Shift+${key}`, ext(plain)], [`Control+${key}`, ext(ctrl)], [`Alt+${key}`, ext(alt)],
  ]),
  ...Array.from({ length: 10 }, (_, i) => [
    // F6 and Shift+F6 are the browser's (below).
    ...(i === 5 ? [] : [[`F${i + 1}`, ext(59 + i)], [`Shift+F${i + 1}`, ext(84 + i)]]),
    [`Control+F${i + 1}`, ext(94 + i)], [`Alt+F${i + 1}`, ext(104 + i)],
  ]).flat(),
  ['Enter', [13]], ['NumpadEnter', [13]], ['Backspace', [8]],
  ['Space', [32]], ['KeyA', [97]], ['Shift+KeyA', [65]], ['Digit7', [55]], ['Digit0', [48]],
  ['Control+KeyA', [1]], ['Control+KeyZ', [26]], ['Control+KeyC', [3]], ['Control+Space', ext(3)],
  ['Alt+KeyA', ext(30)], ['Alt+KeyQ', ext(16)], ['Alt+KeyZ', ext(44)], ['Alt+Digit1', ext(120)],
  ['Alt+Digit9', ext(128)], ['Alt+Digit0', ext(129)], ['Alt+Minus', ext(130)], ['Alt+Equal', ext(131)],
  // The keypad as puppeteer types it, with Num Lock off: the grey keys, digits with Shift.
  ['Numpad7', ext(71)], ['Numpad2', ext(80)], ['Numpad0', ext(82)], ['Shift+Numpad7', [55]],
  ['NumpadAdd', [43]], ['NumpadSubtract', [45]], ['NumpadMultiply', [42]], ['NumpadDivide', [47]],
];

// Keys the PC has no code for: they stay with the browser (full screen, developer tools, the
// system's shortcuts).
export const LEFT_TO_THE_BROWSER = ['F11', 'F12', 'Meta+KeyA', 'Alt+Comma', 'Control+Digit5'];
// Keys the PC has codes for that the shell reads in no state, and the browser needs: to the
// address bar. (Tab and Shift+Tab, which move the focus: a11y.test.mjs.)
export const THE_BROWSERS_OWN = ['F6', 'Shift+F6', 'Control+KeyL', 'Alt+KeyD'];
