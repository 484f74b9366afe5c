#!/bin/sh
# The Debian packages each make command needs, installed when missing.
#
#   tools/needs.sh WHAT          install what WHAT needs and is missing
#   tools/needs.sh --list WHAT   print WHAT's packages, one a line
#
# WHAT is run (building and starting the programs), test (everything `make test` runs),
# package or fuzz. Missing packages are installed with apt-get as root, through
# sudo otherwise, each command printed first; without either the script prints the
# command to run and fails. Only shell built-ins and the Debian tools are used, so that
# it runs before anything else is installed.
set -u

# Building the programs: what `make run` installs.
BUILD="build-essential cmake ninja-build pkg-config libncurses-dev"
# Network drives: sshfs for SSH hosts, rclone for the storage it speaks, both on FUSE.
NET="sshfs rclone fuse3"
# The unit and headless tests (GoogleTest) and what tests/e2e/needs.py checks for the
# end-to-end tests, lintian for the package test among them.
TEST="$BUILD $NET libgtest-dev python3 tmux xvfb xterm xdotool groff-base man-db dpkg dpkg-dev
  file binutils python3-pil fonts-dejavu-core lintian openssh-server"
# CPack's Debian generator reads the programs' libraries with dpkg-shlibdeps and file.
PACKAGE="$BUILD dpkg-dev file"
FUZZ="$BUILD clang libclang-rt-14-dev"

usage() {
    echo "usage: tools/needs.sh [--list] run|test|package|fuzz" >&2
    exit 2
}

list=""
if [ "${1:-}" = --list ]; then
    list=yes
    shift
fi
[ $# -eq 1 ] || usage
case "$1" in
    run) packages="$BUILD $NET" ;;
    test) packages=$TEST ;;
    package) packages=$PACKAGE ;;
    fuzz) packages=$FUZZ ;;
    *) usage ;;
esac
# A compiler launcher named by the environment must be there too.
[ "${CMAKE_CXX_COMPILER_LAUNCHER:-}" = ccache ] && packages="$packages ccache"

if [ -n "$list" ]; then
    for p in $packages; do echo "$p"; done
    exit 0
fi

if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "tools/needs.sh: not a Debian system, so these packages are not checked:" $packages >&2
    exit 0
fi

missing=""
for p in $packages; do
    case "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" in
        "install ok installed") ;;
        *) missing="$missing $p" ;;
    esac
done
[ -z "$missing" ] && exit 0

# Prints a command, then runs it.
run() {
    echo "+ $*"
    "$@"
}

echo "make $1 needs these Debian packages, which are not installed:$missing"
if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    # shellcheck disable=SC2086
    run apt-get update -q && run apt-get install -y -q $missing && exit 0
elif command -v sudo >/dev/null 2>&1; then
    # shellcheck disable=SC2086
    run sudo apt-get update -q && run sudo apt-get install -y -q $missing && exit 0
else
    echo "Neither root nor sudo: as root, run" >&2
    echo "    apt-get update && apt-get install -y$missing" >&2
    exit 1
fi
echo "tools/needs.sh: installing the packages failed:$missing" >&2
exit 1
