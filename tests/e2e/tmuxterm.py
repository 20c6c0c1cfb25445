"""Drive a program in a real terminal: a private tmux server, one pane of a given size.

Standard library only. Typical use:

    with TmuxTerm(["../START"], cwd=demo_dir) as term:
        screen = term.wait_for(lambda s: "Press" in s.text())
        assert screen.cell(1, 1).char == "░"
        term.send_keys("Escape")
        status = term.wait_exit()

Every program runs under a small wrapper shell script that records the terminal's modes
(`stty -g`) just before the program starts and just after it ends, and the program's exit
status; afterwards the pane stays open (the wrapper sleeps) so that the last screen, the
cursor and the terminal's flags can still be read. Nothing here sleeps for a fixed time:
every wait polls with a deadline.

Screens are read with `capture-pane -p -e -N`: each cell comes back with its character and
colours (see Cell), so tests check what the terminal shows, not which bytes were sent. tmux's
capture leaves out the cells after a line's last written character, even where an erase
(ECH, EL, ED) gave them a background colour that the pane shows; so the screen is read from a
second tmux server whose pane shows the first one's through a read-only client, on a terminal
type without background-colour erase, where every cell is drawn as a character.
"""

import dataclasses
import os
import shlex
import shutil
import subprocess
import tempfile
import time

# Colours as Cell reports them: None for the terminal's default, an int 0..255 for a palette
# colour (0..7 normal, 8..15 bright, as SGR 30..37 / 90..97 select them), or an (r, g, b)
# tuple for a 24-bit colour.

ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
"""ANSI colour index (red = 1, blue = 4) to PC colour index (blue = 1, red = 4)."""

VGA_PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
"""The 16 PC text colours as (r, g, b), indexed by PC colour number."""

DEFAULT_TIMEOUT = 10.0
VIEWER_TERM = "screen-256color"  # 256 colours, no background-colour erase
POLL_INTERVAL = 0.02


def pc_colour_as_ansi(pc):
    """The palette index (0..15) that a PC colour (0..15) becomes in 16-colour mode."""
    return ANSI_TO_PC.index(pc & 7) + (8 if pc & 8 else 0)


@dataclasses.dataclass(frozen=True)
class Cell:
    """One character cell as the terminal reports it."""

    char: str = " "  # the character shown (one Unicode character)
    fg: object = None  # text colour: None, palette index or (r, g, b)
    bg: object = None  # background colour: None, palette index or (r, g, b)
    bold: bool = False
    blink: bool = False
    reverse: bool = False


class Screen:
    """A captured screen: rows of Cells, addressed 1-based as (column, row)."""

    def __init__(self, rows, width, height):
        self.rows = rows  # list of rows, each a list of `width` Cells
        self.width = width
        self.height = height

    def cell(self, x, y):
        """The Cell at column x, row y (1-based)."""
        return self.rows[y - 1][x - 1]

    def row_text(self, y, x0=1, x1=None):
        """The characters of row y (1-based), columns x0..x1 inclusive (default: to the end)."""
        x1 = self.width if x1 is None else x1
        return "".join(c.char for c in self.rows[y - 1][x0 - 1:x1])

    def text(self):
        """All rows as text, one line each, trailing blanks removed."""
        return "\n".join(self.row_text(y).rstrip() for y in range(1, self.height + 1))

    def find(self, needle):
        """(x, y) of the first occurrence of needle within a row, or None."""
        for y in range(1, self.height + 1):
            x = self.row_text(y).find(needle)
            if x >= 0:
                return (x + 1, y)
        return None

    def __str__(self):
        return self.text()


def _apply_sgr(params, state):
    """Applies one SGR parameter list (as ints) to state, a dict of Cell fields."""
    if not params:
        params = [0]
    i = 0
    while i < len(params):
        p = params[i]
        if p == 0:
            state.update(fg=None, bg=None, bold=False, blink=False, reverse=False)
        elif p == 1:
            state["bold"] = True
        elif p == 22:
            state["bold"] = False
        elif p in (5, 6):
            state["blink"] = True
        elif p == 25:
            state["blink"] = False
        elif p == 7:
            state["reverse"] = True
        elif p == 27:
            state["reverse"] = False
        elif 30 <= p <= 37:
            state["fg"] = p - 30
        elif 90 <= p <= 97:
            state["fg"] = p - 90 + 8
        elif 40 <= p <= 47:
            state["bg"] = p - 40
        elif 100 <= p <= 107:
            state["bg"] = p - 100 + 8
        elif p == 39:
            state["fg"] = None
        elif p == 49:
            state["bg"] = None
        elif p in (38, 48) and i + 1 < len(params):
            key = "fg" if p == 38 else "bg"
            if params[i + 1] == 5 and i + 2 < len(params):
                state[key] = params[i + 2]
                i += 2
            elif params[i + 1] == 2 and i + 4 < len(params):
                state[key] = tuple(params[i + 2:i + 5])
                i += 4
        i += 1


