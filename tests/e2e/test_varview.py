"""The viewer with the built programs in tmux: on a first start a double click on
README.TXT shows its text in varview and q returns to the desktop; a binary file opens in
the hex view on a terminal larger than 80x25, its escape sequences shown, never acted on."""

import os
import re
import subprocess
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

    def test_a_name_it_cannot_show_reaches_the_terminal_without_controls(self):
        dirs = DesktopDirs(self, "vd-e2e-view-")
        # A directory (refused) whose name holds C0 and C1 controls, raw and as UTF-8.
        name = b"d\x1b[2J\xc2\x9b2J\x9d0;t\x07 Gr\xc3\xbc\xc3\x9fe"
        path = os.path.join(os.fsencode(dirs.cdrive), name)
        os.mkdir(path)
        cases = (  # the locale, what may not reach the terminal, what it still shows
            ("C.UTF-8", rb"[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]", "Gr\u00fc\u00dfe".encode()),
            ("C", rb"[\x00-\x09\x0b-\x1f\x7f-\xff]", b" Gr??e"),
        )
        for lang, unsafe, kept in cases:
            with self.subTest(lang=lang):
                env = dict(dirs.env, LANG=lang, LC_ALL="", LC_CTYPE="")
                r = subprocess.run([os.path.join(BIN, "varview"), path], env=env, stdin=subprocess.DEVNULL,
                                   capture_output=True, timeout=30)
                self.assertEqual(r.returncode, 1)
                self.assertIn(b"cannot show", r.stderr)
                self.assertIn(kept, r.stderr)
                self.assertIsNone(re.search(unsafe, r.stderr), r.stderr)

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
