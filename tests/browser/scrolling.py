# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""Scrolling: the newest line in view after a paste, a resize or a key, the
line read kept while scrolled up, the scrollback by keys, and every line a
line high."""

from selenium.webdriver.common.keys import Keys

from common import page_row
from common import (chord, emulated, in_view, load_page, next_frame, pasted, press, screen_text,
    text_box, typed, wait_until)
from common import WAIT_LIMIT
from common import FIRST_PROMPT


CURSOR_IN_VIEW = ("const box = document.querySelector('#screen .cursor')"
                  ".getBoundingClientRect(); return box.top >= 0 && box.bottom <= innerHeight;")

# The page scrolled up by a distance, and how far the line in the middle of the
# view moved, as drawn two frames later (measured after the second frame,
# not in it, where the page has not yet seen that frame's layout). From a
# script's task, or from a frame's callback: an engine lays out a block
# that comes into view, and tells the page of the scroll, in one order or
# the other. Or once a frame is laid out, which is before the page hears
# of the blocks that the scroll brought near the view, and so before it
# hears of the scroll.
SCROLLED_UP = """
    const when = arguments[0], distance = arguments[1], done = arguments[2];
    const line = document.elementFromPoint(100, innerHeight / 2);
    const top = line.getBoundingClientRect().top;
    // How far the line has moved as each of the next frames is drawn,
    // when nothing but the page's own work can have moved it since the
    // last: a late layout the page set right only later shows in them.
    const moves = [];
    function frames(left) {
        requestAnimationFrame(() => {
            moves.push(Math.round(line.getBoundingClientRect().top - top));
            if (left > 1) {
                frames(left - 1);
            } else {
                setTimeout(() => done([line.getBoundingClientRect().top - top, moves]));
            }
        });
    }
    function scroll() {
        document.scrollingElement.scrollTop -= distance;
        frames(6);
    }
    if (when === "from a frame") {
        requestAnimationFrame(scroll);
    } else if (when === "once laid out") {
        new ResizeObserver((entries, observer) => {
            observer.disconnect();
            scroll();
        }).observe(document.body);
    } else {
        scroll();
    }"""

# How far up to scroll to bring the nearest block above the view that is
# not laid out yet just within the distance at which the page lays it out
# (a view's height).
TO_BLOCK_ABOVE = """
    const bottoms = [...document.querySelectorAll("#screen > div:not(.laid)")]
        .map((block) => block.getBoundingClientRect().bottom)
        .filter((bottom) => bottom < -innerHeight);
    return Math.ceil(-innerHeight - bottoms[bottoms.length - 1]) + 20;"""


# The screen's blocks of lines: how many, how many laid out for good, and
# the content-visibility of those that are not (which lets the engine
# skip them).
BLOCKS = """
    const blocks = [...document.querySelectorAll("#screen > div")];
    const waiting = blocks.filter((block) => !block.classList.contains("laid"));
    return {count: blocks.length, laid: blocks.length - waiting.length,
            skippable: waiting.filter((block) =>
                getComputedStyle(block).contentVisibility === "auto").length};"""


def expect_moved(test, driver, size, when, distance, what):
    """Scrolled up by the distance, the line read moves that far, and in
    every frame."""
    moved, frames = driver.execute_async_script(SCROLLED_UP, when, distance)
    said = f"{size}: scrolled up {distance:,} px {when}, {what}"
    test.assertAlmostEqual(moved, distance, delta=1, msg=said)
    test.assertTrue(all(abs(m - distance) <= 1 for m in frames), f"{said}, frame by frame: {frames}")


def expect_scrolled_up(test, driver, size, distance, times):
    """Scrolled up by the distance this many times, from a task, from a
    frame and once a frame is laid out, in turn."""
    for step in range(times):
        when = ("from a task", "from a frame", "once laid out")[step % 3]
        expect_moved(test, driver, size, when, distance, f"{step + 1} times")


@page_row("a long paste leaves the newest line in view, lays out the blocks near the view "
          "alone, and the lines read in place when scrolled")
def row_long_paste_in_view(test):
    # The blocks of a long paste's lines are laid out only as they come
    # near the view, and its lines of messages, which wrap, make them taller
    # than reckoned. The newest line comes into view all the same, and a
    # user scrolling up to read sees the lines move as far as the scroll,
    # and no block's late layout pull them away, in steps shorter than the
    # view and longer.
    driver = test.driver
    try:
        for size in ((1000, 800), (360, 740)):
            driver.set_window_size(*size)
            load_page(driver)
            press(driver, [pasted("abc\n" * 2000)])
            wait_until(lambda: driver.execute_script(CURSOR_IN_VIEW),
                       f"{size}: after a paste of 2,000 lines the newest line is out of view")
            next_frame(driver)
            blocks = driver.execute_script(BLOCKS)
            test.assertGreater(blocks["count"], 30, f"{size}: {blocks}")
            test.assertLessEqual(blocks["laid"], 4,
                                 f"{size}: blocks far from the view laid out: {blocks}")
            test.assertEqual(blocks["skippable"], blocks["count"] - blocks["laid"],
                             f"{size}: blocks not laid out that the engine may not skip: {blocks}")
            expect_scrolled_up(test, driver, size, 200, 40)
            # Long lines, which wrap, make blocks far taller than reckoned.
            load_page(driver)
            press(driver, [pasted(LONG_LINES)])
            wait_until(lambda: driver.execute_script(CURSOR_IN_VIEW),
                       f"{size}: after a paste of long lines the newest line is out of view")
            # The first scroll up, just as a frame brings a block near the
            # view: the page lays it out before it hears of the scroll,
            # and the newest line followed then would undo the scroll.
            expect_moved(test, driver, size, "once laid out", driver.execute_script(TO_BLOCK_ABOVE),
                         "to a block not laid out")
            expect_scrolled_up(test, driver, size, 1500, 8)
    finally:
        driver.set_window_size(1000, 800)


# The line in the middle of the view, marked so that it can be found again.
MARK_LINE_READ = """
    const line = document.elementFromPoint(100, innerHeight / 2);
    line.dataset.read = "yes";
    return line.textContent;"""
LINE_READ_IN_VIEW = """
    const box = document.querySelector("[data-read]").getBoundingClientRect();
    return box.top >= 0 && box.bottom <= innerHeight;"""
# Where the line read is as each frame is drawn, from now until asked.
WATCH_LINE_READ = """
    window.__frames = [];
    (function watch() {
        const box = document.querySelector("[data-read]").getBoundingClientRect();
        window.__frames.push([Math.round(box.top), Math.round(box.bottom), innerHeight]);
        window.__watching = requestAnimationFrame(watch);
    })();"""
FRAMES_WATCHED = """
    cancelAnimationFrame(window.__watching);
    return window.__frames;"""


# 1,500 lines of 250 characters, which wrap: each block of the screen far
# taller than reckoned.
LONG_LINES = ("x" * 249 + "\n") * 1500


def expect_line_read_kept(test, driver, where):
    """The line read in view in every frame drawn since it was watched."""
    frames = driver.execute_script(FRAMES_WATCHED)
    test.assertTrue(all(top >= 0 and bottom <= height for top, bottom, height in frames),
                    f"{where}: the line read left the view as the frames were drawn"
                    f" (its top, bottom and the view's height): {frames}")


@page_row("a resize keeps the newest line in view, or the line read when scrolled up")
def row_resize_while_reading(test):
    # A window made shorter or taller, as a terminal's: at the newest line
    # (or within a pixel or two of it, as fractional scrolling leaves a
    # page) the newest line stays in view; scrolled up to read, the line
    # read stays in view, and the view is not pulled to the newest line.
    driver = test.driver
    try:
        driver.set_window_size(1000, 800)
        load_page(driver)
        press(driver, [pasted(LONG_LINES)])
        wait_until(lambda: driver.execute_script(CURSOR_IN_VIEW),
                   "after a paste of long lines the newest line is out of view")
        for shift in (0, 1):
            driver.set_window_size(1000, 800)
            driver.execute_script("document.scrollingElement.scrollTop = 1e9;"
                                  "document.scrollingElement.scrollTop -= arguments[0]", shift)
            next_frame(driver)
            driver.set_window_size(1000, 600)
            wait_until(lambda: driver.execute_script(CURSOR_IN_VIEW),
                       f"{shift} px above the bottom, a shorter window lost the newest line")
        driver.set_window_size(1000, 800)
        next_frame(driver)
        driver.execute_script("document.scrollingElement.scrollTop -= 6000")
        next_frame(driver)
        next_frame(driver)
        line = driver.execute_script(MARK_LINE_READ)
        for size in ((1000, 600), (1000, 800), (1000, 500), (1000, 1000), (850, 800), (600, 800)):
            driver.execute_script(WATCH_LINE_READ)
            driver.set_window_size(*size)
            next_frame(driver)
            next_frame(driver)
            test.assertTrue(driver.execute_script(LINE_READ_IN_VIEW),
                            f"{size}: the line read ({line!r}) left the view")
            # and in no frame between
            expect_line_read_kept(test, driver, f"{size}")
            test.assertFalse(driver.execute_script(CURSOR_IN_VIEW),
                             f"{size}: a resize pulled the reader to the newest line")
        # A megabyte of such lines, read a quarter, half and three quarters
        # of the way down: made narrower, then wider again.
        driver.set_window_size(1000, 800)
        load_page(driver)
        press(driver, [pasted(("y" * 249 + "\n") * 4000)])
        wait_until(lambda: driver.execute_script(CURSOR_IN_VIEW),
                   "after a paste of 1 MB of long lines the newest line is out of view")
        for fraction in (0.25, 0.5, 0.75):
            driver.set_window_size(1000, 800)
            driver.execute_script("const page = document.scrollingElement;"
                                  "page.scrollTop = arguments[0] *"
                                  " (page.scrollHeight - page.clientHeight)", fraction)
            next_frame(driver)
            next_frame(driver)
            driver.execute_script("document.querySelector('[data-read]')?.removeAttribute("
                                  "'data-read')")
            line = driver.execute_script(MARK_LINE_READ)
            for size in ((600, 800), (1000, 800)):
                driver.execute_script(WATCH_LINE_READ)
                driver.set_window_size(*size)
                next_frame(driver)
                next_frame(driver)
                test.assertTrue(driver.execute_script(LINE_READ_IN_VIEW),
                                f"{fraction} of the way down, {size}: the line read ({line!r})"
                                " left the view")
                expect_line_read_kept(test, driver, f"{fraction} of the way down, {size}")
    finally:
        driver.set_window_size(1000, 800)


@page_row("Page Up, Page Down, Ctrl-Home and Ctrl-End read the scrollback from the answer")
def row_scrollback_by_keys(test):
    # With the answer holding the keys, as after every key: Page Up and
    # Shift-Page Up read back a page at a time, Page Down comes back,
    # Ctrl-Home goes to the oldest line and Ctrl-End to the newest; none of
    # them types; the next typed key brings the newest line back.
    driver = test.driver
    load_page(driver)
    press(driver, [pasted("abc\n" * 300)])
    next_frame(driver)
    test.assertEqual(driver.switch_to.active_element.get_attribute("id"), "keys")
    view = driver.execute_script("return document.scrollingElement.clientHeight")

    def top():
        return driver.execute_script("return document.scrollingElement.scrollTop")

    def key(name, *modifiers):
        chord(driver, name, *modifiers)
        next_frame(driver)

    line = driver.execute_script(
        "return parseFloat(getComputedStyle(document.getElementById('screen')).lineHeight)")

    def a_page(what, before, after):
        # A page less a few lines, as the engines' own Page Up scrolls: at
        # least a line of the last view still in view, at most an eighth
        # of it and a line (a whole view, or half, is not a page here).
        kept = view - abs(after - before)
        test.assertTrue(line <= kept <= view / 8 + line,
                        f"{what}: {before} to {after} keeps {kept} px of a {view} px view"
                        f" in view, not a line ({line} px) to an eighth")

    newest = top()
    test.assertGreater(newest, 3 * view)
    for name, modifiers, what in ((Keys.PAGE_UP, (), "Page Up"),
                                  (Keys.PAGE_UP, (Keys.SHIFT,), "Shift-Page Up")):
        before = top()
        key(name, *modifiers)
        test.assertLess(top(), before, what)
        a_page(what, before, top())
        test.assertFalse(driver.execute_script(CURSOR_IN_VIEW), what)
    before = top()
    key(Keys.PAGE_DOWN, Keys.SHIFT)
    test.assertGreater(top(), before, "Shift-Page Down")
    a_page("Shift-Page Down", before, top())
    key(Keys.PAGE_DOWN)
    test.assertGreater(top(), before, "Page Down")
    key(Keys.HOME, Keys.CONTROL)
    test.assertEqual(top(), 0, "Ctrl-Home")
    key(Keys.END, Keys.CONTROL)
    test.assertTrue(driver.execute_script(CURSOR_IN_VIEW), "Ctrl-End")
    key(Keys.PAGE_UP)
    test.assertFalse(driver.execute_script(CURSOR_IN_VIEW), "Page Up")
    test.assertTrue(screen_text(driver).endswith(FIRST_PROMPT), "a scroll key typed something")
    press(driver, [typed("1")])
    next_frame(driver)
    test.assertTrue(driver.execute_script(CURSOR_IN_VIEW), "a key after Page Up")
    test.assertTrue(screen_text(driver).endswith(FIRST_PROMPT + "1"))


@page_row("the newest line, the notice and the buttons stay in view",
          devtools="a phone's screen, emulated")
def row_newest_line_in_view(test):
    driver = test.driver
    for size, typos in ((None, 8), ((320, 640), 3)):
        with emulated(driver, size=size):
            load_page(driver)
            press(driver, [typed("abc\n")] * typos)
            next_frame(driver)
            test.assertTrue(in_view(driver, "screen") or driver.execute_script(
                "const box = document.querySelector('#screen .cursor').getBoundingClientRect();"
                "return box.bottom <= innerHeight;"), f"{size}: the cursor is out of view")
            press(driver, [typed("10\n"), typed("3\n")])
            next_frame(driver)
            last = text_box(driver, "190.399994")
            height = driver.execute_script("return innerHeight")
            test.assertLessEqual(last["bottom"], height, f"{size}: the last report line")
            for element in ("notice", "again", "copy"):
                test.assertTrue(in_view(driver, element), f"{size}: {element} out of view")
    # Scrolled up to read, the screen waits there; a key brings the newest
    # line back.
    load_page(driver)
    press(driver, [typed("\n" * 60)])
    next_frame(driver)
    for name, step in (("a key", typed("1")), ("a paste", pasted("\n")), ("Enter", typed("\n"))):
        driver.execute_script("window.scrollTo(0, 0)")
        next_frame(driver)
        test.assertFalse(driver.execute_script(CURSOR_IN_VIEW), f"before {name}")
        press(driver, [step])
        next_frame(driver)
        test.assertTrue(driver.execute_script(CURSOR_IN_VIEW),
                        f"{name} left the newest line out of view")
    # Lines that come faster than frames are drawn: the page's own scrolls,
    # which arrive a frame late, do not count as the user's.
    load_page(driver)
    driver.set_script_timeout(WAIT_LIMIT)
    driver.execute_async_script("""
        const done = arguments[0];
        const keys = document.getElementById("keys");
        let count = 0;
        const timer = setInterval(() => {
            const data = new DataTransfer();
            data.setData("text/plain", "abc\\n");
            keys.dispatchEvent(new ClipboardEvent("paste",
                {clipboardData: data, bubbles: true, cancelable: true}));
            if (++count === 100) {
                clearInterval(timer);
                requestAnimationFrame(() => requestAnimationFrame(() => done()));
            }
        }, 3);""")
    test.assertTrue(driver.execute_script(CURSOR_IN_VIEW), "lines in quick turns left the view")
    # A window made shorter keeps the newest line in view, as a terminal
    # keeps its bottom line: narrower and taller too, and a phone turned on
    # its side.
    try:
        for before, after in (((1000, 800), (1000, 400)), ((1400, 300), (500, 900)),
                              ((360, 740), (740, 360))):
            driver.set_window_size(*before)
            load_page(driver)
            press(driver, [typed("abc\n")] * 25)
            next_frame(driver)
            test.assertTrue(driver.execute_script(CURSOR_IN_VIEW), f"at {before}")
            driver.set_window_size(*after)
            next_frame(driver)
            next_frame(driver)
            test.assertTrue(driver.execute_script(CURSOR_IN_VIEW),
                            f"made {after} from {before}: the newest line is out of view")
    finally:
        driver.set_window_size(1000, 800)


@page_row("every line a line high from the top, nothing below the newest")
def row_lines_on_the_page(test):
    driver = test.driver
    load_page(driver)
    measure = """
        const screen = document.getElementById("screen");
        const lines = [...screen.querySelectorAll(":scope > div > div")];
        const boxes = lines.map((line) => line.getBoundingClientRect());
        const tops = boxes.map((box) => box.top + scrollY);
        return {first: tops[0], steps: tops.slice(1).map((top, i) => top - tops[i]),
                left: boxes[0].left, last: boxes[boxes.length - 1].height,
                height: parseFloat(getComputedStyle(screen).lineHeight),
                padding: parseFloat(getComputedStyle(document.body).paddingTop),
                below: document.documentElement.scrollHeight - tops[tops.length - 1] -
                    boxes[boxes.length - 1].height,
                viewport: innerHeight};"""
    # Empty lines, more than a screenful; then the report, after which the
    # newest line is empty and has no cursor.
    for keys, running in (("\n" * 40, True), ("10\n3\n", False)):
        press(driver, [typed(keys)])
        next_frame(driver)
        page = driver.execute_script(measure)
        test.assertGreater(page["height"] * len(page["steps"]), page["viewport"])
        # The banner at the top, clear of the window's edges, and every
        # line one line below the last, the empty ones too.
        test.assertAlmostEqual(page["first"], page["padding"], delta=1)
        test.assertGreaterEqual(min(page["first"], page["left"]), 4)
        for at, step in enumerate(page["steps"]):
            test.assertAlmostEqual(step, page["height"], delta=1, msg=f"line {at + 1}")
        test.assertAlmostEqual(page["last"], page["height"], delta=1, msg="the newest line")
        # While the program runs, no empty space below the newest line.
        if running:
            test.assertLessEqual(page["below"], page["height"])
