"""Scrolling a window of 5,000 entries in tmux, as a user tries it: End and Home go from
one end to the other at once, the wheel scrolls three rows a notch (also a window
behind another object), and a burst of notches is done within a moment."""

import os
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import DesktopDirs, have_programs

ENTRIES = 5000
TOP, LEFT = 5, 6          # the C: window as it first opens: 2 columns of 12 rows
FIRST_ROW = TOP + 1
# Names-only, sorted by name: F0000.TXT ... F4999.TXT, two to a row.
LAST_ROW_FIRST = "F4976.TXT"  # the 12 rows that show F4999.TXT last start here


def wheel(t, row, col, notches):
    """SGR wheel reports: 64 up, 65 down, one a notch; sent 50 at a time (a tmux command
    line has its limit), as fast as tmux takes them."""
    report = "\x1b[<%d;%d;%dM" % (65 if notches > 0 else 64, col + 1, row + 1)
    left = abs(notches)
    while left > 0:
        t.send_bytes(report * min(left, 50))
        left -= 50


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class ScrollTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-scroll-")
        for i in range(ENTRIES):
            open(os.path.join(self.dirs.cdrive, "F%04d.TXT" % i), "w").close()
        self.t = Tmux()
        self.addCleanup(self.t.close)
        self.dirs.start(self.t)
        self.t.settle()
        t = self.t
        t.send_bytes(t.sgr_mouse("press", 23, 7) + t.sgr_mouse("release", 23, 7) +
                     t.sgr_mouse("press", 23, 7) + t.sgr_mouse("release", 23, 7))
        t.wait_for("5000 Files in 0 bytes")
        t.move(12, 60)

    def first_shown(self):
        return self.t.row(FIRST_ROW)[LEFT + 1:LEFT + 13].strip()

    def wait_first(self, name, timeout=3.0):
        end = time.time() + timeout
        while time.time() < end:
            if self.first_shown() == name:
                return True
            time.sleep(0.02)
        self.fail("the window starts with %r, not %r" % (self.first_shown(), name))

    def test_end_and_home_go_end_to_end_at_once(self):
        start = time.time()
        self.t.keys("End")
        self.wait_first(LAST_ROW_FIRST)
        self.assertIn("F4999.TXT", self.t.row(FIRST_ROW + 11))
        self.t.keys("Home")
        self.wait_first("F0000.TXT")
        self.assertLess(time.time() - start, 2.0)
        self.t.keys("PageDown")
        self.wait_first("F0024.TXT")
        self.t.keys("Down")
        self.wait_first("F0026.TXT")

    def test_wheel_scrolls_three_rows_a_notch(self):
        wheel(self.t, 10, 15, 1)
        self.wait_first("F0006.TXT")
        wheel(self.t, 10, 15, -1)
        self.wait_first("F0000.TXT")
        # A window behind the DEL icon scrolls too, and stays where it lies.
        self.t.click(23, 63)
        # Notches that come while the click is handled are taken as meant for it; the
        # pointer moved away is drawn once it has been handled.
        self.t.move(12, 70)
        self.t.wait_cell(12, 70, lambda c: c.attr == 0x1F ^ 0x77)
        wheel(self.t, 10, 15, 2)
        self.wait_first("F0012.TXT")
        # Notches to reach the end of the listing: the window gets there within a moment.
        start = time.time()
        wheel(self.t, 10, 15, 850)
        self.wait_first(LAST_ROW_FIRST, timeout=5.0)
        self.assertLess(time.time() - start, 5.0)


if __name__ == "__main__":
    unittest.main()
