"""End-to-end tests of printing: the real START on the demo set in a real terminal (tmux),
printing to the file that TEXTSHELL_PRINTER names, and the problem screen when no printer is
ready. Printing through the print service is test_cups.py's.

Needs TEXTSHELL_START (the START program), TEXTSHELL_DEMO (the built demo resource set) and
TEXTSHELL_GOLDEN (tests/golden, whose printouts the unit tests check the headless shell
against) in the environment; ctest sets them.
"""

import ctypes
import fcntl
import os
import shutil
import socket
import stat
import struct
import subprocess
import tempfile
import threading
import time
import unittest

from tmuxterm import TmuxTerm, wait_until

START = os.environ.get("TEXTSHELL_START", "")
DEMO = os.environ.get("TEXTSHELL_DEMO", "")
GOLDEN = os.environ.get("TEXTSHELL_GOLDEN", "")

F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)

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

    def shell(self, printer, env=None, file_size_blocks=None):
        """START on the copied demo set, with TEXTSHELL_PRINTER set to printer (None: unset)
        and the extra environment, waiting at the menu. The print service is one that is not
        there, so that no printer of the machine is ever used. file_size_blocks: a file-size
        limit for START, in the shell's 512-byte blocks."""
        settings = {"TEXTSHELL_PRINTER": printer, "CUPS_SERVER": os.path.join(self.dir, "no-service.sock"),
                    "CUPS_SERVERROOT": self.dir, "HOME": self.dir}
        settings.update(env or {})
        command = [START]
        if file_size_blocks is not None:
            command = ["sh", "-c", 'ulimit -f %d && exec "$0"' % file_size_blocks, START]
        term = TmuxTerm(command, cwd=self.set, env=settings)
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


    def test_a_link_to_a_file_not_made_yet(self):
        # As ">>" in a shell: the file is made where the link leads.
        os.mkdir(os.path.join(self.dir, "out"))
        target = os.path.join(self.dir, "out", "order.prn")
        link = os.path.join(self.dir, "printer")
        os.symlink(target, link)
        term = self.shell(link)
        self.choose(term, "4", OPTIONS)
        self.choose(term, "2", CONFIRM_ORDER)
        self.choose(term, "Enter", DONE)
        self.assertEqual(read(target), golden("demo_order_form"))
        self.assertTrue(os.path.islink(link))

    def test_a_file_another_job_holds_is_printed_after_that_job(self):
        # The test holds the file as another shell's job in progress does (an advisory lock):
        # the shell waits for it, then appends its whole job after the other one's.
        path = os.path.join(self.dir, "order.prn")
        with open(path, "wb") as f:
            f.write(b"other job, begun")
        other = os.open(path, os.O_WRONLY | os.O_APPEND)
        try:
            fcntl.flock(other, fcntl.LOCK_EX)
            term = self.shell(path)
            self.choose(term, "4", OPTIONS)
            self.choose(term, "2", CONFIRM_ORDER)
            term.send_keys("Enter")
            time.sleep(1.0)  # time enough to print the form many times over
            self.assertNotIn(DONE, term.screen().text())
            self.assertEqual(read(path), b"other job, begun")
            os.write(other, b" and ended\x0c")
        finally:
            os.close(other)  # the other job ends: its lock goes
        term.wait_for(DONE)
        self.assertEqual(read(path), b"other job, begun and ended\x0c" + golden("demo_order_form"))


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


class Failures(PrintingTest):
    """A job that does not arrive whole brings up the problem screen, never the done screen;
    from there the user can print again."""

    EARLIER = b"an earlier job\x0c"

    def print_manual_expecting(self, term, screen):
        self.choose(term, "4", OPTIONS)
        self.choose(term, "1", CONFIRM_MANUAL)
        return self.choose(term, "Enter", screen)

    def small_file_system(self, kilobytes):
        """A tmpfs of the given size, made for the test; None when mounting is not allowed."""
        disk = os.path.join(self.dir, "disk")
        os.mkdir(disk)
        mount = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk" % kilobytes, "tmpfs", disk],
                               capture_output=True, text=True)
        if mount.returncode != 0:
            return None
        self.addCleanup(subprocess.run, ["umount", "-l", disk], capture_output=True)
        return disk

    def test_a_full_file_system(self):
        disk = self.small_file_system(8)
        if disk is None:
            # Mounting needs root: a file-size limit makes the same failed write.
            path = os.path.join(self.dir, "manual.prn")
            with open(path, "wb") as f:
                f.write(self.EARLIER)
            term = self.shell(path, file_size_blocks=16)
            self.print_manual_expecting(term, PROBLEM)
            self.assertEqual(read(path), self.EARLIER, "the failed job was not taken back")
            return
        path = os.path.join(disk, "manual.prn")
        with open(path, "wb") as f:
            f.write(self.EARLIER)
        term = self.shell(path)
        self.print_manual_expecting(term, PROBLEM)
        # The part that fitted is taken back: the file keeps whole jobs only.
        self.assertEqual(read(path), self.EARLIER)
        # With room made, Enter on the problem screen and on the confirmation prints it whole.
        subprocess.run(["mount", "-o", "remount,size=64k", disk], check=True)
        self.choose(term, "Enter", CONFIRM_MANUAL)
        self.choose(term, "Enter", DONE)
        self.assertEqual(read(path), self.EARLIER + golden("demo_manual"))

    def test_a_file_size_limit(self):
        path = os.path.join(self.dir, "manual.prn")
        with open(path, "wb") as f:
            f.write(self.EARLIER)
        term = self.shell(path, file_size_blocks=16)  # 8 KB: less than the manual
        self.print_manual_expecting(term, PROBLEM)
        self.assertEqual(read(path), self.EARLIER)
        # Trying again fails again, and Esc on the confirmation leaves for the menu.
        self.choose(term, "Enter", CONFIRM_MANUAL)
        self.choose(term, "Enter", PROBLEM)
        self.choose(term, "Enter", CONFIRM_MANUAL)
        self.choose(term, "Escape", MENU)

    def test_a_full_device(self):
        # A node of the kernel's full device made here (character device 1, 7), never the
        # machine's own /dev/full.
        node = os.path.join(self.dir, "full")
        try:
            os.mknod(node, 0o600 | stat.S_IFCHR, os.makedev(1, 7))
            os.close(os.open(node, os.O_WRONLY))
        except PermissionError as e:
            self.fail("making and opening a device node needs root (CI runs as root): %s" % e)
        term = self.shell(node)
        self.choose(term, "4", OPTIONS)
        self.choose(term, "2", CONFIRM_ORDER)
        self.choose(term, "Enter", PROBLEM)
        self.choose(term, "Enter", CONFIRM_ORDER)
        self.choose(term, "Escape", MENU)
        self.assertTrue(stat.S_ISCHR(os.stat(node).st_mode), "the device node was replaced")


