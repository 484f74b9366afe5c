"""Copy and move on the built programs in tmux: two files of the C: window (one with a
long host name) dragged onto the D: window are copied after "About to COPY", byte for
byte and under their own names; a file dragged there with Ctrl held is moved after
"About to MOVE"; both windows show what changed."""

import os
import re
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import DesktopDirs, double_click, have_programs, locate_entry

HOLD = 0.3  # longer than the 3-tick hold delay


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class CopyMoveTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-copy-")
        self.cdrive = self.dirs.cdrive
        self.ddrive = self.dirs.drive(self, "D", "vd-e2e-d-")
        self.data = {
            "A.TXT": bytes(range(256)) * 300,
            "My Document.docx": b"a long name\n" * 50,
            "C.TXT": b"moved along\n",
        }
        for name, content in self.data.items():
            self.dirs.file(name, content)
        self.t = Tmux()
        self.addCleanup(self.t.close)
        self.dirs.start(self.t)
        self.t.settle()

    # --- gestures ---------------------------------------------------------------------
    def drag(self, start, end, ctrl=False, shows=None):
        """A hold at `start`, moved to `end` in steps and released there."""
        t = self.t
        (r0, c0), (r1, c1) = start, end
        t.mouse("press", r0, c0, ctrl=ctrl)
        time.sleep(HOLD)
        if shows:
            t.wait_for(shows)
        for k in range(1, 9):
            t.mouse("move", r0 + (r1 - r0) * k // 8, c0 + (c1 - c0) * k // 8, ctrl=ctrl)
            time.sleep(0.02)
        t.mouse("release", r1, c1, ctrl=ctrl)

    # --- windows ----------------------------------------------------------------------
    def icon(self, letter):
        """(row, col) of a drive icon's letter."""
        rows = self.t.text().split("\n")
        for r in range(21, 25):
            m = re.search(r"%s:" % letter, rows[r])
            if m:
                return r, m.start()
        self.fail("no drive icon %s:\n%s" % (letter, "\n".join(rows)))

    def frame(self, title):
        """(top, left, bottom, right) of the window whose title holds `title`."""
        rows = self.t.text().split("\n")
        for top, line in enumerate(rows):
            at = line.find(title)
            if at < 0 or top > 20:
                continue
            # The corners carry the close, zoom and size boxes: the frame is the run of
            # lines around the title (double while the window is active, else single).
            left = at
            while left > 0 and line[left - 1] in "\u2550\u2500":
                left -= 1
            left -= 1
            right = at + len(title)
            while right < len(line) and line[right] in "\u2550\u2500":
                right += 1
            bottom = next(r for r in range(top + 1, 25) if rows[r][left] in "\u255a\u2514")
            return top, left, bottom, right
        self.fail("no window %s:\n%s" % (title, "\n".join(rows)))

    def locate(self, name, win):
        return locate_entry(self, self.t, name, *win)

    def status(self, win):
        top, left, bottom, right = win
        return self.t.row(bottom)[left + 1:right]

    def wait_status(self, win, text):
        self.t.wait_for(lambda s: text in s.split("\n")[win[2]][win[1] + 1:win[3]])

    def test_drag_copies_and_ctrl_drag_moves_to_another_window(self):
        t = self.t
        double_click(self.t, *self.icon("C"))
        t.wait_for("C:\\*.*")
        cwin = self.frame("C:\\*.*")
        self.wait_status(cwin, "3 Files")
        double_click(self.t, *self.icon("D"))
        t.wait_for("D:\\*.*")
        dwin = self.frame("D:\\*.*")
        # The D: window moved to the right, out of the C: window's way.
        self.drag((dwin[0], dwin[1] + 10), (dwin[0], dwin[1] + 48), shows="MOVING...")
        # Until the release is handled the title reads "MOVING...".
        t.wait_for(lambda s: "D:\\*.*" in s and self.frame("D:\\*.*")[1] >= 40)
        t.settle()
        dwin = self.frame("D:\\*.*")
        cwin = self.frame("C:\\*.*")
        self.assertGreater(dwin[1], cwin[3])

        # Two files selected and dragged onto the D: window: copied.
        t.click(*self.locate("A.TXT", cwin))          # activates the C: window
        r, c = self.locate("A.TXT", cwin)
        t.click(r, c + 1)
        self.wait_status(cwin, "1 Selected")
        r, c = self.locate("MYDOCU~1.DOC", cwin)
        t.click(r, c + 1, shift=True)
        self.wait_status(cwin, "2 Selected")
        r, c = self.locate("A.TXT", cwin)
        self.drag((r, c + 1), (dwin[0] + 3, dwin[1] + 8), shows="2 Items")
        t.wait_for("About to COPY")
        t.keys("Enter")
        self.wait_status(dwin, "2 Files")
        self.assertEqual(sorted(os.listdir(self.ddrive)), ["A.TXT", "My Document.docx"])
        for name in ("A.TXT", "My Document.docx"):
            with open(os.path.join(self.ddrive, name), "rb") as f:
                self.assertEqual(f.read(), self.data[name], name)
        self.assertEqual(len(os.listdir(self.cdrive)), 3)
        self.wait_status(cwin, "3 Files")  # the selection is gone

        # With Ctrl held: moved, the source deleted without a further question.
        r, c = self.locate("C.TXT", cwin)
        self.drag((r, c + 1), (dwin[0] + 3, dwin[1] + 8), ctrl=True, shows="1 Item")
        t.wait_for("About to MOVE")
        t.literal("o")
        self.wait_status(dwin, "3 Files")
        self.wait_status(cwin, "2 Files")
        with open(os.path.join(self.ddrive, "C.TXT"), "rb") as f:
            self.assertEqual(f.read(), self.data["C.TXT"])
        self.assertFalse(os.path.exists(os.path.join(self.cdrive, "C.TXT")))
        self.assertNotIn("About to", t.text())


if __name__ == "__main__":
    unittest.main()
