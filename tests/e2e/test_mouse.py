"""The mouse on the built programs in tmux, with SGR mouse reports: a double click on
the C: icon opens its window; clicks, Shift-clicks and Alt-clicks select entries and
the status line counts them; double clicks enter a directory and leave it by "..";
the window moves by its title, resizes by its corner, zooms, unzooms and closes by its
close box; a file dragged onto the desktop becomes an icon, and that icon dragged onto
the DEL icon goes away.

Presses are classified on clock ticks (a double click within 3 ticks of the release, a
hold after 3 ticks down), so a double click goes out as one burst of bytes, and a hold
waits for what the hold shows (a "MOVING..." title, a count box) before moving."""

import os
import re
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import DesktopDirs, double_click, have_programs, locate_entry


# Attributes with the configuration above.
FILE, FILE_SELECTED, DIR, DIR_SELECTED = 0x31, 0x41, 0x3F, 0x4F
ICON, ICON_ACTIVE = 0x74, 0x47

# The C: window as it first opens.
TOP, LEFT, BOTTOM, RIGHT = 5, 6, 18, 34
CLOSE, ZOOM, SIZE = "\u03c6", "\u2642", "\u250c"

# The root of the C: drive: name and size of each file.
FILES = {"A.TXT": 100, "B.TXT": 2000, "C.DAT": 30000}

# A pause after a press long enough for it to count as a hold (3 ticks are 165 ms).
HOLD = 0.3


