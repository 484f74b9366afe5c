"""What an end-to-end test of the built programs needs around them: a temporary data
directory holding the default settings, a temporary C: drive, and the environment that
points Vardeck at both; a double click, the cell of a window's entry, and the children of
a process by name."""

import os
import re
import shutil
import tempfile

BIN = os.environ.get("VARDECK_BIN", "")
# The built-in defaults as a settings file (the unit and headless tests start from it too).
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "default-settings.cfg")) as f:
    CONFIG = f.read()


def temp_dir(test, prefix):
    """A temporary directory of the test's own, removed with it."""
    path = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, path, True)
    return path


def have_programs():
    return bool(BIN) and os.path.exists(os.path.join(BIN, "vardeck"))


class DesktopDirs:
    """Temporary directories for one test, removed with it (test.addCleanup)."""

    def __init__(self, test, prefix):
        self.tmp = temp_dir(test, prefix)
        self.config = os.path.join(self.tmp, "config")
        self.data = os.path.join(self.config, "vardeck")
        os.makedirs(self.data)
        with open(os.path.join(self.data, "VARDECK.CFG"), "w") as f:
            f.write(CONFIG)
        self.cdrive = os.path.join(self.tmp, "c")
        os.makedirs(self.cdrive)
        self.env = {"XDG_CONFIG_HOME": self.config, "VARDECK_DRIVES": "C=" + self.cdrive}

    def file(self, rel, content=""):
        """A file on the C: drive holding `content` (text or bytes)."""
        path = os.path.join(self.cdrive, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb" if isinstance(content, bytes) else "w") as f:
            f.write(content)
        return path

    def drive(self, test, letter, prefix):
        """A temporary directory of the test's own as one more drive; its path."""
        path = temp_dir(test, prefix)
        self.env["VARDECK_DRIVES"] += ";%s=%s" % (letter, path)
        return path

    def start(self, tmux, env=None):
        """Starts vardeck in the tmux pane on these directories and waits for the desktop."""
        e = dict(self.env)
        e.update(env or {})
        tmux.start([os.path.join(BIN, "vardeck")], cwd=self.cdrive, env=e)
        tmux.wait_for(" Options ")
        tmux.wait_for("DEL")


def double_click(tmux, row, col):
    """A left double click at (row, col), as one burst (presses are classified on ticks)."""
    tmux.send_bytes(tmux.sgr_mouse("press", row, col) + tmux.sgr_mouse("release", row, col) +
                    tmux.sgr_mouse("press", row, col) + tmux.sgr_mouse("release", row, col))


def entry_cell(screen, name, top, left, bottom, right):
    """(row, col) of the entry `name` inside the interior of the window with that frame on
    the screen text, None when it does not show."""
    rows = screen.split("\n")
    for r in range(top + 1, bottom):
        m = re.search(r"(?<![^ \u2551\u2502])%s(?= |$)" % re.escape(name), rows[r][left + 1:right])
        if m:
            return r, left + 1 + m.start()
    return None


def locate_entry(test, tmux, name, top, left, bottom, right):
    """(row, col) of the entry `name` in the window with that frame; fails the test when
    it does not show."""
    screen = tmux.text()
    cell = entry_cell(screen, name, top, left, bottom, right)
    if cell is None:
        test.fail("no entry %s in the window:\n%s" % (name, screen))
    return cell


def children_named(parent, name):
    """Pids of the live children of `parent` whose command is `name`."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
            except OSError:
                continue
            comm = stat[stat.find("(") + 1:stat.rfind(")")]
            fields = stat[stat.rfind(")") + 2:].split()
            if comm == name and int(fields[1]) == parent and fields[0] != "Z":
                found.append(int(entry))
    return found
