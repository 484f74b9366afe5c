"""Programs run from the desktop in tmux, through the system's own command interpreter
(COMSPEC unset, so the shell names the varcmd beside the launcher): an executable
script double-clicked in wait mode and in overlay mode, with and without the pause
prompt; the desktop back afterwards (in overlay mode restored from VARDECK.TMP, which is
gone then); quick overlay runs in a row that the launcher does not take for a shell that
cannot start; a desktop icon of COMMAND.COM, the interactive interpreter with its
two-line prompt, left by EXIT; Format a Floppy, which finds no FORMAT.COM; the terminal modes a program leaves changed
put back for the pause prompt, the desktop and the end; the end on a fresh line under
what the last program wrote, its answered pause prompt gone."""

import os
import re
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import CONFIG, DesktopDirs, children_named, double_click, entry_cell, have_programs

PAUSE = "Hit a key or mouse button to return to Vardeck"

# The C: window as it first opens.
TOP, LEFT, BOTTOM, RIGHT = 5, 6, 18, 34

# The script counts its runs and notes whether the temporary desktop existed meanwhile.
SCRIPT = """#!/bin/sh
echo "HELLO FROM THE SCRIPT, ARGUMENTS [$*]"
if [ -e "$VD_DATA/VARDECK.TMP" ]; then echo tmp >> "$VD_MARKS"; else echo no-tmp >> "$VD_MARKS"; fi
"""

# A program that leaves the terminal in a mess: insert on, auto-wrap off, line drawing in
# both character sets and shifted in, application keys, bracketed paste, origin mode, a
# scrolling region, bold reverse video.
MODES = r"""#!/bin/sh
printf 'MODES SET\n'
printf '\033[4h\033[?7l\033(0\033)0\016\033[?1h\033=\033[?2004h\033[?6h\033[3;10r\033[1;7m'
echo modes >> "$VD_MARKS"
"""

# A program whose last line has no line end.
LAST = """#!/bin/sh
printf 'LAST WORDS'
echo last >> "$VD_MARKS"
"""

# The pane's modes that tmux shows, as they are when nothing changed them.
PLAIN_MODES = {"insert_flag": "0", "wrap_flag": "1", "origin_flag": "0", "keypad_flag": "0",
               "keypad_cursor_flag": "0", "scroll_region_upper": "0", "scroll_region_lower": "24"}


