"""What an end-to-end test of the built programs needs around them: a temporary data
directory holding the default settings, a temporary C: drive, and the environment that
points Vardeck at both."""

import os
import shutil
import tempfile

BIN = os.environ.get("VARDECK_BIN", "")
CONFIG = "3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 5 0 1 23 0 0 0\n"


def have_programs():
    return bool(BIN) and os.path.exists(os.path.join(BIN, "vardeck"))


class DesktopDirs:
    """Temporary directories for one test, removed with it (test.addCleanup)."""

    def __init__(self, test, prefix):
        self.tmp = tempfile.mkdtemp(prefix=prefix)
        test.addCleanup(shutil.rmtree, self.tmp, True)
        self.config = os.path.join(self.tmp, "config")
        self.data = os.path.join(self.config, "vardeck")
        os.makedirs(self.data)
        with open(os.path.join(self.data, "VARDECK.CFG"), "w") as f:
            f.write(CONFIG)
        self.cdrive = os.path.join(self.tmp, "c")
        os.makedirs(self.cdrive)
        self.env = {"XDG_CONFIG_HOME": self.config, "VARDECK_DRIVES": "C=" + self.cdrive}

    def file(self, rel, content=""):
        path = os.path.join(self.cdrive, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(content)
        return path

    def start(self, tmux, env=None):
        """Starts vardeck in the tmux pane on these directories and waits for the desktop."""
        e = dict(self.env)
        e.update(env or {})
        tmux.start([os.path.join(BIN, "vardeck")], cwd=self.cdrive, env=e)
        tmux.wait_for(" Options ")
        tmux.wait_for("DEL")
