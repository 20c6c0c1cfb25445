// Keys in the page: the modifiers of a KeyboardEvent as the program takes them, the keys of a
// touch screen, and when a key stays with the browser. The table from keys to the PC's codes
// is the program's own (src/machine/web/web_keys.cpp).

/// The modifiers held during a KeyboardEvent.
export function modifiersOf(event) {
  return {
    shift: Boolean(event.shiftKey),
    alt: Boolean(event.altKey),
    ctrl: Boolean(event.ctrlKey),
    meta: Boolean(event.metaKey),
    altGraph: Boolean(event.getModifierState?.('AltGraph')),
  };
}

/// No modifier held: a touch key.
export const NO_MODIFIERS = modifiersOf({});

/// True for the browser's copy keys while text is selected: the selection is copied, the key
/// does not go to the program.
export function copiesSelection(event) {
  const copyKey = (event.ctrlKey && !event.altKey && (event.key === 'c' || event.key === 'C' || event.key === 'Insert'));
  const selection = document.getSelection();
  return copyKey && selection !== null && !selection.isCollapsed;
}

/// True for the keys that stay with the browser while the shell has the focus, which reads none
/// of them: Tab and Shift+Tab move the focus as on any page (no keyboard trap), F6, Ctrl+L and
/// Alt+D go to the address bar.
export function staysWithBrowser(event) {
  const only = (ctrl, alt) => event.ctrlKey === ctrl && event.altKey === alt && !event.metaKey;
  switch (event.code) {
    case 'Tab': return only(false, false);
    case 'F6': return only(false, false);
    case 'KeyL': return only(true, false) && !event.shiftKey;
    case 'KeyD': return only(false, true) && !event.shiftKey;
    default: return false;
  }
}

/// The way out of a DOS program's screen, where every other key may be the program's: a chord
/// that DOS programs do not use and no browser or desktop claims.
export const LEAVE_DOS_SCREEN = 'Ctrl+Shift+F6';

export function leavesDosScreen(event) {
  return event.code === 'F6' && event.ctrlKey && event.shiftKey && !event.altKey && !event.metaKey;
}

/// The keys of a touch screen, as KeyboardEvent.key and .code would name them.
export const TOUCH_KEYS = [
  ...'123456789'.split('').map((digit) => ({ label: digit, key: digit, code: `Digit${digit}` })),
  { label: 'Enter', key: 'Enter', code: 'Enter' },
  { label: 'Esc', key: 'Escape', code: 'Escape' },
  { label: '↑', name: 'Up', key: 'ArrowUp', code: 'ArrowUp' },
  { label: '↓', name: 'Down', key: 'ArrowDown', code: 'ArrowDown' },
  { label: '←', name: 'Left', key: 'ArrowLeft', code: 'ArrowLeft' },
  { label: '→', name: 'Right', key: 'ArrowRight', code: 'ArrowRight' },
  { label: 'PgUp', name: 'Page Up', key: 'PageUp', code: 'PageUp' },
  { label: 'PgDn', name: 'Page Down', key: 'PageDown', code: 'PageDown' },
  { label: 'Home', key: 'Home', code: 'Home' },
  { label: 'End', key: 'End', code: 'End' },
];

/// True on a device whose main pointer is a finger.
export function isTouchScreen() {
  return window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
}

/// Fills the touch keys' row; each button calls press(key, code).
export function buildTouchKeys(container, press) {
  for (const k of TOUCH_KEYS) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = k.label;
    button.dataset.key = k.key;
    if (k.name) button.setAttribute('aria-label', k.name);
    // The screen keeps the focus, so that a keyboard (and the browser's find) still work.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => press(k.key, k.code));
    container.appendChild(button);
  }
}
