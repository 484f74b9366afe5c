"""Vardeck in a real xterm on a virtual X display, driven by the X pointer and keyboard:
the desktop appears, resting the pointer on a title opens its menu and moving along the
bar opens the next, a double click on a drive icon opens a window, dragging its top
border moves it, Alt+click stands in for the Shift+click that xterm keeps, Ctrl pressed
during a drag marks a move, and Alt-X ends with the terminal as it was: the same
settings, no mouse reports, and Alt+key sent as before. It runs in an 80x25 xterm and once
more in one of 132x43, where the desktop fills the window."""

import os
import time
import unittest

from vardeck_env import BIN, DesktopDirs, entry_cell, have_programs
from xtermdriver import Xterm

# The C: window as it first opens, and after it was dragged 4 rows down, 20 columns right.
TOP, LEFT, BOTTOM, RIGHT = 5, 6, 18, 34
MOVED = (9, 26, 22, 54)


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class XtermTest(unittest.TestCase):
    ROWS, COLS = 25, 80

    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-xterm-")
        self.dirs.file("README.TXT", "read me\n")
        os.makedirs(os.path.join(self.dirs.cdrive, "WORK"))
        self.x = Xterm(rows=self.ROWS, cols=self.COLS)
        self.addCleanup(self.x.close)

    def record(self, which):
        """The same keys and clicks for the recorder before and after Vardeck."""
        x = self.x
        x.wait_for(lambda s: s.count("recorder ready") == (1 if which == "before" else 2), 20)
        x.key("alt+x")
        x.click(12, 40)
        x.key("q")
        deadline = time.monotonic() + 10
        while b"q" not in self.recorded(which):
            self.assertLess(time.monotonic(), deadline, "the recorder got no q")
            time.sleep(0.05)
        return self.recorded(which)

    def recorded(self, which):
        try:
            return self.x.recorded(which)
        except FileNotFoundError:
            return b""

    def entry(self, screen, name, frame):
        cell = entry_cell(screen, name, *frame)
        self.assertIsNotNone(cell, "no entry %s:\n%s" % (name, screen))
        return cell

    def test_the_desktop_by_the_x_pointer(self):
        x = self.x
        x.start([os.path.join(BIN, "vardeck")], cwd=self.dirs.cdrive, env=self.dirs.env)
        before = self.record("before")

        # The desktop.
        screen = x.wait_for(lambda s: " Options " in s and "DEL" in s, 20)
        rows = screen.split("\n")
        icons = self.ROWS - 2  # the drive icons' middle row
        self.assertEqual(rows[0][3:35], " Info  File  View  Sort  Options")
        self.assertEqual(rows[icons][5:11], "\u2502 C: \u2502")
        self.assertEqual(x.cells()[12][40].attr, 0x1F)
        # The desktop fills the window: the bar to its last column, the background to its
        # last row.
        self.assertEqual(x.cells()[0][self.COLS - 1].attr, 0x71)
        self.assertEqual(x.cells()[self.ROWS - 1][self.COLS - 1].attr, 0x1F)

        # Resting on a title opens its menu; along the bar the next one opens.
        x.move(0, 11)
        x.wait_for(lambda s: "Open             [Ins]" in s.split("\n")[2])
        x.move(0, 23)
        screen = x.wait_for(lambda s: "Sort By Name" in s.split("\n")[2])
        self.assertNotIn("[Ins]", screen)
        x.move(0, 50)
        x.wait_for(lambda s: "Sort By Name" not in s)

        # A double click on the drive icon opens its window.
        x.double_click(icons, 7)
        screen = x.wait_for(lambda s: "C:\\*.*" in s.split("\n")[TOP] and "README.TXT" in s)

        # Holding the top border and dragging moves the window.
        x.move(TOP, 15)
        x.down()
        time.sleep(0.4)
        # The grab point is where the pointer is once the hold is seen: no move before.
        x.wait_for(lambda s: "MOVING..." in s.split("\n")[TOP])
        x.move(TOP + 2, 25)
        x.move(MOVED[0], 35)
        x.wait_for(lambda s: "MOVING..." in s.split("\n")[MOVED[0]])
        x.up()
        screen = x.wait_for(lambda s: "C:\\*.*" in s.split("\n")[MOVED[0]])
        self.assertNotIn("C:\\*.*", screen.split("\n")[TOP])
        self.assertEqual(screen.split("\n")[MOVED[0]][MOVED[1]], "\u03c6")  # the close box

        # A click picks an entry; Alt+click adds one; Shift+click never arrives.
        r, c = self.entry(screen, "README.TXT", MOVED)
        wr, wc = self.entry(screen, "WORK", MOVED)
        x.click(r, c)
        x.wait_for(lambda s: "1 Selected in 8 bytes" in s.split("\n")[MOVED[2]])
        x.key_down("alt")
        x.click(wr, wc)
        x.key_up("alt")
        x.wait_for(lambda s: "2 Selected" in s.split("\n")[MOVED[2]])
        x.key_down("shift")
        x.click(r, c)
        x.key_up("shift")
        # Resting on a title opens its menu once the pointer has come there, after the
        # Shift+click: the selection is what it was before the click.
        x.move(0, 11)
        x.wait_for(lambda s: "Open             [Ins]" in s.split("\n")[2])
        self.assertIn("2 Selected", x.row(MOVED[2]))
        x.move(0, 50)
        x.wait_for(lambda s: "[Ins]" not in s)

        # Ctrl pressed during a drag (after the button, as xterm needs) marks a move; the
        # drop back on the dragged entry leaves everything as it was.
        x.move(r, c)
        x.down()
        time.sleep(0.4)
        x.move(r + 3, c)
        # The box may open where the button went down before it follows the pointer.
        x.wait_for(lambda s: "2 Items" in s and s.split("\n")[r + 3][c] == "\u2588")
        x.key_down("ctrl")
        x.move(r + 4, c)
        x.wait_for(lambda s: s.split("\n")[r + 4][c] == "M")
        x.key_up("ctrl")
        x.move(r + 3, c)
        x.wait_for(lambda s: s.split("\n")[r + 3][c] == "\u2588")
        x.move(r, c)
        x.up()
        x.wait_for(lambda s: "Items" not in s)
        self.assertIn("2 Selected", x.row(MOVED[2]))
        self.assertTrue(os.path.exists(os.path.join(self.dirs.cdrive, "README.TXT")))

        # Alt-X: the program ends and the terminal is as it was.
        x.key("alt+x")
        self.assertEqual(x.wait_exit(), 0)
        self.assertTrue(x.tty_restored(), "termios settings restored")
        after = self.record("after")
        screen = x.text()
        self.assertIn("starting the program", screen, "the normal screen is back")
        self.assertNotIn(b"\x1b[<", after, "mouse reporting is off")
        self.assertEqual(after, before, "the keys arrive as before")


class XtermLargeTest(XtermTest):
    ROWS, COLS = 43, 132


if __name__ == "__main__":
    unittest.main()
