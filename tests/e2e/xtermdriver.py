"""Drives a program in a real xterm on a virtual X display, for end-to-end tests.

A private Xvfb server runs one xterm of 80x25 cells at the top-left of its screen, with
the DejaVu Sans Mono font and no internal border, so that a cell's pixels follow from
the window's size. The program runs in it under a small shell script that records the
terminal settings (termios) before and after it and its exit code, and that runs a raw
key recorder before and after it, so that a test can compare what the same keys and
clicks send to a program before the program ran and after it ended.

The pointer and the keyboard are the X server's own, moved and pressed with xdotool
(XTEST), so xterm sees them as from a person. The screen is read back through xterm's
print-immediate action (bound to F12, which then never reaches the program): the text
of the current screen with its colours, in the form `tmux capture-pane -e` gives.
"""

import glob
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

from needs import FONT, missing_packages
from tmuxdriver import parse_cells, wait_exit, wait_for

ROWS = 25
COLS = 80

# Reads raw bytes from the terminal into a file until a "q" arrives.
RECORDER = """\
import os, sys, termios, tty
old = termios.tcgetattr(0)
tty.setraw(0)
try:
    with open(sys.argv[1], "wb") as out:
        os.write(1, b"recorder ready\\r\\n")
        while True:
            b = os.read(0, 256)
            out.write(b)
            out.flush()
            if not b or b"q" in b:
                break
finally:
    termios.tcsetattr(0, termios.TCSANOW, old)
"""


class XtermError(AssertionError):
    pass


