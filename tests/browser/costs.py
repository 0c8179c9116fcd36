# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""Costs: pastes in time in proportion, a 1 MB paste, a typed line's work,
the idle minute and the first prompt."""

import pathlib
import re
import statistics
import sys
import time

import web_cost
from common import (ARGS, RUNNING_BLINKS, TYPO_LINE, click_at, load_page, pasted, press,
    screen_text, start_browser, typed)
from common import FIRST_PROMPT


def typed_line_ms(driver, lines=20):
    """The work, in ms, of typing a typo and Enter, the screen laid out
    after each: the mean over this many lines."""
    return driver.execute_script("""
        const keys = document.getElementById("keys");
        const start = performance.now();
        for (let i = 0; i < arguments[0]; ++i) {
            keys.value = "abc";
            keys.dispatchEvent(new InputEvent("input", {bubbles: true}));
            keys.dispatchEvent(new KeyboardEvent("keydown",
                {key: "Enter", code: "Enter", bubbles: true, cancelable: true}));
            void document.scrollingElement.scrollHeight;
        }
        return (performance.now() - start) / arguments[0];""", lines)


def row_paste_cost_in_proportion(test):
    driver = test.driver
    # Medians of three pastes of each size, taken in turn: a moment's load
    # on the machine then weighs on neither size alone.
    smalls, larges = [], []
    for _ in range(3):
        load_page(driver)
        smalls.append(web_cost.paste(driver, "abc\n" * 256))
        load_page(driver)
        larges.append(web_cost.paste(driver, "abc\n" * 4096))
    small, large = statistics.median(smalls), statistics.median(larges)
    test.assertLessEqual(large, 20 * small + 20, f"256 lines {small:.0f} ms, 16x {large:.0f} ms")
    # Every line of it answered, though its output (4,096 messages, over
    # 400 KB) is taken from the program in several parts.
    test.assertEqual(screen_text(driver).count(TYPO_LINE), 4096)


def row_megabyte_paste(test):
    driver = test.driver
    # Timed with nothing of the test's watching: an observer of every line
    # would cost some engines more than the page does.
    load_page(driver)
    took = web_cost.paste(driver, web_cost.MEGABYTE_OF_TYPOS)
    test.assertLess(took, 2000, f"a 1 MB paste took {took:.0f} ms")
    load_page(driver)
    # Lines are counted as they are added to their blocks.
    driver.execute_script("""
        window.__lines_built = 0;
        const screenElement = document.getElementById("screen");
        new MutationObserver((changes) => {
            for (const change of changes) {
                if (change.target.parentNode === screenElement) {
                    window.__lines_built += change.addedNodes.length;
                }
            }
        }).observe(screenElement, {subtree: true, childList: true});""")
    web_cost.paste(driver, web_cost.MEGABYTE_OF_TYPOS)
    # Of its 524,289 lines on the screen, only the newest 10,000 are ever built.
    built = driver.execute_script("return window.__lines_built")
    test.assertLessEqual(built, 10000, f"{built} lines built")
    # The newest 10,000 lines, each whole: the messages and prompts that
    # follow the paste's echo. And 10,000 still after three typos typed,
    # each of which adds two lines in a turn.
    typos = [FIRST_PROMPT + "abc", TYPO_LINE] * 3
    for more in (0, 3):
        press(driver, [typed("abc\n")] * more)
        lines = screen_text(driver).split("\n")
        test.assertEqual(len(lines), 10000, f"after {more} typos typed")
        test.assertEqual(driver.execute_script(
            "return document.querySelectorAll('#screen > div > div').length"), 10000)
        newest = len(lines) - 1 - 2 * more
        test.assertEqual(lines[newest:], typos[:2 * more] + [FIRST_PROMPT])
        for line in lines[:newest]:
            test.assertIn(line, (TYPO_LINE, FIRST_PROMPT + TYPO_LINE))
    # The oldest lines go as new ones come, in order, and leave nothing
    # behind them. Lines of white space, which the program passes over, each
    # its number in tabs and spaces: 12,000 of them, then 137 more.
    def numbered(first, stop):
        return "".join(format(i, "014b").replace("0", "\t").replace("1", " ") + "\n"
                       for i in range(first, stop))
    driver.execute_script("window.__lines_built = 0")
    press(driver, [pasted(numbered(0, 12000))])
    test.assertLessEqual(driver.execute_script("return window.__lines_built"), 10000,
                         "lines built")
    press(driver, [pasted(numbered(12000, 12137))])
    lines = screen_text(driver).split("\n")
    test.assertEqual(len(lines), 10000)
    test.assertEqual(lines[-1], "")
    numbers = [int(line.replace("\t", "0").replace(" ", "1"), 2) for line in lines[:-1]]
    test.assertEqual(numbers, list(range(12137 - 9999, 12137)))
    test.assertLessEqual(driver.execute_script(
        "return document.getElementById('screen').children.length"), 101, "blocks left empty")
    # Empty lines are lines too.
    press(driver, [pasted("\n" * 12000)])
    test.assertEqual(screen_text(driver).split("\n"), [""] * 10000)
    press(driver, [typed("abc\n")] * 3)
    lines = screen_text(driver).split("\n")
    test.assertEqual(len(lines), 10000)
    test.assertEqual(lines[-7:], ["abc"] + typos[1:] + [FIRST_PROMPT])


def row_typed_line_work_is_flat(test):
    driver = test.driver
    load_page(driver)
    typed_line_ms(driver, 5)
    first = typed_line_ms(driver)
    web_cost.paste(driver, "abc\n" * 2000)
    later = typed_line_ms(driver)
    test.assertLessEqual(later, 2.5 * first + 0.5,
                         f"{first:.2f} ms, after 2,000 typos {later:.2f} ms")


def costs_bound(row, unit):
    """The bound docs/costs.md gives in its table's row of this name, read
    from it, so that the text and the test cannot part."""
    text = (pathlib.Path(__file__).resolve().parents[2] / "docs" / "costs.md").read_text()
    found = re.search(rf"\| {re.escape(row)} [^|]*\| (?:at most|under) ([0-9.]+) {unit} \|", text)
    if found is None:
        raise AssertionError(f"docs/costs.md states no bound for {row!r}")
    return float(found.group(1))


IDLE_BOUND_S = costs_bound("main-thread work in the first minute at a prompt", "s")


PAGE_BYTES_BOUND = 1000 * costs_bound("bytes loaded:", "KB")


def row_idle(test):
    # In a browser of its own, that the rows before leave no work to.
    driver = web_cost.start_browser(ARGS.chromium, ARGS.chromedriver, log_requests=False)
    try:
        load_page(driver)
        work = web_cost.idle_work(driver, 60)
        test.assertLessEqual(work, IDLE_BOUND_S,
                             f"{work:.3f} s of work in a minute at a prompt")
        # After the cursor has come to rest, a key makes it blink again, and
        # the keys still reach the answer.
        test.assertEqual(driver.execute_script(RUNNING_BLINKS), 0,
                         "the cursor still blinks after a minute")
        # A key makes it blink again, and is typed (the field kept the
        # focus); so does the focus given back.
        blinking = ("const a = document.querySelector('#screen .cursor').getAnimations();"
                    "return a.length === 1 ? [a[0].playState, a[0].currentTime] : null;")
        shown = screen_text(driver)
        for again in ("a key", "the focus given back"):
            if again == "a key":
                press(driver, [typed("1")])
                test.assertEqual(screen_text(driver), shown + "1")
            else:
                time.sleep(1.5)
                driver.execute_script("document.activeElement.blur()")
                click_at(driver, (500, 300))
            blink = driver.execute_script(blinking)
            test.assertIsNotNone(blink, f"the cursor does not blink after {again}")
            test.assertEqual(blink[0], "running", again)
            test.assertLess(blink[1], 1000, again)
        press(driver, [typed("0\n"), typed("3\n")])
        test.assertIn("190.399994", screen_text(driver))
    finally:
        driver.quit()


# How many times a blank page's load the first prompt may take, in each
# engine. In Firefox and WebKit a blank page loads in a few ms, and merely
# reading a file of the page's size through WebKit takes 1.4 times that, so
# their bounds only guard against a slower start, not the promise of 2x.
FIRST_PROMPT_BOUND = {"chromium": 2, "firefox": 2.5, "webkit": 3}


def row_first_prompt(test):
    # In a browser of its own, as the benchmark measures it. WebKit's
    # driver runs no script before the page's, so there the page is timed
    # to its DOMContentLoaded, by when its script has shown the prompt: that
    # sees a slower start, and the other two engines a prompt put off.
    page = pathlib.Path(ARGS.page)
    if ARGS.engine == "chromium":
        driver = web_cost.start_browser(ARGS.chromium, ARGS.chromedriver)
    else:
        driver = start_browser()
    files = None
    try:
        if ARGS.engine == "webkit":
            median, blank = web_cost.navigation_first_prompt(driver, page, 21)
        else:
            (median, _), (blank, _), files = web_cost.first_prompt(driver, page, 21)
    finally:
        driver.quit()
    bound = FIRST_PROMPT_BOUND[ARGS.engine]
    test.assertLessEqual(median, bound * blank,
                         f"{ARGS.engine}: {median:.1f} ms against {blank:.1f} ms")
    print(f"{ARGS.engine}: the first prompt in {median:.1f} ms, a blank page's load in "
          f"{blank:.1f} ms ({median / blank:.2f}x; the bound {bound}x)", file=sys.stderr)
    if files is not None:
        test.assertLess(sum(files.values()), PAGE_BYTES_BOUND, files)
