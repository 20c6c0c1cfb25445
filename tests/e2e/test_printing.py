"""End-to-end tests of printing: the real START on the demo set in a real terminal (tmux),
printing to the file that TEXTSHELL_PRINTER names, and the problem screen when no printer is
ready. Printing through the print service is test_cups.py's.

Needs TEXTSHELL_START (the START program), TEXTSHELL_DEMO (the built demo resource set) and
TEXTSHELL_GOLDEN (tests/golden, whose printouts the unit tests check the headless shell
against) in the environment; ctest sets them.
"""

import os
import shutil
import socket
import tempfile
import threading
import time
import unittest

from tmuxterm import TmuxTerm, wait_until

START = os.environ.get("TEXTSHELL_START", "")
DEMO = os.environ.get("TEXTSHELL_DEMO", "")
GOLDEN = os.environ.get("TEXTSHELL_GOLDEN", "")

MENU = "Press number to select"
OPTIONS = "PRINTING OPTIONS"
CONFIRM_MANUAL = "You have chosen to print out this Manual."
CONFIRM_ORDER = "You have chosen to print the Order Form."
PROBLEM = "There seems to be a problem"
DONE = "PRINTING IS DONE."


def golden(name):
    with open(os.path.join(GOLDEN, name + ".prn"), "rb") as f:
        return f.read()


def print_service_loaded(pid):
    """True when the process has the print service's library (libcups) mapped."""
    with open("/proc/%d/maps" % pid) as f:
        return any(os.path.basename(line.split()[-1]).startswith("libcups.") for line in f if "/" in line)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


class PrintingTest(unittest.TestCase):
    """Each test gets a scratch directory (self.dir) and a copy of the demo set in it."""

    def setUp(self):
        if not START or not os.path.exists(START):
            self.skipTest("TEXTSHELL_START not set")
        self.dir = tempfile.mkdtemp(prefix="textshell-print-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.set = os.path.join(self.dir, "set")
        shutil.copytree(DEMO, self.set, ignore=shutil.ignore_patterns("CMakeFiles", "*.cmake", "*.a"))

    def shell(self, printer, env=None):
        """START on the copied demo set, with TEXTSHELL_PRINTER set to printer (None: unset)
        and the extra environment, waiting at the menu. The print service is one that is not
        there, so that no printer of the machine is ever used."""
        settings = {"TEXTSHELL_PRINTER": printer, "CUPS_SERVER": os.path.join(self.dir, "no-service.sock"),
                    "CUPS_SERVERROOT": self.dir, "HOME": self.dir}
        settings.update(env or {})
        term = TmuxTerm([START], cwd=self.set, env=settings)
        self.addCleanup(term.close)
        term.wait_for(MENU)
        return term

    @staticmethod
    def choose(term, key, screen):
        term.send_keys(key)
        return term.wait_for(screen)


class ToAFile(PrintingTest):
    def test_order_form_twice_is_appended(self):
        path = os.path.join(self.dir, "order.prn")
        term = self.shell(path)
        for _ in range(2):
            self.choose(term, "4", OPTIONS)
            self.choose(term, "2", CONFIRM_ORDER)
            self.choose(term, "Enter", DONE)
            self.choose(term, "Space", MENU)
        # Exactly the bytes the headless shell prints, once for each job.
        self.assertEqual(read(path), golden("demo_order_form") * 2)
        # A file needs nothing of the print service.
        self.assertFalse(print_service_loaded(term.program_pid()))

    def test_manual_to_a_name_in_the_current_directory(self):
        term = self.shell("manual.prn")
        self.choose(term, "4", OPTIONS)
        self.choose(term, "1", CONFIRM_MANUAL)
        self.choose(term, "Enter", DONE)
        self.assertEqual(read(os.path.join(self.set, "manual.prn")), golden("demo_manual"))


class NotReady(PrintingTest):
    def check_problem_screen(self, printer):
        term = self.shell(printer)
        self.choose(term, "4", OPTIONS)
        self.choose(term, "2", CONFIRM_ORDER)
        screen = self.choose(term, "Enter", PROBLEM)
        self.assertEqual(screen.row_text(10, 26, 55), "  There seems to be a problem ")
        self.assertEqual(screen.row_text(12, 29, 51), "  starting the printer ")
        # Esc on the problem screen goes back to the confirmation, as Enter does; Esc there
        # returns to the menu.
        self.choose(term, "Escape", CONFIRM_ORDER)
        self.choose(term, "Escape", MENU)
        return term

    def test_no_print_service(self):
        # Unset or empty: the print service's default queue, here with no service at all.
        self.check_problem_screen(None)
        self.check_problem_screen("")
        self.check_problem_screen("cups:Office")

    def test_a_print_service_that_never_answers(self):
        # It takes the connection and says nothing: the shell gives up after a few seconds
        # rather than hanging, and shows the problem screen.
        path = os.path.join(self.dir, "silent.sock")
        server = socket.socket(socket.AF_UNIX)
        server.bind(path)
        server.listen(8)
        held = []

        def accept():
            while True:
                try:
                    held.append(server.accept()[0])
                except OSError:
                    return

        threading.Thread(target=accept, daemon=True).start()
        try:
            term = self.shell(None, env={"CUPS_SERVER": path})
            self.choose(term, "4", OPTIONS)
            self.choose(term, "2", CONFIRM_ORDER)
            started = time.monotonic()
            term.send_keys("Enter")
            term.wait_for(PROBLEM, timeout=30)
            self.assertLess(time.monotonic() - started, 15)
            self.assertTrue(held, "the shell never asked the print service")
        finally:
            server.close()
            for connection in held:
                connection.close()

    def test_a_file_that_cannot_be_opened(self):
        missing = os.path.join(self.dir, "no-such-folder", "order.prn")
        self.check_problem_screen(missing)
        self.assertIsNone(read(missing))

    def test_a_fifo_nobody_reads(self):
        fifo = os.path.join(self.dir, "fifo")
        os.mkfifo(fifo)
        term = self.check_problem_screen(fifo)
        # Once something reads it, it is ready, and the form arrives there.
        got = bytearray()
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            self.choose(term, "4", OPTIONS)
            self.choose(term, "2", CONFIRM_ORDER)
            term.send_keys("Enter")
            expected = golden("demo_order_form")

            def drained():
                try:
                    got.extend(os.read(reader, 65536))
                except BlockingIOError:
                    pass
                return len(got) >= len(expected)

            wait_until(drained, what="the order form in the FIFO")
            term.wait_for(DONE)
            self.assertEqual(bytes(got), expected)
        finally:
            os.close(reader)


if __name__ == "__main__":
    unittest.main()