def config(run_mode):
    values = CONFIG.split()
    values[20] = str(run_mode)
    return " ".join(values) + "\n"


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class RunProgramTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-run-")
        path = self.dirs.file("hello.sh", SCRIPT)
        os.chmod(path, 0o755)
        self.marks = os.path.join(self.dirs.tmp, "marks")
        self.t = Tmux()
        self.addCleanup(self.t.close)

    def start(self, run_mode):
        with open(os.path.join(self.dirs.data, "VARDECK.CFG"), "w") as f:
            f.write(config(run_mode))
        self.dirs.start(self.t, {"COMSPEC": None, "VD_DATA": self.dirs.data, "VD_MARKS": self.marks})
        self.t.settle()

    def marks_seen(self):
        try:
            with open(self.marks) as f:
                return f.read().split()
        except OSError:
            return []

    def open_c(self):
        double_click(self.t, 23, 7)
        self.t.wait_for(lambda s: "C:\\*.*" in s.split("\n")[TOP] and "HELLO.SH" in s)
        self.t.settle()

    def locate(self, name):
        screen = self.t.text()
        cell = entry_cell(screen, name, TOP, LEFT, BOTTOM, RIGHT)
        if cell is None:
            self.fail("no entry %s:\n%s" % (name, screen))
        return cell

    def shell_pid(self):
        """The pid of the launcher's running shell, None when there is none."""
        pids = children_named(self.t.program_pid(), "varshell")
        return pids[0] if pids else None

    def run_script(self, restarts=False, name="HELLO.SH"):
        """Double-clicks the script `name` and waits until it has run; with `restarts`,
        until the launcher has started a new shell too (the screen may still show the old
        one's desktop for a moment)."""
        r, c = self.locate(name)
        n = len(self.marks_seen())
        shell = self.shell_pid()
        double_click(self.t, r, c)
        deadline = time.monotonic() + 10
        while len(self.marks_seen()) == n or (restarts and self.shell_pid() in (None, shell)):
            self.assertLess(time.monotonic(), deadline, "the script did not run")
            time.sleep(0.05)

    def desktop_back(self):
        """Waits for the desktop with the C: window on it."""
        return self.t.wait_for(lambda s: " Options " in s and "C:\\*.*" in s.split("\n")[TOP]
                               and "HELLO.SH" in s)

    def test_wait_mode_without_and_with_the_pause_prompt(self):
        self.start(1)
        self.open_c()
        self.run_script()
        self.desktop_back()
        self.assertEqual(self.marks_seen(), ["no-tmp"])
        self.assertNotIn(PAUSE, self.t.text())

        self.t.keys("M-p")  # Pause after File Runs: on
        self.run_script()
        screen = self.t.wait_for(PAUSE)
        lines = screen.split("\n")
        said = [i for i, line in enumerate(lines) if "HELLO FROM THE SCRIPT, ARGUMENTS []" in line]
        self.assertTrue(said, screen)
        self.assertGreater([i for i, line in enumerate(lines) if PAUSE in line][0], said[0],
                           "the prompt stands under the program's output")
        self.assertTrue(all(not line.strip() for line in lines[:said[0]]), "a cleared screen:\n" + screen)
        self.t.keys("Enter")
        self.desktop_back()
        # The user's option is as it was.
        self.t.move(0, 29)
        self.t.wait_for("Pause after File Runs: Y")
        self.t.click(12, 70)
        self.t.wait_for(lambda s: "Pause after File Runs" not in s)

    def test_overlay_mode_restores_the_desktop_and_removes_the_temporary_file(self):
        self.start(0)
        self.open_c()
        self.t.keys("M-p")
        self.run_script(restarts=True)
        self.t.wait_for(PAUSE)
        self.assertEqual(self.marks_seen(), ["tmp"], "VARDECK.TMP exists while the program runs")
        self.t.keys("Enter")
        self.desktop_back()
        self.assertFalse(os.path.exists(os.path.join(self.dirs.data, "VARDECK.TMP")))
        # Restored with the pause option as it was: the next run pauses too.
        self.run_script(restarts=True)
        self.t.wait_for(PAUSE)
        self.t.keys("Enter")
        self.desktop_back()

    def test_quick_overlay_runs_are_no_failed_starts(self):
        self.start(0)
        self.open_c()
        for _ in range(7):
            self.run_script(restarts=True)
            self.desktop_back()
        self.assertEqual(self.marks_seen(), ["tmp"] * 7)
        self.assertIsNone(self.t.exit_code(), "the launcher is still running")

    def pane_modes(self, *names):
        names = names or tuple(PLAIN_MODES)
        return dict(zip(names, self.t.display(" ".join("#{%s}" % n for n in names)).split()))

    def expect_modes_put_back(self, run_mode):
        os.chmod(self.dirs.file("modes.sh", MODES), 0o755)
        self.start(run_mode)
        self.open_c()
        self.t.keys("M-p")
        self.t.settle()
        # The clock's columns aside, the desktop comes back as it was.
        before = [row[:72] for row in self.t.text().split("\n")]
        self.run_script(restarts=run_mode == 0, name="MODES.SH")
        # The prompt reads right under the output, neither inserted nor in line drawing.
        screen = self.t.wait_for(PAUSE)
        self.assertIn("MODES SET", screen)
        self.assertEqual(self.pane_modes("insert_flag", "wrap_flag"), {"insert_flag": "0", "wrap_flag": "1"})
        self.t.keys("Enter")
        self.desktop_back()
        self.t.settle()
        self.assertEqual([row[:72] for row in self.t.text().split("\n")], before)
        self.assertEqual(self.t.cell(0, 4).attr, 0x71)
        self.assertEqual(self.t.cell(12, 40).attr, 0x1F)
        desktop = ("insert_flag", "wrap_flag", "origin_flag", "scroll_region_upper", "scroll_region_lower")
        self.assertEqual(self.pane_modes(*desktop), {n: PLAIN_MODES[n] for n in desktop})
        self.t.keys("M-x")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assertEqual(self.pane_modes(), PLAIN_MODES)
        self.assertFalse(self.t.modes()["alternate_on"])
        self.assertTrue(self.t.tty_restored())

    def test_a_programs_modes_are_put_back_in_wait_mode(self):
        self.expect_modes_put_back(1)

    def test_a_programs_modes_are_put_back_in_overlay_mode(self):
        self.expect_modes_put_back(0)

    def test_the_end_leaves_the_cursor_on_a_fresh_line_and_no_pause_prompt(self):
        os.chmod(self.dirs.file("last.sh", LAST), 0o755)
        for pause in (True, False):
            with self.subTest(pause=pause):
                self.t.close()
                self.t = Tmux()
                self.addCleanup(self.t.close)
                self.start(1)
                self.open_c()
                if pause:
                    self.t.keys("M-p")
                self.run_script(name="LAST.SH")
                if pause:
                    self.t.wait_for(PAUSE)
                    self.t.keys("Enter")
                self.desktop_back()
                self.t.keys("M-x")
                self.assertEqual(self.t.wait_exit(), 0)
                rows = self.t.text().split("\n")
                self.assertEqual(rows[0].rstrip(), "LAST WORDS")
                self.assertTrue(all(not row.strip() for row in rows[1:]), "\n".join(rows))
                self.assertEqual(self.t.cursor()[:2], (1, 0))

    def make_icon(self, name):
        """Drags the file `name` out of the C: window onto the desktop at row 3, column 50."""
        t = self.t
        r, c = self.locate(name)
        t.mouse("press", r, c + 1)
        time.sleep(0.3)
        t.wait_for("1 Item")
        for k in range(1, 9):
            t.mouse("move", r + (3 - r) * k // 8, c + 1 + (50 - c - 1) * k // 8)
            time.sleep(0.02)
        t.mouse("release", 3, 50)
        t.wait_for(lambda s: s.split("\n")[3][50:64].strip() == name and "1 Item" not in s)
        time.sleep(0.5)  # past the double-click time

    def test_an_icon_of_command_com_shows_the_two_line_prompt_and_exit_returns(self):
        self.dirs.file("command.com", "")  # any file of that name: varcmd is COMMAND.COM
        self.start(1)
        self.open_c()
        self.make_icon("COMMAND.COM")
        double_click(self.t, 3, 52)
        screen = self.t.wait_for(lambda s: re.search(r"Type EXIT to return to Vardeck *\n[A-Z]:\\>", s))
        self.assertNotIn(" Options ", screen)
        self.t.literal("exit")
        self.t.keys("Enter")
        self.t.wait_for(lambda s: " Options " in s and "COMMAND.COM" in s.split("\n")[3])

    def test_format_a_floppy_finds_no_format_program(self):
        self.start(1)
        self.t.keys("M-p")
        self.t.click(23, 7)  # the C: icon active
        self.t.settle()
        self.t.keys("M-f")
        screen = self.t.wait_for(PAUSE)
        self.assertIn("Bad command or file name", screen)
        self.t.keys("Enter")
        self.t.wait_for(" Options ")


if __name__ == "__main__":
    unittest.main()
