"""Run a program in a VTE terminal (the widget of GNOME Terminal, LXTerminal, Tilix) on the X
display that DISPLAY names, type into it and report what it shows and what its scrollback
holds. Run by test_x11.py with a Python that has PyGObject and VTE's introspection data
(Debian: python3-gi, gir1.2-vte-2.91).

Usage: vteterm.py COLS ROWS CWD PLAN -- PROGRAM [ARG...]

PLAN is a JSON list of [keys, text] steps: the keys (a string, sent as typed) go to the
program, then the step waits until the screen shows the text. One JSON line is printed per
step reached: {"step": i, "scrollback": lines, "screen": text}; when a step's text never
shows, {"timeout": i, "screen": text} and the exit status is 1.
"""

import json
import os
import sys
import time

ARGV = list(sys.argv)  # before GTK takes out what it thinks its own

import gi  # noqa: E402

gi.require_version("Gtk", "3.0")
gi.require_version("Vte", "2.91")
from gi.repository import GLib, Gtk, Vte  # noqa: E402

STEP_TIMEOUT = 20.0
POLL_MS = 20


def main():
    cols, rows, cwd, plan = int(ARGV[1]), int(ARGV[2]), ARGV[3], json.loads(ARGV[4])
    argv = ARGV[ARGV.index("--") + 1:]
    terminal = Vte.Terminal()
    terminal.set_size(cols, rows)
    terminal.set_scrollback_lines(1000)
    window = Gtk.Window()
    window.add(terminal)
    window.show_all()
    env = ["%s=%s" % (k, v) for k, v in os.environ.items() if k not in ("TERM", "COLORTERM", "COLUMNS", "LINES")]
    terminal.spawn_async(Vte.PtyFlags.DEFAULT, cwd, argv, env, GLib.SpawnFlags.DEFAULT, None, None, -1, None,
                         None, None)
    state = {"step": 0, "since": time.monotonic(), "status": 0, "sent": False}

    def scrollback():
        adjustment = terminal.get_vadjustment()
        return int(adjustment.get_upper() - adjustment.get_lower() - adjustment.get_page_size())

    def screen():
        top = int(terminal.get_vadjustment().get_value())
        text = terminal.get_text_range(top, 0, top + rows - 1, cols - 1, None)
        return text[0] if isinstance(text, tuple) else text or ""

    def tick():
        step = state["step"]
        if step >= len(plan):
            Gtk.main_quit()
            return False
        keys, wanted = plan[step]
        if not state["sent"]:
            if keys:
                terminal.feed_child(keys.encode())
            state["sent"] = True
            state["since"] = time.monotonic()
        shown = screen()
        if wanted in shown:
            print(json.dumps({"step": step, "scrollback": scrollback(), "screen": shown}), flush=True)
            state["step"] += 1
            state["sent"] = False
        elif time.monotonic() - state["since"] > STEP_TIMEOUT:
            print(json.dumps({"timeout": step, "screen": shown}), flush=True)
            state["status"] = 1
            Gtk.main_quit()
            return False
        return True

    GLib.timeout_add(POLL_MS, tick)
    Gtk.main()
    sys.exit(state["status"])


if __name__ == "__main__":
    main()
