// The page of the web edition: runs the shell (textshell.mjs and .wasm, the same program as
// on a terminal, on the web binding) and gives it its screen, keyboard, files and printer.
import createTextshell from './textshell.mjs';
import { Addresses, formatAddress } from './address.js';
import { handOver, loadWebProgram } from './handover.js';
import {
  buildTouchKeys, copiesSelection, isTouchScreen, LEAVE_DOS_SCREEN, leavesDosScreen, modifiersOf, NO_MODIFIERS,
  staysWithBrowser,
} from './keys.js';
import { PrintView } from './print.js';
import { keepForOffline } from './offline.js';
import { fitScale } from './scale.js';
import { VgaScreen } from './screen.js';
import { CELL_LINES, WIDTH } from './vga.js';
import {
  FETCH_TIMEOUT_MS, FileDidNotCome, MemorySet, fetchBytes, setFromAddress, setFromDrop, setFromPickedFiles,
} from './sets.js';

const $ = (id) => document.getElementById(id);

/// The program's name as resource sets know it: argv[0] of the shell.
const PROGRAM_NAME = 'START';
/// The end-screen viewer's file, as the shell names it (VIEWER_PROGRAM, shell/launch_messages.h).
const END_SCREEN_VIEWER = 'LOADSCN.EXE';
/// The browser's layout units in a CSS pixel.
const LAYOUT_UNITS = 64;

const ui = {
  screen: $('screen'),
  canvas: $('vga'),
  text: $('text'),
  announce: $('announce'),
  touchKeys: $('touch-keys'),
  dosCanvas: $('dos'),
  ended: $('ended'),
  endedMessage: $('ended-message'),
  restart: $('restart'),
  loaderMessage: $('loader-message'),
  controls: $('loader'),
  dosKeys: $('dos-keys'),
};

let screen = null;
let set = null;
let current = null;          // the run of the program in progress
let dos = null;              // the DOS program's run, while its screen is shown
let dosCode = null;          // dos.js, loaded with the first DOS program (as the emulator is)

function loadDosCode() {
  dosCode ??= import('./dos.js');
  return dosCode;
}
let pageState = 'loading';   // as setPageState last set it
let shellWaited;             // resolves firstWait
const firstWait = new Promise((resolve) => { shellWaited = resolve; });

/// How long a file may take to come: the embedding page may set window.textshellConfig.fetchTimeout
/// (ms) for a slow site.
function fetchTimeout() {
  const given = Number(window.textshellConfig?.fetchTimeout);
  return Number.isFinite(given) && given > 0 ? given : FETCH_TIMEOUT_MS;
}

let compiled = compileProgram();

/// A probe that the tests and the benchmark install before the page loads
/// (tests/web/page_probe.js) is told what the page does; a published page has none.
const probe = window.textshellProbe?.({
  screen: () => screen,
  readDosFile: (name) => dos.readFile(name),
  restart: () => start(),
  address: () => { const place = addresses.place(); return place === null ? null : formatAddress(place); },
  leading: () => addresses.busy,  // the page leads the shell to an address, the screen hidden
}) ?? null;

function report(what, ...details) {
  probe?.[what]?.(...details);
}

async function compileProgram() {
  // Compiled as it comes, where the server calls it application/wasm.
  const compile = async (response) => ((response.headers.get('Content-Type') ?? '').startsWith('application/wasm')
    ? WebAssembly.compileStreaming(response) : WebAssembly.compile(await response.arrayBuffer()));
  const module = await fetchBytes(new URL('textshell.wasm', import.meta.url), 'textshell.wasm', fetchTimeout(), compile);
  if (module === null) throw new FileDidNotCome('textshell.wasm', 'the server has no such file');
  return module;
}

function cString(module, text) {
  const size = module.lengthBytesUTF8(text) + 1;
  const at = module._malloc(size);
  module.stringToUTF8(text, at, size);
  return at;
}

