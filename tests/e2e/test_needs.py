"""The set-up that `make run` and `make test` do themselves: tools/needs.sh lists every
package the tests' needs check names (and `make run` none that only the tests need), the
README names them, the two commands call it before anything else, and the script installs
what is missing through apt-get as root, through sudo otherwise, or fails naming the
command to run. The script runs here among stand-ins for the Debian tools, on a PATH that
holds nothing else."""

import os
import re
import subprocess
import unittest

import needs
from vardeck_env import temp_dir

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NEEDS = os.path.join(SOURCE, "tools", "needs.sh")

# Stand-ins: dpkg-query knows STUB_INSTALLED, id says STUB_UID, apt-get and sudo write
# what they were asked to STUB_LOG, apt-get ending with STUB_APT_STATUS.
STUBS = {
    "dpkg-query": 'for p; do :; done\n'
                  'case " $STUB_INSTALLED " in *" $p "*) printf "install ok installed" ;;\n'
                  '*) echo "dpkg-query: no packages found matching $p" >&2; exit 1 ;; esac\n',
    "id": 'echo "$STUB_UID"\n',
    "apt-get": 'echo "apt-get $*" >> "$STUB_LOG"\nexit "${STUB_APT_STATUS:-0}"\n',
    "sudo": 'echo sudo >> "$STUB_LOG"\nexec "$@"\n',
}


def listed(what):
    r = subprocess.run(["/bin/sh", NEEDS, "--list", what], stdout=subprocess.PIPE, check=True,
                       env={"PATH": "/usr/bin:/bin"})
    return r.stdout.decode().split()


class PackageListTest(unittest.TestCase):
    def test_the_test_list_covers_what_the_tests_check(self):
        test = listed("test")
        for package in sorted(set(needs.PACKAGES.values())) + ["libgtest-dev", "python3", "lintian"]:
            self.assertIn(package, test)
        self.assertEqual(len(test), len(set(test)), "each package once")

    def test_make_run_installs_no_test_package(self):
        run, test = listed("run"), listed("test")
        self.assertLessEqual(set(run), set(test))
        test_only = set(needs.PACKAGES.values()) | {"libgtest-dev", "lintian"}
        self.assertEqual(set(run) & test_only, set())
        self.assertIn("build-essential", run)

    def test_the_readme_names_every_package(self):
        with open(os.path.join(SOURCE, "README.md")) as f:
            readme = f.read()
        setup = readme[readme.index("## Set-up"):readme.index("## The two commands")]
        words = set(re.findall(r"[a-z0-9][a-z0-9.+-]+", setup))
        for what in ("run", "test"):
            for package in listed(what):
                self.assertIn(package, words, what)

    def test_the_commands_check_first(self):
        for target in ("run", "test"):
            r = subprocess.run(["make", "-n", "--no-print-directory", "-C", SOURCE, target],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
            first = r.stdout.decode().splitlines()[0]
            self.assertEqual(first, "tools/needs.sh " + target)
        with open(os.path.join(SOURCE, ".ci", "run")) as f:
            commands = [line for line in f.read().splitlines() if line and not line.startswith("#")]
        self.assertEqual(commands[-1], "make test")
        self.assertNotIn("apt-get", "\n".join(commands))


class NeedsScriptTest(unittest.TestCase):
    def setUp(self):
        self.tmp = temp_dir(self, "vd-e2e-needs-")
        self.log = os.path.join(self.tmp, "log")
        # A PATH with the stand-ins and one with sudo among them too.
        self.bindirs = {}
        for sudo in (False, True):
            bindir = self.bindirs[sudo] = os.path.join(self.tmp, "bin-sudo" if sudo else "bin")
            os.makedirs(bindir)
            for name, body in STUBS.items():
                if name == "sudo" and not sudo:
                    continue
                path = os.path.join(bindir, name)
                with open(path, "w") as f:
                    f.write("#!/bin/sh\n" + body)
                os.chmod(path, 0o755)

    def test_what_is_missing_is_installed_or_named(self):
        build = listed("run")
        missing = "cmake ninja-build"
        installed = " ".join(p for p in build if p not in missing.split())
        update, install = "apt-get update -q", "apt-get install -y -q " + missing
        cases = [
            # what, uid, sudo, installed, apt-get's status -> exit status, log, printed
            ("nothing missing", "1000", False, " ".join(build), 0, 0, [], None),
            ("as root", "0", False, installed, 0, 0, [update, install], "+ " + install),
            ("through sudo", "1000", True, installed, 0, 0,
             ["sudo", update, "sudo", install], "+ sudo " + install),
            ("neither", "1000", False, installed, 0, 1, [],
             "apt-get update && apt-get install -y " + missing),
            ("apt-get fails", "0", False, installed, 100, 1, [update], "installing the packages failed"),
            ("nothing installed", "0", True, "", 0, 0,
             [update, "apt-get install -y -q " + " ".join(build)], None),
        ]
        for what, uid, sudo, have, apt_status, status, log, printed in cases:
            with self.subTest(what):
                if os.path.exists(self.log):
                    os.unlink(self.log)
                env = {"PATH": self.bindirs[sudo], "STUB_UID": uid, "STUB_INSTALLED": have, "STUB_LOG": self.log,
                       "STUB_APT_STATUS": str(apt_status)}
                r = subprocess.run(["/bin/sh", NEEDS, "run"], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, env=env, timeout=60)
                out = r.stdout.decode()
                self.assertEqual(r.returncode, status, out)
                calls = []
                if os.path.exists(self.log):
                    with open(self.log) as f:
                        calls = f.read().splitlines()
                self.assertEqual(calls, log, out)
                if printed is None and not log:
                    self.assertEqual(out, "")
                elif printed is not None:
                    self.assertIn(printed, out)


if __name__ == "__main__":
    unittest.main()