class Xterm:
    """One Xvfb display with one xterm of rows x cols cells running one program."""

    def __init__(self, rows=ROWS, cols=COLS):
        missing = missing_packages(["Xvfb", "xterm", "xdotool", FONT])
        if missing:
            raise XtermError("the real-terminal test needs the Debian packages: " + " ".join(missing))
        self.rows, self.cols = rows, cols
        self.dir = tempfile.mkdtemp(prefix="vd-xterm-")
        self.xvfb = self.xterm = None
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(("TMUX", "DISPLAY", "XAUTH"))}
        self.env.update({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for p in (self.xterm, self.xvfb):
            if p is not None and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.xterm = self.xvfb = None
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    # --- start ------------------------------------------------------------------------
    def _start_display(self):
        # Xvfb picks a free display number and writes it to the pipe once it listens.
        r, w = os.pipe()
        with open(self.path("xvfb.log"), "w") as log:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=log)
        os.close(w)
        number = b""
        deadline = time.monotonic() + 20
        with os.fdopen(r, "rb") as pipe:
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or self.xvfb.poll() is not None:
                    raise XtermError("Xvfb did not start")
                chunk = pipe.read(1)
                if not chunk:
                    raise XtermError("Xvfb did not start")
                number += chunk
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def start(self, argv, env=None, cwd=None):
        """Starts argv in the xterm: the recorder, the program, the recorder again. env
        adds to (or, with None values, removes from) the program's environment."""
        self._start_display()
        penv = dict(self.env)
        for k, v in (env or {}).items():
            if v is None:
                penv.pop(k, None)
            else:
                penv[k] = v
        with open(self.path("recorder.py"), "w") as f:
            f.write(RECORDER)
        # Nothing of the user's X resources.
        open(self.path("Xresources"), "w").close()
        penv["XENVIRONMENT"] = self.path("Xresources")
        d = shlex.quote(self.dir)
        py = shlex.quote(sys.executable)
        script = ('stty -g > {d}/stty-before; {py} {d}/recorder.py {d}/keys-before; '
                  'echo "starting the program"; "$@"; echo $? > {d}/exit-code.tmp; '
                  'stty -g > {d}/stty-after; mv {d}/exit-code.tmp {d}/exit-code; '
                  '{py} {d}/recorder.py {d}/keys-after; exec sleep 3600').format(d=d, py=py)
        resources = ["printFileImmediate: " + self.path("dump"), "printOptsImmediate: 1",
                     "printModeImmediate: 2",
                     "VT100.translations: #override <Key>F12: print-immediate()"]
        cmd = ["xterm", "-geometry", "%dx%d+0+0" % (self.cols, self.rows), "-b", "0",
               "-fa", "DejaVu Sans Mono", "-fs", "10", "+sb"]
        for r in resources:
            cmd += ["-xrm", "XTerm*" + r]
        cmd += ["-e", "sh", "-c", script, "sh"] + list(argv)
        with open(self.path("xterm.log"), "w") as log:
            self.xterm = subprocess.Popen(cmd, env=penv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=log)
        self.window = self.xdotool("search", "--sync", "--onlyvisible", "--class", "xterm").split()[0]
        geo = dict(line.split("=", 1) for line in
                   self.xdotool("getwindowgeometry", "--shell", self.window).split())
        self.left, self.top = int(geo["X"]), int(geo["Y"])
        width, height = int(geo["WIDTH"]), int(geo["HEIGHT"])
        if width % self.cols or height % self.rows:
            raise XtermError("the window of %dx%d pixels is no grid of %dx%d cells"
                             % (width, height, self.cols, self.rows))
        self.cell_w, self.cell_h = width // self.cols, height // self.rows
        self.xdotool("windowfocus", "--sync", self.window)
        self.move(self.rows // 2, self.cols - 1)

    # --- X input ----------------------------------------------------------------------
    def xdotool(self, *args):
        r = subprocess.run(["xdotool", *args], env=self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=30)
        if r.returncode != 0:
            raise XtermError("xdotool %s failed: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
        return r.stdout.decode()

    def move(self, row, col):
        """The pointer to the middle of cell (row, col)."""
        x = self.left + col * self.cell_w + self.cell_w // 2
        y = self.top + row * self.cell_h + self.cell_h // 2
        self.xdotool("mousemove", str(x), str(y))

    def click(self, row, col, button=1, repeat=1):
        self.move(row, col)
        self.xdotool("click", "--repeat", str(repeat), "--delay", "60", str(button))

    def double_click(self, row, col):
        self.click(row, col, repeat=2)

    def down(self, button=1):
        self.xdotool("mousedown", str(button))

    def up(self, button=1):
        self.xdotool("mouseup", str(button))

    def key(self, *keys):
        """X key names: 'alt+x', 'Escape', 'F6' ..."""
        self.xdotool("key", *keys)

    def key_down(self, key):
        self.xdotool("keydown", key)

    def key_up(self, key):
        self.xdotool("keyup", key)

    # --- the screen -------------------------------------------------------------------
    def dump(self):
        """The current screen as xterm prints it: lines with SGR colour sequences."""
        for old in glob.glob(self.path("dump*")):
            os.unlink(old)
        self.key("F12")
        deadline = time.monotonic() + 10
        last = None
        while True:
            found = glob.glob(self.path("dump*"))
            if found:
                with open(found[0], "rb") as f:
                    data = f.read()
                lines = data.count(b"\n")
                # Complete once it holds every row and stopped growing.
                if lines >= self.rows and data == last:
                    break
                last = data
            if time.monotonic() > deadline:
                raise XtermError("xterm wrote no screen dump")
            time.sleep(0.05)
        text = data.decode("utf-8", errors="replace").replace("\x1b#5", "").replace("\r", "")
        return "\n".join(text.split("\n")[: self.rows])

    def cells(self):
        return parse_cells(self.dump(), self.rows, self.cols)

    def text(self):
        grid = self.cells()
        return "\n".join("".join(c.ch for c in row) for row in grid)

    def row(self, r):
        return self.text().split("\n")[r]

    def wait_for(self, what, timeout=10.0):
        """Waits until `what` (text, or a callable on the screen text) shows; returns the
        screen text."""
        return wait_for(self, what, timeout, XtermError, 0.1)

    # --- the program's end ------------------------------------------------------------
    def exit_code(self):
        try:
            with open(self.path("exit-code")) as f:
                return int(f.read().strip())
        except (FileNotFoundError, ValueError):
            return None

    def wait_exit(self, timeout=10.0):
        return wait_exit(self, timeout, XtermError)

    def tty_restored(self):
        with open(self.path("stty-before")) as a, open(self.path("stty-after")) as b:
            return a.read() == b.read()

    def recorded(self, which):
        """What the recorder before ('before') or after ('after') the program got."""
        with open(self.path("keys-" + which), "rb") as f:
            return f.read()
