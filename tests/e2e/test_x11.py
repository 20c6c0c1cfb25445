"""End-to-end tests in terminals that run under X, on a virtual display (Xvfb) of their own:
VTE's and xterm's scrollback through a session of the real START; the keypads of st,
rxvt-unicode and mlterm read by the terminal probe; mlterm's colours as it draws them; Esc
on the too-small notice in kitty and qterminal, whose windows open smaller than 80x24.

Needs TEXTSHELL_START, TEXTSHELL_PROBE and TEXTSHELL_DEMO in the environment (ctest sets
them), and Xvfb, xdotool, xterm, st, rxvt-unicode, mlterm, kitty, qterminal, and a Python
with the introspection data of VTE and GDK (Debian: xvfb, xdotool, xterm, stterm,
rxvt-unicode, mlterm, kitty, qterminal, python3-gi, gir1.2-vte-2.91; scripts/deps.sh test
installs them). A missing one fails the test, saying which.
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
        # A home of the test's own: the terminals start at their defaults, whatever the user
        # has set, and what they write (kitty's and qterminal's settings, mlterm's) stays here.
        home = os.path.join(self.dir, "home")
        os.mkdir(home)
        self.display.env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                                XDG_CACHE_HOME=os.path.join(home, ".cache"),
                                XDG_DATA_HOME=os.path.join(home, ".local", "share"))

    def start(self, argv, **kwargs):
        """Starts a terminal; what it says on standard error is kept in self.dir/NAME.err."""
        kwargs.setdefault("env", self.display.env)
        with open(os.path.join(self.dir, os.path.basename(argv[0]) + ".err"), "w") as err:
            process = subprocess.Popen(argv, cwd=self.dir, stdout=subprocess.DEVNULL, stderr=err, **kwargs)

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


class KeypadTest(X11Test):
    """A terminal at its defaults running the probe: its keypad's keys, as the probe gets them."""

    def keypad_run(self, argv):
        log = os.path.join(self.dir, "keys.log")
        terminal = self.start(argv + ["-e", PROBE, "--log", log])

        def keys():
            try:
                with open(log) as f:
                    return f.read().strip()
            except FileNotFoundError:
                return ""

        def press(*names, expect):
            self.display.focus(terminal)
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
        press("KP_Add", "KP_Subtract", "KP_Multiply", "KP_Divide", expect="43 45 42 47")
        # Num Lock on: the digits.
        press("Num_Lock", "KP_8", "KP_2", "KP_5", "KP_4", "KP_6", "KP_0", "KP_Decimal",
              expect="56 50 53 52 54 48 46")
        press("KP_7", "KP_9", "KP_1", "KP_3", "KP_Enter", "Num_Lock", expect="55 57 49 51 13")
        press("q", expect="113")
        terminal.wait(DEFAULT_TIMEOUT)


class St(KeypadTest):
    """st at its defaults (TERM=st-256color), whose keypad is a cursor pad in application mode."""

    def test_keypad_keys_are_what_they_are_labelled(self):
        self.keypad_run([need("st"), "-g", "80x25"])


class Urxvt(KeypadTest):
    """rxvt-unicode at its defaults (TERM=rxvt-unicode-256color), whose keypad sends the digits'
    forms for its cursor keys in application mode."""

    def test_keypad_keys_are_what_they_are_labelled(self):
        self.keypad_run([need("urxvt"), "-geometry", "80x25"])


# Reads one pixel of the screen, as the root window shows it (GDK, from the Python that has it).
PIXEL = """
import sys, gi
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk
x, y = int(sys.argv[1]), int(sys.argv[2])
image = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, 1, 1)
print("%02x%02x%02x" % tuple(image.get_pixels()[:3]))
"""


