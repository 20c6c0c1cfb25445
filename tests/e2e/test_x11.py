"""End-to-end tests in terminals that run under X, on a virtual display (Xvfb) of their own:
VTE's and xterm's scrollback through a session of the real START, and st's keypad read by
the terminal probe.

Needs TEXTSHELL_START, TEXTSHELL_PROBE and TEXTSHELL_DEMO in the environment (ctest sets
them), and Xvfb, xdotool, xterm, st, and a Python with VTE's introspection data (Debian:
xvfb, xdotool, xterm, stterm, python3-gi, gir1.2-vte-2.91; scripts/deps.sh test installs
them). A missing one fails the test, saying which.
"""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from tmuxterm import DEFAULT_TIMEOUT, wait_until

START = os.environ.get("TEXTSHELL_START", "")
PROBE = os.environ.get("TEXTSHELL_PROBE", "")
DEMO = os.environ.get("TEXTSHELL_DEMO", "")
HERE = os.path.dirname(os.path.abspath(__file__))

MENU = "Press number to select"

# Menu, a document and its next page, the menu, the printing options, an order form printed
# to a file, the menu, and the end screen: every kind of full redraw the shell makes.
# Each step: the bytes a terminal sends for the key, the key's X name, and what then shows.
SESSION = [
    ("", None, MENU),
    ("2", "2", "Page 1 of"),
    ("\x1b[6~", "Next", "Page 2 of"),
    ("\x1b", "Escape", MENU),
    ("4", "4", "PRINTING OPTIONS"),
    ("2", "2", "You have chosen to print the Order Form."),
    ("\r", "Return", "PRINTING IS DONE."),
    (" ", "space", MENU),
    ("\x1b", "Escape", "The Night of Lanterns has begun"),
]


def need(program):
    path = shutil.which(program)
    if path is None:
        raise AssertionError("%s is missing (scripts/deps.sh test installs it)" % program)
    return path


class Display:
    """A virtual X display of its own (Xvfb picks a free number). It never resets: by default
    Xvfb starts afresh whenever its last client leaves, and a terminal that connects just
    then cannot open the display."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen([need("Xvfb"), "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            self.close()
            raise AssertionError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name, NO_AT_BRIDGE="1")
        self.env.pop("WAYLAND_DISPLAY", None)

    def xdotool(self, *args):
        return subprocess.run([need("xdotool")] + list(args), env=self.env, capture_output=True, text=True,
                              timeout=DEFAULT_TIMEOUT).stdout

    def focus(self, process):
        """Waits for the window of the terminal's process and gives it the keyboard."""
        windows = []

        def shown():
            if process.poll() is not None:
                raise AssertionError("the terminal ended (status %s)" % process.returncode)
            windows.extend(self.xdotool("search", "--onlyvisible", "--pid", str(process.pid)).split())
            return windows
        wait_until(shown, what="the terminal's window")
        self.xdotool("windowfocus", "--sync", windows[0])

    def close(self):
        if self.server.poll() is None:
            self.server.terminate()
            self.server.wait(DEFAULT_TIMEOUT)


