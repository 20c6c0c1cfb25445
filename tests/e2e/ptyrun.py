"""Run a program on a pseudo-terminal of its own, without tmux: for the tests that look at
every byte the program writes to its terminal, the terminal's line modes, and how the program
ends (by which signal).

Standard library only. The program gets the pseudo-terminal as its controlling terminal and
as standard input, output and error (unless told otherwise), in a session of its own; the
test reads everything it writes from the master side. Nothing sleeps for a fixed time: every
wait polls with a deadline.
"""

import fcntl
import os
import re
import resource
import struct
import subprocess
import termios
import threading

from tmuxterm import DEFAULT_TIMEOUT, wait_until


class PtyProgram:
    """A program running on a fresh 80x25 pseudo-terminal.

    argv: the program and its arguments. cwd: its working directory. env: its whole
    environment. stdout: a file descriptor for its standard output (default: the terminal).
    ignore: signals ignored when it starts (as a calling shell can leave them).
    max_files: a limit on its open files (RLIMIT_NOFILE), or None.
    """

    def __init__(self, argv, cwd, env, stdout=None, ignore=(), max_files=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.modes_before = termios.tcgetattr(self.master)
        self._output = bytearray()
        self._lock = threading.Lock()
        self._reading = True

        def prepare():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            if max_files is not None:
                resource.setrlimit(resource.RLIMIT_NOFILE, (max_files, max_files))
            import signal
            for sig in ignore:
                signal.signal(sig, signal.SIG_IGN)

        try:
            self.process = subprocess.Popen(argv, cwd=cwd, env=env, stdin=slave,
                                            stdout=slave if stdout is None else stdout, stderr=slave,
                                            start_new_session=True, preexec_fn=prepare)
        finally:
            os.close(slave)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while self._reading:
            try:
                data = os.read(self.master, 4096)
            except OSError:  # EIO: the program and its terminal are gone
                return
            if not data:
                return
            with self._lock:
                self._output += data

    def output(self):
        """Every byte the program wrote to its terminal so far."""
        with self._lock:
            return bytes(self._output)

    def send(self, data):
        """Types bytes into the terminal."""
        os.write(self.master, data)

    def modes(self):
        """The terminal's line modes now (termios attributes)."""
        return termios.tcgetattr(self.master)

    def wait_output(self, needle, timeout=DEFAULT_TIMEOUT):
        """Waits until the output holds needle; returns the output."""
        wait_until(lambda: needle in self.output(), timeout, "%r in the output" % needle)
        return self.output()

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end and returns its return code (-n after signal n);
        the output read by then is complete."""
        code = self.process.wait(timeout=timeout)
        self._reader.join(timeout)
        return code

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._reading = False
        try:
            os.close(self.master)
        except OSError:
            pass
        self._reader.join(DEFAULT_TIMEOUT)


_SEQUENCE = re.compile(rb"\x1b\[\?([0-9;]*)([hlsr])|\x1b([=>])|\x1b\[([0-9;:]*)m")


class TerminalModes:
    """The modes a byte stream leaves a terminal in, as far as the shell touches them: cursor
    keys and keypad in application mode, xterm's Alt and Meta as Esc prefix (1036, 1039, with
    their save and restore), the cursor shown, autowrap, and colours at their defaults.
    Starts from a terminal at its defaults (and 1036/1039 off)."""

    def __init__(self, data=b""):
        self.private = {1: False, 7: True, 25: True, 1036: False, 1039: False}
        self.saved = {}
        self.keypad = False
        self.colours_default = True
        self.feed(data)

    def feed(self, data):
        for m in _SEQUENCE.finditer(data):
            if m.group(2):
                for p in (int(x) for x in m.group(1).split(b";") if x):
                    if m.group(2) in b"hl":
                        self.private[p] = m.group(2) == b"h"
                    elif m.group(2) == b"s":
                        self.saved[p] = self.private.get(p, False)
                    elif p in self.saved:
                        self.private[p] = self.saved[p]
            elif m.group(3):
                self.keypad = m.group(3) == b"="
            else:
                self.colours_default = m.group(4) in (b"", b"0")
        return self

    def cursor_keys(self):
        return self.private[1]

    def alt_escape(self):
        return self.private[1036] and self.private[1039]

    def cursor_shown(self):
        return self.private[25]

    def autowrap(self):
        return self.private[7]
