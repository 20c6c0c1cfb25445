// The tests' and the benchmark's view into the page, installed before the page loads (never
// published): the page tells it what it does (textshell.js, report), and it keeps the records
// that the tests read as window.textshell.
/* global window, performance, requestAnimationFrame, MessageChannel */
(() => {
  // Enough for the tests and the figures, and no memory that grows while a page stays open.
  const RECORD_LIMIT = 1000;
  const push = (list, entry) => {
    list.push(entry);
    if (list.length > RECORD_LIMIT) list.shift();
  };
  let keyPressedAt = null;  // when the last key that went to the program was pressed

  window.textshellProbe = (page) => {
    const textshell = {
      state: 'loading',
      waits: 0,          // how often the program has begun to wait for a key
      frames: 0,
      keyLog: [],        // the last key presses that reached the key table: {key, code, modifiers, bytes}
      printJobs: [],     // each print job's text
      handOvers: [],     // each hand-over: {path, argv} and, for a DOS program, its dosCommand
      runs: [],          // each program started: the shell (START), a program built for the web, a DOS program
      endings: [],       // each end's exit code (null for a DOS program, which tells none)
      handOverAt: null,  // when the last hand-over came (performance.now())
      dosFirstFrameAt: null,  // when the DOS program's first frame was on the screen
      paintTimes: [],    // for each of the first frames, when it was on the screen (performance.now())
      keyToFrame: [],    // for the first keys that changed the screen, ms from the key press to the frame shown
      heapBytes: 0,      // the program's memory, and the part of it its heap uses
      heapInUse: 0,
      cells: () => Array.from(page.screen().cells),
      cursor: () => ({ ...page.screen().cursor }),
      rowText: (row) => page.screen().rowText(row - 1),
      spoken: () => page.screen().spoken(),
      freezeBlink: (textVisible, cursorVisible) => page.screen().freezeBlink(textVisible, cursorVisible),
      dosReadFile: (name) => page.readDosFile(name).then((bytes) => Array.from(bytes)),
      restart: () => page.restart(),
      address: () => page.address(),  // the address of the page the shell shows, or null
      leading: () => page.leading(),  // the page leads the shell to an address, its screen hidden
    };
    window.textshell = textshell;

    /// When the frame just drawn is on the screen: after the browser's next rendering.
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

    return {
      state(state) {
        textshell.state = state;
      },
      waiting(module) {
        ++textshell.waits;
        textshell.heapBytes = module.HEAPU8.length;
        textshell.heapInUse = module._WebHeapInUse();
      },
      frame() {
        notePaint(textshell.frames);
        ++textshell.frames;
      },
      key(record, pressedAt) {
        push(textshell.keyLog, record);
        if (record.bytes.length > 0) keyPressedAt = pressedAt;
      },
      printJob(bytes) {
        textshell.printJobs.push(new TextDecoder().decode(bytes));
      },
      handOver(handOver) {
        textshell.handOverAt = performance.now();
        textshell.handOvers.push(handOver);
      },
      run(name) {
        textshell.runs.push(name);
        textshell.dosFirstFrameAt = null;
      },
      end(code) {
        textshell.endings.push(code);
      },
      dosFirstFrame() {
        textshell.dosFirstFrameAt = performance.now();
      },
    };
  };
})();
