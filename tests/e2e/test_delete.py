"""Deleting on the built programs in tmux: a file and a directory tree selected in the
C: window and dragged onto the DEL icon ask "About to DELETE" with their counts; "c"
keeps everything, a click on OK deletes them from the disk, and a link inside the tree
to a directory outside the drive leaves that directory as it was."""

import os
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import DesktopDirs, double_click, have_programs, locate_entry, temp_dir

TOP, LEFT, BOTTOM, RIGHT = 5, 6, 18, 34
DEL = (23, 63)
HOLD = 0.3  # longer than the 3-tick hold delay


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class DeleteTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-delete-")
        self.cdrive = self.dirs.cdrive
        self.outside = temp_dir(self, "vd-e2e-outside-")
        with open(os.path.join(self.outside, "precious.txt"), "w") as f:
            f.write("keep")
        self.dirs.file("A.TXT", "x" * 100)
        self.dirs.file("B.TXT", "x" * 20)
        for rel in ("WORK/ONE.TXT", "WORK/SUB/TWO.TXT", "WORK/SUB/DEEP/THREE.TXT"):
            self.dirs.file(rel, "data")
        os.symlink(self.outside, os.path.join(self.cdrive, "WORK", "SUB", "HOME"))
        self.t = Tmux()
        self.addCleanup(self.t.close)
        self.dirs.start(self.t)
        self.t.settle()

    def locate(self, name):
        return locate_entry(self, self.t, name, TOP, LEFT, BOTTOM, RIGHT)

    def wait_status(self, text):
        self.t.wait_for(lambda s: s.split("\n")[BOTTOM][LEFT + 1:].startswith(text))

    def select_and_drop(self):
        t = self.t
        r, c = self.locate("A.TXT")
        t.click(r, c + 1)
        self.wait_status("1 Selected in 100 bytes")
        r, c = self.locate("WORK")
        t.click(r, c + 1, shift=True)
        self.wait_status("2 Selected in 100 bytes")
        r, c = self.locate("A.TXT")
        t.mouse("press", r, c + 1)
        time.sleep(HOLD)
        t.wait_for("2 Items")
        for k in range(1, 9):
            t.mouse("move", r + (DEL[0] - r) * k // 8, c + 1 + (DEL[1] - c - 1) * k // 8)
            time.sleep(0.02)
        t.mouse("release", *DEL)
        screen = t.wait_for("About to DELETE")
        rows = screen.split("\n")
        self.assertEqual(rows[10][28:50].rstrip(), "    1 Files")
        self.assertEqual(rows[11][28:50].rstrip(), "    1 Directories")
        self.assertEqual(rows[14][29:38], "\u2502  OK   \u2502")
        self.assertEqual(rows[14][39:49], "\u2502 Cancel \u2502")
        return screen

    def test_drag_onto_del_asks_and_deletes_on_ok(self):
        t = self.t
        double_click(t, 23, 7)
        t.wait_for("C:\\*.*")
        self.wait_status("2 Files in 120 bytes")

        # "c" cancels: nothing deleted, the selection cleared.
        self.select_and_drop()
        t.literal("c")
        t.wait_for(lambda s: "About to DELETE" not in s)
        self.wait_status("2 Files in 120 bytes")
        self.assertTrue(os.path.exists(os.path.join(self.cdrive, "A.TXT")))
        self.assertTrue(os.path.exists(os.path.join(self.cdrive, "WORK", "SUB", "DEEP", "THREE.TXT")))

        # A click on OK deletes the file and the whole tree; the window is read again.
        self.select_and_drop()
        t.click(14, 32)
        t.wait_for(lambda s: "About to DELETE" not in s and "DELETING..." not in s)
        self.wait_status("1 Files in 20 bytes")
        self.assertEqual(sorted(os.listdir(self.cdrive)), ["B.TXT"])
        with open(os.path.join(self.outside, "precious.txt")) as f:
            self.assertEqual(f.read(), "keep")
        self.locate("B.TXT")
        self.assertNotIn("WORK", t.text().split("\n")[TOP + 1])


if __name__ == "__main__":
    unittest.main()
