"""Network drives on the built programs in tmux, against a real OpenSSH server the test
starts (sshserver.py), through sshfs and through an rclone sftp remote: D: lists the
remote directory in a window, a file dragged from C: onto it and one dragged back are
copied byte for byte (on FUSE without a file lacking a name: through a hidden name, none
left behind), one dragged onto DEL is deleted on the server, Show Info names the remote; Alt-X unmounts the drive,
and the mounts of a launcher killed outright are unmounted at the next start. A host
whose key is not known is refused with the reason in the critical-error box. Everything
runs in a private mount namespace."""

import os
import signal
import subprocess
import time
import unittest

import test_copymove
from sshserver import SshServer, fuse_missing, in_private_mount_namespace
from tmuxdriver import Tmux
from vardeck_env import BIN, DesktopDirs, children_named, double_click, have_programs, temp_dir

DEL = (23, 63)
DOUBLE_CLICK = 0.6  # longer than the double-click time


def mounts_under(path):
    with open("/proc/self/mountinfo") as f:
        return [line.split()[4] for line in f if line.split()[4].startswith(path + "/")]


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class NetDriveTest(unittest.TestCase):
    # The gestures and the window look-ups of the copy test.
    drag = test_copymove.CopyMoveTest.drag
    icon = test_copymove.CopyMoveTest.icon
    frame = test_copymove.CopyMoveTest.frame
    locate = test_copymove.CopyMoveTest.locate
    wait_status = test_copymove.CopyMoveTest.wait_status

    def setUp(self):
        missing = fuse_missing()
        if missing:
            self.fail(missing)
        self.dirs = DesktopDirs(self, "vd-e2e-net-")
        self.remote = temp_dir(self, "vd-e2e-remote-")
        self.runtime = temp_dir(self, "vd-e2e-run-")
        os.chmod(self.runtime, 0o700)
        self.local = bytes(range(256)) * 400  # more than a chunk
        self.far = b"from the server\n" * 10
        with open(os.path.join(self.dirs.cdrive, "LOCAL.TXT"), "wb") as f:
            f.write(self.local)
        with open(os.path.join(self.remote, "FAR.TXT"), "wb") as f:
            f.write(self.far)
        with open(os.path.join(self.remote, "GONE.TXT"), "w") as f:
            f.write("delete me")

    def start(self, server, target):
        env = server.client_env()
        env.update(XDG_RUNTIME_DIR=self.runtime, VARDECK_DRIVES="C=%s;D=%s" % (self.dirs.cdrive, target))
        t = Tmux()
        self.addCleanup(t.close)
        self.dirs.start(t, env=env)
        t.settle()
        return t

    def sessions(self):
        base = os.path.join(self.runtime, "vardeck")
        return sorted(os.listdir(base)) if os.path.isdir(base) else []

    def open_windows(self, t):
        """The C: window, and the E: window beside it; their frames."""
        self.t = t
        double_click(t, *self.icon("C"))
        t.wait_for("C:\\*.*")
        double_click(t, *self.icon("D"))
        t.wait_for("D:\\*.*", timeout=30)
        dwin = self.frame("D:\\*.*")
        self.drag((dwin[0], dwin[1] + 10), (dwin[0], dwin[1] + 48), shows="MOVING...")
        t.wait_for(lambda s: "D:\\*.*" in s and self.frame("D:\\*.*")[1] >= 40)
        t.settle()
        return self.frame("C:\\*.*"), self.frame("D:\\*.*")

    def wait_file(self, path, size, timeout=10):
        """The content of `path` once it has `size` bytes."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(path) and os.path.getsize(path) == size:
                break
            time.sleep(0.05)
        with open(path, "rb") as f:
            return f.read()

    def drop(self, name, win, to):
        """Entry `name` of window `win` selected alone and dragged to `to`."""
        r, c = self.locate(name, win)
        self.t.click(r, c)  # activates the window
        self.t.settle()
        self.t.click(r, c + 1)
        self.wait_status(win, "1 Selected")
        time.sleep(DOUBLE_CLICK)  # the press that starts the drag is no double click
        self.drag((r, c + 1), to, shows="1 Item")

    def list_copy_both_ways_delete_and_unmount(self, server, target, to_remote=True):
        t = self.start(server, target)
        cwin, dwin = self.open_windows(t)
        self.wait_status(dwin, "2 Files")
        self.assertEqual(len(mounts_under(self.runtime)), 1)

        # Show Info on the D: window names the remote on the box's top line.
        t.keys("M-n")
        rows = t.wait_for("Continue").split("\n")
        shown = target if len(target) <= 45 else target[:42] + "..."
        self.assertEqual(rows[5][17:62].strip(), shown)
        t.keys("Enter")
        t.wait_for(lambda s: "Continue" not in s)

        # C: to D: and D: to C:, through the local copy engine.
        files = 2
        if to_remote:
            self.drop("LOCAL.TXT", cwin, (dwin[0] + 3, dwin[1] + 8))
            t.wait_for("About to COPY")
            t.keys("Enter")
            self.wait_status(dwin, "3 Files")
            self.assertEqual(self.wait_file(os.path.join(self.remote, "LOCAL.TXT"), len(self.local)), self.local)
            files = 3
        self.drop("FAR.TXT", dwin, (cwin[0] + 3, cwin[1] + 8))
        t.wait_for("About to COPY")
        t.keys("Enter")
        self.wait_status(cwin, "2 Files")
        with open(os.path.join(self.dirs.cdrive, "FAR.TXT"), "rb") as f:
            self.assertEqual(f.read(), self.far)

        # A delete on the server; no hidden copy name was left there.
        self.drop("GONE.TXT", dwin, DEL)
        t.wait_for("About to DELETE")
        t.click(14, 32)
        self.wait_status(dwin, "%d Files" % (files - 1))
        self.assertEqual(sorted(os.listdir(self.remote)), ["FAR.TXT", "LOCAL.TXT"][:files - 1])

        # Alt-X: the launcher unmounts the drive and removes its session.
        t.keys("M-x")
        self.assertEqual(t.wait_exit(20), 0)
        self.assertEqual(mounts_under(self.runtime), [])
        self.assertEqual(self.sessions(), [])

    def test_through_sshfs(self):
        server = SshServer(self)
        self.list_copy_both_ways_delete_and_unmount(server, server.url(self.remote))

    def test_through_an_rclone_sftp_remote(self):
        server = SshServer(self)
        self.list_copy_both_ways_delete_and_unmount(server, "rclone:srv:" + self.remote)

    def test_the_mounts_of_a_killed_launcher_are_swept_at_the_next_start(self):
        server = SshServer(self)
        t = self.start(server, server.url(self.remote))
        self.t = t
        double_click(t, *self.icon("D"))
        t.wait_for("D:\\*.*", timeout=30)
        old = self.sessions()
        self.assertEqual(len(old), 1)
        self.assertEqual(len(mounts_under(self.runtime)), 1)
        launcher = t.program_pid()
        shell = children_named(launcher, "varshell")
        self.assertEqual(len(shell), 1)
        os.kill(launcher, signal.SIGKILL)
        deadline = time.monotonic() + 10
        while os.path.exists("/proc/%d" % shell[0]) and time.monotonic() < deadline:
            time.sleep(0.05)
        # Only once the shell is gone does a mount still there count as left behind.
        self.assertFalse(os.path.exists("/proc/%d" % shell[0]), "varshell outlived its launcher")
        self.assertEqual(len(mounts_under(self.runtime)), 1)  # left behind
        t.close()

        again = self.start(server, server.url(self.remote))
        self.assertEqual(mounts_under(self.runtime), [])
        self.assertNotIn(old[0], self.sessions())
        again.keys("M-x")
        self.assertEqual(again.wait_exit(20), 0)

    def test_an_unknown_host_key_is_refused_with_the_reason(self):
        server = SshServer(self, known=False)
        for target in (server.url(self.remote), "rclone:srv:" + self.remote):
            with self.subTest(target=target):
                t = self.start(server, target)
                self.t = t
                double_click(t, *self.icon("D"))
                screen = t.wait_for("E R R O R", timeout=30)
                rows = screen.split("\n")
                self.assertEqual(rows[11][21:59].strip(), "Check the drive or diskette")
                self.assertEqual(rows[12][21:59].strip(), "The host key is not known - refused")
                t.literal("c")
                t.wait_for("Could not locate requested drive")
                t.keys("Enter")
                t.wait_for(lambda s: "P R O B L E M" not in s)
                self.assertEqual(mounts_under(self.runtime), [])
                t.keys("M-x")
                self.assertEqual(t.wait_exit(20), 0)
                t.close()


@unittest.skipUnless(have_programs(), "VARDECK_BIN not set")
class DriveFileTest(unittest.TestCase):
    """The launcher's check of the drives file, before anything touches the terminal."""

    def test_a_drives_file_that_cannot_be_used_is_reported_with_exit_code_2(self):
        dirs = DesktopDirs(self, "vd-e2e-drives-")
        path = os.path.join(dirs.data, "drives")
        env = {k: v for k, v in os.environ.items() if k != "VARDECK_DRIVES"}
        env["XDG_CONFIG_HOME"] = dirs.config
        cases = [("C=/tmp\nD=ssh://-oProxyCommand=x/p\n", 0o600,
                  '%s, line 2: the entry "D=ssh://-oProxyCommand=x/p" cannot be used' % path),
                 ("D=rclone:r:\x1b[2J\n", 0o600, '%s, line 1: the entry "D=rclone:r:?[2J" cannot be used' % path),
                 ("C=/tmp\n", 0o666, "other users can write to %s; it is not used" % path)]
        for text, mode, message in cases:
            with self.subTest(text=text):
                with open(path, "w") as f:
                    f.write(text)
                os.chmod(path, mode)
                r = subprocess.run([os.path.join(BIN, "vardeck")], env=env, stdin=subprocess.DEVNULL,
                                   capture_output=True, timeout=30)
                self.assertEqual(r.returncode, 2)
                self.assertIn(message, r.stderr.decode())
        # A usable file: the launcher goes on, to find that it has no terminal.
        with open(path, "w") as f:
            f.write("# mine\nC=/tmp\nD=ssh://me@host:2222/home/me\n")
        os.chmod(path, 0o600)
        r = subprocess.run([os.path.join(BIN, "vardeck")], env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=30)
        self.assertEqual(r.returncode, 1)
        self.assertIn("must be a terminal", r.stderr.decode())


if __name__ == "__main__":
    in_private_mount_namespace()
    unittest.main()
