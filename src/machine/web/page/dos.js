// DOS programs in the page: the emulator (npm's emulators, DOSBox compiled to WebAssembly, in
// the page's folder emulators/), loaded only when a DOS program starts. The set's files are
// drive C:, the program runs by the command line the shell made (the terminal edition's), and
// its screen, keys and sound take the shell's place until it ends.
import { dosKeyOf } from './dos_keys.js';

/// The emulator's folder beside the page.
const EMULATOR_FOLDER = 'emulators/';
/// The sound the page keeps queued at most, in seconds: more is late, and dropped.
const SOUND_AHEAD = 0.25;

let emulatorLoad = null;

/// The emulator's JavaScript API (window.emulators), loaded once from the page's own folder;
/// null when the page has no emulator.
export function loadEmulator() {
  emulatorLoad ??= new Promise((resolve) => {
    const folder = new URL(EMULATOR_FOLDER, import.meta.url);
    const script = document.createElement('script');
    script.src = new URL('emulators.js', folder).href;
    script.onload = () => {
      const emulators = window.emulators;
      if (!emulators) {
        resolve(null);
        return;
      }
      emulators.pathPrefix = folder.href;
      resolve(emulators);
    };
    script.onerror = () => resolve(null);
    document.head.appendChild(script);
  }).then((emulators) => {
    if (emulators === null) emulatorLoad = null;  // perhaps published later: try again next time
    return emulators;
  });
  return emulatorLoad;
}

/// The emulator's configuration: the machine of a 1990s PC, the folder as C:, the program run
/// by its command line, and then a line the page watches for to know that it has ended (the
/// emulator's own exit would end it before anything could be read back from C:).
export function dosboxConf(command, endMarker) {
  return [
    '[sdl]', 'autolock=false',
    '[dosbox]', 'machine=svga_s3', 'memsize=16',
    '[cpu]', 'core=auto', 'cputype=auto', 'cycles=auto',
    '[mixer]', 'nosound=false', 'rate=44100',
    '[autoexec]', '@echo off', 'mount c .', 'c:', 'cls', command, `echo ${endMarker}`, '',
  ].join('\n');
}

/// One run of a DOS program in the emulator, drawn on canvas.
export class DosRun {
  constructor({ canvas, onFirstFrame, onEnd }) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d');
    this.onFirstFrame = onFirstFrame;
    this.onEnd = onEnd;
    this.ci = null;
    this.ended = false;
    this.stopped = false;
    this.frames = 0;
    this.pending = null;      // the last frame not yet drawn: {rgb, rgba}
    this.output = '';         // the end of what the program and DOS wrote, to find the marker in
    this.pressed = new Set(); // the emulator's numbers of the keys held down
    this.audio = null;
    this.soundAt = 0;
    this.endMarker = `textshell-end-${crypto.getRandomValues(new Uint32Array(2)).join('-')}`;
  }

  /// Starts command with files ([{path, contents}]) as drive C:.
  async start(emulators, files, command) {
    const init = [...files, { dosboxConf: dosboxConf(command, this.endMarker), jsdosConf: { version: emulators.version } }];
    this.startSound();
    const ci = await emulators.dosboxWorker(init);
    if (this.stopped) {
      ci.exit();
      return;
    }
    this.ci = ci;
    const events = ci.events();
    events.onFrameSize((width, height) => {
      this.canvas.width = width;
      this.canvas.height = height;
    });
    events.onFrame((rgb, rgba) => {
      if (this.ended) return;  // the last frame is the program's, not what DOS writes after it
      const first = this.pending === null && this.frames === 0;
      this.pending = { rgb, rgba };
      if (first || !this.drawScheduled) {
        this.drawScheduled = true;
        requestAnimationFrame(() => this.draw());
      }
    });
    events.onStdout((text) => this.noteOutput(text));
    events.onSoundPush((samples) => this.playSound(samples, ci.soundFrequency()));
  }

  draw() {
    this.drawScheduled = false;
    const frame = this.pending;
    this.pending = null;
    if (frame === null || this.stopped) return;
    const { width, height } = this.canvas;
    const image = this.context.createImageData(width, height);
    if (frame.rgba) {
      image.data.set(frame.rgba.subarray(0, image.data.length));
    } else if (frame.rgb) {
      const rgb = frame.rgb;
      const out = image.data;
      for (let i = 0, o = 0; i + 2 < rgb.length && o < out.length; i += 3, o += 4) {
        out[o] = rgb[i];
        out[o + 1] = rgb[i + 1];
        out[o + 2] = rgb[i + 2];
        out[o + 3] = 255;
      }
    }
    this.context.putImageData(image, 0, 0);
    if (this.frames++ === 0) this.onFirstFrame?.();
  }

  noteOutput(text) {
    if (this.ended) return;
    this.output = (this.output + text).slice(-4 * this.endMarker.length);
    if (!this.output.includes(this.endMarker)) return;
    this.ended = true;
    this.releaseKeys();
    this.ci?.pause();
    this.onEnd?.();
  }

  /// A key pressed or released in the page: true when it went to the program.
  key(code, pressed) {
    const key = dosKeyOf(code);
    if (key === undefined || this.ci === null || this.ended) return false;
    this.audio?.resume?.();
    if (pressed) this.pressed.add(key);
    else this.pressed.delete(key);
    this.ci.sendKeyEvent(key, pressed);
    return true;
  }

  /// A touch key: pressed and released.
  tap(code) {
    return this.key(code, true) && this.key(code, false);
  }

  /// Lets go of every key held, as when the screen loses the focus.
  releaseKeys() {
    for (const key of this.pressed) this.ci?.sendKeyEvent(key, false);
    this.pressed.clear();
  }

  startSound() {
    try {
      this.audio = new AudioContext();
    } catch {
      this.audio = null;  // no sound in this browser
    }
  }

  /// Queues the samples after those already queued; the browser may keep the sound off until
  /// the page is used (a key), and then it plays.
  playSound(samples, rate) {
    const audio = this.audio;
    if (audio === null || audio.state !== 'running' || this.ended || !rate) return;
    const now = audio.currentTime;
    if (this.soundAt > now + SOUND_AHEAD) return;
    const buffer = audio.createBuffer(1, samples.length, rate);
    buffer.copyToChannel(samples, 0);
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    const at = Math.max(now + 0.02, this.soundAt);
    source.start(at);
    this.soundAt = at + buffer.duration;
  }

  /// A file of drive C: as the program left it.
  async readFile(name) {
    if (this.ci === null) throw new Error('the DOS program has not started');
    return this.ci.fsReadFile(name);
  }

  /// Ends the emulator.
  stop() {
    this.stopped = true;
    this.ended = true;
    this.releaseKeys();
    this.audio?.close?.();
    this.audio = null;
    const ci = this.ci;
    this.ci = null;
    ci?.exit().catch(() => {});
  }
}
