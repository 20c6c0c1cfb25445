"""End-to-end tests of the menu loop: the real START on the demo set in a real terminal (tmux),
reading a document, starting the game with the user's arguments and leaving through the
end-screen viewer.

Needs TEXTSHELL_START, TEXTSHELL_DEMO (the built demo set) and TEXTSHELL_TOKEN (the launch
token of the build) in the environment; ctest sets them.
"""

import os
import shutil
import tempfile
import unittest

from tmuxterm import TmuxTerm, pc_colour_as_ansi

START = os.environ.get("TEXTSHELL_START", "")
DEMO = os.environ.get("TEXTSHELL_DEMO", "")
TOKEN = os.environ.get("TEXTSHELL_TOKEN", "")

MENU = "Press number to select"

# Writes the program's argv, one NUL-ended entry each, to argv.out, then ends.
RECORDER = "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > argv.out\n"


class DemoMenu(unittest.TestCase):
    """Each test gets its own copy of the demo set (self.set)."""

    def setUp(self):
        if not START or not os.path.exists(START):
            self.skipTest("TEXTSHELL_START not set")
        self.dir = tempfile.mkdtemp(prefix="textshell-menu-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.set = os.path.join(self.dir, "set")
        shutil.copytree(DEMO, self.set)

    def shell(self, *args):
        term = TmuxTerm([START, *args], cwd=self.set)
        self.addCleanup(term.close)
        term.wait_for(MENU)
        return term

    def replace_with_recorder(self, name):
        path = os.path.join(self.set, name)
        with open(path, "w") as f:
            f.write(RECORDER)
        os.chmod(path, 0o755)

    def recorded_argv(self):
        with open(os.path.join(self.set, "argv.out"), "rb") as f:
            return f.read().split(b"\0")[:-1]

    def assertCellColours(self, screen, x, y, fg, bg):
        cell = screen.cell(x, y)
        self.assertEqual((cell.fg, cell.bg), (pc_colour_as_ansi(fg), pc_colour_as_ansi(bg)),
                         "cell %d,%d %r" % (x, y, cell))

    def test_document_paged_down_and_up_then_back_to_the_menu(self):
        term = self.shell()
        screen = term.screen()
        self.assertEqual(screen.row_text(25, 5, 28), " Press number to select ")
        self.assertCellColours(screen, 6, 25, 15, 4)  # white on red footer
        x, y = screen.find("Instructions")
        self.assertCellColours(screen, x, y, 0, 7)  # the window: black on light grey

        term.send_keys("2")
        screen = term.wait_for("Page 1 of 6")
        self.assertEqual(screen.find("Page 1 of 6"), (35, 25))
        self.assertCellColours(screen, 35, 25, 14, 4)  # the page line: yellow on red
        self.assertEqual(screen.row_text(25, 5, 23), " ARROWS & PAGE keys")
        term.send_keys("PageDown")
        screen = term.wait_for("Page 2 of 6")
        self.assertIn("THE COURTYARD", screen.text())
        term.send_keys("Down")
        term.wait_for("Page 3 of 6")
        term.send_keys("Up")
        term.send_keys("PageUp")
        screen = term.wait_for("Page 1 of 6")
        self.assertNotIn("THE COURTYARD", screen.text())
        term.send_keys("Escape")
        screen = term.wait_for(MENU)
        self.assertNotIn("Page", screen.row_text(25))

    def test_game_receives_the_arguments_the_token_and_nodr(self):
        term = self.shell("alpha", "beta")
        term.send_keys("5")
        screen = term.wait_for("Arguments received from the shell: 4")
        for row, arg in enumerate(["alpha", "beta", TOKEN, "/NODR"], start=11):
            self.assertEqual(screen.row_text(row, 5, 10 + len(arg)), "%4d  %s" % (row - 10, arg))
        self.assertIn("Launch check passed", screen.text())
        # Leaving the game hands over to the end-screen viewer, as the shell's Esc does.
        term.send_keys("Escape")
        term.wait_for("The Night of Lanterns has begun")
        term.send_keys("Enter")
        screen = term.wait_for("Thank you for spending Lantern Night")
        self.assertEqual(screen.row_text(24, 1, 13), "Thank you for")
        self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(term.stty_after(), term.stty_before())

    def test_game_without_a_viewer_thanks_the_player(self):
        os.remove(os.path.join(self.set, "LOADSCN.EXE"))
        term = self.shell()
        term.send_keys("5")
        term.wait_for("Launch check passed")
        term.send_keys("Escape")
        screen = term.wait_for("Thank you for playing Lantern Night")
        self.assertEqual(screen.row_text(1, 1, 35), "Thank you for playing Lantern Night")
        self.assertEqual(term.wait_exit(), 0)

    def test_exact_argument_vectors(self):
        self.replace_with_recorder("LANTERN.EXE")
        term = self.shell("one", "two words")
        term.send_keys("5")
        self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(self.recorded_argv(), [b"LANTERN.EXE", b"one", b"two words", TOKEN.encode(), b"/NODR"])
        # The menu stays on the screen when the game starts; the terminal's modes are back.
        self.assertIn(MENU, term.screen().text())
        self.assertEqual(term.stty_after(), term.stty_before())

        self.replace_with_recorder("LOADSCN.EXE")
        term = self.shell("one", "two words")
        term.send_keys("Escape")
        self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(self.recorded_argv(), [b"LOADSCN.EXE", b"LAST.SHL", b"ENDSCN.SCN"])

    def test_escape_shows_the_end_screen(self):
        term = self.shell()
        term.send_keys("Escape")
        term.wait_for(lambda s: MENU not in s.text())
        term.send_keys("Enter")
        screen = term.wait_for("Thank you for spending Lantern Night")
        self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(term.stty_after(), term.stty_before())
        self.assertTrue(term.cursor()[2])

    def test_missing_game_ends_with_the_message(self):
        os.remove(os.path.join(self.set, "LANTERN.EXE"))
        term = self.shell()
        term.send_keys("5")
        screen = term.wait_for("SHELL ERROR")
        self.assertEqual(screen.row_text(1, 1, 46), "SHELL ERROR : Couldn't find executable LANTERN.EXE"[:46])
        self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(term.stty_after(), term.stty_before())


if __name__ == "__main__":
    unittest.main()
