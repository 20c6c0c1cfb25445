"""End-to-end tests of DOS programs: the real START on a copy of the demo set whose game and
end-screen viewer are DOS programs, started through Debian's DOSBox without a display (SDL's
dummy drivers) in a real terminal (tmux).

The DOS program (tests/dos/tail.asm, assembled by the build) writes the command tail it was
given, PSP offset 80h: the length byte, the text and the CR, to TAIL.OUT and ends; the
emulator closes with it. The set lies in a directory whose path holds spaces, quotes and '%'.

Needs TEXTSHELL_START, TEXTSHELL_DEMO, TEXTSHELL_TOKEN and TEXTSHELL_DOS_PROGRAMS (the
assembled programs) in the environment, and dosbox on the search path; ctest sets the first
four, scripts/deps.sh installs dosbox and nasm.
"""

import os
import shutil
import stat
import tempfile
import unittest

from tmuxterm import TmuxTerm

START = os.environ.get("TEXTSHELL_START", "")
DEMO = os.environ.get("TEXTSHELL_DEMO", "")
TOKEN = os.environ.get("TEXTSHELL_TOKEN", "")
PROGRAMS = os.environ.get("TEXTSHELL_DOS_PROGRAMS", "")

MENU = "Press number to select"
DOS_EXE = "TAILEXE.EXE"  # the program as an "MZ" .EXE
DOS_COM = "TAILCOM.EXE"  # the same program as a plain .COM image
DOSBOX_TIMEOUT = 90.0    # DOSBox starts and ends in about a second; CI machines are loaded

# A Windows program's first bytes: an "MZ" header whose pointer at 0x3C leads to "PE\0\0".
WINDOWS_EXE = b"MZ" + bytes(0x3A) + (0x40).to_bytes(4, "little") + b"PE\0\0" + bytes(64)