def frame(screen, top, left, bottom, right, boxes=True):
    """Whether the screen shows a window border there: with its three corner boxes, or
    (boxes False) any border, as while the window is moved."""
    rows = screen.split("\n")
    if boxes:
        corners = rows[top][left] == CLOSE and rows[top][right] == ZOOM and rows[bottom][right] == SIZE
    else:
        corners = rows[top][left] in "\u2554\u250c" + CLOSE and rows[top][right] in "\u2557\u2510" + ZOOM \
            and rows[bottom][right] in "\u255d\u2518" + SIZE
    return (corners and rows[bottom][left] in "\u255a\u2514" and rows[top + 1][left] in "\u2551\u2502"
            and rows[top + 1][right] in "\u2551\u2502")


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class MouseTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-mouse-")
        self.cdrive = self.dirs.cdrive
        self.dirs.file("WORK/SUB/.keep")
        for name, size in FILES.items():
            self.dirs.file(name, "x" * size)
        self.dirs.file("WORK/INNER.TXT", "inner\n")
        self.t = Tmux()
        self.addCleanup(self.t.close)
        self.dirs.start(self.t)
        self.t.settle()

    # --- gestures ---------------------------------------------------------------------
    def hold(self, row, col, shows):
        """Presses the left button and keeps it down until `shows` is on the screen."""
        self.t.mouse("press", row, col)
        time.sleep(HOLD)
        return self.t.wait_for(shows)

    def drag_to(self, start, end, steps=8):
        """Moves the held left button from `start` to `end` in steps (not released)."""
        (r0, c0), (r1, c1) = start, end
        for k in range(1, steps + 1):
            self.t.mouse("move", r0 + (r1 - r0) * k // steps, c0 + (c1 - c0) * k // steps)
            time.sleep(0.02)

    def release(self, row, col):
        self.t.mouse("release", row, col)

    def park(self):
        """Moves the drawn pointer (it inverts its cell) to an empty spot of the desktop."""
        self.t.move(12, 70)
        self.t.wait_cell(12, 70, lambda c: c.attr == 0x1F ^ 0x77)

    # --- the window -------------------------------------------------------------------
    def open_c(self):
        double_click(self.t, 23, 7)
        screen = self.t.wait_for(lambda s: frame(s, TOP, LEFT, BOTTOM, RIGHT) and "C:\\*.*" in s)
        self.t.wait_for("3 Files in 32100 bytes")
        return screen

    def status(self, bottom=BOTTOM, left=LEFT):
        return self.t.row(bottom)[left + 1:]

    def wait_status(self, text, bottom=BOTTOM, left=LEFT):
        self.t.wait_for(lambda s: s.split("\n")[bottom][left + 1:].startswith(text))

    def locate(self, name, top=TOP, left=LEFT, bottom=BOTTOM, right=RIGHT):
        return locate_entry(self, self.t, name, top, left, bottom, right)

    def attr_of(self, name):
        r, c = self.locate(name)
        return self.t.cell(r, c + 1).attr

    # --- tests ------------------------------------------------------------------------
    def test_double_click_on_the_drive_icon_opens_its_window(self):
        screen = self.open_c()
        rows = screen.split("\n")
        self.assertEqual(rows[TOP][LEFT:RIGHT + 1].count("C:\\*.*"), 1)
        self.assertTrue(all(rows[r][LEFT] == "\u2551" and rows[r][RIGHT] == "\u2551"
                            for r in range(TOP + 1, BOTTOM)))
        for name in ["WORK"] + list(FILES):
            self.locate(name)
        self.park()
        self.assertEqual(self.attr_of("A.TXT"), FILE)
        self.assertEqual(self.attr_of("WORK"), DIR)

    def test_clicks_shift_clicks_and_alt_clicks_select_entries(self):
        self.open_c()
        t = self.t
        # Each click is classified only once the double-click time has passed, so every
        # step waits for its status line before the next press goes out.
        steps = [
            ("A.TXT", {}, "1 Selected in 100 bytes"),
            ("B.TXT", {}, "1 Selected in 2000 bytes"),        # replaces A.TXT
            ("C.DAT", {"shift": True}, "2 Selected in 32000 bytes"),
            ("A.TXT", {"alt": True}, "3 Selected in 32100 bytes"),  # Alt counts as Shift
            ("WORK", {"shift": True}, "4 Selected in 32100 bytes"),  # no bytes for a directory
            ("C.DAT", {}, "3 Selected in 2100 bytes"),        # a selected entry deselects
        ]
        for name, mods, text in steps:
            with self.subTest(click=name, mods=mods):
                r, c = self.locate(name)
                t.click(r, c + 1, **mods)
                self.wait_status(text)
        self.park()
        self.assertEqual(self.attr_of("A.TXT"), FILE_SELECTED)
        self.assertEqual(self.attr_of("B.TXT"), FILE_SELECTED)
        self.assertEqual(self.attr_of("C.DAT"), FILE)
        self.assertEqual(self.attr_of("WORK"), DIR_SELECTED)
        # A plain click replaces only the entry of the last plain click (B.TXT).
        r, c = self.locate("C.DAT")
        t.click(r, c + 1)
        self.wait_status("3 Selected in 30100 bytes")
        self.park()
        self.assertEqual(self.attr_of("B.TXT"), FILE)
        # Deselecting everything brings the file count back, without remains.
        for name, text in [("A.TXT", "2 Selected in 30000 bytes"), ("C.DAT", "1 Selected in 0 bytes"),
                           ("WORK", "3 Files in 32100 bytes\u2550")]:
            r, c = self.locate(name)
            t.click(r, c + 1)
            self.wait_status(text)

    def test_double_clicks_enter_a_directory_and_dot_dot_leaves_it(self):
        self.open_c()
        r, c = self.locate("WORK")
        double_click(self.t, r, c + 1)
        self.t.wait_for("C:\\WORK\\*.*")
        self.wait_status("1 Files in 6 bytes")
        for name in (".", "..", "SUB", "INNER.TXT"):
            self.locate(name)
        # A click on ".." selects nothing.
        r, c = self.locate("..")
        self.t.click(r, c + 1)
        # The pointer leaves the cell: drawn there once the click has been handled, so
        # that the double click below does not take this click for its first.
        self.park()
        self.assertTrue(self.status().startswith("1 Files in 6 bytes"))
        double_click(self.t, r, c + 1)
        self.t.wait_for("C:\\*.*")
        self.wait_status("3 Files in 32100 bytes")
        self.assertNotIn("WORK\\", self.t.row(TOP))
        self.locate("WORK")

    def test_dragging_the_title_moves_the_window_within_the_screen(self):
        self.open_c()
        # The grab point is 9 columns right of the left border.
        self.hold(TOP, LEFT + 9, "MOVING...")
        self.drag_to((TOP, LEFT + 9), (8, 25))
        self.t.wait_for(lambda s: frame(s, 8, 16, 21, 44, boxes=False) and "MOVING..." in s)
        self.release(8, 25)
        screen = self.t.wait_for(lambda s: frame(s, 8, 16, 21, 44) and "C:\\*.*" in s)
        self.assertNotIn("MOVING...", screen)
        rows = screen.split("\n")
        self.assertTrue(rows[TOP][LEFT:RIGHT + 1].strip() == "", "the old place is not cleared")
        self.wait_status("3 Files in 32100 bytes", bottom=21, left=16)
        self.locate("A.TXT", 8, 16, 21, 44)

        # Against the right edge and the menu bar the window stops at the last place
        # that fits: right border on column 79, top border on row 1.
        self.hold(8, 25, "MOVING...")
        self.drag_to((8, 25), (3, 60))
        self.t.wait_for(lambda s: frame(s, 3, 51, 16, 79, boxes=False))
        self.t.mouse("move", 3, 70)      # right border on column 89: refused
        self.t.mouse("move", 1, 60)
        self.t.wait_for(lambda s: frame(s, 1, 51, 14, 79, boxes=False))
        # Onto the menu bar: held on row 1, the window still following along it.
        for col, left in ((55, 46), (60, 51)):
            self.t.mouse("move", 0, col)
            self.t.wait_for(lambda s: frame(s, 1, left, 14, left + 28, boxes=False))
        self.release(0, 60)
        screen = self.t.wait_for(lambda s: frame(s, 1, 51, 14, 79) and "C:\\*.*" in s)
        self.assertNotIn("MOVING...", screen)
        self.assertTrue(screen.split("\n")[0].startswith("    Info  File  View"))
        self.wait_status("3 Files in 32100 bytes", bottom=14, left=51)

    def test_the_size_box_resizes_the_window(self):
        self.open_c()
        self.hold(BOTTOM, RIGHT, "SIZING...")
        self.drag_to((BOTTOM, RIGHT), (20, 50))
        self.t.wait_for(lambda s: s.split("\n")[20][50] == "\u255d" and "SIZING..." in s)
        self.release(20, 50)
        screen = self.t.wait_for(lambda s: frame(s, TOP, LEFT, 20, 50) and "C:\\*.*" in s)
        self.assertNotIn("SIZING...", screen)
        self.wait_status("3 Files in 32100 bytes", bottom=20)
        # 43 interior columns hold three entry columns: WORK, A.TXT, B.TXT on one row.
        self.assertEqual(re.split(" +", self.t.row(TOP + 1)[LEFT + 1:50].strip()),
                         ["WORK", "A.TXT", "B.TXT"])

        # Fewer than 5 rows or less than one entry column (12) is refused: the corner
        # stays at the last size allowed.
        self.hold(20, 50, "SIZING...")
        self.drag_to((20, 50), (TOP + 6, LEFT + 13), steps=4)
        self.t.wait_for(lambda s: s.split("\n")[TOP + 6][LEFT + 13] == "\u255d")
        # Each axis is held at its limit on its own: the corner shows where each move left it.
        for (row, col), corner in [((TOP + 5, LEFT + 20), (TOP + 6, LEFT + 20)),
                                   ((TOP + 8, LEFT + 12), (TOP + 8, LEFT + 13)),
                                   ((TOP + 3, LEFT + 5), (TOP + 6, LEFT + 13))]:
            self.t.mouse("move", row, col)
            self.t.wait_for(lambda s: s.split("\n")[corner[0]][corner[1]] == "\u255d")
        self.release(TOP + 3, LEFT + 5)
        self.t.wait_for(lambda s: frame(s, TOP, LEFT, TOP + 6, LEFT + 13) and "SIZING..." not in s)

    def test_the_zoom_box_zooms_and_unzooms(self):
        self.open_c()
        self.t.click(TOP, RIGHT)
        screen = self.t.wait_for(lambda s: frame(s, 1, 0, 24, 79) and "C:\\*.*" in s)
        rows = screen.split("\n")
        self.assertNotIn("DEL", "\n".join(rows[22:25]))
        # 78 interior columns hold five entry columns: all four entries on the first row.
        self.assertEqual(re.split(" +", rows[2][1:79].strip()), ["WORK", "A.TXT", "B.TXT", "C.DAT"])
        self.wait_status("3 Files in 32100 bytes", bottom=24, left=0)
        self.t.click(1, 79)
        screen = self.t.wait_for(lambda s: frame(s, TOP, LEFT, BOTTOM, RIGHT) and "DEL" in s)
        self.assertEqual(screen.split("\n")[1].strip(), "")
        self.wait_status("3 Files in 32100 bytes")
        self.locate("C.DAT")

    def test_the_close_box_closes_the_window(self):
        self.open_c()
        self.t.click(TOP, LEFT)
        screen = self.t.wait_for(lambda s: "C:\\*.*" not in s)
        rows = screen.split("\n")
        self.assertTrue(all(rows[r][LEFT:RIGHT + 1].strip() == "" for r in range(TOP, BOTTOM + 1)),
                        screen)
        self.assertIn("DEL", rows[23])
        # The drive icon opens it again.
        self.open_c()

    def test_a_drag_released_while_the_terminal_is_too_small_ends_there(self):
        self.open_c()
        t = self.t
        r, c = self.locate("A.TXT")
        self.hold(r, c + 1, "1 Item")
        self.drag_to((r, c + 1), (3, 50))
        t.wait_for(lambda s: s.split("\n")[4][51:63].strip() == "1 Item")
        t.resize(60, 20)
        t.wait_for("at least 80x25")
        self.release(3, 50)
        time.sleep(0.3)
        t.resize(80, 25)
        # The drop happens where the box was: a file icon on the desktop.
        t.wait_for(lambda s: s.split("\n")[3][50:64].strip() == "A.TXT" and "1 Item" not in s)

    def test_a_file_dragged_onto_the_desktop_becomes_an_icon_and_del_removes_it(self):
        self.open_c()
        t = self.t
        r, c = self.locate("A.TXT")
        screen = self.hold(r, c + 1, "1 Item")
        self.assertTrue(self.status().startswith("1 Selected in 100 bytes"))
        self.drag_to((r, c + 1), (3, 50))
        # The count box follows the pointer: its top-left corner is at the pointer.
        t.wait_for(lambda s: s.split("\n")[4][51:63].strip() == "1 Item")
        self.release(3, 50)
        screen = t.wait_for(lambda s: s.split("\n")[3][50:64].strip() == "A.TXT" and "1 Item" not in s)
        # 14 columns, the label centred, the file deselected in its window.
        row = screen.split("\n")[3]
        label = row.index("A.TXT")
        self.assertIn(label - 50, (4, 5))
        self.assertEqual(row[49], " ")
        self.assertEqual(row[64], " ")
        self.wait_status("3 Files in 32100 bytes")
        self.park()
        cells = t.cells()
        self.assertTrue(all(cells[3][k].attr == ICON for k in range(50, 64)),
                        [hex(cells[3][k].attr) for k in range(50, 64)])
        self.assertEqual(cells[3][49].attr, 0x1F)
        self.assertEqual(cells[3][64].attr, 0x1F)
        self.assertEqual(self.attr_of("A.TXT"), FILE)

        # A click makes the icon active: drawn reversed, the window drawn inactive.
        t.click(3, 52)
        t.wait_cell(3, 60, lambda cell: cell.attr == ICON_ACTIVE)
        time.sleep(0.5)  # past the double-click time, so that the next press is a new one
        t.wait_for(lambda s: s.split("\n")[BOTTOM][LEFT] == "\u2514")
        self.park()
        cells = t.cells()
        self.assertTrue(all(cells[3][k].attr == ICON_ACTIVE for k in range(50, 64)))

        # Dragged onto the DEL icon it disappears; the DEL icon stays.
        self.hold(3, 52, lambda s: "\u2588" in s.split("\n")[3][50:64])
        self.drag_to((3, 52), (23, 63))
        t.wait_for(lambda s: "A.TXT" in s.split("\n")[23])
        self.release(23, 63)
        screen = t.wait_for(lambda s: "A.TXT" not in s.split("\n")[23] and "A.TXT" not in s.split("\n")[3]
                            and "\u2588" not in s)
        rows = screen.split("\n")
        self.assertEqual(rows[3].strip(), "")
        self.assertEqual(rows[22][61:66], "\u2564\u2564\u2564\u2564\u2564")
        self.assertEqual(rows[23][61:66], "\u2502DEL\u2502")
        self.assertEqual(rows[24][61:66], "\u2514\u2534\u2534\u2534\u2518")
        # Only the window's entry remains.
        self.assertEqual(screen.count("A.TXT"), 1)


if __name__ == "__main__":
    unittest.main()
