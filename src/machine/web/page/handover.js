// The hand-over: where a program of the page (the shell, or a program built for the web) gives
// its process to another one, as it replaces itself by execv on a terminal. Its run is over at
// this point; the page gets the program's file and its argument vector:
//
//   { path, argv, dosCommand }
//     path        the program's file in the set, as the shell resolved it ("LANTERN.EXE")
//     argv        its argument vector, argv[0] the file, then the arguments as the shell passes them
//     dosCommand  for a DOS program, the line that runs it from C: (the terminal edition's command
//                 tail and refusals, made by the program itself); null for a program built for
//                 the web
//
// Before handing over, the program asks for what it hands over to (loadProgram, loadEmulator):
// when the page has neither, the program says so itself, with the shell's own messages, and
// the run goes on there.

import { ServerSet, fetchBytes } from './sets.js';

/// The suffixes of a program built for the web, after the program file's own name: its module
/// (LANTERN.EXE.mjs, made by emscripten) and its code (LANTERN.EXE.wasm).
export const WEB_PROGRAM_MODULE = '.mjs';
export const WEB_PROGRAM_CODE = '.wasm';

/// The program built for the web under the name path, beside the set: {factory, wasm}, or null
/// when there is none. Only the site's own folders hold such programs: a module runs with the
/// page's rights, which a folder dropped on the page must not get (its DOS programs run in the
/// emulator, which keeps them in). Throws FileDidNotCome when the server fails to give it.
export async function loadWebProgram(set, path) {
  if (!(set instanceof ServerSet)) return null;
  const url = (suffix) => new URL(encodeURIComponent(path + suffix), set.base);
  const code = await fetchBytes(url(WEB_PROGRAM_CODE), path + WEB_PROGRAM_CODE, set.timeout);
  if (code === null) return null;
  try {
    const wasm = await WebAssembly.compile(code);
    const factory = (await import(url(WEB_PROGRAM_MODULE).href)).default;
    return typeof factory === 'function' ? { factory, wasm } : null;
  } catch (error) {
    console.warn(`textshell: ${path}${WEB_PROGRAM_MODULE} could not be loaded:`, error);
    return null;
  }
}

/// Starts what the program handed over to: the program readied for it (ready: {factory, wasm}
/// for a program built for the web, {emulators} for a DOS program), through starts
/// ({web(program, ready), dos(program, emulators)}), after the handing run has stopped.
export function handOver(program, ready, starts) {
  setTimeout(() => {
    if (program.dosCommand) starts.dos(program, ready.emulators);
    else starts.web(program, ready);
  }, 0);
}
