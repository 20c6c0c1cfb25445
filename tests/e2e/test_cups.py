"""End-to-end tests of printing through the system print service (CUPS): the real START on the
demo set in a real terminal (tmux), printing to a CUPS scheduler that the tests start
themselves.

The scheduler is private: its configuration, socket, spool, cache, state and logs live in a
temporary folder, and every client (START, lpadmin, lpstat) is pointed at its socket, so the
machine's own print service is never touched. Its queues have no driver, so a job's bytes
reach their device as sent; the device is a small backend of the test's own that stores them
in a file (the scheduler's file: devices write only what a filter produced, and a queue
without a driver has none).

Needs TEXTSHELL_START, TEXTSHELL_DEMO and TEXTSHELL_GOLDEN (see test_printing.py). Skips, with
the reason, only when the scheduler cannot be started here.
"""

import os
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from test_printing import golden, print_service_loaded, read
from tmuxterm import TmuxTerm, wait_until

START = os.environ.get("TEXTSHELL_START", "")
DEMO = os.environ.get("TEXTSHELL_DEMO", "")
DEPS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "deps.sh")

CUPSD = "/usr/sbin/cupsd"
SYSTEM_SERVER_BIN = "/usr/lib/cups"
CLIENT_TOOLS = ("lpadmin", "lpstat", "cupsenable", "cupsdisable", "cupsaccept", "cupsreject", "cancel")

MENU = "Press number to select"
OPTIONS = "PRINTING OPTIONS"
CONFIRM_MANUAL = "You have chosen to print out this Manual."
CONFIRM_ORDER = "You have chosen to print the Order Form."
PROBLEM = "There seems to be a problem"
DONE = "PRINTING IS DONE."

BACKEND = """#!/bin/sh
# Stores a job's bytes as sent in the file that the device URI names (testfile:/path).
if [ $# -eq 0 ]; then echo 'file testfile "Unknown" "Test file"'; exit 0; fi
out="${DEVICE_URI#testfile:}"
if [ $# -ge 6 ]; then cat "$6" > "$out"; else cat > "$out"; fi
"""


def transcoded(printout):
    """What the print service receives for printer bytes: code page 437's upper half as UTF-8,
    everything below it (CR, LF and form feed included) unchanged."""
    return b"".join(bytes([b]) if b < 0x80 else bytes([b]).decode("cp437").encode("utf-8") for b in printout)


def missing_tools():
    tools = [CUPSD] + [shutil.which(t) or t for t in CLIENT_TOOLS]
    return [t for t in tools if not os.path.isabs(t) or not os.access(t, os.X_OK)]


def ensure_installed():
    """Installs the scheduler and its client tools when they are missing and this is root
    (scripts/deps.sh installs only what is missing). Returns why not, or None."""
    if not missing_tools():
        return None
    if os.geteuid() != 0:
        return "the CUPS scheduler is not installed (scripts/deps.sh test installs it, as root)"
    result = subprocess.run(["bash", DEPS, "test"], capture_output=True, text=True)
    if result.returncode != 0 or missing_tools():
        return "installing the CUPS scheduler failed: " + (result.stderr or result.stdout)[-500:]
    return None


