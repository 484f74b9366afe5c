"""Installation and the Debian package, from the build the tests run on: `cmake --install`
lays out the programs, the manual pages and the documents under a prefix; CPack makes a
package named vardeck whose dependencies cover every library the programs link, in which
lintian finds no error, and whose contents, unpacked into a temporary root with dpkg-deb,
start from there in tmux: the launcher finds its shell, the command interpreter and the
preferences program beside itself, with nothing of the build on PATH."""

import gzip
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import (BIN, CONFIG, DesktopDirs, children_named, double_click, entry_cell, have_programs,
                         temp_dir)

BUILD = os.path.dirname(BIN) if BIN else ""
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CMAKE = os.environ.get("CMAKE") or shutil.which("cmake") or "cmake"
CPACK = os.environ.get("CPACK") or shutil.which("cpack") or "cpack"

PROGRAMS = ["vardeck", "varshell", "varcmd", "varprefs", "varview"]
MANPAGES = ["share/man/man1/%s.1.gz" % p for p in PROGRAMS]
# Below the prefix.
FILES = (["bin/" + p for p in PROGRAMS] + MANPAGES +
         ["share/doc/vardeck/" + f for f in ("README.md", "VARDECK.CFG", "changelog.gz", "copyright",
                                             "docs/screenshot.png")])


def run(argv, **kw):
    r = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120, **kw)
    if r.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s" % (" ".join(argv), r.returncode, r.stdout.decode(errors="replace")))
    return r.stdout.decode(errors="replace")


