"""The launcher and the shell as built programs in tmux: the start check, the desktop,
Alt-X ending both programs, restarts, a missing shell, and a terminal without a mouse;
the terminal given back after a shell or the launcher was killed, a shell that cannot
start, where the shell is looked for, forged blocks and unusable drive settings."""

import os
import shlex
import shutil
import signal
import subprocess
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import BIN, DesktopDirs, children_named, have_programs, temp_dir



def wait_gone(pid, timeout=5.0):
    """True once process `pid` has ended (or is a zombie) within `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/stat" % pid) as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return True
        except OSError:
            return True
        time.sleep(0.05)
    return False


MODES_OFF = ("alternate_on", "mouse_any_flag", "mouse_button_flag", "mouse_standard_flag",
             "mouse_all_flag", "mouse_sgr_flag")

# A stand-in shell that takes the terminal as the shell does and is then killed outright.
# It counts its starts in the file named by its first line's variable; on the start
# given by SLOW it first lives longer than a quick end.
FAKE_SHELL = """#!/bin/sh
count={count}
n=$(( $(cat "$count" 2>/dev/null || echo 0) + 1 )); echo $n > "$count"
[ "$n" = "{slow}" ] && sleep 2.3
stty raw -echo
printf '\033[?1049h\033[?1000h\033[?1002h\033[?1006h\033[?25l'
kill -9 $$
"""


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

    def fresh_terminal(self):
        """A new pane in place of the test's one (for each case of a table)."""
        self.t.close()
        self.t = Tmux()
        self.addCleanup(self.t.close)

    def assert_terminal_given_back(self):
        modes = self.t.modes()
        for name in MODES_OFF:
            self.assertFalse(modes[name], name)
        self.assertTrue(modes["cursor_flag"])
        self.assertTrue(self.t.tty_restored(), "the terminal settings were not put back")

    def launcher_alone(self, shell=None):
        """A directory holding a copy of the launcher and, when given, a file `varshell`
        (a path to copy, or the text of a script) beside it. Returns the launcher's path."""
        alone = os.path.join(self.tmp, "alone")
        os.makedirs(alone)
        shutil.copy(os.path.join(BIN, "vardeck"), alone)
        if shell is not None:
            target = os.path.join(alone, "varshell")
            if os.path.isabs(shell) and os.path.exists(shell):
                shutil.copy(shell, target)
            else:
                with open(target, "w") as f:
                    f.write(shell)
            os.chmod(target, 0o755)
        return os.path.join(alone, "vardeck")

    def start_waiting(self, launcher, go):
        """Starts the launcher under a shell that, once the launcher has ended, waits for
        the file `go` before the terminal settings are read back."""
        script = '"$1"; rc=$?; while [ ! -e "$2" ]; do sleep 0.05; done; exit $rc'
        self.t.start(["sh", "-c", script, "sh", launcher, go], cwd=self.cdrive, env=self.env)
        self.t.wait_for(" Options ")
        self.t.wait_for("DEL")
        outer = self.t.program_pid()
        launcher_pid = children_named(outer, "vardeck")[0]
        return launcher_pid, children_named(launcher_pid, "varshell")[0]

    def test_a_shell_killed_outright_leaves_the_terminal_as_the_user_had_it(self):
        for sig in (signal.SIGKILL, signal.SIGUSR1, signal.SIGPIPE):
            with self.subTest(signal=sig.name):
                self.fresh_terminal()
                self.start_desktop()
                launcher = self.t.program_pid()
                shell = children_named(launcher, "varshell")[0]
                os.kill(shell, sig)
                deadline = time.monotonic() + 10
                while time.monotonic() < deadline:
                    now = children_named(launcher, "varshell")
                    if now and now != [shell]:
                        break
                    time.sleep(0.05)
                self.t.wait_for("DEL")
                self.t.keys("M-x")
                self.assertEqual(self.t.wait_exit(), 0)
                self.assert_terminal_given_back()

    def test_the_missing_shell_message_after_a_death_shows_on_the_normal_screen(self):
        launcher = self.launcher_alone(os.path.join(BIN, "varshell"))
        self.t.start([launcher], cwd=self.cdrive, env=dict(self.env, PATH="/usr/bin:/bin"))
        self.t.wait_for("DEL")
        shell = children_named(self.t.program_pid(), "varshell")[0]
        os.remove(os.path.join(os.path.dirname(launcher), "varshell"))
        os.kill(shell, signal.SIGKILL)
        self.assertEqual(self.t.wait_exit(), 0)
        self.assertIn("***  Could not find VARSHELL.EXE in your path!!  ***", self.t.text())
        self.assert_terminal_given_back()

    def test_an_orphaned_shell_ends_and_gives_the_terminal_back(self):
        # Signals the launcher does not handle: it ends without a word to the shell.
        for sig in (signal.SIGKILL, signal.SIGUSR1):
            with self.subTest(signal=sig.name):
                self.fresh_terminal()
                go = os.path.join(self.tmp, "go-%d" % sig)
                launcher, shell = self.start_waiting(os.path.join(BIN, "vardeck"), go)
                os.kill(launcher, sig)
                self.assertTrue(wait_gone(shell), "the shell runs on without its launcher")
                with open(go, "w"):
                    pass
                self.assertEqual(self.t.wait_exit(), 128 + sig)
                self.assert_terminal_given_back()

    def test_sigquit_ends_the_launcher_as_sigterm_does(self):
        go = os.path.join(self.tmp, "go")
        with open(go, "w"):
            pass
        launcher, shell = self.start_waiting(os.path.join(BIN, "vardeck"), go)
        os.kill(launcher, signal.SIGQUIT)
        self.assertEqual(self.t.wait_exit(), 0)
        self.assertTrue(wait_gone(shell))
        self.assert_terminal_given_back()

    def test_a_shell_that_cannot_start_is_given_up_after_five_quick_ends(self):
        count = os.path.join(self.tmp, "starts")
        launcher = self.launcher_alone(FAKE_SHELL.format(count=shlex.quote(count), slow=3))
        self.t.start([launcher], cwd=self.cdrive, env=self.env)
        self.assertEqual(self.t.wait_exit(timeout=20), 1)
        # Two quick ends, one that took longer, then five quick ends in a row.
        with open(count) as f:
            self.assertEqual(f.read().strip(), "8")
        self.assertIn("vardeck: the shell ended within 2 seconds of its start 5 times in a row",
                      self.t.text())
        self.assert_terminal_given_back()

    def test_a_varshell_in_the_current_directory_is_never_run(self):
        marker = os.path.join(self.tmp, "ran")
        here = self.dirs.file("varshell", "#!/bin/sh\ntouch %s\nsleep 30\n" % shlex.quote(marker))
        os.chmod(here, 0o755)
        launcher = self.launcher_alone()
        # Empty and relative PATH entries name the current directory too.
        self.t.start([launcher], cwd=self.cdrive, env=dict(self.env, PATH=":.:/usr/bin:/bin"))
        self.assertEqual(self.t.wait_exit(), 0)
        self.assertIn("***  Could not find VARSHELL.EXE in your path!!  ***", self.t.text())
        self.assertFalse(os.path.exists(marker))

    def test_without_a_mouse_the_box_then_enter_and_alt_x(self):
        self.t.start([os.path.join(BIN, "vardeck")], cwd=self.cdrive, env=dict(self.env, TERM="dumb"))
        self.t.wait_for("No mouse detected.  Hit [Enter] then [Alt-X] to exit")
        self.t.keys("Enter")
        self.t.wait_for(lambda s: "No mouse detected" not in s and "DEL" in s)
        self.t.keys("M-x")
        self.assertEqual(self.t.wait_exit(), 0)