class Mlterm(KeypadTest):
    """mlterm at its defaults (TERM=mlterm, whose entry counts 8 colours): the keypad as in
    rxvt-unicode, and 24-bit colour, which only its name (XTGETTCAP TN) tells."""

    def test_keypad_keys_are_what_they_are_labelled(self):
        self.keypad_run([need("mlterm"), "--geometry", "80x25"])

    def pixel(self, window, x_fraction, y_fraction):
        """The colour of the window's pixel at the fraction of its width and height given."""
        geometry = dict(line.strip().split(": ", 1) for line in
                        self.display.xdotool("getwindowgeometry", window).splitlines()[1:])
        x, y = (int(v) for v in geometry["Position"].split()[0].split(","))
        width, height = (int(v) for v in geometry["Geometry"].split("x"))
        result = subprocess.run([python_with_vte(), "-c", PIXEL, str(x + int(width * x_fraction)),
                                 str(y + int(height * y_fraction))], env=self.display.env, capture_output=True,
                                text=True, timeout=DEFAULT_TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stderr)
        return tuple(int(result.stdout.strip()[i:i + 2], 16) for i in (0, 2, 4))

    def test_the_vga_colours_in_24_bits(self):
        # The probe's light grey window (rows 10 to 20, columns 5 to 75) at the middle of the
        # screen: VGA's #AAAAAA. In its default colour mode ("high") mlterm draws a 24-bit
        # colour near an entry of its 256-colour palette as that entry (#A8A8A8); with
        # --vtcolor=true as it is. The 16 colours would give its white (#E5E5E5).
        for options, most in (([], 2), (["--vtcolor=true"], 0)):
            with self.subTest(options=options):
                log = os.path.join(self.dir, "keys.log")
                if os.path.exists(log):
                    os.unlink(log)
                env = dict(self.display.env)
                env.pop("COLORTERM", None)
                mlterm = self.start([need("mlterm"), "--geometry", "80x25"] + options + ["-e", PROBE, "--log", log],
                                    env=env)

                def shows_the_probe():
                    # A key shown is a screen drawn: the colours are chosen by then.
                    self.display.focus(mlterm)
                    self.display.xdotool("key", "a")
                    return os.path.exists(log)
                wait_until(shows_the_probe, what="the probe")
                window = self.display.xdotool("search", "--onlyvisible", "--pid", str(mlterm.pid)).split()
                seen = []

                def grey():
                    # mlterm paints a little after it reads: the colour may take a moment.
                    seen[:] = [self.pixel(window[0], 0.5, 0.5)]
                    return all(abs(channel - 0xAA) <= most for channel in seen[0])
                try:
                    wait_until(grey, what="light grey")
                except AssertionError:
                    self.fail("light grey shows as #%02x%02x%02x" % seen[0])
                def closed():
                    # Under load a key may reach the window before it has the focus again.
                    self.display.focus(mlterm)
                    self.display.xdotool("key", "q")
                    try:
                        mlterm.wait(1)
                        return True
                    except subprocess.TimeoutExpired:
                        return False
                wait_until(closed, what="mlterm to close")


class SmallWindows(X11Test):
    """Terminals whose windows open smaller than 80x24 at their defaults (kitty 71x22,
    qterminal 58x17): START shows its too-small notice, which no request can grow away, and
    Esc there ends it."""

    def test_esc_on_the_notice_ends_the_shell(self):
        for argv in ([need("kitty")], [need("qterminal")]):
            with self.subTest(terminal=os.path.basename(argv[0])):
                size = os.path.join(self.dir, "size")
                status = os.path.join(self.dir, "status")
                for path in (size, status):
                    if os.path.exists(path):
                        os.unlink(path)
                script = 'cd "$1" && stty size > "$2" && "$3"; echo $? > "$4"'
                env = dict(self.display.env, **self.shell_env())
                terminal = self.start(argv + ["-e", "sh", "-c", script, "sh", DEMO, size, START, status], env=env)
                wait_until(lambda: os.path.exists(size) and os.path.getsize(size) > 0, what="the window's size")
                with open(size) as f:
                    rows, cols = (int(v) for v in f.read().split())
                self.assertTrue(cols < 80 or rows < 24, "the window opened at %dx%d" % (cols, rows))
                # Keys wait for a screen that can be seen; Esc does not: it ends the shell.
                self.display.focus(terminal)
                self.display.xdotool("key", "2")
                self.display.xdotool("key", "Escape")
                wait_until(lambda: os.path.exists(status) and os.path.getsize(status) > 0, what="the end of START")
                with open(status) as f:
                    self.assertEqual(f.read().strip(), "0")
                terminal.wait(DEFAULT_TIMEOUT)


if __name__ == "__main__":
    unittest.main()
