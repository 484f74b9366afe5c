"""The command interpreter varcmd in tmux at 80x25: the two-line prompt, DIR, a host
program, line editing and the history, Ctrl+C ending the program but not the
interpreter, and EXIT; COPY CON and TYPE CON; the same prompt through "/c COMMAND.COM"."""

import os
import stat
import subprocess
import termios
import time
import unittest

from tmuxdriver import Tmux
from vardeck_env import BIN, children_named, temp_dir

VARCMD = os.path.join(BIN, "varcmd") if BIN else ""
PROMPT = "Type EXIT to return to Vardeck$_$p$g"


@unittest.skipUnless(VARCMD and os.path.exists(VARCMD), "varcmd not built")
class VarcmdTest(unittest.TestCase):
    def setUp(self):
        self.tmp = temp_dir(self, "vd-e2e-varcmd-")
        self.cdrive = os.path.join(self.tmp, "c")
        os.makedirs(os.path.join(self.cdrive, "work"))
        with open(os.path.join(self.cdrive, "readme.txt"), "w") as f:
            f.write("read me\n")
        hello = os.path.join(self.cdrive, "hello.sh")
        with open(hello, "w") as f:
            f.write("#!/bin/sh\necho \"hello from the host in $(pwd)\"\n")
        os.chmod(hello, stat.S_IRWXU)
        self.t = Tmux()
        self.addCleanup(self.t.close)

    def start(self, argv):
        env = {"VARDECK_DRIVES": "C=" + self.cdrive, "PROMPT": PROMPT}
        self.t.start(argv, env=env, cwd=self.cdrive)

    def command(self, line):
        self.t.literal(line)
        self.t.keys("Enter")

    def wait_for_console_reader(self):
        """Until the interpreter reads CON: the suspend key is off only then. Text sent
        earlier would reach the terminal while it still echoes nothing."""
        fd = os.open(self.t.display("#{pane_tty}"), os.O_RDONLY | os.O_NOCTTY)
        try:
            deadline = time.monotonic() + 10
            while termios.tcgetattr(fd)[6][termios.VSUSP] != b"\0":
                self.assertLess(time.monotonic(), deadline, "CON is not read")
                time.sleep(0.02)
        finally:
            os.close(fd)

    def prompt_rows(self, screen):
        """Row numbers whose text is the first line of the prompt."""
        return [i for i, row in enumerate(screen.split("\n"))
                if row.rstrip() == "Type EXIT to return to Vardeck"]

    def test_prompt_dir_host_program_and_exit(self):
        self.start([VARCMD])
        screen = self.t.wait_for("C:\\>")
        rows = screen.split("\n")
        self.assertEqual(rows[0].rstrip(), "Type EXIT to return to Vardeck")
        self.assertEqual(rows[1].rstrip(), "C:\\>")
        self.assertEqual(self.t.cursor()[:2], (1, 4))

        self.command("DIR")
        screen = self.t.wait_for("bytes free")
        self.assertIn(" Directory of C:\\", screen)
        self.assertRegex(screen, r"README   TXT             8 \d\d-\d\d-\d\d ")
        self.assertRegex(screen, r"WORK          <DIR>")
        self.assertEqual(len(self.prompt_rows(self.t.wait_for(lambda s: len(self.prompt_rows(s)) == 2))), 2)

        self.command("CD WORK")
        self.t.wait_for("C:\\WORK>")
        self.command("..\\hello.sh")
        self.t.wait_for("hello from the host in " + os.path.join(self.cdrive, "work"))

        self.command("EXIT")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assertTrue(self.t.tty_restored())

    def test_line_editing_history_and_ctrl_c(self):
        self.start([VARCMD])
        self.t.wait_for("C:\\>")
        self.t.literal("ECHO abc")
        self.t.keys("Left", "Left", "Left")
        self.t.literal("X")
        self.t.keys("Enter")
        self.t.wait_for("\nXabc")
        self.t.keys("Up")
        self.t.wait_for(lambda s: s.split("\n")[self.t.cursor()[0]].startswith("C:\\>ECHO Xabc"))
        self.t.keys("Home")
        self.t.keys("Right", "Right", "Right", "Right")
        self.t.literal(".")
        self.t.keys("Delete", "Enter")
        # The edited line, "ECHO.Xabc", prints Xabc a second time.
        self.t.wait_for(lambda s: s.count("\nXabc") == 2)

        # Ctrl+C ends the program that runs, and the prompt comes back.
        self.command("sleep 30")
        # Before the program has started, Ctrl+C would reach only the interpreter.
        varcmd = self.t.program_pid()
        deadline = time.monotonic() + 10
        while not children_named(varcmd, "sleep"):
            self.assertLess(time.monotonic(), deadline, "sleep did not start")
            time.sleep(0.05)
        self.t.keys("C-c")
        self.command("ECHO still here")
        self.t.wait_for("\nstill here")
        self.assertIsNone(self.t.exit_code())
        self.command("EXIT")
        self.assertEqual(self.t.wait_exit(), 0)

    def test_copy_con_and_type_con(self):
        self.start([VARCMD])
        self.t.wait_for("C:\\>")
        # What is typed up to Ctrl+Z and Enter becomes the file; Ctrl+Z does not suspend.
        self.command("COPY CON NEW.TXT")
        self.wait_for_console_reader()
        self.command("first line")
        self.t.literal("second")
        self.t.keys("C-z", "Enter")
        self.t.wait_for("1 file(s) copied")
        with open(os.path.join(self.cdrive, "new.txt")) as f:
            self.assertEqual(f.read(), "first line\nsecond")
        # Ctrl+C while typing leaves an existing file as it was.
        self.command("COPY CON README.TXT")
        self.wait_for_console_reader()
        self.command("lost")
        self.t.wait_for(lambda s: s.count("\nlost") == 1)
        self.t.keys("C-c")
        self.command("TYPE CON")
        self.wait_for_console_reader()
        self.command("echoed back")
        self.t.keys("C-z", "Enter")
        self.t.wait_for(lambda s: s.count("\nechoed back") == 2)
        with open(os.path.join(self.cdrive, "readme.txt")) as f:
            self.assertEqual(f.read(), "read me\n")
        self.command("EXIT")
        self.assertEqual(self.t.wait_exit(), 0)

    def test_command_com_through_c_and_bad_commands(self):
        self.start([VARCMD, "/c", "COMMAND.COM"])
        rows = self.t.wait_for("C:\\>").split("\n")
        self.assertEqual(self.prompt_rows("\n".join(rows)), [0])
        self.assertEqual(rows[1].rstrip(), "C:\\>")
        self.command("FORMAT.COM A:")
        self.t.wait_for("Bad command or file name")
        self.command("EXIT")
        self.assertEqual(self.t.wait_exit(), 0)