/// What the program calls in the page (src/machine/web/web_page.h), for one run of it.
function pageFor(run) {
  const live = () => run === current;
  return {
    frame(cells, changed, cursorX, cursorY, cursorShape, backdrop) {
      if (!live()) return;
      ensureScreen(run.module);
      screen.frame(cells, changed, cursorX, cursorY, cursorShape, backdrop);
      report('frame');
    },
    waitKey() {
      if (!live()) return new Promise(() => {});
      return new Promise((resolve) => {
        run.wake = resolve;
        setState(run, 'waiting');
        report('waiting', run.module);
        addresses.waited();
        shellWaited();
        if (!addresses.busy) screen?.announce();
      });
    },
    fetchesFiles: () => set.fetchesFiles(),
    async fetchFile(name) {
      if (!live()) return new Promise(() => {});
      try {
        return await set.fetchFile(name);
      } catch (error) {
        // The program waits for good: this run is over, and the next asks again.
        fail(run, error.message);
        return new Promise(() => {});
      }
    },
    printJob(bytes) {
      if (!live()) return;
      report('printJob', bytes);
      // Shown once the program has drawn its next screen and waits.
      setTimeout(() => printView.show(bytes), 0);
    },
    async loadProgram(path) {
      try {
        run.ready = live() ? await loadWebProgram(set, path) : null;
      } catch (error) {
        fail(run, error.message);
        return new Promise(() => {});
      }
      return run.ready !== null;
    },
    async loadEmulator() {
      const emulators = live() ? await (await loadDosCode()).loadEmulator() : null;
      run.ready = emulators ? { emulators } : null;
      return run.ready !== null;
    },
    handOver(path, argv, dosCommand) {
      if (!live()) return;
      setState(run, 'handed-over');
      addresses.stopped();
      report('handOver', dosCommand ? { path, argv, dosCommand } : { path, argv });
      handOver({ path, argv, dosCommand }, run.ready, { web: startWebProgram, dos: startDos });
    },
    end(code) {
      if (!live()) return;
      setState(run, 'ended');
      addresses.stopped();
      report('end', code);
      showClosing(closingMessage(run.name, code));
    },
  };
}

/// What the closing line says when the program named name has ended with code. The shell ends
/// only after a message that stops it (its menu's way out goes on to the end screen), which is
/// quoted; the end-screen viewer is the end screen; other programs by their files' names.
function closingMessage(name, code) {
  if (name === PROGRAM_NAME) {
    const message = screen?.spoken().join(' ') ?? '';
    return message ? `The shell stopped because of the message on its screen: ${message}` : 'The shell stopped.';
  }
  const coded = code === 0 ? '' : ` (exit code ${code})`;
  if (name === END_SCREEN_VIEWER) return `The end screen has closed${coded}.`;
  return `${name} has ended${coded}.`;
}

/// The closing line under the last screen, said at once, with the way back to the shell.
function showClosing(message, again = 'Start the shell again') {
  ui.restart.textContent = again;
  ui.ended.hidden = false;
  ui.endedMessage.textContent = message;
  ui.restart.focus({ preventScroll: true });
}

/// The page's state, for a probe: loading, running, waiting (for a key), ended, handed-over,
/// dos (a DOS program runs), no-set, failed (a file did not come, or the program aborted).
function setPageState(state) {
  pageState = state;
  report('state', state);
}

/// Ends run, which cannot go on, with why and the way to try again.
function fail(run, message, again = 'Try again') {
  if (!live(run) || run.state === 'failed') return;
  setState(run, 'failed');
  showClosing(message, again);
}

function setState(run, runState) {
  run.state = runState;
  if (run === current) setPageState(runState);
}

