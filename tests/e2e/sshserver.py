"""A real OpenSSH server for end-to-end tests of network drives, started by the test.

sshd listens on 127.0.0.1 on a free port, with a host key and a user key made in a
temporary directory and its own sshd_config, PidFile and log there; it lets root log in
with the user key only. The client side is made in the same directory: a known_hosts file
with the server's host key, an ssh configuration that uses the key and that file, a
directory with an `ssh` that reads that configuration (put it first in PATH: sshfs runs
the ssh it finds there), and an rclone configuration with an sftp remote `srv` for the
server (RCLONE_CONFIG). `known=False` leaves the host key out of known_hosts (and out of
the remote's known-hosts file): a server whose key is not known yet.

    server = SshServer(test)            # started; stopped and removed with the test
    env = server.client_env()           # PATH, RCLONE_CONFIG
    server.stop(); server.start()       # the same server again on the same port

Also: in_private_mount_namespace(), which runs the calling test module again inside a
private mount namespace (the mounts a test makes are gone with it), and fuse_missing().
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SSHD = "/usr/sbin/sshd"
NAMESPACE_MARK = "VARDECK_TEST_MOUNT_NAMESPACE"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fuse_missing():
    """What is missing for FUSE mounts, or None."""
    if not os.path.exists("/dev/fuse"):
        return "/dev/fuse is missing: network drives need FUSE (a container needs --device /dev/fuse)"
    for tool in ("sshfs", "rclone", "fusermount3"):
        if shutil.which(tool) is None:
            return "%s is missing (tools/needs.sh test installs it)" % tool
    if not os.path.exists(SSHD):
        return "sshd is missing (Debian package openssh-server)"
    return None


def in_private_mount_namespace():
    """Runs this test program again in a private mount namespace and exits with its result;
    returns at once when it already runs in one."""
    if os.environ.get(NAMESPACE_MARK):
        return
    env = dict(os.environ)
    env[NAMESPACE_MARK] = "1"
    args = ["unshare", "--mount", "--propagation", "private", sys.executable] + sys.argv
    sys.exit(subprocess.call(args, env=env))


class SshServer:
    def __init__(self, test, known=True):
        self.dir = tempfile.mkdtemp(prefix="vd-sshd-")
        os.chmod(self.dir, 0o700)
        test.addCleanup(shutil.rmtree, self.dir, True)
        self.port = free_port()
        self.proc = None
        self.host_key = self._path("host_key")
        self.user_key = self._path("user_key")
        for key in (self.host_key, self.user_key):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
        with open(self.user_key + ".pub") as f:
            self._write("authorized_keys", f.read())
        with open(self.host_key + ".pub") as f:
            host_line = "[127.0.0.1]:%d %s" % (self.port, " ".join(f.read().split()[:2]))
        self.known_hosts = self._write("known_hosts", host_line + "\n" if known else "")
        self.config = self._write("sshd_config", "\n".join([
            "Port %d" % self.port,
            "ListenAddress 127.0.0.1",
            "HostKey " + self.host_key,
            "PidFile " + self._path("sshd.pid"),
            "AuthorizedKeysFile " + self._path("authorized_keys"),
            "PermitRootLogin prohibit-password",
            "PasswordAuthentication no",
            "KbdInteractiveAuthentication no",
            "UsePAM no",
            # The keys lie below /tmp, which everyone may write to.
            "StrictModes no",
            "Subsystem sftp internal-sftp",
            "LogLevel VERBOSE",
        ]) + "\n")
        self.ssh_config = self._write("ssh_config", "\n".join([
            "Host *",
            "  IdentityFile " + self.user_key,
            "  IdentitiesOnly yes",
            "  UserKnownHostsFile " + self.known_hosts,
            "  GlobalKnownHostsFile /dev/null",
        ]) + "\n")
        self.bin = self._path("bin")
        os.mkdir(self.bin)
        wrapper = self._write("bin/ssh", '#!/bin/sh\nexec /usr/bin/ssh -F "%s" "$@"\n' % self.ssh_config)
        os.chmod(wrapper, 0o755)
        self.rclone_config = self._write("rclone.conf", "\n".join([
            "[srv]",
            "type = sftp",
            "host = 127.0.0.1",
            "port = %d" % self.port,
            "user = root",
            "key_file = " + self.user_key,
            "known_hosts_file = " + self.known_hosts,
        ]) + "\n")
        test.addCleanup(self.stop)
        self.start()

    def _path(self, name):
        return os.path.join(self.dir, name)

    def _write(self, name, text):
        path = self._path(name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o600)
        return path

    def start(self):
        # Debian's sshd wants its privilege separation directory.
        os.makedirs("/run/sshd", mode=0o755, exist_ok=True)
        log = open(self._path("sshd.log"), "ab")
        self.proc = subprocess.Popen([SSHD, "-D", "-e", "-f", self.config], stdout=log, stderr=log)
        log.close()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("sshd ended at its start:\n" + self.log())
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("sshd does not listen on port %d:\n%s" % (self.port, self.log()))

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)
        self.proc = None

    def log(self):
        try:
            with open(self._path("sshd.log"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def url(self, path):
        """The drive-map target of `path` on this server through sshfs."""
        return "ssh://root@127.0.0.1:%d%s" % (self.port, path)

    def client_env(self):
        return {"PATH": self.bin + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
                "RCLONE_CONFIG": self.rclone_config}