class WriterCloses:
    """Counts how often a file open for writing is closed (inotify's IN_CLOSE_WRITE): once
    per opening for writing."""

    IN_CLOSE_WRITE = 0x8
    IN_OPEN = 0x20  # watched too: inotify merges an event into the same one right before it
    IN_NONBLOCK = os.O_NONBLOCK

    def __init__(self, path):
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(self.IN_NONBLOCK)
        mask = self.IN_CLOSE_WRITE | self.IN_OPEN
        if self.fd < 0 or libc.inotify_add_watch(self.fd, os.fsencode(path), mask) < 0:
            raise OSError(ctypes.get_errno(), "inotify on " + path)

    def count(self):
        """The closes since the last call."""
        closes = 0
        while True:
            try:
                data = os.read(self.fd, 4096)
            except BlockingIOError:
                return closes
            offset = 0
            while offset < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, offset)
                closes += 1 if mask & self.IN_CLOSE_WRITE else 0
                offset += 16 + length

    def close(self):
        os.close(self.fd)


class Fifos(PrintingTest):
    """A FIFO as the printer, with each kind of reader."""

    def setUp(self):
        super().setUp()
        self.fifo = os.path.join(self.dir, "fifo")
        os.mkfifo(self.fifo)

    def small_reader(self):
        """Opens the FIFO for reading, without waiting, with the smallest pipe buffer (one
        page), so that the manual cannot be written into it whole. The caller closes it."""
        reader = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
        fcntl.fcntl(reader, F_SETPIPE_SZ, 4096)
        return reader

    def test_a_reader_that_reads_to_the_end_gets_every_job_whole(self):
        closes = WriterCloses(self.fifo)
        self.addCleanup(closes.close)
        term = self.shell(self.fifo)
        for run in range(3):
            out = os.path.join(self.dir, "out%d" % run)
            # As `cat fifo > out`: reads until the end of file, then leaves.
            reader = subprocess.Popen(["sh", "-c", 'exec cat "$0" > "$1"', self.fifo, out])
            self.addCleanup(reader.kill)
            # Only once the reader has the FIFO open is the printer ready.
            wait_until(lambda: os.path.exists(out), what="the reader")
            self.choose(term, "4", OPTIONS)
            self.choose(term, "2", CONFIRM_ORDER)
            screen = self.choose(term, "Enter", lambda s: DONE in s.text() or PROBLEM in s.text())
            if PROBLEM in screen.text():  # the reader had not opened it yet: ask again
                self.choose(term, "Enter", CONFIRM_ORDER)
                self.choose(term, "Enter", DONE)
            reader.wait(timeout=10)
            self.assertEqual(read(out), golden("demo_order_form"), "run %d" % run)
            # The check's opening is the job's: the reader sees one writer, and one end.
            self.assertEqual(closes.count(), 1, "run %d: the FIFO was opened more than once" % run)
            self.choose(term, "Space", MENU)

    def test_a_reader_that_leaves_mid_job(self):
        reader = self.small_reader()
        try:
            term = self.shell(self.fifo)
            self.print_manual(term)
            got = bytearray()

            def some():
                try:
                    got.extend(os.read(reader, 1000 - len(got)))
                except BlockingIOError:
                    pass
                return len(got) >= 1000

            wait_until(some, what="the first bytes of the manual")
        finally:
            os.close(reader)
        term.wait_for(PROBLEM)
        self.assertTrue(golden("demo_manual").startswith(bytes(got)))
        self.choose(term, "Enter", CONFIRM_MANUAL)
        self.choose(term, "Escape", MENU)

    def test_esc_stops_a_job_that_a_reader_never_reads(self):
        self.addCleanup(os.close, self.small_reader())  # open, never read
        term = self.shell(self.fifo)
        self.print_manual(term)
        # The pipe is full and the shell waits for it, under the banner; Esc still works.
        term.wait_for("Press ESC to abort")
        self.choose(term, "Escape", MENU)
        # And the shell goes on: the options come up again.
        self.choose(term, "4", OPTIONS)

    def print_manual(self, term):
        self.choose(term, "4", OPTIONS)
        self.choose(term, "1", CONFIRM_MANUAL)
        term.send_keys("Enter")


if __name__ == "__main__":
    unittest.main()