/// A key for the program: returns how many PC key bytes it gave (0: it stays with the browser).
function typeKey(key, code, modifiers, pressedAt) {
  const run = current;
  if (!run || (run.state !== 'running' && run.state !== 'waiting')) return 0;
  const m = run.module;
  const keyText = cString(m, key);
  const codeText = cString(m, code);
  const count = m._WebKeyDown(keyText, codeText, modifiers.shift, modifiers.alt, modifiers.ctrl, modifiers.meta,
    modifiers.altGraph);
  m._free(keyText);
  m._free(codeText);
  const bytes = Array.from(m.HEAPU8.subarray(m._WebKeyBytes(), m._WebKeyBytes() + count));
  report('key', { key, code, modifiers, bytes }, pressedAt);
  if (count > 0) {
    addresses.keyGiven(bytes);
    if (run.wake) {
      const wake = run.wake;
      run.wake = null;
      setState(run, 'running');
      wake();
    }
  }
  return count;
}

/// The screen, made the first time it is needed, with the program's glyphs and tables.
function ensureScreen(module) {
  if (screen !== null) return;
  const view = (Type, address, length) => Type.from(new Type(module.HEAPU8.buffer, address, length));
  screen = new VgaScreen({
    canvas: ui.canvas,
    textLayer: ui.text,
    announcer: ui.announce,
    glyphs: view(Uint16Array, module._WebGlyphs(), 256 * CELL_LINES),
    palette: view(Uint32Array, module._WebPalette(), 16),
    cp437: view(Uint32Array, module._WebCp437(), 256),
  });
  layout();
}

/// The shell's arguments: ?args= in the address, once for each argument, else those the page
/// that embeds this one gives as window.textshellConfig.args (an array of strings).
function shellArguments() {
  const addressed = new URLSearchParams(window.location.search).getAll('args');
  if (addressed.length > 0) return addressed;
  const given = window.textshellConfig?.args;
  return Array.isArray(given) ? given.map(String) : [];
}

/// Starts the shell afresh on the current set, as a new process.
async function start() {
  set.forgetMisses?.();
  addresses.started();
  const args = shellArguments();
  // A program's argument ends at its first NUL: one that holds a NUL is refused, never cut short.
  if (args.some((arg) => arg.includes('\0'))) {
    showClosing('An argument of the page holds a NUL character (%00), which no program can be given: remove it from the address.');
    setPageState('ended');
    return;
  }
  const run = { state: 'loading', name: PROGRAM_NAME };
  current = run;
  let wasm;
  try {
    wasm = await compiled;
  } catch (error) {
    compiled = compileProgram();  // asked again by the next try
    fail(run, error instanceof FileDidNotCome ? error.message : `The shell could not be loaded (${error.message}).`);
    return;
  }
  if (!live(run)) return;
  await startRun({ factory: createTextshell, wasm, name: PROGRAM_NAME, args });
}

/// Starts a program built for the web that the last run handed over to, with its argv.
function startWebProgram(program, ready) {
  startRun({ factory: ready.factory, wasm: ready.wasm, name: program.path, args: program.argv.slice(1), keepScreen: true });
}

/// Ends the DOS program's run, if one is shown, and gives the screen back.
function stopDos() {
  if (dos === null) return;
  dos.stop();
  dos = null;
  showDosScreen(false);
}

/// The DOS program's screen in the shell's place, or the shell's again; with the words on how
/// to leave it.
function showDosScreen(shown) {
  ui.dosCanvas.hidden = !shown;
  ui.text.hidden = shown;
  ui.dosKeys.hidden = !shown;
  ui.screen.setAttribute('aria-describedby', shown ? 'dos-keys' : 'screen-keys');
}

/// Starts a DOS program in the emulator, in the shell's place on the screen.
async function startDos(program, emulators) {
  stopDos();
  const run = { state: 'dos', wake: null, module: null, name: program.path };
  current = run;
  setPageState('dos');
  report('run', program.path);
  const { DosRun } = await loadDosCode();
  if (!live(run)) return;
  const thisDos = new DosRun({
    canvas: ui.dosCanvas,
    onFirstFrame: () => report('dosFirstFrame'),
    onEnd: () => {
      if (!live(run)) return;
      // As on a terminal, where the emulator's window closes: the shell's last screen again.
      showDosScreen(false);
      setState(run, 'ended');
      report('end', null);
      showClosing(`${program.path} has ended.`);
    },
  });
  dos = thisDos;
  showDosScreen(true);
  ui.announce.textContent = `${program.path} runs in the DOS emulator.`;
  ui.screen.focus({ preventScroll: true });
  try {
    // Copies: the emulator takes its files' buffers, and the set keeps its own.
    const files = [...(await set.allFiles([program.path]))].map(([path, bytes]) => ({ path, contents: bytes.slice() }));
    await thisDos.start(emulators, files, program.dosCommand);
  } catch (error) {
    if (!live(run)) return;
    setState(run, 'ended');
    showClosing(`${program.path} could not start in the DOS emulator (${error.message}).`);
  }
}