def linked_packages(binary):
    """The Debian packages of the shared libraries a program links against directly."""
    needed = [line.split("[")[1].split("]")[0] for line in run(["readelf", "-d", binary]).splitlines()
              if "(NEEDED)" in line]
    paths = {}
    for line in run(["ldd", binary]).splitlines():
        name, arrow, rest = line.strip().partition(" => ")
        if arrow:
            paths[name] = rest.split(" (")[0]
        elif name.startswith("/"):  # the dynamic loader, named by its path
            path = name.split(" (")[0]
            paths[os.path.basename(path)] = path
    packages = set()
    for soname in needed:
        # dpkg knows a library by the path its package installed, the link's or the file's.
        for path in (paths[soname], os.path.realpath(paths[soname])):
            owner = subprocess.run(["dpkg", "-S", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            if owner.returncode == 0:
                packages.add(owner.stdout.decode().split(":")[0])
                break
        else:
            raise AssertionError("no package holds " + paths[soname])
    return packages


def text_of(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


def assert_layout(test, prefix):
    for rel in FILES:
        test.assertTrue(os.path.isfile(os.path.join(prefix, rel)), rel)
    for p in PROGRAMS:
        test.assertTrue(os.access(os.path.join(prefix, "bin", p), os.X_OK), p)
    for page in MANPAGES:
        with gzip.open(os.path.join(prefix, page), "rt") as f, \
                open(os.path.join(SOURCE, "docs", os.path.basename(page)[:-3])) as g:
            test.assertEqual(f.read(), g.read())
    # The license in Debian's machine-readable form: its holders, then its text indented.
    with open(os.path.join(SOURCE, "LICENSE")) as f:
        license_lines = f.read().splitlines()
    with open(os.path.join(prefix, "share/doc/vardeck/copyright")) as f:
        copyright_lines = f.read().splitlines()
    holders = license_lines[2][len("Copyright (c) "):]
    test.assertEqual(copyright_lines[:6], [
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
        "Upstream-Name: vardeck", "", "Files: *", "Copyright: " + holders, "License: Expat"])
    test.assertEqual(copyright_lines[6:], [" " + (line or ".") for line in license_lines[4:]])
    with open(os.path.join(prefix, "share/doc/vardeck/VARDECK.CFG")) as f:
        test.assertEqual(f.read().split(), CONFIG.split(), "the sample holds the 26 defaults")


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class InstallTest(unittest.TestCase):
    def test_install_under_a_prefix(self):
        prefix = temp_dir(self, "vd-e2e-install-")
        run([CMAKE, "--install", BUILD, "--prefix", prefix])
        assert_layout(self, prefix)


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="vd-e2e-package-")
        run([CPACK, "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.tmp])
        debs = [f for f in os.listdir(cls.tmp) if f.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(cls.tmp, debs[0])
        cls.root = os.path.join(cls.tmp, "root")
        run(["dpkg-deb", "-x", cls.deb, cls.root])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "vardeck")
        self.assertRegex(self.field("Version"), r"^\d+\.\d+")
        self.assertIn("file manager", self.field("Description"))
        depends = {d.strip().split(" ")[0] for d in self.field("Depends").split(",")}
        self.assertIn("libc6", depends)
        linked = set()
        for p in PROGRAMS:
            linked |= linked_packages(os.path.join(BIN, p))
        self.assertIn("libc6", linked)
        self.assertLessEqual(linked, depends, "every library the programs link is a dependency")

    def test_contents_under_usr(self):
        assert_layout(self, os.path.join(self.root, "usr"))

    def test_the_changelog_names_this_version(self):
        with gzip.open(os.path.join(self.root, "usr/share/doc/vardeck/changelog.gz"), "rt") as f:
            first = f.readline()
        self.assertEqual(first.split()[:2], ["vardeck", "(%s)" % self.field("Version")])

    def test_lintian_finds_no_error(self):
        r = subprocess.run(["lintian", "--allow-root", "--fail-on", "error", self.deb],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        out = r.stdout.decode(errors="replace")
        self.assertEqual([line for line in out.splitlines() if line.startswith("E:")], [], out)
        self.assertEqual(r.returncode, 0, out)
        # Each line of the description fits in 80 columns.
        description = self.field("Description").splitlines()
        self.assertGreater(len(description), 2)
        self.assertEqual([line for line in description if len(line) > 80], [])

    def test_the_installed_launcher_starts_its_own_programs(self):
        usrbin = os.path.join(self.root, "usr", "bin")
        dirs = DesktopDirs(self, "vd-e2e-package-run-")
        shutil.copy(os.path.join(self.root, "usr/share/doc/vardeck/VARDECK.CFG"), dirs.data)
        dirs.file("HELLO.BAT", "ECHO packaged> OUT.TXT\r\n")
        t = Tmux()
        self.addCleanup(t.close)
        env = dict(dirs.env, PATH="/usr/bin:/bin", COMSPEC=None)
        t.start([os.path.join(usrbin, "vardeck")], cwd=dirs.cdrive, env=env)
        t.wait_for(" Options ")
        t.wait_for("DEL")
        self.assertNotIn("Could not find VARDECK.CFG", t.text())
        shells = children_named(t.program_pid(), "varshell")
        self.assertEqual(len(shells), 1)
        self.assertEqual(os.readlink("/proc/%d/exe" % shells[0]), os.path.join(usrbin, "varshell"))

        # A batch file runs through the varcmd beside the launcher (COMSPEC is unset).
        double_click(t, 23, 7)
        screen = t.wait_for("HELLO.BAT")
        t.settle()
        r, c = entry_cell(screen, "HELLO.BAT", 5, 6, 18, 34)
        double_click(t, r, c)
        # A file the DOS view creates gets the host name in lower case.
        out = os.path.join(dirs.cdrive, "out.txt")
        deadline = time.monotonic() + 10
        while text_of(out).strip() != "packaged":
            self.assertLess(time.monotonic(), deadline, "the batch file did not run:\n" + t.text())
            time.sleep(0.05)
        t.wait_for(" Options ")

        # F6: the varprefs beside the launcher.
        t.keys("F6")
        t.wait_for("Vardeck Preferences")
        t.settle()
        t.keys("Escape", "Escape")
        t.wait_for(lambda s: " Options " in s and "Vardeck Preferences" not in s)
        t.keys("M-x")
        self.assertEqual(t.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
