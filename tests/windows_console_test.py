# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""The Windows program in a console under wine, started from a
pseudo-terminal: alone in a console of its own (as after a double-click)
it keeps the window open after the report until Enter; started by
`cmd /c`, or with any stream redirected, it ends at once as ever.

    windows_console_test.py WINE PROGRAM TRANSCRIPTS_DIR [TEST...]

The waits themselves are tested with processes that end late or never
(`ConsoleWaits`, which needs no wine: any WINE and PROGRAM will do).
"""
import os
import pty
import re
import select
import shutil
import sys
import tempfile
import time
import tty
import unittest
from pathlib import Path

WINE, PROGRAM, TRANSCRIPTS = sys.argv[1], Path(sys.argv[2]).resolve(), Path(sys.argv[3])
del sys.argv[1:4]

# What the window shows at the end, pinned by its transcript: the report of
# 10 and 3, then the line that says the window stays open.
IN_ITS_OWN_WINDOW = (TRANSCRIPTS / "in_its_own_window" / "ten_and_three.out").read_text()
KEPT_OPEN = IN_ITS_OWN_WINDOW.rsplit("\n", 1)[1]
REPORT = (TRANSCRIPTS / "ten_and_three.out").read_text()
REPORT_END = REPORT.rstrip("\n").rsplit("\n", 1)[1]

TIME_LIMIT = 120  # wine's first start in a fresh prefix takes a while

# wine's console writes to a terminal with escapes of its own (the cursor
# shown and hidden, the title); the text is what is left.
ESCAPES = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|\r")


def shown(screen):
    return ESCAPES.sub("", screen.decode(errors="replace"))


class Console:
    """A command at a pseudo-terminal (the program under wine: `wine`);
    `redirect` names the streams (0, 1, 2) to give files instead."""

    def __init__(self, argv, folder, redirect=None, limit=TIME_LIMIT):
        self.screen = b""
        self.status = None
        self.limit = limit
        redirect = redirect or {}
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(folder)
                # Raw, as wine's console sets it once the program first
                # reads: keys typed before then reach it as typed.
                tty.setraw(0)
                for stream, (path, mode) in redirect.items():
                    os.dup2(os.open(path, mode, 0o644), stream)
                os.execvp(argv[0], argv)
            finally:
                os._exit(127)

    @classmethod
    def wine(cls, command, folder, redirect=None):
        return cls([WINE, *command], folder, redirect)

    def read_until(self, done):
        limit = time.monotonic() + self.limit
        while not done() and time.monotonic() < limit:
            if select.select([self.fd], [], [], 0.1)[0]:
                try:
                    chunk = os.read(self.fd, 4096)
                except OSError:  # the terminal's other side has gone
                    chunk = b""
                if not chunk:
                    break
                self.screen += chunk
        return done()

    def shows(self, text):
        return self.read_until(lambda: text in shown(self.screen))

    def said(self):
        """What it showed, as sent (escapes and all), and whether it has
        ended: for a failure's message."""
        state = f"ended, status {self.status}" if self.ended() else "still running"
        return f"{state}; the screen as sent: {bytes(self.screen)!r}"

    def type(self, keys):
        os.write(self.fd, keys)

    def ended(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def waits_for_a_line(self, shown_last):
        """Whether it is reading a line, seen without a guess of how long an
        end might take: a key typed now is echoed after `shown_last` only by
        a read that waits for the line's end (a console echoes as it reads),
        and such a read cannot end before Enter. A program that ends, soon
        or late, echoes nothing."""
        self.type(b"x")
        return self.shows(shown_last + "x") and not self.ended()

    def finish(self):
        """Waits for the end (killing it after the time limit), reading what
        it shows; its exit status."""
        limit = time.monotonic() + self.limit
        self.read_until(self.ended)
        # wine may close the terminal a moment before its process ends (on a
        # busy machine, seconds before): the end is waited for, not assumed.
        while not self.ended() and time.monotonic() < limit:
            time.sleep(0.05)
        if not self.ended():
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
            self.status = "killed after the time limit"
        # What it wrote before it ended and was not yet read: read on till
        # the terminal's other side has gone (or, should wine's server hold
        # it open, is silent).
        while select.select([self.fd], [], [], 1.0)[0]:
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            self.screen += chunk
        os.close(self.fd)
        return self.status


class OwnWindow(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def answer(self, console, keys=(b"10\r", b"3\r")):
        self.assertTrue(console.shows("How many apartments:"), console.said())
        console.type(keys[0])
        self.assertTrue(console.shows("Average people per apartment:"), console.said())
        console.type(keys[1])

    def test_its_own_console_waits_for_enter(self):
        console = Console.wine([str(PROGRAM)], self.folder)
        self.answer(console)
        self.assertTrue(console.shows(KEPT_OPEN), shown(console.screen))
        text = shown(console.screen)
        self.assertIn(REPORT_END + "\n" + KEPT_OPEN, text)
        self.assertTrue(console.waits_for_a_line(KEPT_OPEN), "it does not wait for Enter")
        console.type(b"\r")
        self.assertEqual(console.finish(), 0)

    def test_its_own_console_ends_with_its_input(self):
        # Ctrl-Z and Enter end a console's input: the reason is shown, and
        # the line after it, and the window stays until Enter, so that they
        # can be read; the status is the dialogue's.
        console = Console.wine([str(PROGRAM)], self.folder)
        self.assertTrue(console.shows("How many apartments:"), shown(console.screen))
        console.type(b"\x1a\r")
        self.assertTrue(console.shows(KEPT_OPEN), shown(console.screen))
        text = shown(console.screen)
        self.assertRegex(text, "input ended before the answer to .*\n" + re.escape(KEPT_OPEN))
        self.assertTrue(console.waits_for_a_line(KEPT_OPEN), "it does not wait for Enter")
        console.type(b"\r")
        self.assertEqual(console.finish(), 1)

    def test_at_a_command_prompt_it_ends_at_once(self):
        console = Console.wine(["cmd", "/c", str(PROGRAM.name)], PROGRAM.parent)
        self.answer(console)
        self.assertEqual(console.finish(), 0)
        text = shown(console.screen)
        self.assertIn(REPORT_END, text)
        self.assertNotIn(KEPT_OPEN, text)

    def test_any_stream_redirected_it_ends_at_once(self):
        answers = Path(self.folder, "answers.txt")
        answers.write_bytes(b"10\r\n3\r\n")
        for stream in (0, 1, 2):
            with self.subTest(stream=stream):
                path = Path(self.folder, f"stream-{stream}.txt")
                if stream == 0:
                    redirect = {0: (answers, os.O_RDONLY)}
                else:
                    redirect = {stream: (path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)}
                console = Console.wine([str(PROGRAM)], self.folder, redirect)
                if stream == 2:
                    self.answer(console)
                elif stream == 1:  # the prompts go to the file
                    def asked(prompt):
                        return console.read_until(
                            lambda: path.exists() and prompt in path.read_text(errors="replace"))
                    self.assertTrue(asked("How many apartments:"))
                    console.type(b"10\r")
                    self.assertTrue(asked("Average people per apartment:"))
                    console.type(b"3\r")
                self.assertEqual(console.finish(), 0, shown(console.screen))
                self.assertNotIn(KEPT_OPEN, shown(console.screen))
                if stream == 1:
                    # The file holds the very bytes a pipe gets.
                    self.assertEqual(path.read_bytes(), REPORT.replace("\n", "\r\n").encode())
                elif stream == 2:
                    self.assertEqual(path.read_bytes(), b"")
                else:
                    self.assertIn(REPORT_END, shown(console.screen))


class ConsoleWaits(unittest.TestCase):
    """The waits above, on processes that take their time: each passes
    however late the state comes, and fails only when it never does."""

    def console(self, script, limit=TIME_LIMIT):
        return Console(["/bin/sh", "-c", script], tempfile.gettempdir(), limit=limit)

    def test_an_end_after_the_terminal_closes_is_waited_for(self):
        # As wine does at its worst: the terminal closed, the process still
        # there a while, then its status.
        console = self.console("echo bye; exec </dev/null >/dev/null 2>&1; sleep 2; exit 3")
        self.assertEqual(console.finish(), 3)
        self.assertIn("bye", shown(console.screen))

    def test_a_late_prompt_is_waited_for(self):
        console = self.console("sleep 2; printf 'How many apartments:'; read -r a; echo \"[$a]\"")
        self.assertTrue(console.shows("How many apartments:"))
        console.type(b"10\n")
        self.assertEqual(console.finish(), 0)
        self.assertIn("[10]", shown(console.screen))

    def test_a_process_that_never_ends_is_killed_at_the_limit(self):
        console = self.console("exec </dev/null >/dev/null 2>&1; exec sleep 600", limit=3)
        started = time.monotonic()
        self.assertEqual(console.finish(), "killed after the time limit")
        self.assertLess(time.monotonic() - started, 60)

    def test_a_prompt_that_never_comes_is_not_seen(self):
        console = self.console("sleep 600", limit=2)
        self.assertFalse(console.shows("How many apartments:"))
        self.assertEqual(console.finish(), "killed after the time limit")

    def test_a_read_is_seen_waiting_however_late_it_starts(self):
        # A stand-in for the console's echo: the first key, as it is read.
        for script in ("printf 'Press Enter.'; dd bs=1 count=1 2>/dev/null; read -r a",
                       "printf 'Press Enter.'; sleep 2; dd bs=1 count=1 2>/dev/null; read -r a"):
            with self.subTest(script):
                console = self.console(script)
                self.assertTrue(console.shows("Press Enter."))
                self.assertTrue(console.waits_for_a_line("Press Enter."))
                console.type(b"\n")
                self.assertEqual(console.finish(), 0)

    def test_an_end_is_not_seen_waiting_however_late_it_comes(self):
        for script in ("printf 'Press Enter.'", "printf 'Press Enter.'; sleep 2"):
            with self.subTest(script):
                console = self.console(script)
                self.assertTrue(console.shows("Press Enter."))
                self.assertFalse(console.waits_for_a_line("Press Enter."))
                self.assertEqual(console.finish(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
