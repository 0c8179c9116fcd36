# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""The web page in real browsers (headless Chromium through chromedriver;
Firefox and WebKit as --engine asks): for the same keys, its screen shows
exactly what the console program shows at a terminal, run here on a
pseudo-terminal beside it; and a row for each thing people do with the
page that a terminal cannot show. The rows live in browser/, a file a
concern, and this file runs them, in this order.

    python3 browser_test.py --page web/index.html --native build/vesprandel
        --transcripts tests/transcripts --screenshot out.png
"""

import argparse
import os
import pathlib
import shutil
import sys
import unittest

# The rows' modules and the benchmark's, imported from the source tree,
# which a test leaves as it found it: no bytecode caches.
sys.dont_write_bytecode = True
HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "bench"))
sys.path.insert(0, str(HERE / "browser"))

import engines  # noqa: E402
from common import ARGS, start_browser  # noqa: E402
from accessibility import row_accessibility_checked, row_screen_reader  # noqa: E402
from clipboard import (  # noqa: E402
    row_copy_report, row_focus, row_keys_off_the_answer, row_paste_where_keys_go,
    row_select_and_copy)
from costs import (  # noqa: E402
    row_cursor_rests, row_first_screen_from_the_build, row_keys_before_the_module,
    row_keys_before_the_script,
    row_first_screen_in_the_scrollback, row_large_paste_answered, row_megabyte_paste,
    row_page_bytes, row_waits_for_a_late_blink)
from layout_print import (  # noqa: E402
    LayoutAndPrint, row_colours, row_lines_on_the_page, row_long_paste_in_view,
    row_long_line_as_one, row_newest_line_in_view, row_phone, row_print, row_resize_while_reading,
    row_scrollback_by_keys)
from served import (  # noqa: E402
    ServedFiles, row_index_html_alone, row_new_build_when_served, row_offline_when_served,
    row_waits_for_a_late_worker, row_without_scripts)
from terminal_keys import (  # noqa: E402
    TerminalKeys, row_erased_past_a_terminals_line, row_keys_a_terminal_does_otherwise,
    row_stray_enter)


PAGE_ROWS = [
    ("the first screen is the build's, from the module, once, as the page writes lines",
     row_first_screen_from_the_build),
    ("keys typed before the module is ready are echoed, and handed over in order",
     row_keys_before_the_module),
    ("keys typed before the page's script has come are echoed, and handed over in order",
     row_keys_before_the_script),
    ("Home, Ctrl-Alt-D, a composition, markup as typed, CR line ends, two-byte characters",
     row_keys_a_terminal_does_otherwise),
    ("a paste of 4,096 lines is answered line by line", row_large_paste_answered),
    ("a 1 MB paste keeps the newest 10,000 lines, and builds no more", row_megabyte_paste),
    ("the first screen's lines count among the 10,000", row_first_screen_in_the_scrollback),
    ("the newest line, the notice and the buttons stay in view", row_newest_line_in_view),
    ("Page Up, Page Down, Ctrl-Home and Ctrl-End read the scrollback from the answer",
     row_scrollback_by_keys),
    ("a long paste leaves the newest line in view, lays out the blocks near the view alone, and"
     " the lines read in place when scrolled", row_long_paste_in_view),
    ("a resize keeps the newest line in view, or the line read when scrolled up",
     row_resize_while_reading),
    ("a long line with no end looks as one paragraph at any width, and is erased and handed"
     " over whole", row_long_line_as_one),
    ("every line a line high from the top, nothing below the newest", row_lines_on_the_page),
    ("a drag selects, Ctrl-C copies, a click gives the keys, Ctrl-A selects the screen",
     row_select_and_copy),
    ("Copy report puts the heading and the seven lines on the clipboard", row_copy_report),
    ("a click anywhere gives the focus back; without it the cursor is hollow", row_focus),
    ("a paste goes where typed keys go, with the focus off the answer", row_paste_where_keys_go),
    ("off the answer a key adds to the line, a paste and a short drag give the keys back, a click"
     " after the rest makes it editable; after the end Ctrl-J and Ctrl-M run it again",
     row_keys_off_the_answer),
    ("a stray Enter keeps the report on the screen", row_stray_enter),
    ("Backspace past a terminal's 4,095 bytes erases what is shown",
     row_erased_past_a_terminals_line),
    ("index.html alone is the whole page, in older browsers too", row_index_html_alone),
    ("with scripts off, the notice alone: no screen, no field", row_without_scripts),
    ("a phone gets a number keyboard and one line per report line at 360 px", row_phone),
    ("printed: dark on white, every line, no notice, buttons or cursor", row_print),
    ("served, it works offline and can be installed; from a file, no worker",
     row_offline_when_served),
    ("served, a new build takes the old one's place; other files and copies are left alone",
     row_new_build_when_served),
    ("the test's own wait sees a worker activated late as served, and fails on one that never is",
     row_waits_for_a_late_worker),
    ("light or dark as the system prefers, forced colours keep the cursor, less motion stills it",
     row_colours),
    ("a screen reader hears what the program shows, and the question", row_screen_reader),
    ("axe-core finds no violation at any stage, light or dark", row_accessibility_checked),
    ("the cursor rests a while after a key, and a key or the focus makes it blink",
     row_cursor_rests),
    ("the test's own wait sees a blink restarted a second late, and fails on one never restarted",
     row_waits_for_a_late_blink),
    ("the page loads under the bytes docs/costs.md gives it", row_page_bytes),
]


# The rows that need what only Chromium's driver offers, and so run in
# Chromium alone: Chromium's DevTools protocol emulates a phone, print, a
# colour scheme and touch, grants the clipboard and logs the network. In
# WebKit and in headless Firefox a Tab from the only field keeps the focus
# there.
DEVTOOLS = "Chromium's DevTools protocol"


CHROMIUM_ONLY = {
    row_newest_line_in_view: f"a phone's screen, emulated through {DEVTOOLS}",
    row_select_and_copy: f"the clipboard, granted through {DEVTOOLS}",
    row_copy_report: f"the clipboard, granted through {DEVTOOLS}",
    row_paste_where_keys_go: f"Tab, and the clipboard granted through {DEVTOOLS}",
    row_index_html_alone: f"scripts run before the page's, through {DEVTOOLS}",
    row_without_scripts: f"scripts turned off, through {DEVTOOLS}",
    row_phone: f"a phone, emulated through {DEVTOOLS}",
    row_print: f"printing, through {DEVTOOLS}",
    row_colours: f"colour schemes, emulated through {DEVTOOLS}",
    row_accessibility_checked: f"colour schemes, emulated through {DEVTOOLS}",
    row_page_bytes: f"the network's log, through {DEVTOOLS}",
}


NOT_IN = {
    "webkit": {**CHROMIUM_ONLY,
               row_focus: "the focus leaving the field at Tab, which WebKit keeps there",
               row_keys_before_the_module: "a script run before the page's, which WebKit's"
               " driver cannot run"},
    "firefox": {**CHROMIUM_ONLY,
                row_focus: "the focus leaving the field at Tab, which headless Firefox keeps there"},
}


class Page(TerminalKeys, ServedFiles, LayoutAndPrint, unittest.TestCase):
    driver = None

    @classmethod
    def setUpClass(cls):
        cls.driver = start_browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    def test_page_as_people_use_it(self):
        # Parts of the names, between bars, to try some rows alone.
        only = os.environ.get("VESPRANDEL_PAGE_ROWS", "").split("|")
        for name, row in PAGE_ROWS:
            if not any(part in name for part in only):
                continue
            left_out = NOT_IN.get(ARGS.engine, {})
            if row in left_out:
                print(f"not in {ARGS.engine}: {name} (it needs {left_out[row]})", file=sys.stderr)
                continue
            with self.subTest(name):
                row(self)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--transcripts", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--chromedriver", default=shutil.which("chromedriver") or "chromedriver")
    parser.add_argument("--axe", default="", help="axe-core's axe.min.js")
    parser.add_argument("--engine", choices=("chromium", "firefox", "webkit"), default="chromium")
    parser.add_argument("--firefox", default=shutil.which("firefox-esr") or "firefox")
    parser.add_argument("--puppeteer", default="", help="npm's puppeteer-core, for Firefox")
    parser.add_argument("--node", default=shutil.which("node") or "node")
    parser.add_argument("--minibrowser", default="", help="WebKitGTK's MiniBrowser")
    parser.add_argument("--webkitdriver", default=shutil.which("WebKitWebDriver") or "")
    parsed, rest = parser.parse_known_args()
    vars(ARGS).update(vars(parsed))
    if not os.access(ARGS.native, os.X_OK):
        sys.exit(f"{ARGS.native}: no native program to compare with; build the default preset")
    with engines.short_tmpdir():
        run = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False)
    sys.exit(0 if run.result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
