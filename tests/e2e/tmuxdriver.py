"""Drives a program in tmux for end-to-end tests.

The program runs in a detached session of a private tmux server (its own socket in a
temporary directory), in a pane of exactly 80x25 cells with TERM=tmux-256color and a
UTF-8 locale. A test sends keys, raw bytes and SGR mouse reports, waits for text on the
screen, reads the screen as text or as cells with their attribute bytes, and waits for
the program's exit code.

Only the Python standard library is used.
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time

ROWS = 25
COLS = 80

_CONF = """\
set -g default-terminal tmux-256color
set -g status off
set -g remain-on-exit on
set -g default-size {cols}x{rows}
set -s escape-time 0
set -g history-limit 1000
"""

# ANSI colour numbers (red and blue swapped) back to the BIOS colour order.
_ANSI_TO_BIOS = [0, 4, 2, 6, 1, 5, 3, 7]


class Cell:
    """One screen cell as tmux shows it."""

    __slots__ = ("ch", "fg", "bg", "bold", "blink", "reverse")

    def __init__(self, ch=" ", fg=None, bg=None, bold=False, blink=False, reverse=False):
        self.ch = ch
        self.fg = fg  # 0-15 in BIOS order, None for the terminal's default
        self.bg = bg
        self.bold = bold
        self.blink = blink
        self.reverse = reverse

    @property
    def attr(self):
        """The attribute byte this cell shows (default colours read as 0x07)."""
        fg = 7 if self.fg is None else self.fg
        bg = 0 if self.bg is None else self.bg
        if self.bold and fg < 8:
            fg += 8
        if self.reverse:
            fg, bg = bg, fg
        return (fg & 0x0F) | ((bg & 0x07) << 4) | (0x80 if self.blink else 0)

    def __repr__(self):
        return "Cell(%r, attr=0x%02X)" % (self.ch, self.attr)


def _colour(n):
    """A 256-colour index as a BIOS colour (only the 16 basic ones map)."""
    if n < 8:
        return _ANSI_TO_BIOS[n]
    if n < 16:
        return 8 + _ANSI_TO_BIOS[n - 8]
    return None


def parse_cells(text, rows=ROWS, cols=COLS):
    """Parses `capture-pane -e -p` output into a grid of Cells (rows x cols)."""
    grid = [[Cell() for _ in range(cols)] for _ in range(rows)]
    state = Cell()
    lines = text.split("\n")
    for r in range(min(rows, len(lines))):
        line = lines[r]
        c = 0
        i = 0
        while i < len(line):
            if line[i] == "\x1b":
                m = re.match(r"\x1b\[([0-9;:]*)m", line[i:])
                if not m:
                    # other escapes (e.g. OSC hyperlinks) carry no cell attributes
                    m2 = re.match(r"\x1b\][^\x07\x1b]*(\x07|\x1b\\)", line[i:])
                    i += len(m2.group(0)) if m2 else 1
                    continue
                _apply_sgr(state, m.group(1))
                i += len(m.group(0))
                continue
            if c < cols:
                grid[r][c] = Cell(line[i], state.fg, state.bg, state.bold, state.blink, state.reverse)
            c += 1
            i += 1
        # tmux leaves out trailing cells that hold nothing; they show the current state
        while c < cols:
            grid[r][c] = Cell(" ", state.fg, state.bg, state.bold, state.blink, state.reverse)
            c += 1
    return grid


def _apply_sgr(state, params):
    vals = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(vals):
        v = vals[i]
        if v == 0:
            state.fg = state.bg = None
            state.bold = state.blink = state.reverse = False
        elif v == 1:
            state.bold = True
        elif v == 22:
            state.bold = False
        elif v == 5:
            state.blink = True
        elif v == 25:
            state.blink = False
        elif v == 7:
            state.reverse = True
        elif v == 27:
            state.reverse = False
        elif 30 <= v <= 37:
            state.fg = _ANSI_TO_BIOS[v - 30]
        elif 90 <= v <= 97:
            state.fg = 8 + _ANSI_TO_BIOS[v - 90]
        elif v == 39:
            state.fg = None
        elif 40 <= v <= 47:
            state.bg = _ANSI_TO_BIOS[v - 40]
        elif 100 <= v <= 107:
            state.bg = 8 + _ANSI_TO_BIOS[v - 100]
        elif v == 49:
            state.bg = None
        elif v in (38, 48) and i + 1 < len(vals):
            if vals[i + 1] == 5 and i + 2 < len(vals):
                col = _colour(vals[i + 2])
                i += 2
            elif vals[i + 1] == 2 and i + 4 < len(vals):
                col = None
                i += 4
            else:
                col = None
            if v == 38:
                state.fg = col
            else:
                state.bg = col
        i += 1


class TmuxError(AssertionError):
    pass


# Waits shared by the drivers: `screen` has text() and exit_code().
def wait_for(screen, what, timeout, error, pause):
    if isinstance(what, str):
        pred = lambda s: what in s
    elif hasattr(what, "search"):
        pred = lambda s: what.search(s) is not None
    else:
        pred = what
    deadline = time.monotonic() + timeout
    while True:
        text = screen.text()
        if pred(text):
            return text
        if time.monotonic() >= deadline:
            raise error("timed out waiting for %r; screen:\n%s" % (what, text))
        time.sleep(pause)


def wait_exit(screen, timeout, error):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        code = screen.exit_code()
        if code is not None:
            return code
        time.sleep(0.05)
    raise error("program did not exit within %.1f s; screen:\n%s" % (timeout, screen.text()))


class Tmux:
    """A private tmux server with one 80x25 session running one program."""

    def __init__(self, rows=ROWS, cols=COLS):
        if shutil.which("tmux") is None:
            raise TmuxError("tmux is not installed (Debian package tmux)")
        self.rows = rows
        self.cols = cols
        self.dir = tempfile.mkdtemp(prefix="vd-tmux-")
        self.socket = os.path.join(self.dir, "socket")
        self.conf = os.path.join(self.dir, "tmux.conf")
        self.exit_file = os.path.join(self.dir, "exit-code")
        with open(self.conf, "w") as f:
            f.write(_CONF.format(rows=rows, cols=cols))
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("TMUX")}
        self.env.update({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        self.started = False

    # --- plumbing ---------------------------------------------------------------------
    def tmux(self, *args, check=True):
        r = subprocess.run(["tmux", "-S", self.socket, "-f", self.conf, *args],
                           env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=30)
        if check and r.returncode != 0:
            raise TmuxError("tmux %s failed: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
        return r.stdout.decode("utf-8", errors="replace")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.started:
            self.tmux("kill-server", check=False)
            self.started = False
        shutil.rmtree(self.dir, ignore_errors=True)

    # --- the program ------------------------------------------------------------------
    def start(self, argv, env=None, cwd=None):
        """Starts argv in the pane. env adds to (or, with None values, removes from) the
        environment: TERM=tmux-256color and LANG=C.UTF-8 unless given."""
        penv = {"TERM": "tmux-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        unset = []
        for k, v in (env or {}).items():
            if v is None:
                unset.append(k)
                penv.pop(k, None)
            else:
                penv[k] = v
        cmd = ["env"] + ["-u" + k for k in unset] + ["%s=%s" % kv for kv in penv.items()]
        # The shell records the terminal settings around the program and its exit code,
        # then stays (so that tmux keeps the pane's modes as the program left them). It
        # outlives a Ctrl+C that reaches its process group (a trap, unlike an ignored
        # signal, is not passed on to the program).
        script = ('trap : INT QUIT; stty -g > {d}/stty-before; "$@"; echo $? > {d}/exit-code.tmp; '
                  'stty -g > {d}/stty-after; mv {d}/exit-code.tmp {d}/exit-code; '
                  'exec sleep 3600').format(d=shlex.quote(self.dir))
        cmd += ["sh", "-c", script, "sh"] + list(argv)
        line = shlex.join(cmd)
        if cwd:
            line = "cd %s && %s" % (shlex.quote(cwd), line)
        self.tmux("new-session", "-d", "-s", "vd", "-x", str(self.cols), "-y", str(self.rows), line)
        self.started = True
        # Fixed size from now on (in the configuration file this option upsets tmux 3.3).
        self.tmux("set-option", "-g", "window-size", "manual")
        size = self.display("#{window_width}x#{window_height}")
        if size != "%dx%d" % (self.cols, self.rows):
            raise TmuxError("pane is %s, not %dx%d" % (size, self.cols, self.rows))

    def resize(self, cols, rows):
        """Resizes the pane's window (the program gets SIGWINCH)."""
        self.tmux("resize-window", "-t", "vd", "-x", str(cols), "-y", str(rows))

    def program_pid(self):
        """The pid of the program (the child of the pane's shell), None once it ended."""
        shell = self.display("#{pane_pid}")
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
            except OSError:
                continue
            fields = stat[stat.rfind(")") + 2:].split()
            if fields[1] == shell and fields[0] != "Z":
                return int(entry)
        return None

    def display(self, fmt):
        """A tmux format evaluated for the pane (e.g. '#{cursor_x}')."""
        return self.tmux("display-message", "-p", "-t", "vd", fmt).strip()

    def exit_code(self):
        """The program's exit code, or None while it runs."""
        try:
            with open(self.exit_file) as f:
                text = f.read().strip()
        except FileNotFoundError:
            return None
        return int(text) if text else None

    def tty_restored(self):
        """True when the program left the terminal settings (termios) as it found them."""
        with open(os.path.join(self.dir, "stty-before")) as a, open(os.path.join(self.dir, "stty-after")) as b:
            return a.read() == b.read()

    def wait_exit(self, timeout=10.0):
        return wait_exit(self, timeout, TmuxError)

    # --- input --------------------------------------------------------------------------
    def keys(self, *names):
        """tmux key names: 'Enter', 'Escape', 'Down', 'M-x', 'F1', 'a' ..."""
        self.tmux("send-keys", "-t", "vd", *names)

    def literal(self, text):
        self.tmux("send-keys", "-t", "vd", "-l", text)

    def send_bytes(self, data):
        """Raw bytes to the program, exactly as given."""
        if isinstance(data, str):
            data = data.encode()
        if data:
            self.tmux("send-keys", "-t", "vd", "-H", *["%02x" % b for b in data])

    @staticmethod
    def sgr_mouse(kind, row, col, button="left", ctrl=False, shift=False, alt=False):
        """An SGR 1006 report. kind: 'press', 'release' or 'move'; row, col 0-based."""
        cb = {"left": 0, "middle": 1, "right": 2, None: 3}[button]
        if kind == "move":
            cb = 32 + (3 if button is None else cb)
        cb += (4 if shift else 0) + (8 if alt else 0) + (16 if ctrl else 0)
        final = "m" if kind == "release" else "M"
        return "\x1b[<%d;%d;%d%s" % (cb, col + 1, row + 1, final)

    def mouse(self, kind, row, col, button="left", **mods):
        # tmux passes mouse reports on only when the program asked for them, so they
        # go as raw bytes.
        self.send_bytes(self.sgr_mouse(kind, row, col, button, **mods))

    def move(self, row, col):
        self.mouse("move", row, col, None)

    def click(self, row, col, button="left", **mods):
        self.send_bytes(self.sgr_mouse("press", row, col, button, **mods) +
                        self.sgr_mouse("release", row, col, button, **mods))

    # --- output -------------------------------------------------------------------------
    def text(self):
        """The screen as rows x cols text."""
        out = self.tmux("capture-pane", "-p", "-N", "-t", "vd")
        lines = out.split("\n")[: self.rows]
        lines += [""] * (self.rows - len(lines))
        return "\n".join(l.ljust(self.cols)[: self.cols] for l in lines)

    def row(self, r):
        return self.text().split("\n")[r]

    def cells(self):
        """The screen as a grid of Cells with characters and attributes."""
        return parse_cells(self.tmux("capture-pane", "-e", "-p", "-N", "-t", "vd"), self.rows, self.cols)

    def cell(self, row, col):
        return self.cells()[row][col]

    def cursor(self):
        """(row, col, visible) of the terminal cursor."""
        x, y, flag = self.display("#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(y), int(x), flag == "1"

    def modes(self):
        """The pane's terminal modes as tmux keeps them."""
        names = ["alternate_on", "cursor_flag", "keypad_flag", "keypad_cursor_flag",
                 "mouse_any_flag", "mouse_button_flag", "mouse_standard_flag",
                 "mouse_all_flag", "mouse_sgr_flag"]
        vals = self.display(",".join("#{%s}" % n for n in names)).split(",")
        return {n: v == "1" for n, v in zip(names, vals)}

    def wait_for(self, what, timeout=10.0):
        """Waits until `what` (text, compiled regex, or a callable on the screen text)
        shows; returns the screen text."""
        return wait_for(self, what, timeout, TmuxError, 0.05)

    def wait_cell(self, row, col, pred, timeout=10.0):
        """Waits until pred(cell) holds for one cell; returns the cell."""
        deadline = time.monotonic() + timeout
        while True:
            c = self.cell(row, col)
            if pred(c):
                return c
            if time.monotonic() >= deadline:
                raise TmuxError("timed out waiting at row %d col %d: %r; screen:\n%s"
                                % (row, col, c, self.text()))
            time.sleep(0.05)

    def settle(self, quiet=0.3, timeout=10.0):
        """Waits until the screen stops changing for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last = self.tmux("capture-pane", "-e", "-p", "-N", "-t", "vd")
        since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.tmux("capture-pane", "-e", "-p", "-N", "-t", "vd")
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return
        raise TmuxError("screen kept changing")
