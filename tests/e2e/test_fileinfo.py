"""Show Info, rename and make directory on the built programs in tmux: Alt-N on a window
shows the disk and the window's figures; Alt-N on one selected file opens the file box,
whose name field renames the file (blanks become "_", the window sorted again); Alt-M
makes a directory from the pre-filled field and the window shows it."""

import os
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import DesktopDirs, double_click, have_programs, locate_entry

TOP, LEFT, BOTTOM, RIGHT = 5, 6, 18, 34
FILE_SELECTED = 0x41
FILES = {"A.TXT": 100, "B.TXT": 2000}


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class FileInfoTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-fileinfo-")
        self.cdrive = self.dirs.cdrive
        for name, size in FILES.items():
            self.dirs.file(name, "x" * size)
        self.t = Tmux()
        self.addCleanup(self.t.close)
        self.dirs.start(self.t)
        self.t.settle()

    def open_c(self):
        t = self.t
        double_click(t, 23, 7)
        t.wait_for("2 Files in 2100 bytes")

    def locate(self, name):
        return locate_entry(self, self.t, name, TOP, LEFT, BOTTOM, RIGHT)

    def test_show_info_and_rename(self):
        t = self.t
        self.open_c()
        # Nothing selected: the Show Info box of the window.
        t.keys("M-n")
        screen = t.wait_for("Continue")
        rows = screen.split("\n")
        self.assertIn("Total Disk Size", rows[6])
        self.assertEqual(rows[14][19:47], "Total Size of This Directory")
        self.assertEqual(rows[14][51:60], "     2100")
        t.keys("c")
        t.wait_for(lambda s: "Continue" not in s)

        # One file selected: the file box, renamed through its name field.
        r, c = self.locate("A.TXT")
        t.click(r, c + 1)
        t.wait_for("1 Selected in 100 bytes")
        t.keys("M-n")
        screen = t.wait_for("Selected File Information")
        self.assertEqual(screen.split("\n")[8][39:44], "A.TXT")
        self.assertEqual(screen.split("\n")[10][39:46], "100    ")
        t.click(8, 42)
        time.sleep(0.2)
        for _ in range(12):
            t.keys("BSpace")
        t.literal("new file.txt")
        t.wait_for(lambda s: s.split("\n")[8][39:51] == "NEW FILE.TXT")
        t.keys("Enter")
        t.wait_for(lambda s: s.split("\n")[8][39:51] == "NEW_FILE.TXT")
        t.keys("s")
        t.wait_for(lambda s: "Selected File Information" not in s)
        # Sorted by name again: after B.TXT, and the one selected entry.
        r2, c2 = self.locate("NEW_FILE.TXT")
        rb, cb = self.locate("B.TXT")
        self.assertGreater((r2, c2), (rb, cb))
        t.move(12, 70)
        t.wait_cell(r2, c2 + 2, lambda cell: cell.attr == FILE_SELECTED)
        self.assertTrue(os.path.exists(os.path.join(self.cdrive, "new_file.txt")))
        self.assertFalse(os.path.exists(os.path.join(self.cdrive, "A.TXT")))

    def test_make_directory(self):
        t = self.t
        self.open_c()
        t.keys("M-m")
        screen = t.wait_for("Enter Directory Name")
        self.assertEqual(screen.split("\n")[6][1:3], "\\ ")  # the root, pre-filled
        t.literal("newdir")
        t.wait_for(lambda s: s.split("\n")[6][1:8] == "\\NEWDIR")
        t.keys("Enter")
        # The box closes before the window is read again; its title comes back with the listing.
        t.wait_for(lambda s: "Enter Directory Name" not in s and "C:\\*.*" in s.split("\n")[TOP])
        self.locate("NEWDIR")
        self.assertTrue(os.path.isdir(os.path.join(self.cdrive, "newdir")))

        # Esc: nothing made, and the problem box says so.
        t.keys("M-m")
        t.wait_for("Enter Directory Name")
        t.literal("other")
        t.keys("Escape")
        t.wait_for("Unable to create directory")
        t.keys("Enter")
        t.wait_for(lambda s: "Unable to create directory" not in s)
        self.assertEqual(sorted(os.listdir(self.cdrive)), ["A.TXT", "B.TXT", "newdir"])


if __name__ == "__main__":
    unittest.main()
