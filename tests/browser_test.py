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
from common import ARGS, PAGE_ROWS, start_browser  # noqa: E402
# Each module registers its rows as they are written (common.page_row),
# and the rows run in this order of the modules.
import costs  # noqa: E402,F401
from terminal_keys import TerminalKeys  # noqa: E402
import scrolling  # noqa: E402,F401
from layout_print import LayoutAndPrint  # noqa: E402
import clipboard  # noqa: E402,F401
from served import ServedFiles  # noqa: E402
import accessibility  # noqa: E402,F401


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
        for name, row, not_in in PAGE_ROWS:
            if not any(part in name for part in only):
                continue
            if ARGS.engine in not_in:
                print(f"not in {ARGS.engine}: {name} (it needs {not_in[ARGS.engine]})",
                      file=sys.stderr)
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
