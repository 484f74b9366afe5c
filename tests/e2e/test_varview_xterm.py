"""The viewer in a real xterm on a virtual X display: on a first start a double click on
README.TXT with the X pointer shows its text in varview, the wheel scrolls it, q returns to
the desktop, and Alt-X ends with the terminal as it was."""

import os
import unittest

import test_xterm
from vardeck_env import BIN, DesktopDirs, entry_cell, have_programs
from xtermdriver import Xterm

TOP, LEFT, BOTTOM, RIGHT = 5, 6, 18, 34


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class VarviewXtermTest(unittest.TestCase):
    # The recorder of the keys before and after the program, as the desktop's xterm test
    # drives it.
    record = test_xterm.XtermTest.record
    recorded = test_xterm.XtermTest.recorded

    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-xview-")
        self.dirs.file("README.TXT", "".join("line %d of the read-me\n" % i for i in range(1, 61)))
        self.x = Xterm(rows=25, cols=80)
        self.addCleanup(self.x.close)

    def test_readme_in_the_viewer(self):
        x = self.x
        x.start([os.path.join(BIN, "vardeck")], cwd=self.dirs.cdrive, env=self.dirs.env)
        self.record("before")
        x.wait_for(lambda s: " Options " in s and "DEL" in s, 20)
        x.double_click(23, 7)
        screen = x.wait_for(lambda s: "C:\\*.*" in s.split("\n")[TOP] and "README.TXT" in s)
        cell = entry_cell(screen, "README.TXT", TOP, LEFT, BOTTOM, RIGHT)
        self.assertIsNotNone(cell, screen)
        x.double_click(cell[0], cell[1] + 1)
        screen = x.wait_for(lambda s: s.split("\n")[1].rstrip() == "line 1 of the read-me", 20)
        self.assertIn("README.TXT", screen.split("\n")[0])
        x.click(12, 40, button=5)  # the wheel, a notch down
        x.wait_for(lambda s: s.split("\n")[1].rstrip() == "line 4 of the read-me")
        x.key("q")
        x.wait_for(lambda s: "read-me" not in s and "C:\\*.*" in s and " Options " in s, 20)
        x.key("alt+x")
        self.assertEqual(x.wait_exit(), 0)
        self.assertTrue(x.tty_restored(), "termios settings restored")


if __name__ == "__main__":
    unittest.main()
