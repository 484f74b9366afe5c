"""The manual pages vardeck(1), varcmd(1), varprefs(1) and varview(1): groff formats each without a
warning, man shows each within 80 columns with its sections, and the table of the 26
settings in vardeck(1) names them, in file order and with their defaults, as the shell's
settings record does. varshell(1) is vardeck(1) under the shell's name."""

import os
import re
import subprocess
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE = os.path.join(SOURCE, "docs", "vardeck.1")
SETTINGS_H = os.path.join(SOURCE, "shell", "settings", "settings.h")

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "GESTURES", "HOT KEYS", "THE DRIVE MAP", "FILES",
            "ENVIRONMENT", "THE COMMAND INTERPRETER", "EXIT STATUS", "TERMINALS"]
# Each page: its sections and the start of its NAME line.
PAGES = {
    "vardeck": (SECTIONS + ["SEE ALSO"], "vardeck - mouse-driven desktop and file manager"),
    "varcmd": (["NAME", "SYNOPSIS", "DESCRIPTION", "BUILT-IN COMMANDS", "ENVIRONMENT", "EXIT STATUS",
                "SEE ALSO"], "varcmd - Vardeck's DOS-style command interpreter"),
    "varprefs": (["NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "EXIT STATUS", "SEE ALSO"],
                 "varprefs - edit the settings of the Vardeck desktop"),
    "varview": (["NAME", "SYNOPSIS", "DESCRIPTION", "KEYS", "FILES", "EXIT STATUS", "SEE ALSO"],
                "varview - view a file of any size as text or in hex"),
}


def run(argv, env=None):
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, env=env)


class ManPageTest(unittest.TestCase):
    def page(self, name):
        return os.path.join(SOURCE, "docs", name + ".1")

    def test_groff_reports_no_warning(self):
        for name in PAGES:
            for preprocess in ([], ["-t"]):
                r = run(["groff", *preprocess, "-man", "-ww", "-z", self.page(name)])
                self.assertEqual(r.returncode, 0, name)
                self.assertEqual(r.stderr.decode(), "", "%s: groff %s" % (name, " ".join(preprocess)))

    def test_man_shows_it_in_80_columns(self):
        env = dict(os.environ, MANWIDTH="80", LANG="C.UTF-8", LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat")
        for name, (sections, title) in PAGES.items():
            with self.subTest(name):
                r = run(["man", "-l", self.page(name)], env)
                self.assertEqual(r.returncode, 0, r.stderr.decode())
                self.assertEqual(r.stderr.decode(), "")
                text = r.stdout.decode()
                headings = [line for line in text.splitlines() if re.match(r"^[A-Z]", line)]
                for section in sections:
                    self.assertIn(section, headings)
                long = [line for line in text.splitlines() if len(line) > 80]
                self.assertEqual(long, [])
                self.assertIn(title, text)
                others = sorted(set(PAGES) - {name})
                for other in others:
                    self.assertIn(other + "(1)", text[text.index("\nSEE ALSO"):])

    def test_varshell_is_the_launchers_page(self):
        with open(self.page("varshell")) as f:
            self.assertEqual(f.read(), ".so man1/vardeck.1\n")
        env = dict(os.environ, MANWIDTH="80", LANG="C.UTF-8", LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat")
        text = run(["man", "-l", PAGE], env).stdout.decode()
        self.assertRegex(" ".join(text.split()), r"varshell is started only by the launcher")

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
