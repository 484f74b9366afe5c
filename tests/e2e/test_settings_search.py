"""Where the programs find their settings when the user has none: a fresh start of the
build tree's launcher, and of one installed under a prefix, with an empty data directory
shows the desktop without a problem box, in the built-in colours; varprefs from the
prefix starts from the installed settings and saves the user's own into the data
directory, leaving the installed file as it was."""

import os
import shutil
import subprocess
import unittest

from tmuxdriver import Tmux
from vardeck_env import BIN, CONFIG, DesktopDirs, have_programs, temp_dir

BUILD = os.path.dirname(BIN) if BIN else ""
CMAKE = os.environ.get("CMAKE") or shutil.which("cmake") or "cmake"
PROBLEM = "P R O B L E M"


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class SettingsSearchTest(unittest.TestCase):
    def setUp(self):
        self.dirs = DesktopDirs(self, "vd-e2e-settings-")
        os.remove(os.path.join(self.dirs.data, "VARDECK.CFG"))
        # The machine's own /etc/xdg stays out of it: an empty system directory instead.
        xdg = os.path.join(self.dirs.tmp, "xdg")
        os.makedirs(xdg)
        self.env = dict(self.dirs.env, XDG_CONFIG_DIRS=xdg, PATH="/usr/bin:/bin")
        self.t = Tmux()
        self.addCleanup(self.t.close)

    def install(self):
        prefix = temp_dir(self, "vd-e2e-settings-prefix-")
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL, timeout=120)
        return prefix

    def assert_desktop_without_problem(self, bindir):
        self.t.start([os.path.join(bindir, "vardeck")], cwd=self.dirs.cdrive, env=self.env)
        screen = self.t.wait_for(lambda s: "DEL" in s or PROBLEM in s)
        self.assertNotIn(PROBLEM, screen)
        self.assertEqual(self.t.cell(12, 40).attr, 0x1F)  # the desktop in its default colour
        self.t.keys("M-x")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assertEqual(os.listdir(self.dirs.data), [])

    def test_the_build_tree_has_its_settings(self):
        self.assert_desktop_without_problem(BIN)

    def test_an_installed_prefix_has_its_settings(self):
        prefix = self.install()
        installed = os.path.join(prefix, "share/vardeck/VARDECK.CFG")
        with open(installed) as f:
            self.assertEqual(f.read().split(), CONFIG.split())
        self.assertEqual(os.stat(installed).st_mode & 0o777, 0o644)
        self.assert_desktop_without_problem(os.path.join(prefix, "bin"))

    def test_varprefs_saves_the_users_own_settings(self):
        prefix = self.install()
        installed = os.path.join(prefix, "share/vardeck/VARDECK.CFG")
        with open(installed) as f:
            before = f.read()
        own = os.path.join(self.dirs.data, "VARDECK.CFG")
        self.t.start([os.path.join(prefix, "bin", "varprefs")], cwd=self.dirs.cdrive, env=self.env)
        self.t.wait_for("Vardeck Preferences")
        screen = self.t.wait_for("The system's settings, from " + installed[:40])
        self.assertIn("New file: " + own, screen.split("\n")[1])
        self.t.keys("F10")
        self.assertEqual(self.t.wait_exit(), 0)
        with open(own) as f:
            self.assertEqual(f.read().split(), CONFIG.split())
        with open(installed) as f:
            self.assertEqual(f.read(), before)


if __name__ == "__main__":
    unittest.main()
