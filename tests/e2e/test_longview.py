"""The long-name view on the built programs in tmux: Alt-L on a window shows a long UTF-8
name (double-width characters among them) as the host has it, the window's border in
its place after it, and Alt-L again brings the 8.3 names back."""

import unittest

from tmuxdriver import Tmux
from vardeck_env import DesktopDirs, double_click, have_programs

NAME = "Grüße an Alice – 日本.txt"   # 25 cells: the two ideographs take two each
TOP, LEFT, WIDTH = 5, 6, 27


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class LongViewTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-longview-")
        self.dirs.file(NAME, "hello")
        self.dirs.file("README.TXT", "r")
        self.t = Tmux()
        self.addCleanup(self.t.close)
        self.dirs.start(self.t)
        self.t.settle()

    def test_alt_l_shows_the_long_utf8_name(self):
        t = self.t
        double_click(t, 23, 7)
        t.wait_for("2 Files in 6 bytes")
        self.assertNotIn(NAME, t.text())
        t.keys("M-l")
        screen = t.wait_for(NAME)
        # The name, blanks to the window's width, then the right border: the row keeps its
        # cells whatever the characters' widths.
        row = next(r for r in screen.split("\n") if NAME in r)
        self.assertIn(NAME + "  " + "\u2551", row)
        self.assertEqual(row.index(NAME), LEFT + 1)
        self.assertIn("2 Files in 6 bytes", screen)
        t.keys("M-l")
        t.wait_for(lambda s: NAME not in s and "README.TXT" in s)


if __name__ == "__main__":
    unittest.main()