def parse_capture(text, width, height, lengths=None):
    """Turns `capture-pane -p -e` output into a Screen of width x height.

    SGR state carries over from one line to the next, as tmux writes it; rows and cells the
    capture leaves out are blank in the default colours. lengths, a list, gets the number of
    cells each row's line held.
    """
    state = dict(fg=None, bg=None, bold=False, blink=False, reverse=False)
    rows = []
    for line in text.split("\n")[:height]:
        row = []
        i = 0
        while i < len(line):
            ch = line[i]
            if ch == "\x1b" and i + 1 < len(line) and line[i + 1] == "[":
                j = i + 2
                while j < len(line) and not ("\x40" <= line[j] <= "\x7e"):
                    j += 1
                if j < len(line) and line[j] == "m":
                    body = line[i + 2:j].replace(":", ";")
                    _apply_sgr([int(p) if p.isdigit() else 0 for p in body.split(";")] if body else [], state)
                i = j + 1
                continue
            if len(row) < width:
                row.append(Cell(ch, **state))
            i += 1
        if lengths is not None:
            lengths.append(len(row))
        row += [Cell()] * (width - len(row))
        rows.append(row)
    while len(rows) < height:
        rows.append([Cell()] * width)
    return Screen(rows, width, height)


_WRAPPER = r"""#!/bin/sh
# Runs one program for tmuxterm: the terminal's modes before and after it, its exit status
# (128 + n after signal n), then keeps the pane open.
dir=$1; shift
[ -p "$dir/go" ] && read _ < "$dir/go"
trap : INT QUIT
ulimit -c 0 2>/dev/null  # no core files from the signal tests
stty -g > "$dir/stty.before" 2>/dev/null
# The program keeps the real standard error; the shell's own notes ("Terminated") go nowhere,
# so that only the program writes to the terminal.
exec 3>&2 2>/dev/null
sh -c 'exec "$@" 2>&3 3>&-' sh "$@"
echo $? > "$dir/status.part"
stty -g > "$dir/stty.after" 2>/dev/null
mv "$dir/status.part" "$dir/status"
exec sleep 1000000
"""

_counter = 0


