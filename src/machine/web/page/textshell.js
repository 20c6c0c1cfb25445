// The page of the web edition: runs the shell (textshell.mjs and .wasm, the same program as
// on a terminal, on the web binding) and gives it its screen, keyboard, files and printer.
import createTextshell from './textshell.mjs';
import { handOver, loadWebProgram } from './handover.js';
import { buildTouchKeys, copiesSelection, isTouchScreen, modifiersOf, NO_MODIFIERS } from './keys.js';
import { PrintView } from './print.js';
import { CELL_LINES, fitScale, VgaScreen, WIDTH } from './screen.js';
import { MemorySet, setFromAddress, setFromDrop, setFromPickedFiles } from './sets.js';

const $ = (id) => document.getElementById(id);

/// The program's name as resource sets know it: argv[0] of the shell.
const PROGRAM_NAME = 'START';
/// How many entries the page's records keep: enough for the tests and the figures, and no
/// memory that grows for as long as the page is open.
const RECORD_LIMIT = 1000;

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
};

/// The page's state, also read by the tests and the benchmark script.
const textshell = {
  state: 'loading',  // loading, running, waiting (for a key), ended, handed-over, dos (a DOS
                     // program runs), no-set
  waits: 0,          // how often the program has begun to wait for a key
  frames: 0,
  keyLog: [],        // the last key presses that reached the key table: {key, code, modifiers, bytes}
  printJobs: [],     // each print job's text
  handOvers: [],     // each hand-over: {path, argv} and, for a DOS program, its dosCommand
  runs: [],          // each program started: the shell (START), a program built for the web, a DOS program
  endings: [],       // each end's exit code (null for a DOS program, which tells none)
  handOverAt: null,  // when the last hand-over came (performance.now())
  dosFirstFrameAt: null,  // when the DOS program's first frame was on the screen
  dosReadFile: (name) => dos.readFile(name).then((bytes) => Array.from(bytes)),
  paintTimes: [],    // for each of the first frames, when it was on the screen (performance.now())
  keyToFrame: [],    // for the first keys that changed the screen, ms from the key press to the frame shown
  heapBytes: 0,      // the program's memory, and the part of it its heap uses
  heapInUse: 0,
  cells: () => Array.from(screen.cells),
  cursor: () => ({ ...screen.cursor }),
  rowText: (row) => screen.rowText(row - 1),
  freezeBlink: (textVisible, cursorVisible) => screen.freezeBlink(textVisible, cursorVisible),
  restart: () => start(),
};
window.textshell = textshell;

let screen = null;
let set = null;
let current = null;          // the run of the program in progress
let dos = null;              // the DOS program's run, while its screen is shown
let dosCode = null;          // dos.js, loaded with the first DOS program (as the emulator is)

function loadDosCode() {
  dosCode ??= import('./dos.js');
  return dosCode;
}
let keyPressedAt = null;     // when the last key that went to the program was pressed
const compiled = compileProgram();

async function compileProgram() {
  const url = new URL('textshell.wasm', import.meta.url);
  try {
    return await WebAssembly.compileStreaming(fetch(url, { credentials: 'same-origin' }));
  } catch {
    // A server that does not call it application/wasm.
    const response = await fetch(url, { credentials: 'same-origin' });
    if (!response.ok) throw new Error(`textshell.wasm: ${response.status} ${response.statusText}`);
    return WebAssembly.compile(await response.arrayBuffer());
  }
}

function cString(module, text) {
  const size = module.lengthBytesUTF8(text) + 1;
  const at = module._malloc(size);
  module.stringToUTF8(text, at, size);
  return at;
}

/// Records when the frame just drawn is on the screen: after the browser's next rendering.
function notePaint(frame) {
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const at = performance.now();
      if (frame < RECORD_LIMIT) textshell.paintTimes[frame] = at;
      if (keyPressedAt !== null) {
        if (textshell.keyToFrame.length < RECORD_LIMIT) textshell.keyToFrame.push(at - keyPressedAt);
        keyPressedAt = null;
      }
    };
    channel.port2.postMessage(null);
  });
}

