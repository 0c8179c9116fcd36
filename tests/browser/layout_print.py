# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""Layout and print: a phone, colours and motion, screenshots and the
printout, and a long line as one paragraph."""

import base64
import pathlib
import shutil
import subprocess
import tempfile
import time

from selenium.webdriver.common.by import By

from common import page_row
from common import (ARGS, RUNNING_BLINKS, contrast, cursor_style, emulated, load_page, luminance,
    mark_blink, next_frame, page_screen, pasted, press, rgb, screen_text, text_box, typed,
    wait_for_blink, wait_until)
from common import FIRST_PROMPT, GAS_RATE, HEADING, NOT_A_NUMBER
from png_rows import png_rows


def png_pixels(png):
    """The distinct colours of an 8-bit RGB or RGBA PNG, as Chromium writes it,
    with how often each is seen; and the number of pixels."""
    rows, channels = png_rows(png)
    colours = {}
    for line in rows:
        for i in range(0, len(line), channels):
            colour = bytes(line[i:i + 3])
            colours[colour] = colours.get(colour, 0) + 1
    return colours, sum(len(line) for line in rows) // channels


@page_row("a phone gets a number keyboard and one line per report line at 360 px",
          devtools="a phone, emulated")
def row_phone(test):
    driver = test.driver
    with emulated(driver, size=(360, 740)):
        load_page(driver)
        press(driver, [typed("10\n"), typed("3\n")])
        font_size = driver.execute_script(
            "return parseFloat(getComputedStyle(document.getElementById('screen')).fontSize)")
        test.assertGreaterEqual(font_size, 11)
        lines = screen_text(driver).split("\n")
        at = lines.index(HEADING)
        for line in lines[at:at + 8]:
            test.assertEqual(text_box(driver, line.strip())["lines"], 1, line)
        test.assertLessEqual(driver.execute_script(
            "return document.documentElement.scrollWidth"), 360)
        keys = driver.find_element(By.ID, "keys")
        for attribute, value in (("inputmode", "decimal"), ("autocapitalize", "off"),
                                 ("autocorrect", "off"), ("spellcheck", "false"),
                                 ("autocomplete", "off"), ("enterkeyhint", "enter")):
            test.assertEqual(keys.get_dom_attribute(attribute), value, attribute)
        # A phone zooms in on a field whose text is under 16 px as it takes
        # the focus.
        test.assertGreaterEqual(float(keys.value_of_css_property("font-size")[:-2]), 16)
    # With a touch screen the field stays editable while the cursor rests
    # (after ten seconds), or the phone's keyboard would close.
    with emulated(driver, size=(360, 740), touch=True):
        load_page(driver)
        test.assertTrue(driver.execute_script("return matchMedia('(any-pointer: coarse)').matches"))
        # The cursor blinks for ten seconds after a key, then rests: the
        # blink's own length, and no rest seen sooner than that after the
        # key (a busy machine may only put the rest off, or the seeing).
        mark_blink(driver)
        pressed = time.monotonic()
        press(driver, [typed("1")])
        test.assertEqual(wait_for_blink(driver, "no blink after a key"), 10000, "its length")
        wait_until(lambda: driver.execute_script(RUNNING_BLINKS) == 0,
                   "still blinking a minute after a key", 60)
        test.assertGreaterEqual(time.monotonic() - pressed, 10.0, "the blink cut short")
        test.assertFalse(driver.execute_script("return document.getElementById('keys').readOnly"))


@page_row("printed: dark on white, every line, no notice, buttons or cursor",
          devtools="printing,")
def row_print(test):
    driver = test.driver
    load_page(driver)
    press(driver, [typed("abc\n"), typed("10\n"), typed("3\n")])
    # Dark on white whatever colours the system prefers on the screen.
    for scheme in ("light", "dark"):
        with emulated(driver, media="print", colours=scheme):
            colours = driver.execute_script(
                "const style = (e) => getComputedStyle(e);"
                "return [style(document.documentElement).backgroundColor,"
                " style(document.getElementById('screen')).color,"
                " style(document.querySelector('#screen .message')).color];")
            test.assertGreater(luminance(colours[0]), 0.9, scheme)
            test.assertLess(luminance(colours[1]), 0.3, scheme)
            test.assertLess(luminance(colours[2]), 0.3, scheme)
            for selector in ("#notice", "#again", "#copy", "#screen .cursor"):
                test.assertFalse(driver.find_element(By.CSS_SELECTOR, selector).is_displayed(),
                                 selector)
    pdf = printout(driver)
    text = pdf_text(pdf)
    # A short screen is one sheet.
    test.assertEqual(text.count("\f"), 1, "sheets")
    # Every line of the screen, in order, as the words a reader sees: a
    # line longer than the sheet is wide wraps there.
    printed = words(text)
    for line in screen_text(driver).split("\n"):
        at = printed.find(words(line))
        test.assertGreaterEqual(at, 0, f"not printed: {line!r}")
        printed = printed[at:]
    test.assertNotIn("Run again", text)
    test.assertNotIn("has ended", text)
    # Every line of a long screen, also those never near the view.
    load_page(driver)
    press(driver, [pasted("abc\n" * 600)])
    next_frame(driver)
    test.assertEqual(words(pdf_text(printout(driver))).count(NOT_A_NUMBER), 600)


def words(text):
    return " ".join(text.split())


def printout(driver):
    return base64.b64decode(driver.execute_cdp_cmd("Page.printToPDF", {
        "paperWidth": 8.27, "paperHeight": 11.69, "printBackground": True})["data"])


def pdf_text(pdf):
    if shutil.which("pdftotext") is None:
        raise AssertionError("pdftotext is missing: install poppler-utils")
    with tempfile.NamedTemporaryFile(suffix=".pdf") as file:
        file.write(pdf)
        file.flush()
        return subprocess.run(["pdftotext", "-layout", file.name, "-"], check=True,
                              capture_output=True, text=True).stdout


@page_row("light or dark as the system prefers, forced colours keep the cursor, less motion "
          "stills it",
          devtools="colour schemes, emulated")
def row_colours(test):
    driver = test.driver
    for colours, dark in (("light", False), ("dark", True)):
        with emulated(driver, colours=colours):
            load_page(driver)
            press(driver, [typed("abc\n")])
            background, text, message = driver.execute_script(
                "return [getComputedStyle(document.documentElement).backgroundColor,"
                " getComputedStyle(document.getElementById('screen')).color,"
                " getComputedStyle(document.querySelector('#screen .message')).color];")
            test.assertEqual(luminance(background) < 0.5, dark, colours)
            # The text and the messages, each easy to read.
            test.assertGreaterEqual(contrast(background, text), 4.5, f"{colours}: text")
            test.assertGreaterEqual(contrast(background, message), 4.5, f"{colours}: messages")
    # Asked for less motion, the cursor does not blink.
    with emulated(driver, motion="reduce"):
        load_page(driver)
        press(driver, [typed("1")])
        test.assertEqual(driver.execute_script(
            "return document.querySelector('#screen .cursor').getAnimations().length"), 0)
    with emulated(driver, forced="active"):
        load_page(driver)
        wait_until(lambda: driver.switch_to.active_element.get_attribute("id") == "keys",
                   "the keys never had the focus")
        style = cursor_style(driver)
        screen = driver.execute_script(
            "return getComputedStyle(document.documentElement).backgroundColor")
        test.assertNotEqual(rgb(style["background"]), rgb(screen), "forced colours")


class LayoutAndPrint:
    """The Page tests of this concern."""

    def test_a_narrow_screen_cuts_no_text(self):
        # A phone's screen, 320 CSS pixels wide (a desktop window cannot be
        # made that narrow).
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 320, "height": 640, "deviceScaleFactor": 2, "mobile": True})
        try:
            page_screen(self.driver, [typed("x" * 100 + "\n"), typed("1e10\n"),
                                      typed("1e10\n")])
            self.assertIn("4000000080163509000000.000000", screen_text(self.driver))
            width = self.driver.execute_script("return document.documentElement.clientWidth")
            self.assertEqual(width, 320)
            # Nothing is wider than the page, and the screen shows all of
            # its text within it.
            self.assertLessEqual(
                self.driver.execute_script("return document.documentElement.scrollWidth"), width)
            self.assertTrue(self.driver.execute_script(
                "const s = document.getElementById('screen');"
                "return s.scrollWidth <= s.clientWidth &&"
                " s.getBoundingClientRect().right <= document.documentElement.clientWidth;"))
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_screenshots_of_ten_and_three(self):
        """Pictures of the page after 10 and 3, beside the --screenshot
        path: at 800x640, on a 360x740 phone (NAME-phone.png) and printed
        (NAME.pdf)."""
        shot = pathlib.Path(ARGS.screenshot)
        for name, size, window, path in (
            ("a window", None, (800, 640), shot),
            ("a phone", (360, 740), None, shot.with_name(shot.stem + "-phone.png")),
        ):
            with self.subTest(name), emulated(self.driver, size=size, colours="dark"):
                if window:
                    self.driver.set_window_size(*window)
                try:
                    page_screen(self.driver, [typed("10\n"), typed("3\n")])
                    next_frame(self.driver)
                    png = self.driver.get_screenshot_as_png()
                finally:
                    self.driver.set_window_size(1000, 800)
                colours, pixels = png_pixels(png)
                background = max(colours, key=colours.get)
                # Text in light grey on black, over a real share of the picture.
                self.assertEqual(background, b"\x00\x00\x00")
                self.assertGreater(pixels - colours[background], pixels // 50)
                self.assertGreater(len(colours), 2)
                path.write_bytes(png)
        with self.subTest("printed"):
            page_screen(self.driver, [typed("10\n"), typed("3\n")])
            pdf = printout(self.driver)
            self.assertIn(GAS_RATE.strip(), pdf_text(pdf))
            shot.with_suffix(".pdf").write_bytes(pdf)


# The line being typed, as shown, against the same text laid out as one
# paragraph in a line of its own put beside it for the while: the line's
# height, and where its cursor is in it.
LINE_AS_ONE_PARAGRAPH = """
    const cursor = document.querySelector("#screen .cursor");
    const line = cursor.closest("#screen > div > div");
    const alone = document.createElement("div");
    alone.append(line.textContent, cursor.cloneNode());
    line.after(alone);
    const place = (of) => {
        const box = of.getBoundingClientRect();
        const mark = of.querySelector(".cursor").getBoundingClientRect();
        // (To a tenth of a pixel: the two lie at different heights, and
        // an engine's fractions of a pixel with them.)
        return [box.height, mark.left - box.left, mark.top - box.top].map(
            (px) => Math.round(px * 10) / 10);
    };
    const shown = [place(line), place(alone)];
    alone.remove();
    return {shown: shown[0], alone: shown[1], parts: line.querySelectorAll(":scope > div").length,
            text: line.textContent};"""


@page_row("a long line with no end looks as one paragraph at any width, and is erased and "
          "handed over whole")
def row_long_line_as_one(test):
    # A long line with no end, pasted: its start is held apart, so that a
    # key lays out its end alone, and yet it looks as one paragraph, at any
    # width; Backspace erases into what is held, and Enter and Ctrl-D hand
    # over the whole line. (Long enough to be held in a long paste's parts
    # and in a key's.)
    driver = test.driver
    words = "and the rest " * 6000
    text = words + "0123456789" * 2000 + words
    # Spaces wrap as at a terminal, each in its cell, so that a line of
    # them is held too (spaces that hung past a row's end left no row to
    # end a part at, and the field held the whole line).
    spaces = "3" + " " * 150000 + "x" * 100
    try:
        for sample in (spaces, text):
            driver.set_window_size(1000, 800)
            load_page(driver)
            press(driver, [pasted(sample)])
            for width in (1000, 600, 1000):
                driver.set_window_size(width, 800)
                # (The held parts are made again once the resizing has paused.)
                wait_until(lambda: (lambda seen: seen["shown"] == seen["alone"])(
                    driver.execute_script(LINE_AS_ONE_PARAGRAPH)),
                    f"{width} px wide, the line does not look as one paragraph: "
                    f"{driver.execute_script(LINE_AS_ONE_PARAGRAPH)}"[:200])
                seen = driver.execute_script(LINE_AS_ONE_PARAGRAPH)
                test.assertGreaterEqual(seen["parts"], 2,
                                        f"the line's start is not held apart: {sample[:20]!r}...")
                test.assertEqual(seen["text"], FIRST_PROMPT + sample)
                test.assertLess(len(driver.find_element(By.ID, "keys").get_property("value")),
                                10000, "the field holds the line")
        press(driver, [typed("xy"), ("backspace", "")])
        # What the field holds, gone as an input method might take it: the
        # Backspaces after it erase what is held.
        driver.execute_script("const keys = document.getElementById('keys'); keys.value = '';"
                              "keys.dispatchEvent(new InputEvent('input', {bubbles: true}))")
        left = driver.execute_script(LINE_AS_ONE_PARAGRAPH)["text"]
        test.assertTrue(text.startswith(left[len(FIRST_PROMPT):]), "the held start changed")
        press(driver, [("backspace", "")] * 3 + [typed("z")])
        seen = driver.execute_script(LINE_AS_ONE_PARAGRAPH)
        test.assertEqual(seen["shown"], seen["alone"])
        test.assertEqual(seen["text"], left[:-3] + "z")
        press(driver, [typed("\n")])
        lines = screen_text(driver).split("\n")
        at = next(i for i, shown in enumerate(lines) if shown.startswith(FIRST_PROMPT))
        test.assertEqual(lines[at], left[:-3] + "z")
        test.assertIn(NOT_A_NUMBER, lines[at + 1])
        # Ctrl-D hands over the line as it stands, held start and all:
        # it does not end the input.
        load_page(driver)
        press(driver, [pasted(text)])
        driver.execute_script("const keys = document.getElementById('keys'); keys.value = '';"
                              "keys.dispatchEvent(new InputEvent('input', {bubbles: true}))")
        left = driver.execute_script(LINE_AS_ONE_PARAGRAPH)["text"]
        press(driver, [("control-d", "")])
        test.assertFalse(driver.find_element(By.ID, "again").is_displayed(),
                         "Ctrl-D on a line held in part ended the input")
        test.assertIn("\n" + left, screen_text(driver))
        # With the focus off the field (after Tab, or a click on the
        # screen), Backspace erases into what is held, and the typed tail,
        # as it does in the field; Enter hands over what is left.
        load_page(driver)
        press(driver, [pasted(text)])
        driver.execute_script("const keys = document.getElementById('keys'); keys.value = '';"
                              "keys.dispatchEvent(new InputEvent('input', {bubbles: true}))")
        left = driver.execute_script(LINE_AS_ONE_PARAGRAPH)["text"]
        for keys, shown in (([], left[:-1]), ([typed("xy")], left[:-1] + "x")):
            press(driver, keys)
            driver.execute_script("document.activeElement.blur()")
            test.assertTrue(driver.execute_script("return document.activeElement === document.body"))
            press(driver, [("backspace", "")])
            test.assertEqual(driver.execute_script(LINE_AS_ONE_PARAGRAPH)["text"], shown,
                             "Backspace off the field")
        press(driver, [typed("\n")])
        lines = screen_text(driver).split("\n")
        at = next(i for i, line in enumerate(lines) if line.startswith(FIRST_PROMPT))
        test.assertEqual(lines[at], left[:-1] + "x")
        # A start with no row's end to hold it by (spaces, which hang at a
        # row's end) is echoed whole all the same.
        load_page(driver)
        spaces = " " * 100000 + "end"
        press(driver, [pasted(spaces)])
        test.assertEqual(driver.execute_script(LINE_AS_ONE_PARAGRAPH)["text"],
                         FIRST_PROMPT + spaces)
    finally:
        driver.set_window_size(1000, 800)
