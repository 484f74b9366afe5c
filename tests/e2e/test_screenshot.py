"""The script that makes the README's screenshot still runs the desktop it shows: two
directory windows, a file icon and the Sort menu, drawn in the text screen's colours."""

import os
import subprocess
import sys
import unittest

from vardeck_env import BIN, have_programs, temp_dir

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(SOURCE, "tools", "screenshot.py")

BLUE, GREY, CYAN = (0, 0, 170), (170, 170, 170), (0, 170, 170)


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class ScreenshotTest(unittest.TestCase):
    def test_the_script_draws_the_desktop(self):
        from PIL import Image

        tmp = temp_dir(self, "vd-e2e-shot-")
        out = os.path.join(tmp, "shot.png")
        r = subprocess.run([sys.executable, SCRIPT, "--bin", BIN, "--output", out],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout.decode(errors="replace"))
        img = Image.open(out).convert("RGB")
        self.assertEqual(img.size, (960, 600))  # 80x25 cells of 12x24 pixels

        def at(row, col):  # the background of a cell, at its top-left pixel
            return img.getpixel((col * 12, row * 24))

        self.assertEqual(at(0, 60), GREY)    # the menu bar
        self.assertEqual(at(20, 60), BLUE)   # the desktop
        self.assertEqual(at(5, 30), GREY)    # inside the open Sort menu
        self.assertEqual(at(12, 4), CYAN)    # inside the C: window
        self.assertEqual(at(14, 50), CYAN)   # inside the D: window


if __name__ == "__main__":
    unittest.main()
