"""Relations on the built programs in tmux: Alt-R binds two extensions to an executable
script selected in a directory window, Alt-E lists it and shows it, and a double click
on a document runs the script with the document's host path."""

import os
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import DesktopDirs, double_click, have_programs, locate_entry

TOP, LEFT, BOTTOM, RIGHT = 5, 6, 18, 34
TITLE, BOX_TEXT = 0x17, 0x71


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class RelationsTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-rel-")
        self.dirs.file("A.TXT", "x" * 10)
        self.out = os.path.join(self.dirs.tmp, "received")
        os.chmod(self.dirs.file("tool", "#!/bin/sh\nprintf '%%s' \"$1\" > '%s'\n" % self.out), 0o755)
        self.t = Tmux()
        self.addCleanup(self.t.close)
        self.dirs.start(self.t)
        self.t.settle()

    def locate(self, name):
        return locate_entry(self, self.t, name, TOP, LEFT, BOTTOM, RIGHT)

    def test_establish_then_edit_shows_the_relation(self):
        t = self.t
        double_click(t, 23, 7)
        t.wait_for("2 Files in")
        r, c = self.locate("TOOL")
        t.click(r, c + 1)
        t.wait_for("1 Selected in")

        t.keys("M-r")
        screen = t.wait_for("Enter extensions that go with")
        rows = screen.split("\n")
        self.assertEqual(rows[10][38:42], "TOOL")
        self.assertEqual(rows[13][35:46], ".     or  .")
        t.literal("txt")
        t.wait_for(lambda s: s.split("\n")[13][35:39] == ".TXT")
        t.keys("Enter")
        t.literal("doc")
        t.wait_for(lambda s: s.split("\n")[13][35:49] == ".TXT  or  .DOC")
        t.keys("Enter")
        t.wait_for(lambda s: "Enter extensions" not in s)

        t.move(20, 60)  # away from the list, so the bar stays where the keys put it
        t.keys("M-e")
        screen = t.wait_for("Pick A Relation")
        rows = screen.split("\n")
        self.assertEqual(rows[1][28:38], "  [cancel]")
        self.assertEqual(rows[2][28:32], "TOOL")
        # TOOL, then the five relations to the viewer of the first start: the list ends on row 9.
        self.assertEqual(rows[9][27], "\u255a")
        self.assertEqual(t.cell(1, 30).attr, TITLE)
        t.keys("Down")
        t.wait_cell(2, 28, lambda cell: cell.attr == TITLE)
        t.keys("Enter")
        screen = t.wait_for("Pause after Running File: N")
        rows = screen.split("\n")
        self.assertEqual(rows[0][40:44], "TOOL")
        self.assertEqual(t.cell(0, 40).attr, TITLE)
        self.assertEqual(rows[1][34:48], ".TXT  or  .DOC")
        self.assertEqual(t.cell(1, 34).attr, BOX_TEXT)
        for col, text in ((28, "Cancel"), (40, "Edit"), (50, "Delete")):
            self.assertEqual(rows[4][col:col + len(text)], text)
        t.keys("c")
        t.wait_for(lambda s: "Pause after Running File" not in s)

        # The document opens with its program, which is given the document's host path.
        r, c = self.locate("A.TXT")
        double_click(t, r, c + 1)
        # The script's redirection makes the file before it writes the path into it.
        deadline = time.monotonic() + 10
        while not (os.path.exists(self.out) and os.path.getsize(self.out) > 0) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(self.out) as f:
            self.assertEqual(f.read(), os.path.join(self.dirs.cdrive, "A.TXT"))
        t.wait_for("2 Files in")  # the shell back with its window
        # The relation came through the restart with the desktop.
        t.move(20, 60)
        t.keys("M-e")
        screen = t.wait_for("Pick A Relation")
        self.assertEqual(screen.split("\n")[2][28:32], "TOOL")
        t.keys("Enter")  # [cancel]
        t.wait_for(lambda s: "Pick A Relation" not in s)

        t.keys("M-x")
        self.assertEqual(t.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
