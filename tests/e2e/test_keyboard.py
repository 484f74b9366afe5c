"""A session by keys alone in tmux: Tab and Enter open the C: drive, the cursor keys
and Enter go into a directory, Insert selects two files and takes one back, F8 deletes
the other through the confirmation, Ctrl-C takes a file, Enter leaves through "..",
Ctrl-V copies the file there, a typed name finds the script and Enter runs it, F9 and
the menu keys sort the window by size, and Alt-X quits; the files are checked on disk."""

import os
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import CONFIG, DesktopDirs, entry_cell, have_programs

TOP, LEFT, BOTTOM, RIGHT = 5, 6, 18, 34
# Colours under the cursor, swapped: a file unselected (0x31) and selected (0x41), and a
# directory (0x3F, its intensity kept).
CURSOR_ATTRS = (0x13, 0x14, 0x7B)

SCRIPT = """#!/bin/sh
echo ran >> "$VD_MARKS"
"""


def wait_mode_config():
    values = CONFIG.split()
    values[20] = "1"
    return " ".join(values) + "\n"


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class KeyboardSessionTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-keys-")
        self.cdrive = self.dirs.cdrive
        self.dirs.file("WORK/A.TXT", "x" * 100)
        self.dirs.file("WORK/B.TXT", "x" * 20)
        self.dirs.file("WORK/C.TXT", "x" * 3)
        os.chmod(self.dirs.file("hello.sh", SCRIPT), 0o755)
        self.dirs.file("BIG.DAT", "x" * 500)
        self.marks = os.path.join(self.dirs.tmp, "marks")
        with open(os.path.join(self.dirs.data, "VARDECK.CFG"), "w") as f:
            f.write(wait_mode_config())
        self.t = Tmux()
        self.addCleanup(self.t.close)
        self.dirs.start(self.t, {"COMSPEC": None, "VD_MARKS": self.marks})
        self.t.settle()

    def title(self, screen):
        return screen.split("\n")[TOP]

    def status(self, text):
        self.t.wait_for(lambda s: s.split("\n")[BOTTOM][LEFT + 1:].startswith(text))

    def cursor_on(self, name):
        """Waits until the cursor shows on the entry `name`."""
        cell = entry_cell(self.t.text(), name, TOP, LEFT, BOTTOM, RIGHT)
        self.assertIsNotNone(cell, name)
        self.t.wait_cell(cell[0], cell[1], lambda c: c.attr in CURSOR_ATTRS)
        return cell

    def test_a_whole_session_without_the_mouse(self):
        t = self.t
        # Tab until the C: drive icon is active, then Enter opens its window.
        for _ in range(4):
            t.keys("Tab")
            t.settle(quiet=0.2)
            t.keys("Enter")
            try:
                t.wait_for(lambda s: "C:\\*.*" in self.title(s), timeout=1.5)
                break
            except AssertionError:
                continue
        screen = t.wait_for(lambda s: "C:\\*.*" in self.title(s) and "HELLO.SH" in s)
        self.assertIsNotNone(entry_cell(screen, "WORK", TOP, LEFT, BOTTOM, RIGHT))

        # The first cursor key shows the cursor on WORK; Enter goes in, onto "..".
        t.keys("Down")
        t.keys("Enter")
        t.wait_for(lambda s: "C:\\WORK\\*.*" in self.title(s) and "C.TXT" in s)
        self.status("3 Files in 123 bytes")

        # Right to A.TXT; Insert selects it and C.TXT (the cursor goes down a row each
        # time), then takes C.TXT back: the cursor stays on the last entry.
        t.keys("Right")
        self.cursor_on("A.TXT")
        t.keys("IC")
        self.status("1 Selected in 100 bytes")
        t.keys("IC")
        self.status("2 Selected in 103 bytes")
        r, c = self.cursor_on("C.TXT")
        t.keys("IC")
        self.status("1 Selected in 100 bytes")
        t.wait_cell(r, c, lambda cell: cell.attr == CURSOR_ATTRS[0])

        # F8 deletes the selection, A.TXT, after asking.
        t.keys("F8")
        t.wait_for("About to DELETE")
        t.keys("Enter")
        t.wait_for(lambda s: "About to DELETE" not in s and "DELETING..." not in s)
        self.status("2 Files in 23 bytes")
        self.assertEqual(sorted(os.listdir(os.path.join(self.cdrive, "WORK"))), ["B.TXT", "C.TXT"])

        # Ctrl-C takes the cursor's file, C.TXT (nothing is selected).
        self.cursor_on("C.TXT")
        t.keys("C-c")

        # Home and Right reach "..": Enter leaves, the cursor back on WORK.
        t.keys("Home")
        t.keys("Right")
        t.keys("Enter")
        t.wait_for(lambda s: "C:\\*.*" in self.title(s) and "HELLO.SH" in s)
        self.cursor_on("WORK")

        # Ctrl-V copies it here through the confirmation; the original stays.
        t.keys("C-v")
        t.wait_for("About to COPY")
        t.keys("Enter")
        t.wait_for(lambda s: "About to COPY" not in s and entry_cell(s, "C.TXT", TOP, LEFT, BOTTOM, RIGHT))
        with open(os.path.join(self.cdrive, "C.TXT")) as f:
            self.assertEqual(f.read(), "xxx")
        self.assertEqual(sorted(os.listdir(os.path.join(self.cdrive, "WORK"))), ["B.TXT", "C.TXT"])

        # A typed "h" finds the script, and Enter runs it.
        t.literal("h")
        self.cursor_on("HELLO.SH")
        t.keys("Enter")
        deadline = time.monotonic() + 10
        while not os.path.exists(self.marks):
            self.assertLess(time.monotonic(), deadline, "the script did not run")
            time.sleep(0.05)
        t.wait_for(lambda s: " Options " in s and "C:\\*.*" in self.title(s))
        with open(self.marks) as f:
            self.assertEqual(f.read().split(), ["ran"])

        # F9 opens Info; Right three times reaches Sort, whose first item is lit; Down
        # twice lights Sort by Size and Enter sorts: BIG.DAT moves after HELLO.SH.
        def before(s, first, second):
            a = entry_cell(s, first, TOP, LEFT, BOTTOM, RIGHT)
            b = entry_cell(s, second, TOP, LEFT, BOTTOM, RIGHT)
            return a is not None and b is not None and a < b

        t.wait_for(lambda s: before(s, "BIG.DAT", "HELLO.SH"))
        t.keys("F9")
        for _ in range(3):
            t.keys("Right")
        t.wait_for("Sort by Size")
        t.keys("Down")
        t.keys("Down")
        t.keys("Enter")
        t.wait_for(lambda s: "Sort by Size" not in s and before(s, "HELLO.SH", "BIG.DAT"))

        t.keys("M-x")
        self.assertEqual(t.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