/// Starts a program of the web edition (the shell, or a program built for the web) as a new
/// process, with its name as argv[0] and args after it.
async function startRun({ factory, wasm, name, args, keepScreen = false }) {
  stopDos();
  const run = { state: 'loading', wake: null, module: null, ready: null, name };
  current = run;
  setPageState('loading');
  report('run', name);
  ui.ended.hidden = true;
  const who = name === PROGRAM_NAME ? 'The shell' : name;
  const aborted = (what) => fail(run, `${who} stopped: ${what}.`, 'Start the shell again');
  run.stopped = aborted;
  try {
    run.module = await factory({
      page: pageFor(run),
      thisProgram: name,
      // Out of memory, a fault: whatever stops the program says so on the page.
      onAbort: (what) => aborted(String(what ?? 'aborted')),
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm), (error) => aborted(error.message));
        return {};
      },
    });
  } catch (error) {
    aborted(error.message);
    return;
  }
  if (!live(run)) return;
  if (!keepScreen) screen?.clear();
  if (set instanceof MemorySet) {
    for (const [name, bytes] of set.files) {
      const data = run.module._malloc(Math.max(bytes.length, 1));
      if (data === 0) {
        aborted(`there is not enough memory for ${name} of the set`);
        return;
      }
      const nameText = cString(run.module, name);
      run.module.HEAPU8.set(bytes, data);
      run.module._WebPutFile(nameText, data, bytes.length);
      run.module._free(data);
      run.module._free(nameText);
    }
  }
  setState(run, 'running');
  if (document.activeElement === document.body || document.activeElement === null || document.activeElement === ui.restart) {
    ui.screen.focus({ preventScroll: true });
  }
  try {
    run.module.callMain(args);
  } catch (error) {
    aborted(error.message);
  }
  // Made while the program fetches its first file, unless its first frame needed it already.
  ensureScreen(run.module);
}

function live(run) {
  return run === current;
}

/// The screen's size: as large as the window allows, in whole multiples of the device's pixels
/// where they fit (scale.js); the width of a touch screen or of a window narrower than one CSS
/// pixel a dot (a phone whose browser reports no touch would get a third of its width).
function layout() {
  if (screen === null) return;
  const touch = !ui.touchKeys.hidden;
  const width = document.documentElement.clientWidth;
  const reserved = 32 + (touch ? ui.touchKeys.offsetHeight + 10 : 0);
  const dpr = window.devicePixelRatio || 1;
  const fitted = fitScale(width - 16, window.innerHeight - reserved, dpr, touch || width - 16 < WIDTH);
  screen.setScale(fitted);
  const { scale } = fitted;
  // In whole device pixels from the left, so that the dots fall on the device's pixels, and in
  // whole layout units (1/64 CSS pixel: the browser rounds a box's place to them).
  let device = Math.max(0, Math.floor((width * dpr - WIDTH * scale * dpr) / 2));
  const layoutUnits = (pixels) => (pixels / dpr) * LAYOUT_UNITS;
  while (device > 0 && Math.abs(layoutUnits(device) - Math.round(layoutUnits(device))) > 1e-6) --device;
  ui.screen.style.marginLeft = `${device / dpr}px`;
}

function useSet(newSet) {
  set = newSet;
  addresses.otherSet();
  ui.loaderMessage.textContent = `Opened ${newSet.describe()}.`;
  start();
}

async function openSet(promise) {
  try {
    const opened = await promise;
    if (opened) useSet(opened);
  } catch (error) {
    ui.loaderMessage.textContent = error.message;
  }
}