@unittest.skipUnless(VARCMD and os.path.exists(VARCMD), "varcmd not built")
class OneLineTest(unittest.TestCase):
    """varcmd /c as a program starts it: the tail in any split, the exit code, and
    nothing run but the program named."""

    def setUp(self):
        self.cdrive = temp_dir(self, "vd-e2e-varcmd-c-")
        show = os.path.join(self.cdrive, "show.sh")
        with open(show, "w") as f:
            f.write("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\nexit 3\n")
        os.chmod(show, stat.S_IRWXU)

    def run_varcmd(self, *args):
        env = dict(os.environ, VARDECK_DRIVES="C=" + self.cdrive)
        return subprocess.run([VARCMD, *args], cwd=self.cdrive, env=env, capture_output=True,
                              text=True, timeout=30)

    def test_tail_in_any_split(self):
        for args in (["/c", "show.sh", "a&b", "$(touch MARKER)", ";touch", "MARKER"],
                     ["/c show.sh a&b $(touch MARKER) ;touch MARKER"],
                     [" /c show.sh a&b", "$(touch MARKER) ;touch MARKER "],
                     ["/cshow.sh", "a&b", "$(touch", "MARKER)", ";touch", "MARKER"]):
            r = self.run_varcmd(*args)
            self.assertEqual(r.returncode, 3, args)
            self.assertEqual(r.stdout, "[a&b]\n[$(touch]\n[MARKER)]\n[;touch]\n[MARKER]\n", args)
        self.assertEqual(os.listdir(self.cdrive), ["show.sh"])

    def test_not_found_and_usage(self):
        r = self.run_varcmd("/c", "FORMAT.COM", "A:")
        self.assertEqual((r.returncode, r.stderr), (1, "Bad command or file name\n"))
        self.assertEqual(self.run_varcmd("/c").returncode, 0)
        self.assertEqual(self.run_varcmd("/x").returncode, 2)


if __name__ == "__main__":
    unittest.main()