class DosLaunch(unittest.TestCase):
    """Each test gets its own copy of the demo set (self.set) and its own HOME for DOSBox."""

    @classmethod
    def setUpClass(cls):
        # Never a silent pass: these tests exist to run DOSBox.
        if not START or not os.path.exists(START):
            raise AssertionError("TEXTSHELL_START is not set to the built START")
        for name in (DOS_EXE, DOS_COM):
            if not os.path.exists(os.path.join(PROGRAMS, name)):
                raise AssertionError("%s was not assembled (is nasm installed? scripts/deps.sh test)" % name)
        if shutil.which("dosbox") is None:
            raise AssertionError("dosbox is not installed (scripts/deps.sh test installs it)")

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="textshell-dos-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.set = os.path.join(self.dir, "a 'quoted' \"set\" at 100% %PATH%")
        shutil.copytree(DEMO, self.set)
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)
        self.env = {"HOME": self.home, "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy",
                    "DISPLAY": None, "WAYLAND_DISPLAY": None, "TEXTSHELL_DOS": None}

    def install(self, program, as_name, mode=0o644):
        """Puts a DOS program in the set under as_name; no execute permission by default, as
        files copied from a disc often have none."""
        path = os.path.join(self.set, as_name)
        shutil.copyfile(os.path.join(PROGRAMS, program), path)
        os.chmod(path, mode)

    def shell(self, *args, rows=25, **env):
        term = TmuxTerm([START, *args], rows=rows, cwd=self.set, env=dict(self.env, **env))
        self.addCleanup(term.close)
        term.wait_for(MENU)
        return term

    def entries(self):
        return sorted(os.listdir(self.set))

    def tail(self):
        """The command tail the DOS program wrote: (its length byte, its text)."""
        with open(os.path.join(self.set, "TAIL.OUT"), "rb") as f:
            data = f.read()
        self.assertEqual(data[-1:], b"\r", data)
        self.assertEqual(len(data), data[0] + 2, data)
        return data[0], data[1:-1]

    def run_dos(self, key, *args, rows=25):
        """Runs the shell, presses key, and waits for the emulator to end; the terminal."""
        before = self.entries()
        term = self.shell(*args, rows=rows)
        term.send_keys(key)
        self.assertEqual(term.wait_exit(timeout=DOSBOX_TIMEOUT), 0, term.screen())
        # Argument text made no file: the program's own TAIL.OUT is the only new entry.
        self.assertEqual(self.entries(), sorted(before + ["TAIL.OUT"]))
        self.assertEqual(term.stty_after(), term.stty_before())
        return term

    def test_dos_game_receives_its_arguments_exactly(self):
        self.install(DOS_EXE, "LANTERN.EXE")
        args = ["one", "two  words", "%PATH%", "%HOME%x", "%1", "100%", "%%", 'say "hi', "it's",
                ";,=@^&!\\/:*?[](){}~`#$+", "\tin\tside", "caf\u00e9"]
        term = self.run_dos("5", *args, rows=40)
        length, text = self.tail()
        expected = (" " + " ".join(args + [TOKEN, "/NODR"])).encode("utf-8")
        self.assertEqual(text, expected)
        self.assertEqual(length, len(expected))
        # The menu stays on the terminal; the cursor waits, visible, on the line below it.
        screen = term.screen()
        self.assertEqual(screen.row_text(25, 5, 28), " Press number to select ")
        x, y, visible = term.cursor()
        self.assertTrue(visible)
        self.assertGreater(y, 25)

    def test_com_image_named_exe_runs_with_or_without_execute_permission(self):
        for mode in (0o755, 0o644):
            with self.subTest(mode=oct(mode)):
                self.install(DOS_COM, "LANTERN.EXE", mode)
                self.run_dos("5", "com")
                self.assertEqual(self.tail()[1], (" com %s /NODR" % TOKEN).encode())
                os.remove(os.path.join(self.set, "TAIL.OUT"))

    def test_dos_viewer_receives_its_two_arguments(self):
        self.install(DOS_EXE, "LOADSCN.EXE")
        self.run_dos("Escape", "not", "passed")
        self.assertEqual(self.tail(), (20, b" LAST.SHL ENDSCN.SCN"))

    def test_126_character_rule(self):
        # 1 + 111 characters, the token's 1 + 7 and " /NODR": 126 exactly, all of it passed.
        self.install(DOS_EXE, "LANTERN.EXE")
        long_arg = "L" * (126 - (1 + len(TOKEN)) - len(" /NODR") - 1)
        self.run_dos("5", long_arg)
        self.assertEqual(self.tail(), (126, (" %s %s /NODR" % (long_arg, TOKEN)).encode()))

    def test_a_line_past_126_characters_ends_the_launch(self):
        # One character more: the game would miss its token or /NODR, so the shell says why
        # before the hand-over instead.
        self.install(DOS_EXE, "LANTERN.EXE")
        before = self.entries()
        term = self.shell("L" * (126 - (1 + len(TOKEN)) - len(" /NODR")))
        term.send_keys("5")
        self.assertEndsWith(term, "SHELL ERROR : The arguments for LANTERN.EXE do not fit in DOS's command line "
                                  "of 126 characters.")
        self.assertEqual(self.entries(), before)

    def test_game_named_like_a_command_of_the_emulator(self):
        # DOSBox's own TYPE command would take "TYPE.EXE" for itself; the program runs all the same.
        with open(os.path.join(self.set, "NAME.SHL"), "w") as f:
            f.write("TYPE")
        self.install(DOS_EXE, "type.exe")
        self.run_dos("5", "x")
        self.assertEqual(self.tail()[1], (" x %s /NODR" % TOKEN).encode())

    def assertEndsWith(self, term, message):
        """The run ended with message at the top left of the cleared screen, exit code 0."""
        self.assertEqual(term.wait_exit(), 0)
        screen = term.screen()
        for i in range(0, len(message), 80):
            self.assertEqual(screen.row_text(1 + i // 80, 1, min(80, len(message) - i)), message[i:i + 80])
        self.assertEqual(screen.row_text(1 + (len(message) + 79) // 80).strip(), "")
        self.assertEqual(term.stty_after(), term.stty_before())
        self.assertFalse(os.path.exists(os.path.join(self.set, "TAIL.OUT")), "the DOS program ran")

    def test_arguments_that_cannot_pass_end_the_launch(self):
        self.install(DOS_EXE, "LANTERN.EXE")
        cases = [(">X.TXT", ">X.TXT"), ("a<IN.TXT", "a<IN.TXT"), ("a|MORE", "a|MORE"),
                 ('">Q.TXT"', '">Q.TXT"'), ("a\nDEL *.*", "a^JDEL *.*"), ("a\rb", "a^Mb"),
                 ("\x1b[2J", "^[[2J"), ("x\x01y", "x^Ay"), ("", "")]
        for arg, shown in cases:
            with self.subTest(arg=arg):
                before = self.entries()
                term = self.shell("first", arg)
                term.send_keys("5")
                self.assertEndsWith(term, 'SHELL ERROR : DOSBox cannot pass the argument "%s" to LANTERN.EXE '
                                          "unchanged." % shown)
                self.assertEqual(self.entries(), before)

    def test_game_named_like_a_dos_device(self):
        # DOS opens the device instead: DOSBox would wait for ever (CON, NUL, PRN, LPT1) or do
        # nothing (AUX, COM1) after the shell has gone. The shell says why and stays.
        for name in ("CON", "nul", "Prn", "LPT1", "AUX", "COM1"):
            with self.subTest(name=name):
                with open(os.path.join(self.set, "NAME.SHL"), "w") as f:
                    f.write(name)
                self.install(DOS_EXE, name + ".EXE")
                term = self.shell()
                term.send_keys("5")
                self.assertEndsWith(term, "SHELL ERROR : %s.EXE is named like a DOS device, so DOS cannot run it."
                                    % name)
                os.remove(os.path.join(self.set, name + ".EXE"))

    def test_no_emulator(self):
        self.install(DOS_EXE, "LANTERN.EXE")
        self.install(DOS_EXE, "LOADSCN.EXE")
        for key, name in (("5", "LANTERN.EXE"), ("Escape", "LOADSCN.EXE")):
            with self.subTest(key=key):
                term = self.shell(TEXTSHELL_DOS="dosbox-not-installed")
                term.send_keys(key)
                self.assertEndsWith(term, "SHELL ERROR : %s is a DOS program: install DOSBox, or name an "
                                          "emulator in TEXTSHELL_DOS." % name)

    def test_emulator_named_by_path(self):
        self.install(DOS_EXE, "LANTERN.EXE")
        self.env["TEXTSHELL_DOS"] = shutil.which("dosbox")
        self.run_dos("5")
        self.assertEqual(self.tail()[1], (" %s /NODR" % TOKEN).encode())

    def test_no_display(self):
        self.install(DOS_COM, "LANTERN.EXE", 0o755)
        term = self.shell(SDL_VIDEODRIVER=None)
        term.send_keys("5")
        self.assertEndsWith(term, "SHELL ERROR : LANTERN.EXE needs DOSBox, and DOSBox needs a graphical display.")

    def test_windows_program(self):
        for mode in (0o755, 0o644):
            with self.subTest(mode=oct(mode)):
                path = os.path.join(self.set, "LOADSCN.EXE")
                with open(path, "wb") as f:
                    f.write(WINDOWS_EXE)
                os.chmod(path, mode)
                term = self.shell()
                term.send_keys("Escape")
                self.assertEndsWith(term, "SHELL ERROR : LOADSCN.EXE is a Windows program.")

    def test_native_game_still_starts_natively(self):
        mode = os.stat(os.path.join(self.set, "LANTERN.EXE")).st_mode
        self.assertTrue(mode & stat.S_IXUSR)
        term = self.shell("native")
        term.send_keys("5")
        screen = term.wait_for("Arguments received from the shell: 3")
        self.assertIn("native", screen.text())
        # The game leaves through the end-screen viewer, the demo's own (native) one.
        term.send_keys("Escape")
        term.wait_for("The Night of Lanterns has begun")
        term.send_keys("Enter")
        term.wait_for("Thank you for spending Lantern Night")
        self.assertEqual(term.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
