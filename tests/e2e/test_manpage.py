"""The manual page vardeck(1): groff formats it without a warning, man shows it within
80 columns, and its table of the 26 settings names them, in file order and with their
defaults, as the shell's settings record does."""

import os
import re
import subprocess
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE = os.path.join(SOURCE, "docs", "vardeck.1")
SETTINGS_H = os.path.join(SOURCE, "shell", "persist", "settings.h")

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "GESTURES", "HOT KEYS", "THE DRIVE MAP", "FILES",
            "ENVIRONMENT", "THE COMMAND INTERPRETER", "EXIT STATUS", "TERMINALS"]


def run(argv, env=None):
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, env=env)


class ManPageTest(unittest.TestCase):
    def test_groff_reports_no_warning(self):
        for preprocess in ([], ["-t"]):
            r = run(["groff", *preprocess, "-man", "-ww", "-z", PAGE])
            self.assertEqual(r.returncode, 0)
            self.assertEqual(r.stderr.decode(), "", "groff %s" % " ".join(preprocess))

    def test_man_shows_it_in_80_columns(self):
        env = dict(os.environ, MANWIDTH="80", LANG="C.UTF-8", LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat")
        r = run(["man", "-l", PAGE], env)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        self.assertEqual(r.stderr.decode(), "")
        text = r.stdout.decode()
        headings = [line for line in text.splitlines() if re.match(r"^[A-Z]", line)]
        for section in SECTIONS:
            self.assertIn(section, headings)
        long = [line for line in text.splitlines() if len(line) > 80]
        self.assertEqual(long, [])
        self.assertIn("vardeck - mouse-driven desktop and file manager", text)

    def test_the_settings_table_matches_the_settings(self):
        with open(SETTINGS_H) as f:
            fields = re.findall(r"^\s+u?int\d+_t (\w+) = (0x[0-9A-Fa-f]+|\d+);", f.read(), re.M)
        self.assertEqual(len(fields), 26)
        want = [(str(i + 1), name, str(int(value, 0))) for i, (name, value) in enumerate(fields)]
        with open(PAGE) as f:
            page = f.read()
        table = page[page.index(".SS The 26 settings"):]
        table = table[table.index(".TS"):table.index(".TE")]
        rows = re.findall(r"^(\d+)\t(\w+)\t(\d+)\t", table, re.M)
        self.assertEqual(rows, want)


if __name__ == "__main__":
    unittest.main()
