"""End-to-end tests of the author's tools in a real terminal (tmux): a set made by `shltool new`
runs in the real START at once; `shltool preview` shows the shell's own screen, draws it again
when a file of the set is saved, shows check's message for a broken file, and gives the
terminal back as it found it.

Needs TEXTSHELL_START and TEXTSHELL_SHLTOOL in the environment; ctest sets them.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from tmuxterm import TmuxTerm, signal_status

START = os.environ.get("TEXTSHELL_START", "")
SHLTOOL = os.environ.get("TEXTSHELL_SHLTOOL", "")

MENU = "Press number to select"
GAME = "MYGAME"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write_atomically(path, data):
    """Saves as most editors do: a new file renamed into place."""
    temp = path + ".new"
    with open(temp, "wb") as f:
        f.write(data)
    os.replace(temp, path)


class Authoring(unittest.TestCase):
    """Each test gets a fresh set from `shltool new` (self.set)."""

    def setUp(self):
        if not START or not SHLTOOL:
            self.skipTest("TEXTSHELL_START or TEXTSHELL_SHLTOOL not set")
        self.dir = tempfile.mkdtemp(prefix="textshell-authoring-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.set = os.path.join(self.dir, "set")
        made = subprocess.run([SHLTOOL, "new", self.set, "--game", GAME], capture_output=True, text=True)
        self.assertEqual(made.returncode, 0, made.stderr)

    def path(self, name):
        return os.path.join(self.set, name)

    def run_in_terminal(self, *command, **options):
        term = TmuxTerm(list(command), cwd=self.set, **options)
        self.addCleanup(term.close)
        return term

    def preview(self, *args):
        # From the set's parent, so that check's messages name "set/FILE".
        term = TmuxTerm([SHLTOOL, "preview", "set", *args], cwd=self.dir)
        self.addCleanup(term.close)
        return term

    def assertSameScreen(self, expected, actual):
        for y in range(1, 26):
            self.assertEqual([expected.cell(x, y) for x in range(1, 81)], [actual.cell(x, y) for x in range(1, 81)],
                             "row %d:\n%s\n%s" % (y, expected.row_text(y), actual.row_text(y)))


class NewSet(Authoring):
    def test_the_shell_runs_it_at_once(self):
        term = self.run_in_terminal(START)
        screen = term.wait_for(MENU)
        self.assertEqual(screen.row_text(5, 17, 31), "1   Quick start")
        self.assertEqual(screen.row_text(9, 17, 31), "5   Play " + GAME)
        term.send_keys("2")
        term.wait_for("Page 1 of 2")
        term.send_keys("PageDown")
        term.wait_for("Page 2 of 2")
        term.send_keys("Escape")
        term.wait_for(MENU)
        # The game's stand-in takes over and says what it is.
        term.send_keys("5")
        screen = term.wait_for(GAME + ".EXE stands in for the game")
        self.assertIn("/NODR", screen.text())
        self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(term.stty_after(), term.stty_before())


class Preview(Authoring):
    def test_shows_what_the_shell_shows(self):
        shell = self.run_in_terminal(START)
        preview = self.preview()
        self.assertSameScreen(shell.wait_for(MENU), preview.wait_for(MENU))
        for term in (shell, preview):
            term.send_keys("2")
            term.wait_for("Page 1 of 2")
            term.send_keys("PageDown")
        self.assertSameScreen(shell.wait_for("Page 2 of 2"), preview.wait_for("Page 2 of 2"))

    def test_draws_again_when_a_file_is_saved(self):
        term = self.preview()
        term.wait_for(MENU)
        menu = read(self.path("MENU.SHL"))
        # Saved by renaming a new file into place, and written over where it stands.
        write_atomically(self.path("MENU.SHL"), menu.replace(b" " + GAME.encode() + b" ", b" A NEW TITLE "))
        screen = term.wait_for("A NEW TITLE")
        self.assertIn(MENU, screen.text())
        with open(self.path("MENU.SHL"), "wb") as f:
            f.write(menu.replace(b"Quick start", b"Fast start!"))
        term.wait_for("Fast start!")
        # The background too.
        background = read(self.path("BKGND.SHL"))
        write_atomically(self.path("BKGND.SHL"), background[:7] + b"\xb2\x1e" * 2000)
        screen = term.wait_for(lambda s: s.cell(1, 2).char == "▓")
        self.assertEqual(screen.cell(80, 12).char, "▓")

    def test_a_broken_file_shows_checks_message_until_mended(self):
        term = self.preview()
        term.wait_for(MENU)
        background = read(self.path("BKGND.SHL"))
        write_atomically(self.path("BKGND.SHL"), background[:10])
        screen = term.wait_for("shorter than a full screen")
        self.assertEqual(screen.row_text(1).rstrip(), "shltool preview: the shell cannot show this screen")
        self.assertEqual(screen.row_text(3).rstrip(), "set/BKGND.SHL: 10 bytes, shorter than a full screen (a 7-byte header and 4,000")
        self.assertEqual(screen.row_text(4).rstrip(), "  bytes of screen)")
        self.assertIn("Waiting for the files to change.", screen.row_text(25))
        os.remove(self.path("BKGND.SHL"))
        term.wait_for("set/BKGND.SHL: missing")
        write_atomically(self.path("BKGND.SHL"), background)
        term.wait_for(MENU)
        # A menu without a page end would end the shell.
        menu = read(self.path("MENU.SHL"))
        write_atomically(self.path("MENU.SHL"), b"No page end\r\n")
        term.wait_for("set/MENU.SHL: ")
        write_atomically(self.path("MENU.SHL"), menu)
        term.wait_for(MENU)

    def test_other_problems_first_then_the_screen(self):
        with open(self.path("QUICK.SHL"), "wb") as f:
            f.write(b"A code the shell ^ZZ drops\r\n^EP\r\n")
        term = self.preview("QUICK.SHL")
        screen = term.wait_for("problems on this screen")
        self.assertEqual(screen.row_text(3).rstrip(), "set/QUICK.SHL:page 1:line 1: unrecognised code ^ZZ: the shell drops these three")
        term.send_keys("Enter")
        screen = term.wait_for("Press any key to continue.")
        self.assertEqual(screen.row_text(3, 5, 28), " A code the shell  drops")

    def test_page_keys_and_leaving(self):
        term = self.preview("instruct.shl")
        term.wait_for("Page 1 of 2")
        term.send_keys("PageDown")
        term.wait_for("Page 2 of 2")
        term.send_keys("Home")
        term.wait_for("Page 1 of 2")
        term.send_keys("End")
        term.wait_for("Page 2 of 2")
        term.send_keys("Up")
        term.wait_for("Page 1 of 2")
        # Opened by itself, Esc leaves; the last frame stays, the prompt goes below it.
        term.send_keys("Escape")
        self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(term.stty_after(), term.stty_before())
        self.assertFalse(term.alternate_screen())
        self.assertIn("Page 1 of 2", term.screen().text())
        self.assertTrue(term.cursor()[2])

    def test_menu_choices_and_back(self):
        term = self.preview()
        term.wait_for(MENU)
        term.send_keys("3")
        term.wait_for("PRODUCTS")
        term.send_keys("Escape")
        term.wait_for(MENU)
        term.send_keys("q")
        self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(term.stty_after(), term.stty_before())

    def test_a_screen_file_alone(self):
        os.remove(self.path("BKGND.SHL"))  # the end screen is shown without the background
        term = self.preview("ENDSCN.SCN")
        screen = term.wait_for("Thank you for playing " + GAME)
        self.assertNotIn(MENU, screen.text())
        write_atomically(self.path("ENDSCN.SCN"), b"SCREEN")
        term.wait_for("set/ENDSCN.SCN holds 6 bytes, shorter than a screen file")

    def test_resize_and_signals(self):
        term = self.preview()
        term.wait_for(MENU)
        term.resize(60, 20)
        term.wait_for(lambda s: MENU not in s.text())
        term.resize(80, 25)
        term.wait_for(MENU)
        term.kill_program(signal.SIGTERM)
        self.assertEqual(term.wait_exit(), signal_status(signal.SIGTERM))
        self.assertEqual(term.stty_after(), term.stty_before())

    def test_without_a_terminal(self):
        run = subprocess.run([SHLTOOL, "preview", self.set], capture_output=True, text=True, start_new_session=True,
                             stdin=subprocess.DEVNULL)
        self.assertEqual(run.returncode, 2)
        self.assertEqual(run.stderr, "shltool: there is no terminal: shltool preview shows the screen on the "
                                     "controlling terminal\n")


if __name__ == "__main__":
    unittest.main()
