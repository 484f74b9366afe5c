"""The desktop file with the built programs in tmux: F7 saves the desktop into the data
directory, and a new launcher restores it; a second F7 asks before it overwrites."""

import os
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import DesktopDirs, double_click, have_programs

# The relations to the viewer a first start brings, and the C: window as it first
# opens, with its sizes shown after Alt-S.
VIEWER = "".join("%s\n%s\nVARVIEW\n\n0 " % pair for pair in (
    (".TXT", ".LOG"), (".MD", ".INI"), (".CFG", ".CSV"), (".JSO", ".XML"), ("", "")))
SAVED = "61 22 1 5 22 67 0 5 " + VIEWER + "1 6 5 12 27 1 1 3 C:\\*.*\n6 5 0 "


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class DesktopFileTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-desk-")
        self.dirs.file("A.TXT", "x" * 100)
        self.dsk = os.path.join(self.dirs.data, "VARDECK.DSK")

    def tmux(self):
        t = Tmux()
        self.addCleanup(t.close)
        self.dirs.start(t)
        t.settle()
        return t

    def wait_file(self, path, content, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(path):
                with open(path) as f:
                    if f.read() == content:
                        return
            time.sleep(0.05)
        self.fail("%s never held %r" % (path, content))

    def test_f7_then_a_new_launcher_restores_the_desktop(self):
        t = self.tmux()
        double_click(t, 23, 7)
        t.wait_for("C:\\*.*")
        t.wait_for("1 Files in 100 bytes")
        t.keys("M-s")
        t.wait_for(lambda s: "A.TXT" in s and "100" in s.split("\n")[6])
        t.keys("F7")
        self.wait_file(self.dsk, SAVED)
        self.assertEqual(os.stat(self.dsk).st_mode & 0o777, 0o600)
        self.assertFalse(os.path.exists(os.path.join(self.dirs.cdrive, "VARDECK.DSK")))
        t.keys("M-x")
        self.assertEqual(t.wait_exit(), 0)

        again = self.tmux()
        screen = again.wait_for("1 Files in 100 bytes")
        rows = screen.split("\n")
        self.assertIn("C:\\*.*", rows[5][6:35])
        self.assertIn("100", rows[6])  # the size column came back
        # The saved active window is active again: its double border.
        self.assertEqual(rows[10][6], "\u2551")
        # A second save asks first; N keeps the saved desktop as it was.
        again.keys("F7")
        again.wait_for("File exists, overwrite?")
        again.keys("n")
        again.wait_for(lambda s: "File exists" not in s)
        with open(self.dsk) as f:
            self.assertEqual(f.read(), SAVED)
        again.keys("M-x")
        self.assertEqual(again.wait_exit(), 0)
        self.assertTrue(os.path.exists(self.dsk))


if __name__ == "__main__":
    unittest.main()