class TmuxTerm:
    """A program running in a private tmux server, in one pane of cols x rows.

    command: the program and its arguments (a list; run without a shell).
    cwd: its working directory. env: extra environment variables for it (a value of None
    removes a variable). record: keep every byte the program writes (see recording()).
    shell: instead of a program, run an interactive bash with job control and the prompt
    "$ " (command is ignored); type into it with send_text.
    viewer: run command as it is, with no wrapper (the viewer of another TmuxTerm).
    history: how many lines scrolled off the top the pane keeps (history()); none by default.
    Use as a context manager, or call close().
    """

    def __init__(self, command=(), cols=80, rows=25, cwd=None, env=None, record=False, shell=False,
                 viewer=False, history=0):
        global _counter
        _counter += 1
        self.dir = tempfile.mkdtemp(prefix="tmuxterm-")
        self.socket = "tmuxterm-%d-%d" % (os.getpid(), _counter)
        self.cols = cols
        self.rows = rows
        self._tmux_env = dict(os.environ, LC_ALL="C.UTF-8")
        self._tmux_env.pop("TMUX", None)
        config = os.path.join(self.dir, "tmux.conf")
        with open(config, "w") as f:
            # The viewer's client gets 24-bit colour.
            f.write("set -g status off\nset -g remain-on-exit on\nset -g history-limit %d\n"
                    "set -g escape-time 0\nset -as terminal-features ',%s:RGB'\n" % (history, VIEWER_TERM))
        wrapper = os.path.join(self.dir, "run.sh")
        with open(wrapper, "w") as f:
            f.write(_WRAPPER)
        os.chmod(wrapper, 0o755)
        hold = record and not shell
        if hold:
            os.mkfifo(os.path.join(self.dir, "go"))
        program_env = dict(LC_ALL="C.UTF-8", TERM="screen", COLORTERM=None)
        program_env.update(env or {})
        env_args = ["env"] + ["-u" + k for k, v in program_env.items() if v is None] + \
            ["%s=%s" % (k, v) for k, v in program_env.items() if v is not None]
        if viewer:
            argv = list(command)
        elif shell:
            argv = env_args + ["PS1=$ ", "bash", "--norc", "--noprofile", "-i"]
        else:
            argv = env_args + [wrapper, self.dir] + list(command)
        self._started = True  # from here on, close() stops the server
        self._viewer = None  # the server that shows this one's pane, started by the first capture
        self.target = "main"
        try:
            self.tmux("-f", config, "new-session", "-d", "-x", str(cols), "-y", str(rows), "-s", self.target,
                      "-c", cwd or os.getcwd(), shlex.join(argv))
            # The window keeps the size given here (or by resize), whatever client views it.
            self.tmux("set", "-g", "window-size", "manual")
            if record:
                self.tmux("pipe-pane", "-o", "-t", self.target,
                          "cat >> " + shlex.quote(os.path.join(self.dir, "recording")))
            if hold:
                self._release()
        except BaseException:
            self.close()
            raise

    def _release(self):
        """Lets the held wrapper go on to start the program."""
        path = os.path.join(self.dir, "go")
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while True:
            try:
                fd = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError:  # ENXIO: the wrapper does not read yet
                if time.monotonic() > deadline:
                    raise AssertionError("the wrapper never started")
                time.sleep(POLL_INTERVAL)
        os.write(fd, b"\n")
        os.close(fd)

    # ---- tmux itself ----

    def tmux(self, *args):
        """Runs a tmux command on this server and returns its standard output."""
        result = subprocess.run(["tmux", "-L", self.socket] + list(args), env=self._tmux_env,
                                capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
        if result.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def display(self, fmt):
        """Expands a tmux format for the pane (for example "#{cursor_flag}")."""
        return self.tmux("display-message", "-p", "-t", self.target, fmt).rstrip("\n")

    def close(self):
        """Stops the tmux server (and with it everything in the pane) and removes its files,
        its socket included."""
        if self._viewer is not None:
            self._viewer.close()
            self._viewer = None
        if self._started:
            try:
                self.tmux("kill-server")
            except (RuntimeError, subprocess.TimeoutExpired):
                pass
            self._started = False
        socket = os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"), "tmux-%d" % os.getuid(), self.socket)
        try:
            os.unlink(socket)
        except OSError:
            pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- input ----

    def send_keys(self, *keys):
        """Sends tmux key names ("Escape", "Enter", "Up", "PageDown", "F1", "C-c", "M-x", "5")."""
        self.tmux("send-keys", "-t", self.target, *keys)

    def send_text(self, text):
        """Types text literally."""
        self.tmux("send-keys", "-t", self.target, "-l", text)

    def send_bytes(self, data):
        """Sends raw bytes to the program, exactly as given."""
        self.tmux("send-keys", "-t", self.target, "-H", *["%02x" % b for b in data])

    # ---- output ----

    def screen(self, timeout=DEFAULT_TIMEOUT):
        """The pane's screen now, with colours, as the viewer shows it once the viewer has
        caught up: every cell that tmux's own capture reports is the same in both."""
        height = int(self.display("#{pane_height}"))
        width = int(self.display("#{pane_width}"))
        if self._viewer is None:
            self._viewer = TmuxTerm(["env", "TERM=" + VIEWER_TERM, "tmux", "-L", self.socket, "attach", "-r",
                                     "-t", self.target], cols=width, rows=height, viewer=True)
        deadline = time.monotonic() + timeout
        while True:
            lengths = []
            own = parse_capture(self.tmux("capture-pane", "-p", "-e", "-N", "-t", self.target), width, height,
                                lengths)
            seen = self._viewer.capture(width, height)
            if all(own.rows[y][:n] == seen.rows[y][:n] for y, n in enumerate(lengths)):
                return seen
            if time.monotonic() > deadline:
                raise AssertionError("the viewer never showed the pane; pane:\n%s\nviewer:\n%s" % (own, seen))
            time.sleep(POLL_INTERVAL)

    def capture(self, width, height):
        """The pane as tmux's capture reports it."""
        return parse_capture(self.tmux("capture-pane", "-p", "-e", "-N", "-t", self.target), width, height)

    def wait_for(self, condition, timeout=DEFAULT_TIMEOUT):
        """Polls the screen until condition holds and returns that Screen.

        condition: a string that must appear on the screen, or a function of a Screen.
        Raises AssertionError with the last screen when the time runs out.
        """
        test = (lambda s: condition in s.text()) if isinstance(condition, str) else condition
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if test(screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError("screen never matched %r; last screen:\n%s" % (condition, screen))
            time.sleep(POLL_INTERVAL)

    def cursor(self):
        """(column, row, visible) of the terminal's cursor, 1-based."""
        x, y, flag = self.display("#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(x) + 1, int(y) + 1, flag == "1"

    def autowrap(self):
        """True when the terminal wraps at the right margin (DECAWM)."""
        return self.display("#{wrap_flag}") == "1"

    def keypad_modes(self):
        """(cursor keys, keypad): True for each in application mode (DECCKM, DECKPAM)."""
        cursor, keypad = self.display("#{keypad_cursor_flag} #{keypad_flag}").split()
        return cursor == "1", keypad == "1"

    def history(self):
        """How many lines the pane's scrollback holds (see history=)."""
        return int(self.display("#{history_size}"))

    def alternate_screen(self):
        """True when the program switched to the alternate screen."""
        return self.display("#{alternate_on}") == "1"

    def recording(self):
        """Every byte the program wrote to the terminal so far (record=True only)."""
        try:
            with open(os.path.join(self.dir, "recording"), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def resize(self, cols, rows):
        """Changes the pane's size; the program gets SIGWINCH."""
        self.tmux("resize-window", "-t", self.target, "-x", str(cols), "-y", str(rows))
        if self._viewer is not None:
            self._viewer.tmux("resize-window", "-t", self._viewer.target, "-x", str(cols), "-y", str(rows))

    # ---- the process ----

    def pane_pid(self):
        """Process id of the pane's first process (the wrapper, or bash with shell=True)."""
        return int(self.display("#{pane_pid}"))

    def program_pid(self, name=None, timeout=DEFAULT_TIMEOUT):
        """Process id of the program: the wrapper's child, or with name, the first process
        below the pane whose command name is name. Waits until it exists."""
        deadline = time.monotonic() + timeout
        root = self.pane_pid()
        while True:
            for pid in descendants(root):
                if name is None or process_name(pid) == name[:15]:
                    return pid
            if time.monotonic() > deadline:
                raise AssertionError("no program process below pane process %d" % root)
            time.sleep(POLL_INTERVAL)

    def kill_program(self, sig):
        """Sends a signal to the program."""
        os.kill(self.program_pid(), sig)

    def kill_session(self):
        """Closes the pane as closing a terminal window does: its processes get a hangup."""
        self.tmux("kill-session", "-t", self.target)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end and returns its exit status (128 + n after signal n)."""
        path = os.path.join(self.dir, "status")
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise AssertionError("program did not end; last screen:\n%s" % self.screen())
            time.sleep(POLL_INTERVAL)
        with open(path) as f:
            return int(f.read())

    def stty_before(self):
        """The terminal's modes (stty -g) just before the program started."""
        with open(os.path.join(self.dir, "stty.before")) as f:
            return f.read().strip()

    def stty_after(self):
        """The terminal's modes (stty -g) just after the program ended (after wait_exit)."""
        with open(os.path.join(self.dir, "stty.after")) as f:
            return f.read().strip()


def replay(data, cols=80, rows=25):
    """Shows bytes in a fresh terminal of cols x rows and returns the resulting Screen; for
    looking at a screen that was on the terminal only for a moment (see recording())."""
    with tempfile.NamedTemporaryFile(delete=False) as f:
        f.write(data)
        name = f.name
    try:
        with TmuxTerm(["cat", name], cols=cols, rows=rows) as term:
            term.wait_exit()
            return term.screen()
    finally:
        os.unlink(name)


def descendants(pid):
    """Process ids of every descendant of pid (from /proc), children first."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except (OSError, IndexError):
                pass
    found = []
    todo = [pid]
    while todo:
        for child in sorted(children.get(todo.pop(0), [])):
            found.append(child)
            todo.append(child)
    return found


def process_name(pid):
    """The command name of a process (at most 15 characters), or None when it is gone."""
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return None


def process_alive(pid):
    """True while the process exists and is not a zombie."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def process_cpu_ticks(pid):
    """User plus system CPU time of a process in clock ticks, or None when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError):
        return None


def wait_until(condition, timeout=DEFAULT_TIMEOUT, what="condition"):
    """Polls condition() until it is true; raises AssertionError naming `what` on time-out."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(POLL_INTERVAL)


def signal_status(sig):
    """The exit status the wrapper reports for a program ended by signal sig."""
    return 128 + int(sig)


__all__ = [
    "Cell", "Screen", "TmuxTerm", "parse_capture", "replay", "descendants", "process_name",
    "process_alive", "process_cpu_ticks", "wait_until", "signal_status", "pc_colour_as_ansi",
    "VGA_PALETTE", "ANSI_TO_PC",
]
