"""The launcher and the shell as built programs in tmux: the start check, the desktop,
Alt-X ending both programs, restarts, a missing shell, and a terminal without a mouse."""

import os
import shutil
import signal
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import BIN, DesktopDirs, have_programs



def children_named(parent, name):
    """Pids of the live children of `parent` whose command is `name`."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
            except OSError:
                continue
            comm = stat[stat.find("(") + 1:stat.rfind(")")]
            fields = stat[stat.rfind(")") + 2:].split()
            if comm == name and int(fields[1]) == parent and fields[0] != "Z":
                found.append(int(entry))
    return found


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class LauncherTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-launcher-")
        self.tmp, self.cdrive, self.env = self.dirs.tmp, self.dirs.cdrive, self.dirs.env
        self.t = Tmux()
        self.addCleanup(self.t.close)

    def start_desktop(self, env=None):
        self.dirs.start(self.t, env)

    def block_object(self):
        """The shared-memory object of this launcher, named by the shell's first argument."""
        shell = children_named(self.t.program_pid(), "varshell")[0]
        with open("/proc/%d/cmdline" % shell, "rb") as f:
            address = f.read().split(b"\0")[1].decode()
        return "/dev/shm/vardeck-" + address.replace(":", "-")

    def test_desktop_then_alt_x_ends_both_and_restores_the_terminal(self):
        self.start_desktop()
        block = self.block_object()
        self.assertTrue(os.path.exists(block))
        self.assertEqual(os.stat(block).st_mode & 0o777, 0o600)
        rows = self.t.text().split("\n")
        self.assertEqual(rows[0][3:35], " Info  File  View  Sort  Options")
        self.assertEqual(rows[23][5:11], "\u2502 C: \u2502")
        self.assertEqual(self.t.cell(12, 40).attr, 0x1F)
        self.assertEqual(self.t.cell(0, 4).attr, 0x71)
        self.assertTrue(self.t.modes()["alternate_on"])
        self.t.keys("M-x")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assertFalse(os.path.exists(block))
        modes = self.t.modes()
        for name in ("alternate_on", "mouse_any_flag", "mouse_button_flag", "mouse_standard_flag",
                     "mouse_all_flag", "mouse_sgr_flag"):
            self.assertFalse(modes[name], name)
        self.assertTrue(modes["cursor_flag"])
        self.assertTrue(self.t.tty_restored())

    def test_launcher_restarts_a_shell_that_ends_without_quit(self):
        self.start_desktop()
        launcher = self.t.program_pid()
        shells = children_named(launcher, "varshell")
        self.assertEqual(len(shells), 1)
        os.kill(shells[0], signal.SIGTERM)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            now = children_named(launcher, "varshell")
            if now and now != shells:
                break
            time.sleep(0.05)
        self.assertTrue(now and now != shells, "the shell was not started again")
        self.t.wait_for("DEL")
        self.assertIsNone(self.t.exit_code())
        self.t.keys("M-x")
        self.assertEqual(self.t.wait_exit(), 0)

    def test_missing_shell_is_reported(self):
        alone = os.path.join(self.tmp, "alone")
        os.makedirs(alone)
        shutil.copy(os.path.join(BIN, "vardeck"), alone)
        self.t.start([os.path.join(alone, "vardeck")], cwd=alone,
                     env=dict(self.env, PATH="/usr/bin:/bin"))
        self.assertEqual(self.t.wait_exit(), 0)
        self.assertIn("***  Could not find VARSHELL.EXE in your path!!  ***", self.t.text())

    def test_without_a_mouse_the_box_then_enter_and_alt_x(self):
        self.t.start([os.path.join(BIN, "vardeck")], cwd=self.cdrive, env=dict(self.env, TERM="dumb"))
        self.t.wait_for("No mouse detected.  Hit [Enter] then [Alt-X] to exit")
        self.t.keys("Enter")
        self.t.wait_for(lambda s: "No mouse detected" not in s and "DEL" in s)
        self.t.keys("M-x")
        self.assertEqual(self.t.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