/// What the program calls in the page (src/machine/web/web_page.h), for one run of it.
function pageFor(run) {
  const live = () => run === current;
  return {
    frame(cells, changed, cursorX, cursorY, cursorShape) {
      if (!live()) return;
      ensureScreen(run.module);
      screen.frame(cells, changed, cursorX, cursorY, cursorShape);
      notePaint(textshell.frames);
      ++textshell.frames;
    },
    waitKey() {
      if (!live()) return new Promise(() => {});
      return new Promise((resolve) => {
        run.wake = resolve;
        setState(run, 'waiting');
        ++textshell.waits;
        textshell.heapBytes = run.module.HEAPU8.length;
        textshell.heapInUse = run.module._WebHeapInUse();
        screen?.announce();
      });
    },
    fetchesFiles: () => set.fetchesFiles(),
    fetchFile: (name) => (live() ? set.fetchFile(name) : Promise.resolve(null)),
    printJob(bytes) {
      if (!live()) return;
      textshell.printJobs.push(new TextDecoder().decode(bytes));
      // Shown once the program has drawn its next screen and waits.
      setTimeout(() => printView.show(bytes), 0);
    },
    async loadProgram(path) {
      run.ready = live() ? await loadWebProgram(set, path) : null;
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
      textshell.handOverAt = performance.now();
      textshell.handOvers.push(dosCommand ? { path, argv, dosCommand } : { path, argv });
      handOver({ path, argv, dosCommand }, run.ready, { web: startWebProgram, dos: startDos });
    },
    end(code) {
      if (!live()) return;
      setState(run, 'ended');
      textshell.endings.push(code);
      showClosing(run.name === PROGRAM_NAME ? `The shell has ended (exit code ${code}).`
        : `${run.name} has ended (exit code ${code}).`);
    },
  };
}

/// The closing line under the last screen, with the way back to the shell.
function showClosing(message) {
  ui.endedMessage.textContent = message;
  ui.ended.hidden = false;
  ui.restart.focus({ preventScroll: true });
}

function setState(run, state) {
  run.state = state;
  if (run === current) textshell.state = state;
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
  textshell.keyLog.push({ key, code, modifiers, bytes });
  if (textshell.keyLog.length > RECORD_LIMIT) textshell.keyLog.shift();
  if (count > 0) {
    keyPressedAt = pressedAt;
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
  await startRun({ factory: createTextshell, wasm: await compiled, name: PROGRAM_NAME, args: shellArguments() });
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
  ui.dosCanvas.hidden = true;
  ui.text.hidden = false;
}

/// Starts a DOS program in the emulator, in the shell's place on the screen.
async function startDos(program, emulators) {
  stopDos();
  const run = { state: 'dos', wake: null, module: null, name: program.path };
  current = run;
  textshell.state = 'dos';
  textshell.runs.push(program.path);
  textshell.dosFirstFrameAt = null;
  const { DosRun } = await loadDosCode();
  if (!live(run)) return;
  const thisDos = new DosRun({
    canvas: ui.dosCanvas,
    onFirstFrame: () => {
      textshell.dosFirstFrameAt = performance.now();
    },
    onEnd: () => {
      if (!live(run)) return;
      // As on a terminal, where the emulator's window closes: the shell's last screen again.
      ui.dosCanvas.hidden = true;
      ui.text.hidden = false;
      setState(run, 'ended');
      textshell.endings.push(null);
      showClosing(`${program.path} has ended.`);
    },
  });
  dos = thisDos;
  ui.dosCanvas.hidden = false;
  ui.text.hidden = true;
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
  textshell.state = 'loading';
  textshell.runs.push(name);
  ui.ended.hidden = true;
  run.module = await factory({
    page: pageFor(run),
    thisProgram: name,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
      return {};
    },
  });
  if (!live(run)) return;
  if (!keepScreen) screen?.clear();
  if (set instanceof MemorySet) {
    for (const [name, bytes] of set.files) {
      const nameText = cString(run.module, name);
      const data = run.module._malloc(Math.max(bytes.length, 1));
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
  run.module.callMain(args);
  // Made while the program fetches its first file, unless its first frame needed it already.
  ensureScreen(run.module);
}

function live(run) {
  return run === current;
}

/// The screen's size: whole multiples of the device's pixels that fit the window, or the
/// width of a touch screen.
function layout() {
  if (screen === null) return;
  const touch = !ui.touchKeys.hidden;
  const width = document.documentElement.clientWidth;
  const reserved = 32 + (touch ? ui.touchKeys.offsetHeight + 10 : 0);
  const dpr = window.devicePixelRatio || 1;
  const { scale, sharp } = fitScale(width - 16, window.innerHeight - reserved, dpr, touch);
  screen.setScale(scale, sharp);
  // In whole device pixels from the left, so that the dots fall on the device's pixels.
  const left = Math.max(0, Math.floor((width * dpr - WIDTH * scale * dpr) / 2)) / dpr;
  ui.screen.style.marginLeft = `${left}px`;
}

function useSet(newSet) {
  set = newSet;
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

ui.screen.addEventListener('keydown', (event) => {
  if (event.isComposing || copiesSelection(event)) return;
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
  section: $('print-view'),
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

const addressed = setFromAddress(window.location);
if (addressed.error) {
  textshell.state = 'no-set';
  ui.loaderMessage.textContent = addressed.error;
} else {
  set = addressed.set;
  set.prefetch();
  start();
}
