"""The icon dialog with the built programs in tmux: Alt-I on a desktop icon edits its
label in the properties form, Alt-I with the DEL icon active installs a drive icon for a
drive without a medium, Alt-I and D delete a desktop icon, and F7 saves what was made."""

import os
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import DesktopDirs, have_programs

ICON, ICON_ACTIVE, DRIVE_ICON = 0x74, 0x47, 0x4F

# The DEL icon, the C: icon, two desktop icons on rows 3 and 5, nothing active.
DESKTOP = ("61 22 1 5 22 67 "
           "2 40 3 README.TXT\nREADME.TXT\nC:\\*.*\n0 40 5 OTHER.TXT\nOTHER.TXT\nC:\\*.*\n0 "
           "0 0 -1 -1 0 ")


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class IconDialogTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-icons-")
        self.dirs.file("README.TXT", "r")
        self.dirs.file("OTHER.TXT", "o")
        self.dsk = os.path.join(self.dirs.data, "VARDECK.DSK")
        with open(self.dsk, "w") as f:
            f.write(DESKTOP)
        self.t = Tmux()
        self.addCleanup(self.t.close)
        # A: exists without a diskette.
        self.dirs.start(self.t, env={"VARDECK_DRIVES": "C=%s;A=" % self.dirs.cdrive})
        self.t.wait_for(lambda s: "README.TXT" in s.split("\n")[3])
        self.t.settle()

    def park(self):
        """Moves the drawn pointer (it inverts its cell) to an empty spot of the desktop."""
        self.t.move(12, 70)
        self.t.wait_cell(12, 70, lambda c: c.attr == 0x1F ^ 0x77)

    def activate(self, row, col, cell_ok):
        """A click makes the object there active; waits until its cell shows it."""
        self.t.click(row, col)
        self.t.wait_cell(row, col + 2, cell_ok)
        time.sleep(0.5)  # past the double-click time

    def dialog(self, title):
        self.t.keys("M-i")
        return self.t.wait_for(lambda s: title in s.split("\n")[0])

    def wait_file(self, pred, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with open(self.dsk) as f:
                text = f.read()
            if pred(text):
                return text
            time.sleep(0.05)
        self.fail("the desktop file never changed:\n%s" % text)

    def test_edit_a_label_install_a_drive_icon_delete_an_icon(self):
        t = self.t
        # The label of README.TXT in the properties form.
        self.activate(3, 44, lambda c: c.attr == ICON_ACTIVE)
        screen = self.dialog("Edit Icon")
        rows = screen.split("\n")
        self.assertEqual(rows[2][31:49], "Label:  README.TXT")
        self.assertEqual(rows[3][31:48], "Type:   FILE ICON")
        self.assertIn("Delete", rows[6][49:57])
        t.keys("e")
        screen = t.wait_for("Run File:")
        rows = screen.split("\n")
        self.assertEqual(rows[9][3:18], "Path:      \\   ")
        self.assertEqual(rows[10][3:24], "Run File:  README.TXT")
        t.keys(*["BSpace"] * 10)
        t.literal("Notes")
        t.keys("Enter", "Enter", "Enter", "Enter", "Enter")
        screen = t.wait_for(lambda s: "Run File:" not in s and s.split("\n")[3][40:54] == "    Notes     ")
        self.park()
        cells = t.cells()
        self.assertTrue(all(cells[3][k].attr == ICON_ACTIVE for k in range(40, 54)))

        # A drive icon for A:, which has no diskette, with the DEL icon active.
        self.activate(23, 62, lambda c: c.attr == 0x71)
        screen = self.dialog("Install Icon")
        self.assertEqual(screen.split("\n")[3][31:44], "Type:   DRIVE")
        self.assertNotIn("Delete", screen.split("\n")[6])
        t.keys("e", "a", "Enter")
        # The second icon: columns 1-6, active with its double border, over the C: icon.
        screen = t.wait_for(lambda s: s.split("\n")[23][1:7] == "\u2551 A: \u2551")
        rows = screen.split("\n")
        self.assertEqual(rows[22][1:7], "\u2554\u2550\u2550\u2550\u2550\u2557")
        self.assertNotIn("Install Icon", rows[0])
        self.park()
        self.assertEqual(t.cell(23, 3).attr, DRIVE_ICON)

        # OTHER.TXT deleted from the dialog, without a question.
        self.activate(5, 44, lambda c: c.attr == ICON_ACTIVE)
        self.dialog("Edit Icon")
        t.keys("d")
        screen = t.wait_for(lambda s: "OTHER.TXT" not in s and "Edit Icon" not in s)
        self.assertIn("Notes", screen.split("\n")[3])

        # F7 saves both drive icons and the one desktop icon left.
        t.keys("F7")
        t.wait_for("File exists, overwrite?")
        t.keys("y")
        text = self.wait_file(lambda x: x != DESKTOP)
        self.assertTrue(text.startswith("61 22 2 5 22 67 1 22 65 1 40 3 Notes\nREADME.TXT\nC:\\*.*\n0 0 0 "), text)
        t.keys("M-x")
        self.assertEqual(t.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
