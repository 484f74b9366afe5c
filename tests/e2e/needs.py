"""What the end-to-end tests need from the machine, each by the Debian package that
brings it (`make test` installs them: tools/needs.sh lists every one). Run as a program,
it fails naming every package that is missing, so that a test run started otherwise says
what to install instead of leaving a level of tests out."""

import importlib.util
import os
import shutil
import sys

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"

# A program on PATH, a Python module ("module:NAME") or a file -> its package.
PACKAGES = {
    "tmux": "tmux",
    "Xvfb": "xvfb",
    "xterm": "xterm",
    "xdotool": "xdotool",
    "groff": "groff-base",
    "man": "man-db",
    "dpkg-deb": "dpkg",
    "dpkg-shlibdeps": "dpkg-dev",
    "file": "file",
    "readelf": "binutils",
    "lintian": "lintian",
    "module:PIL": "python3-pil",
    FONT: "fonts-dejavu-core",
    "/usr/sbin/sshd": "openssh-server",
}


def present(thing):
    if thing.startswith("module:"):
        return importlib.util.find_spec(thing[len("module:"):]) is not None
    if thing.startswith("/"):
        return os.path.exists(thing)
    return shutil.which(thing) is not None


def missing_packages(things=PACKAGES):
    """The packages of those of `things` that are not there, in order, once each."""
    missing = []
    for thing in things:
        if not present(thing) and PACKAGES[thing] not in missing:
            missing.append(PACKAGES[thing])
    return missing


def main():
    missing = missing_packages()
    if missing:
        print("The end-to-end tests need these Debian packages, which are not installed:\n"
              "    %s\n`make test` installs them, or:\n    sudo apt-get install -y %s"
              % (" ".join(missing), " ".join(missing)))
        return 1
    print("Everything the end-to-end tests need is installed.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
