"""End-to-end tests of the terminal binding: the real START in a real terminal (tmux).

Needs TEXTSHELL_START (the START program), TEXTSHELL_PROBE (terminal_probe, which shows the
keys it gets and can exec) and TEXTSHELL_DEMO (the built demo resource set) in the
environment; ctest sets them.
"""

import fcntl
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from ptyrun import PtyProgram, TerminalModes
from tmuxterm import (TmuxTerm, VGA_PALETTE, pc_colour_as_ansi, process_alive, process_cpu_ticks,
                      replay, signal_status, wait_until)

START = os.environ.get("TEXTSHELL_START", "")
PROBE = os.environ.get("TEXTSHELL_PROBE", "")
DEMO = os.environ.get("TEXTSHELL_DEMO", "")

# Code page 437 glyphs of the control range (1..31) and of 127; the upper half is Python's cp437.
LOW_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


FULL_CLEAR = b"\x1b[H\x1b[K\x1b[2H\x1b[J"
"""How a full redraw begins: the terminal cleared, row 1 by EL and the rest by ED from row 2."""

BLANKS = (0x00, 0x20, 0xFF)
"""Code page 437 bytes that show no ink: space, NUL and the no-break space."""


def glyph(byte):
    """The Unicode character that shows a code page 437 byte."""
    if byte < 32:
        return LOW_GLYPHS[byte]
    if byte == 127:
        return "⌂"
    return bytes([byte]).decode("cp437")


def outside_window():
    """Cells (x, y) that no document window or footer ever covers: rows 1, 2, 23 and 24, and
    the side margins of rows 3 to 22 (the window is columns 5 to 75, rows 3 to 22)."""
    cells = [(x, y) for y in (1, 2, 23, 24) for x in range(1, 81)]
    cells += [(x, y) for y in range(3, 23) for x in (1, 2, 3, 4, 76, 77, 78, 79, 80)]
    return cells


def background_file(cells):
    """A BKGND.SHL: 7-byte header, then 2000 (character, attribute) pairs, row by row."""
    body = bytearray()
    for char, attr in cells:
        body += bytes([char, attr])
    return b"BKGND\x1a\x00" + bytes(body)


def write_resource_set(directory, background):
    """A raw resource set with the given background and a one-page menu."""
    files = {
        "BKGND.SHL": background,
        "MENU.SHL": b"Menu^EP\r\n",
        "PRODUCTS.SHL": b"Products^EP\r\n",
        "INSTRUCT.SHL": b"Instructions^EP\r\n",
        "QUICK.SHL": b"Quick start^EP\r\n",
        "ORDER.SHL": b"Order form^EP\r\n",
        "NAME.SHL": b"GAME",
    }
    for name, data in files.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)