def run_program(argv, env):
    return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=30)


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class StartCheckTest(unittest.TestCase):
    """The checks both programs make before anything touches the terminal."""

    SORRY = "\n\n\n  Sorry, VARSHELL can only be run by VARDECK.EXE\n\n\n"

    def test_the_shell_refuses_a_block_that_is_not_its_launchers(self):
        # The shell is this test's child, so the block's name must name this process.
        pid = os.getpid()
        address = "%04X:%04X" % (pid >> 16, pid & 0xFFFF)
        path = "/dev/shm/vardeck-" + address.replace(":", "-")
        cases = [("empty", 0, os.geteuid(), address), ("too short", 87, os.geteuid(), address),
                 ("another user's", 88, 65534, address),
                 ("not started by the launcher it names", 88, os.geteuid(), "0000:0001")]
        for what, size, owner, text in cases:
            with self.subTest(what):
                with open(path, "wb") as f:
                    f.write(b"\0" * size)
                os.chown(path, owner, -1)
                try:
                    r = run_program([os.path.join(BIN, "varshell"), text, "VDLX"], os.environ)
                finally:
                    os.remove(path)
                self.assertEqual(r.returncode, 0)
                self.assertEqual(r.stdout.decode(), self.SORRY)
        # A block as the launcher makes it is taken: the shell goes on to the terminal.
        with open(path, "wb") as f:
            f.write(b"\0" * 88)
        try:
            r = run_program([os.path.join(BIN, "varshell"), address, "VDLX"], os.environ)
            with open(path, "rb") as f:
                quit_field = f.read(2)
        finally:
            os.remove(path)
        self.assertIn("must be a terminal", r.stdout.decode())
        self.assertEqual(r.returncode, 1)
        self.assertEqual(quit_field, b"\1\0")

    def test_an_unusable_drive_setting_is_reported_with_exit_code_2(self):
        cases = [("", "VARDECK_DRIVES names no drive"),
                 ("1=/", 'the entry "1=/" cannot be used'),
                 ("C=relative/path", 'the entry "C=relative/path" cannot be used'),
                 (";;;==;", 'the entry "==" cannot be used'),
                 ("C=/tmp;D=home", 'the entry "D=home" cannot be used')]
        for setting, message in cases:
            with self.subTest(setting=setting):
                r = run_program([os.path.join(BIN, "vardeck")], dict(os.environ, VARDECK_DRIVES=setting))
                self.assertEqual(r.returncode, 2)
                err = r.stderr.decode()
                self.assertIn(message, err)
                self.assertIn('X=/absolute/dir', err)
                self.assertIn('separated by ";"', err)
                self.assertEqual(r.stdout, b"")
        # A directory that does not exist is a drive without a medium: the launcher goes
        # on, to find that it has no terminal.
        r = run_program([os.path.join(BIN, "vardeck")], dict(os.environ, VARDECK_DRIVES="C=/does/not/exist"))
        self.assertEqual(r.returncode, 1)
        self.assertIn("must be a terminal", r.stderr.decode())

    def test_without_a_terminal_the_launcher_says_so_and_fails(self):
        r = run_program([os.path.join(BIN, "vardeck")], os.environ)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr.decode(), "vardeck: standard input and output must be a terminal\n")
        self.assertEqual(r.stdout, b"")
        # Output to a file from a terminal (make run > file): the terminal is left alone.
        tmp = temp_dir(self, "vd-e2e-noterm-")
        out = os.path.join(tmp, "out")
        t = Tmux()
        self.addCleanup(t.close)
        t.start(["sh", "-c", '"$0" > "$1"', os.path.join(BIN, "vardeck"), out])
        self.assertEqual(t.wait_exit(), 1)
        self.assertIn("vardeck: standard input and output must be a terminal", t.text())
        self.assertEqual(os.path.getsize(out), 0)
        self.assertFalse(t.modes()["alternate_on"])
        self.assertTrue(t.tty_restored())

    def test_an_unusable_drive_setting_leaves_the_terminal_alone(self):
        t = Tmux()
        self.addCleanup(t.close)
        t.start([os.path.join(BIN, "vardeck")], env={"VARDECK_DRIVES": "C=relative/path"})
        self.assertEqual(t.wait_exit(), 2)
        self.assertIn('VARDECK_DRIVES: the entry "C=relative/path" cannot be used', t.text())
        self.assertFalse(t.modes()["alternate_on"])
        self.assertTrue(t.tty_restored())


if __name__ == "__main__":
    unittest.main()
