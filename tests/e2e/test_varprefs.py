"""The preferences program varprefs in tmux at 80x25: a value changed by keys and saved
into the VARDECK.CFG of the data directory, a yes/no switched and saved by the mouse into
a data directory made for it, and Esc leaving the file as it was (asking first after a
change); then F6 on the desktop, in overlay and in wait mode, changing the desktop colour
and switching the clock off."""

import os
import shutil
import unittest

from tmuxdriver import Tmux
from vardeck_env import BIN, CONFIG, DesktopDirs, have_programs

VARPREFS = os.path.join(BIN, "varprefs") if BIN else ""

# Screen places of the form: the Desktop field (the fourth setting of the left column)
# and Show clock, their values from column 19; the Save button; the preview's desktop.
DESKTOP_ROW, CLOCK_ROW, VALUE_COL = 7, 11, 19
SAVE_ROW, SAVE_COL = 22, 6
PREVIEW_DESKTOP = (3, 59)


def values(path):
    with open(path) as f:
        return [int(v) for v in f.read().split()]


@unittest.skipUnless(VARPREFS and os.path.exists(VARPREFS), "varprefs not built")
class VarprefsTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-prefs-")
        self.cfg = os.path.join(self.dirs.data, "VARDECK.CFG")
        self.t = Tmux()
        self.addCleanup(self.t.close)

    def start(self):
        self.t.start([VARPREFS], env=self.dirs.env, cwd=self.dirs.cdrive)
        self.t.wait_for("Vardeck Preferences")
        self.t.wait_for("Save")
        self.t.settle()

    def test_keys_change_the_desktop_colour_and_save(self):
        self.start()
        self.assertIn("Editing " + self.cfg, self.t.row(1))
        self.assertEqual(self.t.cell(*PREVIEW_DESKTOP).attr, 0x1F)
        self.t.keys("Down", "Down", "Down")
        self.t.literal("32")
        self.t.keys("Enter")
        self.t.wait_cell(*PREVIEW_DESKTOP, lambda c: c.attr == 0x20)
        self.assertEqual(self.t.row(DESKTOP_ROW)[1:28].rstrip(), " Desktop           32  Ab")
        self.t.keys("F10")
        self.assertEqual(self.t.wait_exit(), 0)
        want = [int(v) for v in CONFIG.split()]
        want[4] = 32
        self.assertEqual(values(self.cfg), want)
        self.assertEqual(os.listdir(self.dirs.data), ["VARDECK.CFG"])
        self.assertTrue(self.t.tty_restored())

    def test_the_mouse_switches_the_clock_off_in_a_new_data_directory(self):
        shutil.rmtree(self.dirs.config)
        self.start()
        self.assertIn("New file: " + self.cfg, self.t.row(1))
        self.assertEqual(self.t.row(CLOCK_ROW)[1:23].rstrip(), " Show clock       Yes")
        self.t.click(CLOCK_ROW, VALUE_COL + 1)
        self.t.wait_for(lambda s: s.split("\n")[CLOCK_ROW][1:23].rstrip() == " Show clock       No")
        self.t.click(SAVE_ROW, SAVE_COL)
        self.assertEqual(self.t.wait_exit(), 0)
        want = [int(v) for v in CONFIG.split()]
        want[21] = 0
        self.assertEqual(values(self.cfg), want)

    def test_escape_leaves_the_file_alone(self):
        with open(self.cfg, "w") as f:
            f.write("1 1\n")
        self.start()
        self.t.keys("Space", "Down")
        self.t.literal("9")
        self.t.keys("Escape", "Escape")
        self.assertEqual(self.t.wait_exit(), 0)
        with open(self.cfg) as f:
            self.assertEqual(f.read(), "1 1\n")


    def test_escape_after_a_change_asks_before_it_drops_it(self):
        with open(self.cfg, "w") as f:
            f.write("1 1\n")
        self.start()
        self.t.keys("+", "Escape")
        self.t.wait_for("Discard changes?")
        self.t.keys("n")
        self.t.wait_for(lambda s: "Discard changes?" not in s)
        self.assertEqual(self.t.row(3)[1:23].rstrip(), " Double click       2")
        self.t.keys("Escape")
        self.t.wait_for("Discard changes?")
        self.t.keys("y")
        self.assertEqual(self.t.wait_exit(), 0)
        with open(self.cfg) as f:
            self.assertEqual(f.read(), "1 1\n")

@unittest.skipUnless(VARPREFS and os.path.exists(VARPREFS) and have_programs(), "programs not built")
class SetPreferencesTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-setprefs-")
        self.cfg = os.path.join(self.dirs.data, "VARDECK.CFG")
        self.t = Tmux()
        self.addCleanup(self.t.close)

    def change_colour_and_clock(self, run_mode):
        want = [int(v) for v in CONFIG.split()]
        want[20] = run_mode
        with open(self.cfg, "w") as f:
            f.write(" ".join(str(v) for v in want) + "\n")
        self.dirs.start(self.t)
        t = self.t
        t.wait_for(lambda s: s.split("\n")[0][72:].strip() != "")  # the clock
        self.assertEqual(t.cell(12, 2).attr, 0x1F)
        t.keys("F6")
        t.wait_for("Vardeck Preferences")
        t.settle()
        # Desktop: 32 (black on green); Show clock, four rows further down: No.
        t.keys("Down", "Down", "Down")
        t.literal("32")
        t.keys("Enter", "Down", "Down", "Down", "Down", "Space", "F10")
        t.wait_for(" Options ")
        t.wait_cell(12, 2, lambda c: c.attr == 0x20)
        t.settle()
        self.assertEqual(t.row(0)[72:], " " * 8)
        self.assertIn("DEL", t.row(23))
        self.assertIsNone(t.exit_code())
        want[4], want[21] = 32, 0
        self.assertEqual(values(self.cfg), want)

    def test_f6_in_overlay_mode(self):
        self.change_colour_and_clock(0)

    def test_f6_in_wait_mode(self):
        self.change_colour_and_clock(1)


if __name__ == "__main__":
    unittest.main()