class X11Test(unittest.TestCase):
    def setUp(self):
        if not START or not os.path.exists(START):
            self.skipTest("TEXTSHELL_START not set")
        self.dir = tempfile.mkdtemp(prefix="textshell-x11-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.display = Display()
        self.addCleanup(self.display.close)

    def start(self, argv, **kwargs):
        """Starts a terminal; what it says on standard error is kept in self.dir/NAME.err."""
        with open(os.path.join(self.dir, os.path.basename(argv[0]) + ".err"), "w") as err:
            process = subprocess.Popen(argv, env=self.display.env, cwd=self.dir, stdout=subprocess.DEVNULL,
                                       stderr=err, **kwargs)

        def stop():
            if process.poll() is None:
                process.kill()
            process.wait(DEFAULT_TIMEOUT)
        self.addCleanup(stop)
        return process

    def shell_env(self):
        """What START runs with: printing to a file of the test, no print service."""
        return {"TEXTSHELL_PRINTER": os.path.join(self.dir, "order.prn"), "LC_ALL": "C.UTF-8",
                "CUPS_SERVER": os.path.join(self.dir, "no-service.sock")}


def python_with_vte():
    """A Python that can load VTE: this one, or the system's (where python3-gi installs)."""
    probe = "import gi; gi.require_version('Vte', '2.91'); from gi.repository import Vte"
    import sys
    for python in (sys.executable, "/usr/bin/python3"):
        if os.path.exists(python) and subprocess.run([python, "-c", probe], capture_output=True).returncode == 0:
            return python
    raise AssertionError("no Python here loads VTE (scripts/deps.sh test installs python3-gi and gir1.2-vte-2.91)")


class Vte(X11Test):
    def test_a_session_adds_nothing_to_the_scrollback(self):
        # VTE copies the screen into its scrollback when it is cleared with ED 2.
        python = python_with_vte()
        for rows in (25, 24):
            with self.subTest(rows=rows):
                env = dict(self.display.env, **self.shell_env())
                plan = json.dumps([(keys, shown) for keys, _, shown in SESSION])
                result = subprocess.run([python, os.path.join(HERE, "vteterm.py"), "80", str(rows), DEMO, plan, "--",
                                         START], env=env, capture_output=True, text=True, timeout=240)
                steps = [json.loads(line) for line in result.stdout.splitlines() if line.startswith("{")]
                self.assertEqual(result.returncode, 0, steps[-1:] or result.stderr[-2000:])
                self.assertEqual(len(steps), len(SESSION))
                for (_, _, shown), step in zip(SESSION, steps):
                    self.assertEqual(step["scrollback"], 0, "after %s:\n%s" % (shown, step["screen"]))


class Xterm(X11Test):
    """xterm with a key that writes its scrollback and screen to a file (print-everything, a
    printer command run afresh for each dump), the only way to read them from outside."""

    def dump(self, path, xterm):
        """Every line of the scrollback and the screen, as xterm prints them. A key that came
        before the window took keys is pressed again."""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while True:
            if os.path.exists(path):
                os.unlink(path)
            self.display.focus(xterm)
            self.display.xdotool("key", "F12")
            try:
                wait_until(lambda: os.path.exists(path), timeout=1, what="xterm's dump")
                break
            except AssertionError:
                if time.monotonic() > deadline:
                    raise
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().split("\n")[:-1]

    def test_a_session_adds_nothing_to_the_scrollback(self):
        out = os.path.join(self.dir, "screen.txt")
        for rows in (25, 24):
            with self.subTest(rows=rows):
                env = dict(self.display.env, **self.shell_env())
                xterm = subprocess.Popen(
                    [need("xterm"), "-geometry", "80x%d" % rows, "-xrm", "XTerm*printerCommand: cat > " + out,
                     "-xrm", "XTerm*printerAutoClose: true", "-xrm", "XTerm*printAttributes: 0",
                     "-xrm", "XTerm*saveLines: 1000",
                     "-xrm", "XTerm*VT100.translations: #override <Key>F12: print-everything()",
                     "-e", START], env=env, cwd=DEMO, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    for _, key, shown in SESSION:
                        if key:
                            self.display.focus(xterm)
                            self.display.xdotool("key", key)
                        lines = []
                        deadline = time.monotonic() + DEFAULT_TIMEOUT

                        def shows():
                            # A dump still being written holds fewer lines than the screen.
                            lines[:] = self.dump(out, xterm)
                            return len(lines) >= rows and any(shown in line for line in lines[-rows:])
                        while not shows():
                            self.assertLess(time.monotonic(), deadline, "%r never shown:\n%s" % (shown, "\n".join(lines)))
                        self.assertEqual(len(lines), rows, "after %s, scrollback:\n%s" % (shown, "\n".join(lines[:-rows])))
                finally:
                    xterm.kill()
                    xterm.wait(DEFAULT_TIMEOUT)


class St(X11Test):
    """st at its defaults (TERM=st-256color): the keypad's keys, as the probe gets them."""

    def test_keypad_keys_are_what_they_are_labelled(self):
        log = os.path.join(self.dir, "keys.log")
        st = self.start([need("st"), "-g", "80x25", "-e", PROBE, "--log", log])

        def keys():
            try:
                with open(log) as f:
                    return f.read().strip()
            except FileNotFoundError:
                return ""

        def press(*names, expect):
            self.display.focus(st)
            for name in names:
                self.display.xdotool("key", name)
            try:
                wait_until(lambda: keys().endswith(expect), what=expect)
            except AssertionError:
                self.fail("after %s: %r, want it to end in %r" % (names, keys(), expect))

        press("a", expect="keys: 97")
        # Num Lock off: the keypad moves the cursor; its centre key is no key at all; Ins
        # and Del, the keypad's and the others, are Ins and Del.
        press("KP_Up", "KP_Down", "KP_Left", "KP_Right", "KP_Begin", "b",
              expect="0:72 0:80 0:75 0:77 98")
        press("KP_Home", "KP_End", "KP_Prior", "KP_Next", "KP_Insert", "KP_Delete", "Insert", "Delete", "KP_Enter",
              expect="0:71 0:79 0:73 0:81 0:82 0:83 0:82 0:83 13")
        # Num Lock on: the digits.
        press("Num_Lock", "KP_8", "KP_2", "KP_5", "KP_4", "KP_6", "KP_0", "KP_Decimal", "Num_Lock",
              expect="56 50 53 52 54 48 46")
        press("q", expect="113")
        st.wait(DEFAULT_TIMEOUT)


if __name__ == "__main__":
    unittest.main()