def every_glyph_background():
    """A background with all 256 characters, and all 256 attributes, in the cells outside the
    window; the window itself light grey."""
    cells = [(0x20, 0x70)] * 2000
    for i, (x, y) in enumerate(outside_window()):
        cells[(y - 1) * 80 + x - 1] = (i % 256, (i * 11 + i // 256) % 256)
    return cells


def shade_background():
    """The background most tests use: a light blue shade on blue, a white corner at 4,3."""
    cells = [(0xB0, 0x19)] * 2000
    cells[2 * 80 + 3] = (0xC9, 0x1F)
    return cells


def full_frame(screen):
    """The shade background is on the screen, first cell to last (a frame can arrive in parts)."""
    return screen.cell(1, 1).char == "░" and screen.cell(80, 25).char == "░"


def expected_colour(pc, truecolour):
    return VGA_PALETTE[pc] if truecolour else pc_colour_as_ansi(pc)


class TerminalTest(unittest.TestCase):
    """Each test gets a scratch directory (self.dir) as the program's working directory."""

    def setUp(self):
        if not START or not os.path.exists(START):
            self.skipTest("TEXTSHELL_START not set")
        self.dir = tempfile.mkdtemp(prefix="textshell-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def write_set(self):
        """The shade background and short documents, in the scratch directory."""
        write_resource_set(self.dir, background_file(shade_background()))

    def term(self, command=None, cwd=None, **kwargs):
        """A TmuxTerm running command (default: START) in cwd (default: the scratch directory)."""
        term = TmuxTerm([START] if command is None else command, cwd=cwd or self.dir, **kwargs)
        self.addCleanup(term.close)
        return term

    @staticmethod
    def differences(screen, cells, wanted, truecolour=False, ascii=False):
        """The cells (x, y) of the screen that do not show wanted[(y-1)*80+x-1] = (char, attr),
        described one per line. With ascii, any printable ASCII character will do."""
        wrong = []
        for x, y in cells:
            char, attr = wanted[(y - 1) * 80 + x - 1]
            got = screen.cell(x, y)
            want_char = glyph(char)
            if ascii:
                ok_char = got.char.isascii() and got.char.isprintable()
            else:
                ok_char = got.char == want_char or (want_char in " \xa0" and got.char in " \xa0")
            want = (expected_colour(attr & 15, truecolour), expected_colour((attr >> 4) & 7, truecolour),
                    bool(attr & 0x80))
            # A blank cell shows only its background: its text colour and blink do not count.
            seen = (got.fg, got.bg, got.blink) if char not in BLANKS else (want[0], got.bg, want[2])
            if not ok_char or seen != want:
                wrong.append("(%d,%d): got %r %r %r %r, want %r %r" % (x, y, got.char, got.fg, got.bg, got.blink,
                                                                       want_char, want))
        return wrong

    def wait_for_cells(self, term, cells, wanted, **style):
        """Waits until the cells show what wanted says (see differences); fails listing the
        cells that never did. Returns the screen."""
        last = []

        def matches(screen):
            last[:] = self.differences(screen, cells, wanted, **style)
            return not last

        try:
            return term.wait_for(matches)
        except AssertionError:
            self.fail("%d cells differ:\n%s" % (len(last), "\n".join(last[:10])))

    @staticmethod
    def same_look(a, b):
        # A blank cell shows only its background.
        if a.char in " \xa0" and b.char in " \xa0":
            return a.bg == b.bg
        return a == b

    def shows_rows(self, short, full, top, rows=24):
        """Waits until the terminal short shows the terminal full's rows top..top+rows-1."""
        reference = full.screen()
        last = []

        def matches(screen):
            last[:] = ["(%d,%d): %r, want %r" % (x, y, screen.cell(x, y), reference.cell(x, y + top - 1))
                       for y in range(1, rows + 1) for x in range(1, 81)
                       if not self.same_look(screen.cell(x, y), reference.cell(x, y + top - 1))]
            return not last

        try:
            short.wait_for(matches)
        except AssertionError:
            self.fail("%d cells differ:\n%s" % (len(last), "\n".join(last[:10])))

    def assert_terminal_restored(self, term):
        self.assertEqual(term.stty_after(), term.stty_before())
        self.assertTrue(term.cursor()[2], "cursor hidden")
        self.assertTrue(term.autowrap(), "autowrap left off")
        self.assertFalse(term.alternate_screen())
        self.assertEqual(term.keypad_modes(), (False, False), "cursor keys or keypad left in application mode")


class Screens(TerminalTest):
    def test_title_screen(self):
        self.write_set()
        term = self.term(record=True)
        # The title stands only while the resource set loads: read it from the recording,
        # shown again in a fresh terminal up to the end of the first frame.
        wait_until(lambda: b"\x1b[?7h" in term.recording(), what="the first frame")
        data = term.recording()
        # From the frame's start (it hides the cursor): the start-up questions before it would
        # be answered by the replaying terminal, and their answers echoed there.
        begin = data.index(b"\x1b[?25l")
        first = replay(data[begin:data.index(b"\x1b[?7h") + len(b"\x1b[?7h")])
        wanted = [(0x20, 0x07)] * 2000
        for x0, y, text in ((40, 10, "A"), (31, 12, "TAMARIND PUBLISHING"), (35, 14, "production")):
            for i, ch in enumerate(text):
                wanted[(y - 1) * 80 + x0 - 1 + i] = (ord(ch), 0x0F)
        everywhere = [(x, y) for y in range(1, 26) for x in range(1, 81)]
        self.assertEqual(self.differences(first, everywhere, wanted), [])

    def test_demo_set_glyphs_and_colours(self):
        with open(os.path.join(DEMO, "BKGND.SHL"), "rb") as f:
            raw = f.read()
        if raw[:4] in (b"CMP1", b"COMP"):
            self.skipTest("the demo background is stored compressed")
        wanted = [(raw[7 + i * 2], raw[8 + i * 2]) for i in range(2000)]
        term = self.term(cwd=DEMO)
        self.wait_for_cells(term, outside_window(), wanted)
        self.assertFalse(term.cursor()[2], "the shell hides the cursor")
        self.assertFalse(term.alternate_screen())

    def test_every_glyph_and_colour(self):
        wanted = every_glyph_background()
        write_resource_set(self.dir, background_file(wanted))
        for truecolour in (False, True):
            with self.subTest(truecolour=truecolour):
                term = self.term(env={"COLORTERM": "truecolor"} if truecolour else {})
                self.wait_for_cells(term, outside_window(), wanted, truecolour=truecolour)
                term.close()

    def test_ascii_stand_ins_without_utf8(self):
        cells = [(0xB0, 0x17)] * 2000
        for x, ch in zip(range(1, 6), (0xC9, 0xCD, 0xBB, 0xBA, 0xDB)):
            cells[x - 1] = (ch, 0x1F)
        write_resource_set(self.dir, background_file(cells))
        term = self.term(env={"LC_ALL": "C"})
        screen = self.wait_for_cells(term, outside_window(), cells, ascii=True)
        self.assertEqual(screen.row_text(1, 1, 6), "+-+|#.")  # the full block, then a light shade
        self.assertTrue(all(c.char.isascii() for row in screen.rows for c in row))


class Endings(TerminalTest):
    def test_empty_folder_fatal_message(self):
        term = self.term()
        self.assertEqual(term.wait_exit(), 0)
        screen = term.screen()
        self.assertEqual(screen.row_text(1).rstrip(), "SHELL ERROR : Can't load file BKGND.SHL.")
        self.assertEqual((screen.cell(1, 1).fg, screen.cell(1, 1).bg), (7, 0))
        self.assertEqual(screen.text().strip(), "SHELL ERROR : Can't load file BKGND.SHL.")
        self.assertEqual(term.cursor(), (1, 2, True))  # the prompt comes on the line below
        self.assert_terminal_restored(term)

    def test_version_on_the_terminal(self):
        # Standard output is the terminal: the banner goes through the console, as on DOS.
        term = self.term([START, "/VER"])
        self.assertEqual(term.wait_exit(), 0)
        screen = term.screen()
        self.assertEqual(screen.row_text(1).rstrip(), "Tamarind Text Shell Program")
        self.assertEqual(screen.row_text(5).rstrip(), "Version 1.16 [QA 0]")
        self.assertEqual(term.cursor(), (1, 6, True))
        self.assert_terminal_restored(term)

    def test_redirected_stdout_still_shows_the_screen(self):
        self.write_set()
        term = self.term(["sh", "-c", 'exec "$0" > log', START])
        screen = term.wait_for(full_frame)
        self.assertEqual(screen.cell(4, 3).char, "╔")
        term.kill_program(signal.SIGTERM)
        term.wait_exit()
        with open(os.path.join(self.dir, "log"), "rb") as f:
            self.assertEqual(f.read(), b"")

    def test_redirected_fatal_message_goes_to_the_file(self):
        term = self.term(["sh", "-c", 'exec "$0" > log', START])
        self.assertEqual(term.wait_exit(), 0)
        with open(os.path.join(self.dir, "log"), "rb") as f:
            self.assertEqual(f.read(), b"SHELL ERROR : Can't load file BKGND.SHL.\r\n")
        screen = term.screen()
        self.assertEqual(screen.text().strip(), "")  # cleared, the message went to the file
        self.assertEqual([screen.cell(x, y).bg for x, y in ((1, 1), (80, 1), (80, 25))], [0, 0, 0])
        self.assert_terminal_restored(term)

    def test_signals_restore_the_terminal(self):
        # Ctrl+C and Ctrl+\ through the terminal itself; the rest sent to the process.
        # The crash signals too; a sanitizer build is told to leave them alone.
        asan = os.environ.get("ASAN_OPTIONS", "") + ":handle_segv=0:handle_abort=0:handle_sigfpe=0"
        for sig, keys in ((signal.SIGINT, "C-c"), (signal.SIGQUIT, "C-\\"), (signal.SIGTERM, None),
                          (signal.SIGHUP, None), (signal.SIGSEGV, None), (signal.SIGABRT, None),
                          (signal.SIGFPE, None)):
            with self.subTest(signal=sig.name):
                self.write_set()
                term = self.term(env={"ASAN_OPTIONS": asan})
                term.wait_for(full_frame)
                if keys:
                    term.send_keys(keys)
                else:
                    term.kill_program(sig)
                self.assertEqual(term.wait_exit(), signal_status(sig))
                self.assert_terminal_restored(term)
                # The frame stays; the cursor waits below it (one line scrolled on 25 rows).
                screen = term.screen()
                self.assertEqual(screen.cell(4, 2).char, "╔")
                self.assertEqual(term.cursor(), (1, 25, True))
                term.close()

    def test_message_without_line_end_leaves_a_fresh_line(self):
        # An empty BKGND.SHL: "Can't get memory!", which has no line end of its own. On the
        # terminal the prompt still starts on the next line; in a file the bytes stay the
        # message's own.
        self.write_set()
        with open(os.path.join(self.dir, "BKGND.SHL"), "wb"):
            pass
        term = self.term()
        self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(term.screen().row_text(1).rstrip(), "Can't get memory!")
        self.assertEqual(term.cursor(), (1, 2, True))
        self.assert_terminal_restored(term)
        term.close()

        term = self.term(["sh", "-c", 'exec "$0" > log', START])
        self.assertEqual(term.wait_exit(), 0)
        with open(os.path.join(self.dir, "log"), "rb") as f:
            self.assertEqual(f.read(), b"Can't get memory!")
        self.assertEqual(term.screen().text().strip(), "")
        self.assertEqual(term.cursor(), (1, 1, True))
        self.assert_terminal_restored(term)

    def test_full_stdout_pipe_does_not_hold_the_terminal(self):
        # Standard output is a pipe that is full and not read: the fatal message blocks in its
        # write, with the terminal already given back. Once the pipe is read, it ends.
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, read_end)
        fcntl.fcntl(write_end, fcntl.F_SETFL, os.O_NONBLOCK)
        try:
            while True:
                os.write(write_end, b"x" * 4096)
        except BlockingIOError:
            pass
        fcntl.fcntl(write_end, fcntl.F_SETFL, 0)
        env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
        program = PtyProgram([START], cwd=self.dir, env=env, stdout=write_end)
        os.close(write_end)
        self.addCleanup(program.close)
        wait_until(lambda: program.modes() == program.modes_before, what="the line modes back")
        wait_until(lambda: TerminalModes(program.output()).cursor_shown(), what="the cursor shown")
        time.sleep(0.2)  # the write must stay blocked; a program that got through ends here
        self.assertIsNone(program.process.poll(), "the message was not held up by the full pipe")
        modes = TerminalModes(program.output())
        self.assertFalse(modes.cursor_keys())
        self.assertFalse(modes.keypad)
        self.assertTrue(modes.autowrap())
        self.assertTrue(modes.colours_default)

        drained = bytearray()
        while True:
            data = os.read(read_end, 65536)
            if not data:
                break
            drained += data
        self.assertEqual(program.wait_exit(), 0)
        self.assertTrue(drained.endswith(b"x" + b"SHELL ERROR : Can't load file BKGND.SHL.\r\n"), drained[-80:])

    def test_closing_the_terminal_ends_the_program(self):
        # With SIGHUP as usual, and with SIGHUP ignored (as under nohup): then the failing
        # reads end it.
        for command in ([START], ["sh", "-c", 'trap "" HUP; exec "$0"', START]):
            with self.subTest(command=command[0]):
                self.write_set()
                term = self.term(command)
                term.wait_for(full_frame)
                pid = term.program_pid()
                term.kill_session()
                wait_until(lambda: not process_alive(pid), timeout=5, what="the program to end")
                term.close()


class Resizing(TerminalTest):
    def test_resize_redraws(self):
        self.write_set()
        term = self.term(record=True)
        term.wait_for(full_frame)
        clears = term.recording().count(FULL_CLEAR)
        term.resize(100, 30)
        wait_until(lambda: term.recording().count(FULL_CLEAR) > clears, what="a full repaint")
        screen = term.wait_for(lambda s: s.width == 100 and s.cell(1, 1).char == "░")
        self.assertEqual(screen.cell(80, 25).char, "░")
        self.assertEqual(screen.row_text(1, 81).strip(), "")
        self.assertEqual(screen.row_text(26).strip(), "")

    def test_small_terminal_shows_a_notice_until_enlarged(self):
        self.write_set()
        term = self.term()
        term.wait_for(full_frame)
        term.resize(70, 20)
        term.wait_for("The terminal is too small: 70x20.")
        term.resize(80, 25)
        screen = term.wait_for(full_frame)
        self.assertNotIn("too small", screen.text())

    def test_fatal_message_in_a_small_terminal(self):
        # At the end there is no enlarging to wait for: the message comes as plain text.
        term = self.term(cols=60, rows=20)
        self.assertEqual(term.wait_exit(), 0)
        screen = term.screen()
        self.assertEqual(screen.text().strip(), "SHELL ERROR : Can't load file BKGND.SHL.")
        self.assertEqual(term.cursor(), (1, 2, True))
        self.assert_terminal_restored(term)

    def test_starting_small(self):
        self.write_set()
        term = self.term(cols=60, rows=20)
        term.wait_for("The terminal is too small: 60x20.")
        term.resize(80, 25)
        term.wait_for(full_frame)

    def test_esc_on_the_notice_quits(self):
        # Keys other than Esc wait for the screen; Esc ends the shell as from the menu, and
        # leaves the terminal blank, as the notice found it, and restored.
        self.write_set()
        term = self.term(cols=60, rows=20)
        term.wait_for("Press Esc to quit.")
        term.send_keys("2")
        term.send_keys("Escape")
        self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(term.screen().text().strip(), "")
        self.assertEqual(term.cursor(), (1, 1, True))
        self.assert_terminal_restored(term)


class JobControl(TerminalTest):
    def test_ctrl_z_suspends_and_fg_brings_the_screen_back(self):
        self.write_set()
        term = self.term(shell=True)
        term.wait_for("$")
        term.send_text(START)
        term.send_keys("Enter")
        term.wait_for(full_frame)
        pid = term.program_pid(name="START")
        term.send_keys("C-z")
        term.wait_for("Stopped")
        self.assertTrue(term.cursor()[2], "cursor hidden while stopped")
        self.assertTrue(term.autowrap())
        term.send_text("fg")
        term.send_keys("Enter")
        # A full repaint: the frame at the top left again, the job messages gone.
        screen = term.wait_for(lambda s: full_frame(s) and "Stopped" not in s.text())
        self.assertEqual(screen.cell(4, 3).char, "╔")
        self.assertFalse(term.cursor()[2])
        # Raw mode again: a single key reaches the program without Enter.
        term.send_keys("Escape")
        wait_until(lambda: not process_alive(pid), what="the program to end")
        term.send_text("echo status=$?")
        term.send_keys("Enter")
        term.wait_for("status=0")


# Every signal that can be caught and whose default action ends the process.
ENDING_SIGNALS = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGILL, signal.SIGTRAP, signal.SIGABRT,
                  signal.SIGBUS, signal.SIGFPE, signal.SIGUSR1, signal.SIGSEGV, signal.SIGUSR2, signal.SIGPIPE,
                  signal.SIGALRM, signal.SIGTERM, signal.SIGSTKFLT, signal.SIGXCPU, signal.SIGXFSZ,
                  signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO, signal.SIGPWR, signal.SIGSYS,
                  signal.SIGRTMIN, signal.SIGRTMIN + 1, signal.SIGRTMAX]


class Rows24(TerminalTest):
    """On 80x24 (tmux does not grow a window when asked) the screen is shown without one row:
    rows 2-25, or rows 1-24 when row 25 is blank and row 1 is not. Each screen is compared cell
    by cell with the same program's screen in an 80x25 terminal."""

    def pair(self, cwd=DEMO):
        return self.term(cwd=cwd), self.term(cwd=cwd, rows=24)

    def test_menu_document_and_print_dialogue(self):
        full, short = self.pair()
        # Each key alone, once the screen before it is up (Esc with a key at once is Alt). The
        # printing options have no footer: row 25 is blank, row 1 holds the background's title.
        for key, shown, top in ((None, "Press number to select", 2), ("2", "Page 1 of", 2),
                                ("Escape", "Press number to select", 2), ("4", "PRINTING OPTIONS", 1)):
            with self.subTest(shown=shown):
                for term in (full, short):
                    if key:
                        term.send_keys(key)
                full.wait_for(shown)
                self.shows_rows(short, full, top)
                self.assertEqual(short.screen().height, 24)

    def test_a_fatal_message_leaves_out_row_25(self):
        full, short = self.pair(cwd=self.dir)  # an empty folder: the first file is missing
        for term in (full, short):
            self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(short.screen().row_text(1).rstrip(), "SHELL ERROR : Can't load file BKGND.SHL.")
        self.shows_rows(short, full, 1)
        self.assertEqual(short.cursor(), (1, 2, True))
        self.assert_terminal_restored(short)

    def test_the_prompt_after_the_end_screen_is_on_a_line_of_its_own(self):
        # The usual way out: Esc, the demo's end screen, any key. The viewer leaves the cursor
        # on row 25, below the farewell line; on 24 rows that row is not shown, and the
        # prompt goes on a fresh line below the farewell line all the same.
        farewell = "Sleep well!"
        for rows in (25, 24):
            with self.subTest(rows=rows):
                term = self.term(shell=True, cwd=DEMO, rows=rows)
                term.wait_for("$")
                term.send_text(START)
                term.send_keys("Enter")
                term.wait_for("Press number to select")
                term.send_keys("Escape")
                term.wait_for("The Night of Lanterns has begun")
                term.send_keys("Space")
                screen = term.wait_for(lambda s: farewell in s.text() and s.row_text(term.cursor()[1]).strip() == "$")
                x, y, visible = term.cursor()
                self.assertTrue(visible)
                self.assertEqual((x, y), (3, rows))
                self.assertTrue(screen.row_text(y - 1).rstrip().endswith(farewell), screen.row_text(y - 1))
                # Typing leaves no fragments of the farewell line behind.
                term.send_text("echo typed")
                screen = term.wait_for("$ echo typed")
                self.assertEqual(screen.row_text(y).rstrip(), "$ echo typed")
                term.close()


SCREENRC = "startup_message off\nautodetach off\n"
"""GNU screen at its defaults, without the start-up message, and ending with its terminal."""


class GnuScreen(TerminalTest):
    """GNU screen inside tmux, at its defaults: inside it TERM=screen, whose terminfo entry
    promises no background-colour erase, and screen erases in its default background. Each
    screen is compared cell by cell with the same program's screen in tmux alone."""

    def in_screen(self, rows=25):
        sockets = tempfile.mkdtemp(prefix="screen-")  # mode 700, as screen wants its socket folder
        self.addCleanup(shutil.rmtree, sockets, True)
        rc = os.path.join(self.dir, "screenrc")
        with open(rc, "w") as f:
            f.write(SCREENRC)
        return self.term(["screen", "-c", rc, START], cwd=DEMO, rows=rows,
                         env={"SCREENDIR": sockets, "SYSSCREENRC": "/dev/null"})

    def test_menu_document_and_print_dialogue(self):
        if not shutil.which("screen"):
            self.fail("GNU screen is missing (scripts/deps.sh test installs it)")
        for rows in (25, 24):
            alone, inside = self.term(cwd=DEMO, rows=rows), self.in_screen(rows)
            for key, shown in ((None, "Press number to select"), ("2", "Page 1 of"), ("PageDown", "Page 2 of"),
                               ("Escape", "Press number to select"), ("4", "PRINTING OPTIONS")):
                with self.subTest(rows=rows, shown=shown):
                    for term in (alone, inside):
                        if key:
                            term.send_keys(key)
                    alone.wait_for(shown)
                    self.shows_rows(inside, alone, 1, rows)
            alone.close()
            inside.close()


class Scrollback(TerminalTest):
    """Using the shell adds nothing to the terminal's scrollback: tmux keeps 1,000 lines here,
    and copies the screen there when it is cleared in one erase (ED 2, or ED 0 from the
    home position), as VTE does."""

    def test_menu_document_print_menu_in_tmux(self):
        for rows in (25, 24):
            with self.subTest(rows=rows):
                term = self.term(cwd=DEMO, rows=rows, history=1000, record=True,
                                 env={"TEXTSHELL_PRINTER": os.path.join(self.dir, "order.prn")})
                for key, shown in ((None, "Press number to select"), ("2", "Page 1 of"), ("PageDown", "Page 2 of"),
                                   ("Escape", "Press number to select"), ("4", "PRINTING OPTIONS"),
                                   ("2", "You have chosen to print the Order Form."), ("Enter", "PRINTING IS DONE."),
                                   ("Space", "Press number to select"), ("Escape", "The Night of Lanterns has begun")):
                    if key:
                        term.send_keys(key)
                    term.wait_for(shown)
                    self.assertEqual(term.history(), 0, "after %s" % shown)
                self.assertGreater(os.path.getsize(os.path.join(self.dir, "order.prn")), 0)
                # A larger window: the end screen drawn again in full.
                clears = term.recording().count(FULL_CLEAR)
                term.resize(100, 30)
                wait_until(lambda: term.recording().count(FULL_CLEAR) > clears, what="a full repaint")
                term.wait_for(lambda s: s.width == 100 and "The Night of Lanterns has begun" in s.text())
                self.assertEqual(term.history(), 0, "after the resize")
                term.close()


class Signals(TerminalTest):
    """The probe on a pseudo-terminal of its own: every byte it writes, its line modes."""

    def start_probe(self, ignore=(), max_files=None):
        # A sanitizer build is told to leave the crash signals to the program.
        asan = os.environ.get("ASAN_OPTIONS", "") + \
            ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"
        env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8", ASAN_OPTIONS=asan)
        env.pop("COLORTERM", None)
        program = PtyProgram([PROBE], cwd=self.dir, env=env, ignore=ignore, max_files=max_files)
        self.addCleanup(program.close)
        ready = program.wait_output(b"keys:")
        running = TerminalModes(ready)
        self.assertTrue(running.cursor_keys(), "cursor keys not in application mode")
        self.assertTrue(running.keypad, "keypad not in application mode")
        self.assertTrue(running.alt_escape(), "Alt not sent as an Esc prefix")
        self.assertNotEqual(program.modes(), program.modes_before, "not in raw mode")
        return program

    def assert_restored(self, program):
        self.assertEqual(program.modes(), program.modes_before)
        modes = TerminalModes(program.output())
        self.assertFalse(modes.cursor_keys(), "cursor keys left in application mode")
        self.assertFalse(modes.keypad, "keypad left in application mode")
        self.assertFalse(modes.private[1036] or modes.private[1039], "Alt as Esc prefix not put back")
        self.assertTrue(modes.cursor_shown(), "cursor left hidden")
        self.assertTrue(modes.autowrap(), "autowrap left off")
        self.assertTrue(modes.colours_default, "colours left set")

    def test_every_ending_signal_restores_the_terminal_and_ends_as_that_signal(self):
        for sig in ENDING_SIGNALS:
            with self.subTest(signal=signal.Signals(sig).name if sig in signal.Signals.__members__.values()
                              else int(sig)):
                program = self.start_probe()
                program.process.send_signal(sig)
                self.assertEqual(program.wait_exit(), -int(sig))
                self.assert_restored(program)
                program.close()

    def test_normal_end_restores_the_modes(self):
        program = self.start_probe()
        program.send(b"q")
        self.assertEqual(program.wait_exit(), 0)
        self.assert_restored(program)

    def test_a_failed_set_up_is_reported_before_the_screen(self):
        # Room for standard input, output, error and the terminal, none for the pipe that
        # reports resizes: said on standard error before the first frame; keys still work.
        program = self.start_probe(max_files=5)
        output = program.output()
        note = output.find(b"Cannot open the pipe that reports resizes")
        self.assertGreaterEqual(note, 0, output[:200])
        self.assertLess(note, output.find(FULL_CLEAR), "reported after the screen started")
        mark = len(program.output())
        program.send(b"7")
        wait_until(lambda: b"55" in program.output()[mark:], what="a key")
        program.send(b"q")
        self.assertEqual(program.wait_exit(), 0)
        self.assert_restored(program)

    def test_signals_ignored_at_start_stay_ignored(self):
        program = self.start_probe(ignore=(signal.SIGPIPE, signal.SIGUSR1, signal.SIGHUP))
        for sig in (signal.SIGPIPE, signal.SIGUSR1, signal.SIGHUP):
            program.process.send_signal(sig)
        # The probe still takes keys: "7" shows as its code (only the changed cells are drawn).
        mark = len(program.output())
        program.send(b"7")
        wait_until(lambda: b"55" in program.output()[mark:], what="the key after the signals")
        self.assertIsNone(program.process.poll())
        program.send(b"q")
        self.assertEqual(program.wait_exit(), 0)
        self.assert_restored(program)


def probe_keys(screen):
    """The probe's key list: row 3 on, where it wraps at column 80."""
    return "".join(screen.row_text(y) for y in range(3, 8)).rstrip()


class Keyboard(TerminalTest):
    def probe(self, *args):
        term = self.term([PROBE] + list(args))
        term.wait_for("keys:")
        return term

    def test_keys_arrive_as_pc_key_codes(self):
        term = self.probe()
        # tmux sends each key as a terminal would (TERM=screen); a batch arrives in one read.
        batches = [
            (["Up", "Down", "Left", "Right"], "0:72 0:80 0:75 0:77"),
            (["Home", "End", "PageUp", "PageDown", "IC", "DC"], "0:71 0:79 0:73 0:81 0:82 0:83"),
            (["F1", "F4", "F5", "F10"], "0:59 0:62 0:63 0:68"),
            (["C-Up", "C-Right", "M-Left", "S-F1", "C-F2"], "0:141 0:116 0:155 0:84 0:95"),
            (["M-a", "M-z", "M-1", "M-0"], "0:30 0:44 0:120 0:129"),
            (["Enter", "5", "A", "BSpace", "Tab"], "13 53 65 8 9"),
            (["Escape"], "27"),  # alone: it counts after its short timeout
        ]
        expected = ""
        for keys, codes in batches:
            term.send_keys(*keys)
            expected += " " + codes
            term.wait_for(lambda s: probe_keys(s) == "keys:" + expected)
        term.send_keys("q")
        self.assertEqual(term.wait_exit(), 0)
        self.assert_terminal_restored(term)

    def test_modes_while_running(self):
        term = self.probe()
        self.assertEqual(term.keypad_modes(), (True, True))
        term.send_keys("q")
        self.assertEqual(term.wait_exit(), 0)
        self.assert_terminal_restored(term)

    def test_terminal_input_that_is_not_keys(self):
        # Each batch arrives in one read, then a digit that must arrive as itself.
        term = self.probe()
        batches = [
            b"\x1b[M !!",                                 # X10 mouse report
            b"\x1b[M\x20\xc4\x80\xc3\xbf",                # UTF-8 mouse report
            b"\x1b[<0;10;5M\x1b[<0;10;5m",                # SGR mouse press and release
            b"\x1b[32;10;5M",                             # urxvt mouse report
            b"\x1b]11;rgb:0000/0000/0000\x07",             # OSC reply ended by BEL
            b"\x1b]10;rgb:aaaa/aaaa/aaaa\x1b\\",            # OSC reply ended by ST
            b"\x1bP1$r0;38:2::170:85:0m\x1b\\",             # DCS reply
            b"\x1b_Gi=1;OK\x1b\\\x1b^x\x1b\\\x1bXy\x1b\\",    # APC, PM, SOS
            b"\x1b[I\x1b[O",                              # focus in and out
            b"\x1b[200~\x1b[201~",                         # an empty bracketed paste
        ]
        expected = ""
        for i, batch in enumerate(batches):
            digit = str(i % 10)
            term.send_bytes(batch + digit.encode())
            expected += " %d" % ord(digit)
            term.wait_for(lambda s: probe_keys(s) == "keys:" + expected)
        term.send_keys("q")
        self.assertEqual(term.wait_exit(), 0)

    def test_alt_as_a_latin1_character(self):
        # xterm's default Alt, the key's code plus 0x80, as it reaches a program inside tmux:
        # Alt+n, Alt+a, Alt+1 and Alt+= arrive as "î", "á", "±" and "½".
        term = self.probe()
        term.send_bytes("îá±½".encode())
        term.send_keys("2")
        term.wait_for(lambda s: probe_keys(s) == "keys: 0:49 0:30 0:120 0:131 50")
        term.send_keys("q")
        self.assertEqual(term.wait_exit(), 0)

    def test_alt_with_a_key_is_never_esc(self):
        term = self.probe()
        term.send_keys("M-Enter", "M-.", "M-a", "M-=", "1")
        term.wait_for(lambda s: probe_keys(s) == "keys: 0:30 0:131 49")
        term.send_keys("q")
        self.assertEqual(term.wait_exit(), 0)

    def test_escdelay_for_slow_links(self):
        # An arrow whose bytes come 200 ms apart: with ESCDELAY=2000 still an arrow; with the
        # usual wait an Esc, then "[" and "A".
        for escdelay, codes in (("2000", " 0:72"), (None, " 27 91 65")):
            with self.subTest(escdelay=escdelay):
                term = self.term([PROBE], env={"ESCDELAY": escdelay})
                term.wait_for("keys:")
                term.send_bytes(b"\x1b")
                time.sleep(0.2)
                term.send_bytes(b"[A")
                term.wait_for(lambda s: probe_keys(s) == "keys:" + codes)
                term.send_keys("q")
                self.assertEqual(term.wait_exit(), 0)
                term.close()

    def test_waiting_for_a_key_costs_no_cpu(self):
        term = self.probe()
        pid = term.program_pid()
        before = process_cpu_ticks(pid)
        time.sleep(0.3)  # a busy wait would burn about 30 ticks meanwhile
        self.assertLessEqual(process_cpu_ticks(pid) - before, 2)
        term.send_keys("q")
        self.assertEqual(term.wait_exit(), 0)

    def test_type_ahead_is_kept(self):
        # Typed before the program takes the terminal (still in line mode, echoed): the keys
        # wait for its first read instead of being flushed with the line modes.
        term = self.term([PROBE, "--wait-before", "300"])
        term.send_text("ab1")
        term.wait_for(lambda s: probe_keys(s) == "keys: 97 98 49")
        term.send_keys("q")
        self.assertEqual(term.wait_exit(), 0)


class Exec(TerminalTest):
    def write_script(self, name, text, mode):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, mode)

    def test_exec_leaves_the_frame_and_gives_the_terminal_modes_back(self):
        self.write_script("child.sh", "#!/bin/sh\nstty -g > child.modes\necho \"$@\" > child.args\n", 0o755)
        term = self.term([PROBE, "--exec", "child.sh"])
        term.wait_for("keys:")
        term.send_keys("x")
        self.assertEqual(term.wait_exit(), 0)
        with open(os.path.join(self.dir, "child.modes")) as f:
            self.assertEqual(f.read().strip(), term.stty_before())
        with open(os.path.join(self.dir, "child.args")) as f:
            self.assertEqual(f.read(), "one\n")
        screen = term.screen()
        self.assertEqual(screen.row_text(1).rstrip(), "TERMINAL PROBE")
        self.assertEqual(screen.row_text(3).rstrip(), "keys:")  # the frame before the key
        self.assertEqual((screen.cell(1, 1).fg, screen.cell(1, 1).bg), (15, 4))
        self.assertFalse(term.cursor()[2], "the cursor stays hidden for the next program")
        self.assertTrue(term.autowrap())

    def test_failed_exec_comes_back_to_raw_mode(self):
        self.write_script("noexec.sh", "#!/bin/sh\n", 0o644)
        term = self.term([PROBE, "--exec", "noexec.sh"])
        term.wait_for("keys:")
        term.send_keys("x")
        term.wait_for("exec failed")
        term.send_keys("7")  # one key, no Enter: raw mode again
        term.wait_for(lambda s: probe_keys(s) == "keys: 120 55")
        term.send_keys("q")
        self.assertEqual(term.wait_exit(), 0)
        self.assert_terminal_restored(term)


class NoTerminal(TerminalTest):
    def run_detached(self, *args):
        """Runs START without a controlling terminal (a new session, no terminal open)."""
        return subprocess.run([START] + list(args), cwd=self.dir, stdin=subprocess.DEVNULL,
                              capture_output=True, start_new_session=True, timeout=10)

    def test_version_and_help_need_no_terminal(self):
        for arg, last in (("/VER", b"Version 1.16 [QA 0]\r\n"), ("/?", b"START arg1..argn - passes parameters to game\r\n")):
            result = self.run_detached(arg)
            self.assertEqual(result.returncode, 0)
            self.assertTrue(result.stdout.startswith(b"Tamarind Text Shell Program\r\n"), result.stdout)
            self.assertTrue(result.stdout.endswith(last), result.stdout)

    def test_shell_mode_ends_with_a_message(self):
        self.write_set()
        result = self.run_detached()
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"No terminal", result.stderr)
        self.assertEqual(result.stdout, b"")

    def test_fatal_message_still_reaches_stdout(self):
        result = self.run_detached()
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, b"SHELL ERROR : Can't load file BKGND.SHL.\r\n")


if __name__ == "__main__":
    unittest.main()
