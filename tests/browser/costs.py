# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""What the page does with large input, at rest and as it loads; how
long it takes is bench/web_cost.py's to measure, not a test's."""

import pathlib
import re
import tempfile
import time

from selenium.webdriver.common.by import By

import engines
import web_cost
from engines import STARTED_SCREEN
from common import page_row
from common import (ARGS, BACKSPACE, CONTROL_D, RUNNING_BLINKS, TYPO_LINE, click_at,
    cursor_style, has_ended, load_page, mark_blink, page_url, pasted, press, screen_text,
    terminal_screen, typed, wait_for_blink, wait_for_prompt, wait_until)
from common import FIRST_PROMPT, GAS_RATE, SECOND_PROMPT


@page_row("a paste of 4,096 lines is answered line by line")
def row_large_paste_answered(test):
    # Every line of it answered, though its output (4,096 messages, over
    # 400 KB) is taken from the program in several parts.
    driver = test.driver
    load_page(driver)
    web_cost.paste(driver, "abc\n" * 4096)
    test.assertEqual(screen_text(driver).count(TYPO_LINE), 4096)


@page_row("a 1 MB paste keeps the newest 10,000 lines, and builds no more")
def row_megabyte_paste(test):
    driver = test.driver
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


@page_row("the first screen's lines count among the 10,000")
def row_first_screen_in_the_scrollback(test):
    # The build's first lines count among the 10,000 as any other: lines
    # of white space (which the program passes over) pasted to five past
    # the limit, in one turn that needs no cut, leave 10,000 lines, the
    # first screen's five oldest gone.
    driver = test.driver
    load_page(driver)
    first = screen_text(driver).split("\n")
    test.assertGreater(len(first), 5)
    press(driver, [pasted(" \n" * (10000 - len(first) + 5))])
    lines = screen_text(driver).split("\n")
    test.assertEqual(len(lines), 10000)
    test.assertEqual(lines[:len(first) - 6], first[5:-1])
    test.assertEqual(driver.execute_script(
        "return document.querySelectorAll('#screen > div > div').length"), 10000)


def costs_bound(row, unit):
    """The bound docs/costs.md gives in its table's row of this name, read
    from it, so that the text and the test cannot part."""
    text = (pathlib.Path(__file__).resolve().parents[2] / "docs" / "costs.md").read_text()
    found = re.search(rf"\| {re.escape(row)} [^|]*\| (?:at most|under) ([0-9.]+) {unit} \|", text)
    if found is None:
        raise AssertionError(f"docs/costs.md states no bound for {row!r}")
    return float(found.group(1))


PAGE_BYTES_BOUND = 1000 * costs_bound("bytes loaded:", "KB")


@page_row("the cursor rests a while after a key, and a key or the focus makes it blink")
def row_cursor_rests(test):
    # The cursor blinks for a while after a key, then rests; a key makes it
    # blink again, and is typed (the field kept the focus); so does the
    # focus given back, by a click or alone (as an engine gives it back to
    # a window brought to the front).
    driver = test.driver
    load_page(driver)
    wait_until(lambda: driver.execute_script(RUNNING_BLINKS) == 0,
               "the cursor still blinks a minute after the last key", 60)
    shown = screen_text(driver)
    for again in ("a key", "the focus given back by a click", "the focus given back alone"):
        if again == "a key":
            mark_blink(driver)
            press(driver, [typed("1")])
            wait_until(lambda: screen_text(driver) == shown + "1", "the key is not typed")
        else:
            wait_until(lambda: driver.execute_script(RUNNING_BLINKS) == 0,
                       "the cursor still blinks a minute after the last key", 60)
            driver.execute_script("document.activeElement.blur()")
            mark_blink(driver)
            if again.endswith("by a click"):
                click_at(driver, (500, 300))
            else:
                driver.execute_script("document.getElementById('keys').focus()")
        wait_for_blink(driver, f"the cursor does not blink again after {again}")
    press(driver, [typed("0\n"), typed("3\n")])
    test.assertIn("190.399994", screen_text(driver))


# A cursor that blinks again a second after a key (a busy machine's page), or
# never: the wait above sees the first, and fails on the second.
LATE_BLINK = """<!doctype html><style>
.cursor { display: inline-block; width: 1ch; height: 1em; background: black; }
.cursor.blinks { animation: blink 1s steps(1) 10; }
@keyframes blink { 50% { opacity: 0; } }
</style><div id="screen"><span class="cursor"></span></div><input id="keys" autofocus>
<script>
document.getElementById("keys").addEventListener("keydown", () => {
    if (AFTER >= 0) setTimeout(() => document.querySelector(".cursor").classList.add("blinks"),
                               AFTER);
});
</script>"""


@page_row("the test's own wait sees a blink restarted a second late, and fails on one never "
          "restarted")
def row_waits_for_a_late_blink(test):
    driver = test.driver
    with tempfile.TemporaryDirectory() as folder:
        for after, comes in ((1000, True), (-1, False)):
            page = pathlib.Path(folder, f"late-{after}.html")
            page.write_text(LATE_BLINK.replace("AFTER", str(after)))
            driver.get(page.as_uri())
            driver.execute_script("document.getElementById('keys').focus()")
            mark_blink(driver)
            pressed = time.monotonic()
            press(driver, [typed("1")])
            if comes:
                length = wait_for_blink(driver, "the late blink is not seen", 30)
                # Seen once it was begun, a second after the key at the
                # soonest, however busy the machine.
                test.assertGreaterEqual(time.monotonic() - pressed, 1.0)
                test.assertEqual(length, 10000)
            else:
                with test.assertRaisesRegex(AssertionError, "never blinks"):
                    wait_for_blink(driver, "never blinks", 3)


@page_row("the page loads under the bytes docs/costs.md gives it",
          devtools="the network's log,")
def row_page_bytes(test):
    # All the page loads, from Chromium's log of its requests.
    driver = engines.start_chromium(ARGS.chromium, ARGS.chromedriver, logs=("performance",))
    try:
        files = web_cost.page_files(driver, pathlib.Path(ARGS.page))
    finally:
        driver.quit()
    test.assertLess(sum(files.values()), PAGE_BYTES_BOUND, files)


# The markup of each line on the screen.
LINES_MARKUP = ("return [...document.querySelectorAll('#screen > div > div')]"
                ".map((line) => line.outerHTML)")
LINES_TEXT = ("return [...document.querySelectorAll('#screen > div > div')]"
              ".map((line) => line.textContent.replace(/\\n$/, ''))")


@page_row("the first screen is the build's, from the module, once, as the page writes lines")
def row_first_screen_from_the_build(test):
    # The banner and the first question are in the page's file as the
    # build took them from the module, so that they are on the screen as
    # soon as the page is read: once, and written as the page itself
    # writes a run's lines (here, the next run's).
    driver = test.driver
    built = re.search(r'<div id="screen"[^>]*>(.*?)</div>\n<input',
                      pathlib.Path(ARGS.page).read_text(), re.S)
    test.assertIsNotNone(built, "no screen in the page's file")
    load_page(driver)
    first = driver.execute_script(LINES_MARKUP)
    test.assertGreater(len(first), 1)
    test.assertIn("".join(first[:-1]), built.group(1))
    press(driver, [typed("10\n"), typed("3\n")])
    test.assertTrue(has_ended(driver))
    press(driver, [typed("\n")])
    wait_until(lambda: not has_ended(driver), "Enter did not run the program again")
    lines = driver.execute_script(LINES_MARKUP)
    again = lines.index(first[0], 1)
    test.assertEqual(lines[again:again + len(first) - 1], first[:-1])
    texts = driver.execute_script(LINES_TEXT)
    test.assertEqual(texts[len(first) - 1], FIRST_PROMPT + "10")
    test.assertEqual(texts[again + len(first) - 1:], [FIRST_PROMPT])
    test.assertEqual(texts.count(texts[0]), 2, "the banner not once a run")


# The page's module compiled only once the test says so.
HOLD_MODULE = """
window.__compileModule = null;
const compile = WebAssembly.compile;
WebAssembly.compile = (bytes) => new Promise((resolve, reject) => {
    window.__compileModule = () => compile.call(WebAssembly, bytes).then(resolve, reject);
});"""


# The page as a slow link brings it, its script not come yet: the script
# is there, but inert, till `RUN_HELD_SCRIPT` runs it (the page's policy
# lets it, by its hash).
HELD_SCRIPT = '<script type="text/plain" id="held-script">'
RUN_HELD_SCRIPT = ("const script = document.createElement('script');"
                   "script.textContent = document.getElementById('held-script').textContent;"
                   "document.body.append(script);")


@page_row("keys typed before the page's script has come are echoed, and handed over in order")
def row_keys_before_the_script(test):
    # On a slow link (or a slow phone) the first screen and the field come
    # well before the page's script, and people type: each key is echoed at
    # once and each line kept, as at a terminal whose program has not read
    # yet; once the script runs the lines are handed over in order, and
    # what follows them stays typed, to be echoed after the next prompt as
    # when typed while the page's module compiles. The screen is then a
    # terminal's, where the lines were typed ahead of the program (or, for
    # a line left unfinished, each line as the program asks for it).
    driver = test.driver
    page = pathlib.Path(ARGS.page).resolve().read_text()
    start = page.index('<script>\n"use strict"')
    held = page[:start] + HELD_SCRIPT + page[start + len("<script>"):]
    with tempfile.TemporaryDirectory() as folder:
        copy = pathlib.Path(folder, "index.html")
        copy.write_text(held)
        for before, after, shown, terminal in (
                ([typed("5\n2\n")], [], "5\n2\n", ([typed("5\n2\n")], True)),
                ([typed("1"), BACKSPACE, typed("10\n3")], [typed("\n")], "10\n3",
                 ([typed("10\n"), typed("3\n")], False)),
                ([typed("abc\n")], [typed("10\n"), typed("3\n")], "abc\n",
                 ([typed("abc\n"), typed("10\n"), typed("3\n")], False))):
            terminal, _ = terminal_screen(*terminal)
            driver.get(copy.as_uri())
            wait_until(lambda: driver.execute_script(
                "return document.activeElement === document.getElementById('keys')"),
                "the field does not have the focus")
            press(driver, before)
            test.assertTrue(screen_text(driver).endswith(FIRST_PROMPT + shown),
                            f"{before}: not echoed before the script: "
                            f"{screen_text(driver)[-60:]!r}")
            test.assertFalse(driver.execute_script("return window.vesprandelEarly.taken"))
            mark_blink(driver)
            driver.execute_script(RUN_HELD_SCRIPT)
            wait_for_prompt(driver)
            if after:
                # The field has had the focus all along: the cursor is a
                # focused one, solid and blinking, once the script runs.
                wait_for_blink(driver, f"{before}: the cursor is not a focused one: "
                               f"{cursor_style(driver)}")
            press(driver, after)
            wait_until(lambda: has_ended(driver), f"{before}: the run did not end")
            test.assertEqual(screen_text(driver), terminal, before)


@page_row("keys typed before the module is ready are echoed, and handed over in order",
          webkit="a script run before the page's, which WebKit's driver cannot run")
def row_keys_before_the_module(test):
    # Keys typed while the module still compiles are echoed at once, as a
    # terminal echoes keys typed ahead of the program, and handed over in
    # order once it has started: the lines typed, then what the dialogue
    # says to them; what is typed of the next line stays typed.
    driver = test.driver
    with web_cost.scripts_first(driver, HOLD_MODULE):
        driver.get(page_url())
        wait_until(lambda: driver.execute_script("return window.__compileModule !== null"),
                   "the page never compiled its module")
        press(driver, [typed("abc\n12"), BACKSPACE, typed("0\n3")])
        shown = driver.execute_script(LINES_TEXT)
        test.assertEqual(shown[-3:], [FIRST_PROMPT + "abc", "10", "3"])
        test.assertEqual(driver.execute_script(STARTED_SCREEN), "",
                         "started before its module")
        driver.execute_script("window.__compileModule()")
        wait_for_prompt(driver)
    shown = driver.execute_script(LINES_TEXT)
    test.assertEqual(shown[-4:], [FIRST_PROMPT + "abc", "10", TYPO_LINE,
                                  FIRST_PROMPT + SECOND_PROMPT + "3"])
    press(driver, [typed("\n")])
    test.assertTrue(has_ended(driver))
    test.assertIn(GAS_RATE, screen_text(driver))
    # Ctrl-D typed before it hands over the line as it stands, or ends the
    # input on an empty line, as it does later: the screen is a terminal's
    # where the same keys are typed ahead of the program. And all the while
    # the field is named by its question.
    for steps in ([typed("abc"), CONTROL_D, typed("10\n"), typed("3\n")],
                  [typed("10"), CONTROL_D, typed("3\n"), typed("2\n")],
                  [typed("10\n"), CONTROL_D]):
        terminal, _ = terminal_screen(steps, typed_ahead=True)
        with web_cost.scripts_first(driver, HOLD_MODULE):
            driver.get(page_url())
            wait_until(lambda: driver.execute_script("return window.__compileModule !== null"),
                       "the page never compiled its module")
            test.assertEqual(driver.find_element(By.ID, "keys").get_attribute("aria-label"),
                             FIRST_PROMPT.strip(), "the field's name while the module compiles")
            press(driver, steps)
            driver.execute_script("window.__compileModule()")
            wait_until(lambda: has_ended(driver),
                       f"{steps}: the run did not end once the module ran")
        test.assertEqual(screen_text(driver), terminal, steps)
