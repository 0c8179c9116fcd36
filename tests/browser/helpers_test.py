# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""The browser tests' helpers on cases they must refuse: the waits for the
console program, on stand-ins that answer late or never (the terminal's
screen is the same however late the answers come, and a wait for an
answer that never comes fails, saying so), and the contrast ratio, on
colours whose ratios the accessibility guidelines give.

    python3 helpers_test.py
"""
import pathlib
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "bench"))
sys.path.insert(0, str(HERE))

import common  # noqa: E402
import web_cost  # noqa: E402
from common import ARGS, CONTROL_D, contrast, terminal_screen, typed, wait_until  # noqa: E402

# A dialogue of two questions whose answers take their time, as the program's
# might on a busy machine; `sh`'s read takes a byte at a time, as no
# program need.
LATE = """printf 'Q1:'; read -r a; sleep 1; printf 'Q2:'; read -r b; sleep 1; echo "done $a $b"
"""
NEVER = """printf 'Q1:'; read -r a; exec sleep 600
"""


class TerminalWaits(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = pathlib.Path(folder.name)

    def program(self, script):
        path = self.folder / "program"
        path.write_text("#!/bin/sh\n" + script)
        path.chmod(0o755)
        ARGS.native = str(path)

    def test_late_answers_come_before_the_next_keys(self):
        self.program(LATE)
        screen, status = terminal_screen([typed("10\n"), typed("3\n")])
        self.assertEqual(screen, "Q1:10\nQ2:3\ndone 10 3\n")
        self.assertEqual(status, 0)

    def test_keys_with_no_line_end_are_echoed_and_wait(self):
        self.program(LATE)
        screen, status = terminal_screen([typed("1"), typed("0\n"), typed("3"), CONTROL_D])
        self.assertEqual(screen, "Q1:10\nQ2:3done 10 3\n")
        self.assertEqual(status, 0)

    def test_keys_typed_ahead_are_echoed_before_the_late_answers(self):
        self.program(LATE)
        screen, status = terminal_screen([typed("10\n"), typed("3\n")], typed_ahead=True)
        self.assertEqual(screen, "Q1:10\n3\nQ2:done 10 3\n")
        self.assertEqual(status, 0)

    def test_an_answer_that_never_comes_fails(self):
        self.program(NEVER)
        limit = common.ANSWER_LIMIT
        common.ANSWER_LIMIT = 3
        self.addCleanup(setattr, common, "ANSWER_LIMIT", limit)
        started = time.monotonic()
        with self.assertRaisesRegex(AssertionError, "did not answer in 3 s"):
            terminal_screen([typed("10\n"), typed("3\n")])
        self.assertLess(time.monotonic() - started, 60)


class WaitUntil(unittest.TestCase):
    def test_a_late_state_is_waited_for(self):
        ready = time.monotonic() + 1
        wait_until(lambda: time.monotonic() > ready, "never ready", 30)

    def test_a_state_that_never_comes_fails(self):
        with self.assertRaisesRegex(AssertionError, "never ready"):
            wait_until(lambda: False, "never ready", 0.5)


class CostBounds(unittest.TestCase):
    """bench/web_cost.py --check's reading of docs/costs.md's bounds."""

    TABLE = ("| | Chromium | Firefox | WebKit |\n|---|---|---|---|\n"
             "| a paste | under 0.5 s | at most 500 ms | at most 2x (+ 10 ms) |\n"
             "| a key | below 3 ms | | |\n")

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        costs = pathlib.Path(folder.name, "costs.md")
        costs.write_text(self.TABLE)
        real = web_cost.COSTS_MD
        web_cost.COSTS_MD = costs
        self.addCleanup(setattr, web_cost, "COSTS_MD", real)

    def test_each_bound_as_written(self):
        for engine, figure, base, over in (
                ("chromium", 499.9, None, False), ("chromium", 500.0, None, True),
                ("firefox", 500.0, None, False), ("firefox", 500.1, None, True),
                ("webkit", 210.0, 100.0, False), ("webkit", 210.1, 100.0, True)):
            with self.subTest(engine=engine, figure=figure):
                said = web_cost.over_bound(engine, "a paste", figure, base)
                self.assertEqual(said is not None, over, said)

    def test_a_bound_it_cannot_read_stops_it(self):
        with self.assertRaisesRegex(SystemExit, "no bound can be read in 'below 3 ms'"):
            web_cost.over_bound("chromium", "a key", 1.0, None)
        with self.assertRaisesRegex(SystemExit, "states no bound for 'a frame'"):
            web_cost.over_bound("chromium", "a frame", 1.0, None)

    def test_the_documents_bounds_all_read(self):
        web_cost.COSTS_MD = HERE.parent.parent / "docs" / "costs.md"
        rows = [line.strip("|").split("|")[0].strip()
                for line in web_cost.COSTS_MD.read_text().splitlines()
                if line.count("|") == 5 and not line.startswith(("|---", "| |"))]
        self.assertGreater(len(rows), 3)
        for row in rows:
            with self.subTest(row=row):
                self.assertTrue(web_cost.bounds(row), row)


class Contrast(unittest.TestCase):
    def test_ratios_as_the_guidelines_give_them(self):
        for first, second, ratio in (
                ("rgb(0, 0, 0)", "rgb(255, 255, 255)", 21.0),
                ("rgb(255, 255, 255)", "rgb(0, 0, 0)", 21.0),
                ("rgb(118, 118, 118)", "rgb(255, 255, 255)", 4.54),  # the lightest grey for text
                ("rgb(119, 119, 119)", "rgba(255, 255, 255, 1)", 4.48),  # one step too light
                ("rgb(0, 0, 255)", "rgb(255, 255, 255)", 8.59),
                ("rgb(255, 0, 0)", "rgb(255, 255, 255)", 4.00),
                ("rgb(12, 34, 56)", "rgb(12, 34, 56)", 1.0)):
            with self.subTest(first=first, second=second):
                self.assertAlmostEqual(contrast(first, second), ratio, delta=0.005)


if __name__ == "__main__":
    unittest.main(verbosity=2)
