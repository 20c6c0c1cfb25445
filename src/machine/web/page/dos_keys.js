// The keys a DOS program gets in the page: each KeyboardEvent.code (the key's place on the
// keyboard, whatever the layout prints on it, as a PC's scan codes are) to the emulator's key
// number. Keys missing here stay with the browser: F11 (full screen) and F12, the Windows and
// Command keys, as in the shell.

const DOS_KEYS = new Map([
  ['Escape', 256], ['Enter', 257], ['Tab', 258], ['Backspace', 259], ['Insert', 260], ['Delete', 261],
  ['ArrowRight', 262], ['ArrowLeft', 263], ['ArrowDown', 264], ['ArrowUp', 265],
  ['PageUp', 266], ['PageDown', 267], ['Home', 268], ['End', 269],
  ['CapsLock', 280], ['ScrollLock', 281], ['NumLock', 282], ['PrintScreen', 283], ['Pause', 284],
  ['Space', 32], ['Quote', 39], ['Comma', 44], ['Minus', 45], ['Period', 46], ['Slash', 47],
  ['Semicolon', 59], ['Equal', 61], ['BracketLeft', 91], ['Backslash', 92], ['BracketRight', 93],
  ['Backquote', 96], ['IntlBackslash', 92],
  ['NumpadDecimal', 330], ['NumpadDivide', 331], ['NumpadMultiply', 332], ['NumpadSubtract', 333],
  ['NumpadAdd', 334], ['NumpadEnter', 335], ['NumpadEqual', 336],
  ['ShiftLeft', 340], ['ControlLeft', 341], ['AltLeft', 342], ['ShiftRight', 344], ['ControlRight', 345],
  ['AltRight', 346],
]);
for (let digit = 0; digit <= 9; ++digit) {
  DOS_KEYS.set(`Digit${digit}`, 48 + digit);
  DOS_KEYS.set(`Numpad${digit}`, 320 + digit);
}
for (let letter = 0; letter < 26; ++letter) DOS_KEYS.set(`Key${String.fromCharCode(65 + letter)}`, 65 + letter);
for (let f = 1; f <= 10; ++f) DOS_KEYS.set(`F${f}`, 289 + f);

/// The emulator's number for the key at code, or undefined when the key stays with the browser.
export function dosKeyOf(code) {
  return DOS_KEYS.get(code);
}