// A fault that emscripten passes on as a JavaScript exception rather than an abort (one thrown
// through the program from the page, a trap after a wait) ends up here: the run stops with a
// message, as an abort does. Errors that never went through the program leave it alone.
for (const type of ['error', 'unhandledrejection']) {
  window.addEventListener(type, (event) => {
    const run = current;
    if (!run?.stopped || !['loading', 'running', 'waiting'].includes(run.state)) return;
    const reason = type === 'error' ? event.error : event.reason;
    const throughProgram = reason instanceof WebAssembly.RuntimeError || /wasm/i.test(reason?.stack ?? '');
    if (throughProgram) run.stopped(reason.message);
  });
}

ui.screen.addEventListener('keydown', (event) => {
  if (event.isComposing || copiesSelection(event)) return;
  if (dos === null ? staysWithBrowser(event) : leavesDosScreen(event)) {
    // Out of a DOS program's screen, where every other key is the program's: to the page's controls.
    if (dos !== null) {
      event.preventDefault();
      ui.controls.focus();
    }
    return;
  }
  if (addresses.busy) {
    // The page is giving the shell the keys to an address: the reader's wait for the page.
    event.preventDefault();
    return;
  }
  const taken = dos !== null ? dos.key(event.code, true) : typeKey(event.key, event.code, modifiersOf(event), event.timeStamp) > 0;
  if (taken) {
    event.preventDefault();
    event.stopPropagation();
  }
});
ui.screen.addEventListener('keyup', (event) => {
  if (dos !== null && dos.key(event.code, false)) event.preventDefault();
});
ui.screen.addEventListener('blur', () => dos?.releaseKeys());
ui.screen.addEventListener('mousedown', () => ui.screen.focus({ preventScroll: true }));
ui.restart.addEventListener('click', () => start());

const printView = new PrintView({
  dialog: $('print-view'),
  sheets: $('print-sheets'),
  printButton: $('print-again'),
  saveButton: $('print-save'),
  closeButton: $('print-close'),
  onClose: () => ui.screen.focus({ preventScroll: true }),
});

$('pick-folder').addEventListener('click', () => $('folder-input').click());
$('pick-files').addEventListener('click', () => $('files-input').click());
for (const input of [$('folder-input'), $('files-input')]) {
  input.addEventListener('change', () => {
    openSet(setFromPickedFiles(input.files));
    input.value = '';
  });
}
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) document.body.classList.remove('dragging');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  openSet(setFromDrop(event.dataTransfer));
});

if (isTouchScreen()) {
  buildTouchKeys(ui.touchKeys, (key, code) => (dos !== null ? dos.tap(code) : typeKey(key, code, NO_MODIFIERS, performance.now())));
  ui.touchKeys.hidden = false;
}
window.addEventListener('resize', layout);
// The browser's zoom and a move to another display change the device's pixels per CSS pixel.
(function watchResolution() {
  matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
    layout();
    watchResolution();
  }, { once: true });
}());
ui.dosKeys.textContent = `Every key goes to the DOS program: ${LEAVE_DOS_SCREEN} leaves its screen for the page's controls.`;

const addresses = new Addresses({
  typeKey: (key, code) => typeKey(key, code, NO_MODIFIERS, performance.now()),
  rowText: (row) => screen?.rowText(row - 1) ?? '',
  restart: () => start(),
  screen: ui.screen,
  announce: () => screen?.announce(),
});
window.addEventListener('popstate', () => addresses.popped());
// A new publication taken over by the offline cache shows at once where nothing is lost by it:
// in the menu or a document, whose address the reload keeps.
keepForOffline({ ready: firstWait, canReload: () => pageState === 'waiting' && addresses.place() !== null });

const addressed = setFromAddress(window.location, fetchTimeout());
if (addressed.error) {
  setPageState('no-set');
  ui.loaderMessage.textContent = addressed.error;
} else {
  set = addressed.set;
  set.prefetch();
  start();
}
