#!/usr/bin/env python3
"""Makes docs/screenshot.png: a real Vardeck desktop, drawn cell by cell.

Runs the built programs in tmux (80x25) on a small made-up set of drives, opens and
arranges two directory windows, leaves a desktop icon and opens a pull-down menu, then
reads the screen with its colours (`tmux capture-pane -e`) and draws every cell with
the DejaVu Sans Mono font in the 16 colours of a PC text screen. Run it again whenever
the screen changes:

    python3 tools/screenshot.py [--bin build/bin] [--output docs/screenshot.png]

Needs python3-pil and fonts-dejavu-core (Debian packages) and tmux.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))

from tmuxdriver import Tmux  # noqa: E402
from vardeck_env import CONFIG, double_click  # noqa: E402

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"

# The colours of a PC text screen, by attribute colour number.
PALETTE = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]

# The made-up drives: relative path -> size in bytes (a trailing "/" makes a directory).
DRIVES = {
    "a": {"INSTALL.BAT": 412, "SETUP.EXE": 48213, "README.TXT": 1730, "DISK1/": 0},
    "c": {"DOS/": 0, "GAMES/": 0, "UTILS/": 0, "WORK/": 0, "AUTOEXEC.BAT": 248, "CONFIG.SYS": 131,
          "COMMAND.COM": 47845, "EDIT.COM": 413, "Letter to Alice.doc": 18944},
    "d": {"LETTERS/": 0, "PHOTOS/": 0, "BUDGET.WKS": 12288, "NOTES.TXT": 2208, "TODO.TXT": 391,
          "REPORT.DOC": 30720, "PLAN.TXT": 1544, "INVOICE.TXT": 866},
}


def make_drives(root):
    for drive, entries in DRIVES.items():
        for rel, size in entries.items():
            path = os.path.join(root, drive, rel)
            if rel.endswith("/"):
                os.makedirs(path, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(b"\n" * size)
            # All of them from one day in March 1993.
            os.utime(path, (731073600, 731030400 + size * 7 % 86400))
    return "A=%s;C=%s;D=%s" % tuple(os.path.join(root, d) for d in "acd")


def hold(t, row, col):
    """A left press at (row, col) held long enough to count as a hold."""
    t.mouse("move", row, col, None)
    t.mouse("press", row, col)
    time.sleep(0.4)


def drag(t, frm, to):
    """Holds at `frm`, moves the pointer in steps to `to` and lets go there."""
    hold(t, *frm)
    (r0, c0), (r1, c1) = frm, to
    for i in range(1, 5):
        t.mouse("move", r0 + (r1 - r0) * i // 4, c0 + (c1 - c0) * i // 4, "left")
        time.sleep(0.05)
    t.mouse("release", r1, c1)
    t.settle()


def arrange(t):
    """The desktop to show: two windows, a file icon, the Sort menu open."""
    t.wait_for("DEL")
    t.settle()
    # C: opens at rows 5-18, columns 6-34; it goes to the top left.
    double_click(t, 23, 16)
    t.wait_for("COMMAND.COM")
    t.settle()
    drag(t, (5, 15), (1, 11))
    # D: opens in the same place; it goes to the right and shows sizes and dates.
    double_click(t, 23, 25)
    t.wait_for("BUDGET.WKS")
    t.settle()
    drag(t, (5, 15), (4, 42))
    t.keys("M-s")
    t.settle()
    t.keys("M-d")
    t.settle()
    # A file icon for NOTES.TXT, dragged out of D: onto the desktop.
    screen = t.text()
    for r, line in enumerate(screen.split("\n")):
        c = line.find("NOTES.TXT")
        if c >= 0:
            drag(t, (r, c), (18, 8))
            break
    # Two files selected in D:, the second by Alt+click (Shift+click's stand-in).
    for i, name in enumerate(("REPORT.DOC", "PLAN.TXT")):
        screen = t.text()
        for r, line in enumerate(screen.split("\n")):
            c = line.find(name)
            if c >= 0:
                t.click(r, c + 1, alt=i > 0)
                time.sleep(0.4)
                break
    t.settle()
    # The pointer rests on the Sort title.
    t.move(0, 23)
    t.wait_for("Select Template")
    t.settle()


def render(grid, out, font_size):
    from PIL import Image, ImageDraw, ImageFont

    font = ImageFont.truetype(FONT, font_size)
    ascent, descent = font.getmetrics()
    cw = round(font.getlength("M"))
    ch = ascent + descent
    rows, cols = len(grid), len(grid[0])
    img = Image.new("RGB", (cols * cw, rows * ch), PALETTE[0])
    draw = ImageDraw.Draw(img)
    for r, row in enumerate(grid):
        for c, cell in enumerate(row):
            attr = cell.attr
            x, y = c * cw, r * ch
            draw.rectangle([x, y, x + cw - 1, y + ch - 1], fill=PALETTE[(attr >> 4) & 7])
            if cell.ch != " ":
                draw.text((x, y + ascent), cell.ch, font=font, fill=PALETTE[attr & 15], anchor="ls")
    img.save(out, optimize=True)
    return img.size


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    default_bin = next((os.path.join(SOURCE, b, "bin") for b in ("build", "build-debug")
                        if os.path.exists(os.path.join(SOURCE, b, "bin", "vardeck"))), None)
    ap.add_argument("--bin", default=default_bin, help="directory of the built programs")
    ap.add_argument("--output", default=os.path.join(SOURCE, "docs", "screenshot.png"))
    ap.add_argument("--font-size", type=int, default=20)
    args = ap.parse_args(argv)
    if args.bin:
        args.bin = os.path.abspath(args.bin)
    if not args.bin or not os.path.exists(os.path.join(args.bin, "vardeck")):
        ap.error("no built vardeck: run make first, or give --bin")

    tmp = tempfile.mkdtemp(prefix="vd-screenshot-")
    try:
        data = os.path.join(tmp, "config", "vardeck")
        os.makedirs(data)
        with open(os.path.join(data, "VARDECK.CFG"), "w") as f:
            f.write(CONFIG)
        env = {"XDG_CONFIG_HOME": os.path.join(tmp, "config"), "VARDECK_DRIVES": make_drives(tmp),
               "TZ": "UTC"}
        with Tmux() as t:
            t.start([os.path.join(args.bin, "vardeck")], cwd=os.path.join(tmp, "c"), env=env)
            arrange(t)
            grid = t.cells()
            t.keys("Escape")
        size = render(grid, args.output, args.font_size)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("%s: %dx%d" % (args.output, size[0], size[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
