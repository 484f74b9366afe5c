"""The desktop on a 132x43 tmux pane: it fills the pane (menu bar with the clock at its
end, icons on the last rows); a window opened there moves to the far corner and zooms
to the whole pane; the About box stands centred; a resize of the pane is followed (a
zoomed window refills it, icons follow the bottom edge, a pane below 80x25 gets the
enlarge notice). `vardeck --size 80x25` keeps the original's screen in the corner, a
terminal smaller than the size given gets the notice, and a size below 80x25 is
refused."""

import os
import subprocess
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import BIN, DesktopDirs, double_click, have_programs

ROWS, COLS = 43, 132
CLOSE, ZOOM, SIZE = "\u03c6", "\u2642", "\u250c"
# A pause after a press long enough for it to count as a hold (3 ticks are 165 ms).
HOLD = 0.3


def corners(screen, top, left, bottom, right):
    rows = screen.split("\n")
    return rows[top][left] == CLOSE and rows[top][right] == ZOOM and rows[bottom][right] == SIZE


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class LargeScreenTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-large-")
        self.dirs.file("A.TXT", "a\n")
        self.t = Tmux(rows=ROWS, cols=COLS)
        self.addCleanup(self.t.close)

    def wait_screen(self, pred, what, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            screen = self.t.text()
            if pred(screen):
                return screen
            time.sleep(0.05)
        self.fail("%s did not show; screen:\n%s" % (what, self.t.text()))

    def test_the_desktop_fills_the_pane_and_follows_its_size(self):
        t = self.t
        self.dirs.start(t)
        t.settle()
        rows = t.text().split("\n")
        self.assertRegex(rows[0][COLS - 8:], r"^\d{1,2}:\d\d [AP]M *$")
        self.assertEqual(rows[ROWS - 2][62:65], "DEL")
        self.assertEqual(rows[ROWS - 2][7:9], "C:")

        # The C: window opens, is moved by its title to the far corner and zoomed.
        double_click(t, ROWS - 2, 7)
        screen = self.wait_screen(lambda s: corners(s, 5, 6, 18, 34), "the C: window")
        t.mouse("press", 5, 20)
        time.sleep(HOLD)
        t.wait_for("MOVING...")
        for k in range(1, 9):
            t.mouse("move", 5 + (ROWS - 1 - 5) * k // 8, 20 + (COLS - 1 - 20) * k // 8)
            time.sleep(0.02)
        t.mouse("release", ROWS - 1, COLS - 1)
        top, left = ROWS - 1 - 13, COLS - 1 - 28
        self.wait_screen(lambda s: corners(s, top, left, ROWS - 1, COLS - 1), "the window in the far corner")
        t.click(top, COLS - 1)
        self.wait_screen(lambda s: corners(s, 1, 0, ROWS - 1, COLS - 1), "the zoomed window")

        # The About box, centred: moved by half the extra rows (9) and columns (26).
        t.keys("?")
        screen = self.wait_screen(lambda s: "Vardeck" in s.split("\n")[13], "the About box")
        self.assertEqual(screen.split("\n")[13].index("Vardeck"), 63)
        t.keys("Escape")
        self.wait_screen(lambda s: "Vardeck" not in s, "the desktop again")

        # Smaller: the zoomed window refills the pane; smaller than 80x25: the notice.
        t.resize(100, 30)
        self.wait_screen(lambda s: corners(s, 1, 0, 29, 99), "the zoomed window at 100x30")
        t.resize(70, 20)
        t.wait_for("Please enlarge")
        t.resize(COLS, ROWS)
        self.wait_screen(lambda s: corners(s, 1, 0, ROWS - 1, COLS - 1), "the zoomed window at 132x43")
        # Unzoomed, the window is back (inside the pane) and the icons on its last rows.
        t.click(1, COLS - 1)
        screen = self.wait_screen(lambda s: s.split("\n")[ROWS - 2][62:65] == "DEL", "the DEL icon")
        self.assertEqual(screen.split("\n")[ROWS - 2][7:9], "C:")

    def test_a_fixed_size_stays_in_the_corner(self):
        t = self.t
        e = dict(self.dirs.env)
        t.start([os.path.join(BIN, "vardeck"), "--size", "80x25"], cwd=self.dirs.cdrive, env=e)
        t.wait_for("DEL")
        t.settle()
        rows = t.text().split("\n")
        self.assertEqual(rows[23][62:65], "DEL")
        self.assertRegex(rows[0][72:80], r"^\d{1,2}:\d\d [AP]M *$")
        self.assertEqual(rows[0][80:].strip(), "")
        self.assertEqual(rows[30].strip(), "")

    def test_a_terminal_smaller_than_the_fixed_size_gets_the_notice(self):
        t = self.t
        t.start([os.path.join(BIN, "vardeck"), "--size=100x30"], cwd=self.dirs.cdrive, env=self.dirs.env)
        t.wait_for("DEL")
        self.assertEqual(t.text().split("\n")[28][62:65], "DEL")
        t.resize(90, 40)
        t.wait_for("at least 100x30")
        t.resize(COLS, ROWS)
        self.wait_screen(lambda s: s.split("\n")[28][62:65] == "DEL", "the 100x30 desktop")

    def test_a_size_below_80x25_is_refused(self):
        for arg in (["--size", "79x25"], ["--size=80x24"], ["--size", "wide"], ["--size"]):
            r = subprocess.run([os.path.join(BIN, "vardeck")] + arg, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
            self.assertEqual(r.returncode, 2, arg)
            self.assertIn("--size", r.stderr.decode(), arg)


if __name__ == "__main__":
    unittest.main()
