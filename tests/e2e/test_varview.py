"""The viewer with the built programs in tmux: on a first start a double click on
README.TXT shows its text in varview and q returns to the desktop; a binary file opens in
the hex view on a terminal larger than 80x25, its escape sequences shown, never acted on."""

import os
import unittest

from tmuxdriver import Tmux
from vardeck_env import BIN, DesktopDirs, double_click, have_programs, locate_entry

TOP, LEFT, BOTTOM, RIGHT = 5, 6, 18, 34
BAR, TEXT = 0x71, 0x31  # the menu bar's colours and a window's file colours


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class VarviewTest(unittest.TestCase):
    def tmux(self, rows=25, cols=80):
        t = Tmux(rows, cols)
        self.addCleanup(t.close)
        return t

    def test_a_double_click_on_readme_shows_it(self):
        dirs = DesktopDirs(self, "vd-e2e-view-")
        lines = ["Welcome to the box", "\tGr\u00fc\u00dfe \u2713"] + ["row %d" % i for i in range(1, 60)]
        dirs.file("README.TXT", "\n".join(lines) + "\n")
        t = self.tmux()
        dirs.start(t)  # no VARDECK.DSK: a first start
        t.settle()
        double_click(t, 23, 7)
        t.wait_for("C:\\*.*")
        r, c = locate_entry(self, t, "README.TXT", TOP, LEFT, BOTTOM, RIGHT)
        double_click(t, r, c + 1)
        screen = t.wait_for("Welcome to the box")
        rows = screen.split("\n")
        self.assertIn("README.TXT", rows[0])
        self.assertIn("Line 1 ", rows[0])
        self.assertEqual(rows[2].rstrip(), "        Gr\u00fc\u00dfe \u2713")
        self.assertIn("q Quit", rows[24])
        self.assertEqual(t.cell(0, 0).attr, BAR)
        self.assertEqual(t.cell(1, 0).attr, TEXT)
        t.keys("End")
        t.wait_for(lambda s: s.split("\n")[23].rstrip() == "row 59" and "100%" in s.split("\n")[0])
        t.keys("q")
        # Back on the desktop, the window as it was.
        t.wait_for(lambda s: "Welcome" not in s and "README.TXT" in s and " Options " in s)
        t.keys("M-x")
        self.assertEqual(t.wait_exit(), 0)

    def test_a_binary_file_in_hex(self):
        dirs = DesktopDirs(self, "vd-e2e-view-")
        path = os.path.join(dirs.cdrive, "prog.bin")
        with open(path, "wb") as f:
            f.write(b"\x7fELF\x00\x01\x1b]2;taken\x07\x1b[2J" + bytes(range(256)) * 8 + b"tail")
        t = self.tmux(30, 100)
        t.start([os.path.join(BIN, "varview"), path], cwd=dirs.cdrive, env=dirs.env)
        screen = t.wait_for("00000000  7F 45 4C 46")
        rows = screen.split("\n")
        self.assertEqual(len(rows), 30)
        self.assertIn("Hex", rows[0])
        self.assertIn("prog.bin", rows[0])
        self.assertEqual(rows[1][:58], "00000000  7F 45 4C 46 00 01 1B 5D  32 3B 74 61 6B 65 6E 07")
        # The characters column: the escape as the glyph for code 27, NUL as a dot.
        self.assertEqual(rows[1][60:76], "\u2302ELF.\u263a\u2190]2;taken\u2022")
        self.assertIn("q Quit", rows[29])
        self.assertNotEqual(t.tmux("display-message", "-p", "-t", "vd", "#{pane_title}").strip(), "taken")
        # The wheel turned below row 25 of the larger terminal scrolls three rows.
        t.send_bytes("\x1b[<65;50;28M")
        t.wait_for(lambda s: s.split("\n")[1].startswith("00000030"))
        t.keys("x")
        t.wait_for(lambda s: "Hex" not in s.split("\n")[0] and "Wrap" in s.split("\n")[0])
        t.keys("x")
        t.wait_for(lambda s: "Hex" in s.split("\n")[0])
        t.keys("Escape")
        self.assertEqual(t.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
