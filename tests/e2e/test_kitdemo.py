"""End to end: the kit demo in tmux at 80x25 — windows with every border type, a title,
a shadow, the drawn pointer following the mouse, the pick list and the input field
driven by keys and mouse, and a clean exit that leaves the terminal in normal mode."""

import os
import shutil
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxdriver import Tmux  # noqa: E402

DESKTOP = 0x1F
POINTER_XOR = 0x77


def demo_path():
    bin_dir = os.environ.get("VARDECK_BIN") or os.path.join(
        os.path.dirname(__file__), "..", "..", "build", "bin")
    return os.path.join(bin_dir, "kitdemo")


@unittest.skipIf(shutil.which("tmux") is None, "tmux is not installed")
class KitDemo(unittest.TestCase):
    def setUp(self):
        self.start()

    def start(self, env=None):
        prog = demo_path()
        self.assertTrue(os.access(prog, os.X_OK), "kit demo not built at %s" % prog)
        self.t = Tmux()
        self.addCleanup(self.t.close)
        self.t.start([prog], env=env)
        self.t.wait_for("Ready")
        self.t.settle()

    def attr(self, row, col):
        return self.t.cell(row, col).attr

    def wait_attr(self, row, col, attr):
        self.t.wait_cell(row, col, lambda c: c.attr == attr)

    def assert_exits_cleanly(self, code=0):
        self.assertEqual(self.t.wait_exit(), code)
        modes = self.t.modes()
        self.assertFalse(modes["alternate_on"], modes)
        self.assertTrue(modes["cursor_flag"], modes)
        for flag in ("keypad_flag", "keypad_cursor_flag", "mouse_any_flag", "mouse_button_flag",
                     "mouse_standard_flag", "mouse_all_flag", "mouse_sgr_flag"):
            self.assertFalse(modes[flag], flag)
        self.assertTrue(self.t.tty_restored(), "terminal settings not restored")

    def test_screen_pointer_and_exit(self):
        t = self.t
        rows = t.text().split("\n")
        # every border type, with the label inside
        self.assertEqual(rows[2][:65], " ┌──────────┐ ╔══════════╗ ╓──────────╖ ╒══════════╕ ████████████")
        self.assertEqual(rows[3][:65], " │ Border 0 │ ║ Border 1 ║ ║ Border 2 ║ │ Border 3 │ █ Border 4 █")
        self.assertEqual(rows[5][:65], " └──────────┘ ╚══════════╝ ╙──────────╜ ╘══════════╛ ████████████")
        self.assertIn("Border 5", rows[3][65:])
        self.assertIn("╔═══════════Kit demo════════════╗", rows[8])
        self.assertIn("P pick list  I input  Alt-X quit", rows[24])
        # attributes as the kit wrote them: border, text, title, the help line
        self.assertEqual(self.attr(2, 1), 0x1E)
        self.assertEqual(self.attr(3, 3), 0x17)
        self.assertEqual(self.attr(2, 14), 0x4F)
        self.assertEqual(self.attr(8, 16), 0x1E)
        self.assertEqual(self.attr(24, 1), 0x70)
        # the shadow: one row below and two columns right, characters kept
        self.assertEqual(self.attr(14, 44), 0x08)
        self.assertEqual(self.attr(9, 73), 0x08)
        self.assertEqual(self.attr(14, 43), DESKTOP)
        # the hardware cursor is hidden
        self.assertFalse(t.cursor()[2])

        # the pointer starts at row 12, column 39, shown by inverting its cell
        self.assertEqual(self.attr(12, 39), DESKTOP ^ POINTER_XOR)
        t.move(20, 10)
        self.wait_attr(20, 10, DESKTOP ^ POINTER_XOR)
        self.assertEqual(self.attr(12, 39), DESKTOP)
        t.move(10, 45)  # onto the shadowed window's text
        self.wait_attr(10, 45, 0x3F ^ POINTER_XOR)
        self.assertEqual(self.attr(20, 10), DESKTOP)
        self.assertEqual(t.cell(10, 45).ch, "T")
        # beyond the screen is not possible here, but the last cell is
        t.move(24, 79)
        self.wait_attr(24, 79, 0x70 ^ POINTER_XOR)

        t.keys("M-x")
        self.assert_exits_cleanly()

    def test_pick_list(self):
        t = self.t
        t.keys("p")
        t.wait_for("Pick one")
        t.settle()
        self.assertEqual(self.attr(16, 31), 0x17)  # the bar on the first item
        self.assertEqual(self.attr(17, 31), 0x71)
        t.keys("Down")
        self.wait_attr(17, 31, 0x17)
        self.assertEqual(self.attr(16, 31), 0x71)
        t.keys("Enter")
        t.wait_for("Picked: Banana")
        self.assertNotIn("Pick one", t.text())  # the list is closed, the screen restored

        t.keys("p")
        t.wait_for("Pick one")
        t.settle()
        t.click(18, 33)  # a left click on an item picks it
        t.wait_for("Picked: Cherry")

        t.keys("p")
        t.wait_for("Pick one")
        t.settle()
        t.keys("Escape")
        t.wait_for("Pick cancelled")

        t.keys("Escape")
        self.assert_exits_cleanly()

    def test_input_field(self):
        t = self.t
        t.keys("i")
        t.wait_for("Name:")
        t.settle()
        row, col, visible = t.cursor()
        self.assertEqual((row, col, visible), (16, 28, True))
        t.literal("readme")
        t.wait_for("Name: README")           # !U! forces upper case
        t.keys("BSpace")
        t.wait_for(lambda s: "Name: READM " in s.split("\n")[16])
        t.keys("Enter")
        t.wait_for("Typed: READM")
        self.assertFalse(t.cursor()[2])

        t.keys("i")
        t.wait_for("Name:")
        t.settle()
        t.literal("x")
        t.wait_for("Name: X")
        t.keys("Escape")
        t.wait_for("Input cancelled")

        t.keys("M-x")
        self.assert_exits_cleanly()

    def test_small_terminal_waits_and_repaints(self):
        t = self.t
        t.keys("p")
        t.wait_for("Pick one")
        t.keys("Down")
        self.wait_attr(17, 31, 0x17)
        t.resize(60, 20)
        t.wait_for("at least 80x25")
        t.keys("Enter")  # dropped while the notice shows
        time.sleep(0.3)
        t.resize(100, 30)
        # the state is kept: the list is still open, its bar where it was
        t.wait_cell(17, 31, lambda c: c.attr == 0x17)
        # Keys sent now find the list still open (the Enter did not pick): the bar goes
        # down and back.
        t.keys("Down")
        t.wait_cell(18, 31, lambda c: c.attr == 0x17)
        t.keys("Up")
        t.wait_cell(17, 31, lambda c: c.attr == 0x17)
        screen = t.tmux("capture-pane", "-p", "-t", "vd").split("\n")
        self.assertIn("Pick one", screen[15])
        self.assertEqual(screen[26].strip(), "")  # below the screen stays blank
        t.keys("Enter")
        t.wait_for("Picked: Banana")
        # the pointer stays on the 80x25 screen
        t.move(28, 95)
        self.wait_attr(24, 79, 0x70 ^ POINTER_XOR)
        t.resize(80, 25)
        t.keys("M-x")
        self.assert_exits_cleanly()

    def test_termination_signal_restores_terminal(self):
        pid = self.t.program_pid()
        self.assertIsNotNone(pid)
        os.kill(pid, signal.SIGTERM)
        self.assert_exits_cleanly(128 + signal.SIGTERM)

    def test_dumb_terminal_has_no_mouse(self):
        self.t.close()
        self.start(env={"TERM": "dumb"})
        self.assertFalse(self.t.modes()["mouse_any_flag"])
        self.assertEqual(self.attr(12, 39), DESKTOP)  # no pointer drawn
        self.t.keys("M-x")
        self.assertEqual(self.t.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
