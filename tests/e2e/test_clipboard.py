"""The menus and the clipboard by keys on the built programs in tmux: F9 opens the menus,
the arrows go to Sort by Size and Enter sorts the C: window by size; Space selects its
files, Ctrl-C takes them, and Ctrl-V in the D: window copies them there after "About to
COPY", byte for byte."""

import os
import re
import subprocess
import unittest

from tmuxdriver import Tmux
from vardeck_env import DesktopDirs, double_click, have_programs


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class ClipboardTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-clip-")
        self.cdrive = self.dirs.cdrive
        self.ddrive = self.dirs.drive(self, "D", "vd-e2e-clip-d-")
        # Name order A, B, C; size order A, C, B.
        self.data = {"A.TXT": b"a", "B.TXT": bytes(range(256)) * 20, "C.TXT": b"c" * 100}
        for name, content in self.data.items():
            self.dirs.file(name, content)
        self.t = Tmux()
        self.addCleanup(self.t.close)
        self.dirs.start(self.t)
        self.t.settle()

    def open_drive(self, letter):
        rows = self.t.text().split("\n")
        for r in range(21, 25):
            m = re.search(r"%s:" % letter, rows[r])
            if m:
                double_click(self.t, r, m.start())
                return self.t.wait_for("%s:\\*.*" % letter)
        self.fail("no drive icon %s:\n%s" % (letter, "\n".join(rows)))

    def order(self, names):
        """The names as the screen shows them, row by row."""
        rows = self.t.text().split("\n")
        seen = []
        for r, line in enumerate(rows[1:21], 1):
            for name in names:
                at = line.find(name)
                if at >= 0:
                    seen.append((r, at, name))
        return [name for _, _, name in sorted(seen)]

    def test_f9_sorts_by_size_and_ctrl_c_ctrl_v_copy_to_another_window(self):
        t = self.t
        # Ctrl-C, Ctrl-X and Ctrl-V reach the desktop as keys: no signals, no flow control.
        flags = subprocess.run(["stty", "-F", t.display("#{pane_tty}"), "-a"], stdout=subprocess.PIPE,
                               check=True, text=True).stdout.split()
        for flag in ("-isig", "-iexten", "-ixon"):
            self.assertIn(flag, flags)
        names = sorted(self.data)
        self.open_drive("C")
        t.wait_for("C.TXT")
        self.assertEqual(self.order(names), ["A.TXT", "B.TXT", "C.TXT"])
        t.keys("F9")
        t.wait_for("Talk to me!")
        t.keys("Right", "Right", "Right")
        t.wait_for("Sort by Size")
        t.keys("Down", "Down", "Enter")
        t.wait_for(lambda s: "Sort by Size" not in s and self.order(names) == ["A.TXT", "C.TXT", "B.TXT"])

        t.keys("Space")
        t.wait_for("3 Selected")
        t.keys("C-c")
        self.open_drive("D")
        t.keys("C-v")
        t.wait_for("About to COPY")
        t.keys("Enter")
        t.wait_for(lambda s: "About to COPY" not in s and "3 Files" in s)
        self.assertEqual(sorted(os.listdir(self.ddrive)), names)
        for name, content in self.data.items():
            with open(os.path.join(self.ddrive, name), "rb") as f:
                self.assertEqual(f.read(), content, name)
        self.assertEqual(sorted(os.listdir(self.cdrive)), names)


if __name__ == "__main__":
    unittest.main()