class PrivateScheduler:
    """A CUPS scheduler of our own in a temporary folder, listening only on a socket there."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="textshell-cups-")
        os.chmod(self.dir, 0o755)  # the backend runs as the scheduler's user and writes below it
        self.socket = os.path.join(self.dir, "cups.sock")
        self.out = os.path.join(self.dir, "out")
        self.home = os.path.join(self.dir, "home")
        for sub, mode in (("spool", 0o755), ("spool/tmp", 0o1777), ("cache", 0o755), ("state", 0o755),
                          ("log", 0o755), ("out", 0o1777), ("home", 0o755), ("client", 0o755),
                          ("bin", 0o755), ("bin/backend", 0o755)):
            os.makedirs(os.path.join(self.dir, sub), exist_ok=True)
            os.chmod(os.path.join(self.dir, sub), mode)
        # The system's filters and helpers, and our own backend in place of the system's.
        for sub in ("filter", "daemon", "notifier", "monitor", "driver", "cgi-bin"):
            if os.path.exists(os.path.join(SYSTEM_SERVER_BIN, sub)):
                os.symlink(os.path.join(SYSTEM_SERVER_BIN, sub), os.path.join(self.dir, "bin", sub))
        backend = os.path.join(self.dir, "bin", "backend", "testfile")
        with open(backend, "w") as f:
            f.write(BACKEND)
        os.chmod(backend, 0o755)
        with open(os.path.join(self.dir, "cupsd.conf"), "w") as f:
            f.write("Listen %s\nBrowsing No\nWebInterface No\nLogLevel debug\nDefaultAuthType None\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n"
                    "</Policy>\n" % self.socket)
        with open(os.path.join(self.dir, "cups-files.conf"), "w") as f:
            f.write("ServerRoot {d}\nServerBin {d}/bin\nRequestRoot {d}/spool\nTempDir {d}/spool/tmp\n"
                    "CacheDir {d}/cache\nStateDir {d}/state\nAccessLog {d}/log/access_log\n"
                    "ErrorLog {d}/log/error_log\nPageLog {d}/log/page_log\nFileDevice Yes\n"
                    "SystemGroup root\n".format(d=self.dir))
        self.process = None

    def client_env(self):
        """The environment that points a client at this scheduler, and at nothing of the user's
        or the system's (no lpoptions default, no client.conf)."""
        return {"CUPS_SERVER": self.socket, "CUPS_SERVERROOT": os.path.join(self.dir, "client"),
                "HOME": self.home, "LPDEST": None, "PRINTER": None}

    def start(self):
        """Starts the scheduler and waits until it answers. Returns None, or why it cannot run."""
        check = subprocess.run([CUPSD, "-t", "-c", self.conf("cupsd.conf"), "-s", self.conf("cups-files.conf")],
                               capture_output=True, text=True)
        if check.returncode != 0:
            return "the private scheduler configuration is refused: " + check.stderr.strip()
        self.process = subprocess.Popen([CUPSD, "-f", "-c", self.conf("cupsd.conf"), "-s",
                                         self.conf("cups-files.conf")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return "the scheduler ended at start: " + self.process.stderr.read().decode(errors="replace")[-500:] \
                    + self.log_tail()
            if os.path.exists(self.socket) and self.run("lpstat", "-r", check=False).returncode == 0:
                return None
            time.sleep(0.05)
        return "the scheduler did not answer within 15 s" + self.log_tail()

    def conf(self, name):
        return os.path.join(self.dir, name)

    def log_tail(self):
        log = read(os.path.join(self.dir, "log", "error_log")) or b""
        return "\n" + log.decode(errors="replace")[-1500:]

    def run(self, *command, check=True):
        env = dict(os.environ)
        for key, value in self.client_env().items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        result = subprocess.run(list(command), env=env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise AssertionError("%s failed: %s%s" % (" ".join(command), result.stderr, self.log_tail()))
        return result

    def add_queue(self, name):
        """A queue without a driver whose device stores each job in out/<name>; returns that path."""
        path = os.path.join(self.out, name)
        self.run("lpadmin", "-p", name, "-v", "testfile:" + path, "-E")
        return path

    def completed_jobs(self, queue):
        return len(self.run("lpstat", "-W", "completed", "-o", queue).stdout.splitlines())

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process is not None:
            self.process.stderr.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class Relay:
    """A relay in front of the scheduler, on a Unix socket of its own, that passes every
    connection through as it is, or, while refuse is set, closes new ones at once.

    hold_at(marker) makes it hold, from the first occurrence of marker in what a client sends,
    everything any client sends, until release(): the scheduler sees nothing more meanwhile,
    while the clients go on sending (the relay takes it all), so that a test acts at a known
    point of a job's upload. refuse=True there turns every later connection away."""

    def __init__(self, target, path):
        self.target = target
        self.path = path
        self.marker = None
        self.refuse_after = False
        self.refuse = False
        self.holding = threading.Event()   # from the marker on, nothing goes to the scheduler
        self.released = threading.Event()
        self.server = socket.socket(socket.AF_UNIX)
        self.server.bind(path)
        self.server.listen(16)
        self.connections = []
        self.closed = False
        self.accepter = threading.Thread(target=self._accept, daemon=True)
        self.accepter.start()

    def hold_at(self, marker, refuse=False):
        self.marker = marker
        self.refuse_after = refuse
        self.holding.clear()
        self.released.clear()

    def release(self):
        self.released.set()

    def close(self):
        # The accepting thread is woken and ended before its socket is closed: a thread left
        # waiting on it would take the connections of the next socket given the same number.
        self.closed = True
        self.released.set()
        with socket.socket(socket.AF_UNIX) as wake:
            try:
                wake.connect(self.path)
            except OSError:
                pass
            self.accepter.join(10)
        self.server.close()
        for connection in self.connections:
            connection.close()

    def _accept(self):
        while True:
            try:
                client = self.server.accept()[0]
            except OSError:
                return
            if self.closed:
                client.close()
                return
            if self.refuse:
                client.close()
                continue
            upstream = socket.socket(socket.AF_UNIX)
            upstream.connect(self.target)
            self.connections += [client, upstream]
            threading.Thread(target=self._pump, args=(upstream, client, False), daemon=True).start()
            threading.Thread(target=self._pump, args=(client, upstream, True), daemon=True).start()

    def _held(self, from_client):
        return from_client and self.holding.is_set() and not self.released.is_set()

    def _pump(self, source, sink, from_client):
        pending = b""
        try:
            while True:
                # A short wait, so that a hold's end is seen; the sockets themselves block
                # (a time-out on one would break sending through it too).
                data = source.recv(65536) if select.select([source], [], [], 0.05)[0] else None
                pending += data or b""
                marker = self.marker
                if from_client and marker is not None and not self.holding.is_set():
                    at = pending.find(marker)
                    if at >= 0:
                        if self.refuse_after:
                            self.refuse = True
                        self.holding.set()
                        sink.sendall(pending[:at])
                        pending = pending[at:]
                    else:
                        # The marker may yet arrive cut in two: an end that begins it stays.
                        keep = next((n for n in range(min(len(marker) - 1, len(pending)), 0, -1)
                                     if pending.endswith(marker[:n])), 0)
                        sink.sendall(pending[:len(pending) - keep])
                        pending = pending[len(pending) - keep:]
                elif not self._held(from_client):
                    sink.sendall(pending)
                    pending = b""
                if data == b"":
                    while self._held(from_client):
                        time.sleep(0.05)
                    sink.sendall(pending)
                    sink.shutdown(socket.SHUT_WR)
                    return
        except OSError:
            return


class PrintService(unittest.TestCase):
    """One scheduler for the class, with the queues Office (the default) and Other. Each test
    starts with both enabled and accepting jobs, and Office the default."""

    scheduler = None

    @classmethod
    def setUpClass(cls):
        if not START or not os.path.exists(START):
            raise unittest.SkipTest("TEXTSHELL_START not set")
        why = ensure_installed()
        if why:
            raise unittest.SkipTest(why)
        cls.scheduler = PrivateScheduler()
        why = cls.scheduler.start()
        if why:
            cls.scheduler.stop()
            raise unittest.SkipTest("the CUPS scheduler cannot start here: " + why)
        cls.office = cls.scheduler.add_queue("Office")
        cls.other = cls.scheduler.add_queue("Other")

    @classmethod
    def tearDownClass(cls):
        if cls.scheduler is not None:
            cls.scheduler.stop()

    def setUp(self):
        s = self.scheduler
        for queue in ("Office", "Other"):
            s.run("cupsenable", queue)
            s.run("cupsaccept", queue)
        s.run("lpadmin", "-d", "Office")
        for path in (self.office, self.other):
            if os.path.exists(path):
                os.unlink(path)
        self.dir = tempfile.mkdtemp(prefix="textshell-print-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.set = os.path.join(self.dir, "set")
        shutil.copytree(DEMO, self.set, ignore=shutil.ignore_patterns("CMakeFiles", "*.cmake", "*.a"))

    def shell(self, printer=None):
        """START on the demo set with this scheduler as the print service, at the menu."""
        env = self.scheduler.client_env()
        env["TEXTSHELL_PRINTER"] = printer
        term = TmuxTerm([START], cwd=self.set, env=env)
        self.addCleanup(term.close)
        term.wait_for(MENU)
        return term

    @staticmethod
    def choose(term, key, screen):
        term.send_keys(key)
        return term.wait_for(screen)

    def print_order_form(self, term):
        self.choose(term, "4", OPTIONS)
        self.choose(term, "2", CONFIRM_ORDER)
        self.choose(term, "Enter", DONE)

    def wait_for_file(self, path, expected):
        wait_until(lambda: read(path) == expected, timeout=20,
                   what="the job in %s; it holds %r%s" % (path, (read(path) or b"")[:200], self.scheduler.log_tail()))

    def check_problem_screen(self, term, confirm):
        screen = self.choose(term, "Enter", PROBLEM)
        self.assertEqual(screen.row_text(10, 26, 55), "  There seems to be a problem ")
        self.choose(term, "Enter", confirm)
        self.choose(term, "Escape", MENU)

    def test_the_order_form_reaches_the_default_queue_as_utf8_text(self):
        term = self.shell()
        self.print_order_form(term)
        expected = transcoded(golden("demo_order_form"))
        self.wait_for_file(self.office, expected)
        got = read(self.office)
        self.assertIn("\u2500".encode(), got)  # the box-drawing rule of the form's table
        self.assertIn(b"\r\n", got)
        self.assertEqual(got.count(b"\x0c"), golden("demo_order_form").count(b"\x0c"))
        self.assertIsNone(read(self.other))

    def test_the_service_library_is_loaded_when_printing_first_needs_it(self):
        term = self.shell()
        pid = term.program_pid()
        self.assertFalse(print_service_loaded(pid), "loaded at start")
        self.choose(term, "4", OPTIONS)
        self.choose(term, "2", CONFIRM_ORDER)
        self.assertFalse(print_service_loaded(pid), "loaded before the printer check")
        self.choose(term, "Enter", DONE)
        self.assertTrue(print_service_loaded(pid))
        self.wait_for_file(self.office, transcoded(golden("demo_order_form")))

    def test_the_manual_is_one_job(self):
        before = self.scheduler.completed_jobs("Office")
        term = self.shell("")  # empty counts as unset
        self.choose(term, "4", OPTIONS)
        self.choose(term, "1", CONFIRM_MANUAL)
        self.choose(term, "Enter", DONE)
        self.wait_for_file(self.office, transcoded(golden("demo_manual")))
        self.assertEqual(self.scheduler.completed_jobs("Office"), before + 1)

    def test_a_job_the_queue_refuses_gives_the_problem_screen(self):
        # A queue with a quota of one kilobyte a day: the first job is taken, the next refused
        # ("Quota limit reached") when the shell asks to create it.
        path = self.scheduler.add_queue("Quota")
        self.scheduler.run("lpadmin", "-p", "Quota", "-o", "job-quota-period=86400", "-o", "job-k-limit=1")
        self.addCleanup(self.scheduler.run, "lpadmin", "-x", "Quota")
        term = self.shell("cups:Quota")
        self.print_order_form(term)
        self.wait_for_file(path, transcoded(golden("demo_order_form")))
        wait_until(lambda: self.scheduler.completed_jobs("Quota") == 1, timeout=20, what="the first job's end")
        self.choose(term, "Space", MENU)
        self.choose(term, "4", OPTIONS)
        self.choose(term, "2", CONFIRM_ORDER)
        # The queue itself is ready, so the user may try again, and is refused again.
        self.check_problem_screen(term, CONFIRM_ORDER)
        self.choose(term, "4", OPTIONS)
        self.choose(term, "2", CONFIRM_ORDER)
        self.check_problem_screen(term, CONFIRM_ORDER)
        self.assertEqual(self.scheduler.completed_jobs("Quota"), 1)

    def test_a_named_queue(self):
        term = self.shell("cups:Other")
        self.print_order_form(term)
        self.wait_for_file(self.other, transcoded(golden("demo_order_form")))
        self.assertIsNone(read(self.office))

    def test_a_stopped_queue_gives_the_problem_screen(self):
        self.scheduler.run("cupsdisable", "Office")
        term = self.shell()
        self.choose(term, "4", OPTIONS)
        self.choose(term, "2", CONFIRM_ORDER)
        self.check_problem_screen(term, CONFIRM_ORDER)
        # Started again, the same session prints.
        self.scheduler.run("cupsenable", "Office")
        self.print_order_form(term)
        self.wait_for_file(self.office, transcoded(golden("demo_order_form")))

    def test_a_queue_rejecting_jobs_gives_the_problem_screen(self):
        self.scheduler.run("cupsreject", "Office")
        term = self.shell()
        self.choose(term, "4", OPTIONS)
        self.choose(term, "1", CONFIRM_MANUAL)
        self.check_problem_screen(term, CONFIRM_MANUAL)

    def test_no_default_queue_gives_the_problem_screen(self):
        # Making a queue the default and deleting it leaves the scheduler without a default.
        self.scheduler.add_queue("Gone")
        self.scheduler.run("lpadmin", "-d", "Gone")
        self.scheduler.run("lpadmin", "-x", "Gone")
        term = self.shell()
        self.choose(term, "4", OPTIONS)
        self.choose(term, "2", CONFIRM_ORDER)
        self.check_problem_screen(term, CONFIRM_ORDER)

    def relayed_shell(self, marker, refuse=False):
        """START printing through a relay that holds the manual's upload from marker on (and
        turns later connections away, with refuse); the relay and the terminal."""
        relay = Relay(self.scheduler.socket, os.path.join(self.dir, "relay.sock"))
        self.addCleanup(relay.close)
        relay.hold_at(marker, refuse)
        env = self.scheduler.client_env()
        env["CUPS_SERVER"] = relay.path
        env["TEXTSHELL_PRINTER"] = None
        term = TmuxTerm([START], cwd=self.set, env=env)
        self.addCleanup(term.close)
        term.wait_for(MENU)
        self.choose(term, "4", OPTIONS)
        self.choose(term, "1", CONFIRM_MANUAL)
        term.send_keys("Enter")
        self.assertTrue(relay.holding.wait(30), "the manual's upload never reached the marker")
        return relay, term

    def active_jobs(self):
        return self.scheduler.run("lpstat", "-W", "not-completed", "-o", "Office").stdout.splitlines()

    def test_a_job_the_scheduler_stalls_on_is_cancelled_not_printed_in_part(self):
        # The scheduler stops for 8 s with the manual half uploaded; the relay keeps what the
        # shell sends meanwhile, as a connection's buffers would, and hands it on once the
        # scheduler goes on. The shell cannot know how much of the job would print: it shows
        # the problem screen, and the job is cancelled, so that nothing of it prints.
        relay, term = self.relayed_shell(b"Stuck?")
        cupsd = self.scheduler.process.pid
        os.kill(cupsd, signal.SIGSTOP)
        try:
            time.sleep(8)
        finally:
            os.kill(cupsd, signal.SIGCONT)
            relay.release()
        screen = term.wait_for(PROBLEM, timeout=30)
        self.assertNotIn(DONE, screen.text())
        wait_until(lambda: not self.active_jobs(), timeout=20,
                   what="the job's end; still: %r%s" % (self.active_jobs(), self.scheduler.log_tail()))
        time.sleep(2)  # a printed part would have reached the device by now
        self.assertIsNone(read(self.office), "a part of the cancelled job was printed")
        # The user may print again, and the next job prints whole.
        self.choose(term, "Enter", CONFIRM_MANUAL)
        relay.hold_at(None)
        self.choose(term, "Enter", DONE)
        self.wait_for_file(self.office, transcoded(golden("demo_manual")))

    def test_a_cancel_the_scheduler_never_got_is_made_before_the_next_job(self):
        # The scheduler cannot be reached once the document is half sent (the relay turns
        # every new connection away): the job, its document never ended, does not print, and
        # the shell cancels it as soon as it can reach the scheduler again.
        relay, term = self.relayed_shell(b"Stuck?", refuse=True)
        relay.release()
        term.wait_for(PROBLEM, timeout=30)
        wait_until(lambda: len(self.active_jobs()) == 1, what="the failed job waiting")
        time.sleep(2)
        self.assertIsNone(read(self.office), "a part of the failed job was printed")
        self.assertEqual(len(self.active_jobs()), 1, "the failed job is waiting, unprinted")
        relay.refuse = False
        relay.hold_at(None)
        self.choose(term, "Enter", CONFIRM_MANUAL)
        self.choose(term, "Enter", DONE)
        self.wait_for_file(self.office, transcoded(golden("demo_manual")))
        wait_until(lambda: not self.active_jobs(), timeout=20, what="the failed job cancelled")

    def test_a_job_cancelled_during_its_upload_is_not_reported_done(self):
        # An administrator cancels the job while the shell is still sending it; the scheduler
        # goes on accepting the document, so only the job's state tells.
        relay, term = self.relayed_shell(b"Stuck?")
        self.scheduler.run("cancel", "-a", "Office")
        relay.release()
        screen = term.wait_for(lambda s: PROBLEM in s.text() or DONE in s.text(), timeout=30)
        self.assertIn(PROBLEM, screen.text())
        self.assertIsNone(read(self.office))

    def test_a_queue_that_does_not_exist_gives_the_problem_screen(self):
        term = self.shell("cups:Nowhere")
        self.choose(term, "4", OPTIONS)
        self.choose(term, "2", CONFIRM_ORDER)
        self.check_problem_screen(term, CONFIRM_ORDER)


if __name__ == "__main__":
    unittest.main()
