"""The menu bar on the built programs in tmux: menus open while the pointer rests on
their titles, switch as it moves along the bar, show dimmed items, and Quit ends both
programs."""

import os
import unittest

from tmuxdriver import Tmux
from vardeck_env import DesktopDirs, have_programs


ON, OFF, LIT, BORDER = 0x71, 0x78, 0x17, 0x74

# Title, left column, right column and the item texts of each pull-down; with no
# directory window active the Options item reads "N".
MENUS = [
    (" Info ", 3, 28, ["      Talk to me!       "]),
    (" File ", 9, 38, [
        "  Open             [Ins]    ", "  Show Info        [Alt] N  ", "=" * 28,
        "  Close Directory  [-]      ", "  Close Window     [Del]    ", "=" * 28,
        "  Make a Directory [Alt] M  ", "  Format a Floppy  [Alt] F  ", "=" * 28,
        "  Quit the Vardeck [Alt] X  "]),
    (" View ", 15, 45, [
        "  Single Columns    [Alt] C  ", "  Show Size         [Alt] S  ",
        "  Show Date         [Alt] D  ", "=" * 29, "  Update Window     [ESC]    "]),
    (" Sort ", 21, 50, [
        "  Sort By Name         F1   ", "  Sort by Date         F2   ",
        "  Sort by Size         F3   ", "  Sort by Type         F4   ",
        "  No Sort              F5   ", "=" * 28, "  Select Template      F10  "]),
    (" Options ", 27, 64, [
        "  Install Desktop Icon...  [Alt] I  ", "  Establish Relation...    [Alt] R  ",
        "  Edit Relations...        [Alt] E  ", "=" * 36,
        "  Pause after File Runs: N [Alt] P  ", "  Set Preferences...       F6       ",
        "  Save Desktop             F7       "]),
]


def items_shown(screen, menu):
    """Whether the screen text shows every item of `menu` at its place."""
    _, left, right, items = menu
    rows = screen.split("\n")
    return all(rows[k + 2][left + 1:right] == text for k, text in enumerate(items))


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class MenuBarTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-menus-")
        self.dirs.file("WORK/.keep")
        self.dirs.file("README.TXT", "hello\n")
        self.t = Tmux()
        self.addCleanup(self.t.close)
        self.dirs.start(self.t)
        self.t.settle()

    def open_menu(self, menu):
        """Rests the pointer on the title; returns the screen once the menu shows."""
        self.t.move(0, menu[1] + 1)
        return self.t.wait_for(lambda s: items_shown(s, menu))

    def test_resting_on_each_title_opens_it_and_moving_along_switches(self):
        for i, menu in enumerate(MENUS):
            with self.subTest(menu=menu[0]):
                screen = self.open_menu(menu)
                title, left, right, items = menu
                rows = screen.split("\n")
                self.assertEqual(rows[0][left:left + len(title)], title)
                self.assertEqual(self.t.cell(0, left + len(title) - 1).attr, LIT)
                bottom = len(items) + 2
                for row, col in ((1, left), (1, right), (bottom, left), (bottom, right)):
                    self.assertEqual(self.t.cell(row, col).attr, BORDER)
                if i > 0:
                    # The previous menu has closed: its title is back in the bar colour
                    # and nothing of it remains below the one now open.
                    prev = MENUS[i - 1]
                    self.assertEqual(self.t.cell(0, prev[1] + 1).attr, ON)
                    for k, text in enumerate(prev[3]):
                        if k + 2 > bottom:
                            self.assertNotIn(text, rows[k + 2])
        self.t.move(0, 60)
        self.t.wait_for(lambda s: not items_shown(s, MENUS[4]))
        self.assertEqual(self.t.cell(0, 28).attr, ON)

    def test_sort_and_view_items_are_dimmed_and_do_nothing(self):
        before = self.t.text().split("\n")[1:]
        for menu, clicked in ((MENUS[3], 3), (MENUS[2], 6)):
            with self.subTest(menu=menu[0]):
                self.open_menu(menu)
                _, left, right, items = menu
                for k in range(len(items)):
                    self.assertEqual(self.t.cell(k + 2, right - 2).attr, OFF, k)
                self.t.move(2, left + 1)
                self.t.move(clicked, left + 5)
                self.t.click(clicked, left + 5)
                self.t.wait_for(lambda s: not items_shown(s, menu))
                self.t.move(0, 60)
                self.t.settle()
                self.assertEqual(self.t.text().split("\n")[1:], before)
                self.assertEqual(self.t.cell(0, left + 1).attr, ON)
        self.assertIsNone(self.t.exit_code())

    def test_quit_ends_both_programs(self):
        self.open_menu(MENUS[1])
        # Down from the title first, then along the menu to the item.
        self.t.move(2, 10)
        self.t.move(11, 20)
        self.t.wait_cell(11, 30, lambda c: c.attr == LIT)
        self.t.click(11, 20)
        self.assertEqual(self.t.wait_exit(), 0)
        self.assertEqual(self.programs_left(), [])

    def programs_left(self):
        """Our programs still running with this test's environment."""
        mark = ("XDG_CONFIG_HOME=" + self.dirs.config).encode()
        left = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if mark in f.read().split(b"\0"):
                        with open("/proc/%s/comm" % pid) as c:
                            name = c.read().strip()
                        if name in ("vardeck", "varshell"):
                            left.append(name)
            except OSError:
                pass
        return left


if __name__ == "__main__":
    unittest.main()
