# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""The web page in a real browser (headless Chromium through chromedriver):
for the same keys, its screen shows exactly what the console program shows
at a terminal, run here on a pseudo-terminal beside it.

    python3 browser_test.py --page web/index.html --native build/vesprandel
        --transcripts tests/transcripts --screenshot out.png
"""

import argparse
import base64
import functools
import http.server
import json
import os
import pathlib
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import urllib.request
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "bench"))
import web_cost  # noqa: E402  (the page's costs, measured as the benchmark does)

ARGS = None
QUIET_SECONDS = 0.12  # no output for this long: the program waits for the next key
PAGE_FILES = {"index.html", "favicon.svg", "vesprandel.webmanifest", "service-worker.js"}

# Keys, as a user presses them. "\r" and "\n" are Enter (a terminal turns
# the carriage return Enter sends into a line end).
def typed(text):
    return ("keys", text)


BACKSPACE = ("backspace", "")
CONTROL_D = ("control-d", "")
CONTROL_SHIFT_D = ("control-shift-d", "")  # or Ctrl-D with Caps Lock: D, not d
CONTROL_J = ("control-j", "")  # a line feed
CONTROL_M = ("control-m", "")  # a carriage return


def pasted(text):
    return ("paste", text)


# --- the console program at a pseudo-terminal --------------------------------


def read_until_quiet(master, screen, seconds=QUIET_SECONDS):
    """Reads what the terminal shows until it has been quiet for a while;
    False once the program has closed the terminal."""
    while True:
        ready, _, _ = select.select([master], [], [], seconds)
        if not ready:
            return True
        try:
            data = os.read(master, 65536)
        except OSError:  # EIO: nobody holds the terminal any more
            return False
        if not data:
            return False
        screen.extend(data)


def render(raw):
    """What a terminal shows for these bytes, with "\\n" line ends: the
    echo of an erased character ("\\b \\b") takes it away again."""
    text = raw.decode("utf-8", "replace")
    shown = []
    i = 0
    while i < len(text):
        if text.startswith("\b \b", i):
            if shown and shown[-1] != "\n":
                shown.pop()
            i += 3
            continue
        if text.startswith("\r\n", i):
            shown.append("\n")
            i += 2
            continue
        shown.append(text[i])
        i += 1
    return "".join(shown)


def write_all(master, data, screen):
    """Writes it all, reading the echo meanwhile, so that a long line cannot
    fill the terminal's buffers both ways."""
    while data:
        _, writable, _ = select.select([], [master], [], 1.0)
        if writable:
            data = data[os.write(master, data[:1024]):]
        read_until_quiet(master, screen, 0)


def terminal_screen(steps):
    master, slave = os.openpty()
    program = subprocess.Popen([ARGS.native], stdin=slave, stdout=slave, stderr=slave,
                               start_new_session=True)
    os.close(slave)
    screen = bytearray()
    try:
        open_ = read_until_quiet(master, screen)
        for kind, text in steps:
            data = {"keys": text.encode(), "paste": text.encode(), "backspace": b"\x7f",
                    "control-d": b"\x04", "control-shift-d": b"\x04", "control-j": b"\n",
                    "control-m": b"\r"}[kind]
            write_all(master, data.replace(b"\n", b"\r") if kind == "keys" else data, screen)
            open_ = read_until_quiet(master, screen)
        # Input that ends without the program's having ended: Ctrl-D, twice
        # at most (once to hand over a line without its end).
        for _ in range(2):
            if not open_ or program.poll() is not None:
                break
            os.write(master, b"\x04")
            open_ = read_until_quiet(master, screen)
        while open_:
            open_ = read_until_quiet(master, screen, 1.0)
        status = program.wait(timeout=10)
    finally:
        if program.poll() is None:
            program.kill()
        os.close(master)
    return render(bytes(screen)), status


# --- the page ------------------------------------------------------------------


def start_browser(width=1000, height=800):
    if ARGS.engine == "firefox":
        return web_cost.BidiFirefox(ARGS.node, ARGS.puppeteer, ARGS.firefox, width, height)
    if ARGS.engine == "webkit":
        return web_cost.start_webkit(ARGS.minibrowser, ARGS.webkitdriver, width, height)
    options = webdriver.ChromeOptions()
    options.binary_location = ARGS.chromium
    for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", f"--window-size={width},{height}"):
        options.add_argument(argument)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root otherwise
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service(executable_path=ARGS.chromedriver), options=options)


def page_url():
    return pathlib.Path(ARGS.page).resolve().as_uri()


def screen_text(driver):
    return driver.execute_script("return document.getElementById('screen').textContent")


def has_ended(driver):
    return driver.find_element(By.ID, "again").is_displayed()


def press(driver, steps):
    for kind, text in steps:
        actions = ActionChains(driver)
        if kind == "keys":
            actions.send_keys(text.replace("\r", "\n").replace("\n", Keys.ENTER))
        elif kind == "backspace":
            actions.send_keys(Keys.BACKSPACE)
        elif kind == "control-d":
            actions.key_down(Keys.CONTROL).send_keys("d").key_up(Keys.CONTROL)
        elif kind in ("control-j", "control-m"):
            actions.key_down(Keys.CONTROL).send_keys(kind[-1]).key_up(Keys.CONTROL)
        elif kind == "control-shift-d":
            actions.key_down(Keys.CONTROL).key_down(Keys.SHIFT).send_keys("D")
            actions.key_up(Keys.SHIFT).key_up(Keys.CONTROL)
        elif kind == "paste":
            # The text given to the event itself: some engines give a made
            # paste event an empty clipboard of their own.
            driver.execute_script(
                "const data = new DataTransfer(); data.setData('text/plain', arguments[0]);"
                "const paste = new ClipboardEvent('paste', {bubbles: true, cancelable: true});"
                "Object.defineProperty(paste, 'clipboardData', {value: data});"
                "document.activeElement.dispatchEvent(paste);", text)
            continue
        actions.perform()


def page_screen(driver, steps):
    driver.get(page_url())
    web_cost.wait_for_prompt(driver)
    press(driver, steps)
    for _ in range(2):
        if has_ended(driver):
            break
        press(driver, [CONTROL_D])
    return screen_text(driver), has_ended(driver)


def png_pixels(png):
    """The distinct colours of an 8-bit RGB or RGBA PNG, as Chromium writes it."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    at, data, width, height, channels = 8, b"", 0, 0, 0
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            data += body
        at += 12 + length
    raw = zlib.decompress(data)
    stride = width * channels
    previous = bytearray(stride)
    colours = {}
    for row in range(height):
        filter_type = raw[row * (stride + 1)]
        line = bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if filter_type == 1:
                line[i] = (line[i] + left) & 0xFF
            elif filter_type == 2:
                line[i] = (line[i] + up) & 0xFF
            elif filter_type == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif filter_type == 4:
                estimate = left + up - corner
                pick = min((abs(estimate - left), 0, left), (abs(estimate - up), 1, up),
                           (abs(estimate - corner), 2, corner))[2]
                line[i] = (line[i] + pick) & 0xFF
        for i in range(0, stride, channels):
            colour = bytes(line[i:i + 3])
            colours[colour] = colours.get(colour, 0) + 1
        previous = line
    return colours, width * height


def wait_until(condition, failure, seconds=10):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(failure)
        time.sleep(0.01)


def next_frame(driver):
    """Waits until the page has drawn a frame (what it does once a frame,
    such as following the newest line, is done)."""
    driver.execute_async_script(
        "requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()))")


# How many of the cursor's blinking animations are running.
RUNNING_BLINKS = ("return document.querySelector('#screen .cursor').getAnimations()"
                  ".filter((a) => a.playState === 'running').length")


def cursor_style(driver):
    return driver.execute_script(
        "const s = getComputedStyle(document.querySelector('#screen .cursor'));"
        "return {display: s.display, background: s.backgroundColor, border: s.borderTopColor,"
        " borderWidth: s.borderTopWidth, animation: s.animationName};")


def rgb(css):
    return tuple(int(v) for v in re.findall(r"[\d.]+", css)[:3])


def luminance(css):
    r, g, b = rgb(css)
    return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255


def contrast(first, second):
    """The contrast ratio of two colours, as accessibility guidelines
    measure it (4.5 and more for text)."""
    def relative(css):
        linear = [v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
                  for v in (c / 255 for c in rgb(css))]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    lighter, darker = sorted((relative(first), relative(second)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


class emulated:
    """The page as a phone, a printer, or a system's colour settings show
    it, for the length of a with block."""

    def __init__(self, driver, size=None, media="", colours=None, forced=None, touch=False,
                 motion=None):
        self.driver, self.size, self.media, self.touch = driver, size, media, touch
        self.features = []
        if colours:
            self.features.append({"name": "prefers-color-scheme", "value": colours})
        if forced:
            self.features.append({"name": "forced-colors", "value": forced})
        if motion:
            self.features.append({"name": "prefers-reduced-motion", "value": motion})

    def __enter__(self):
        if self.size:
            width, height = self.size
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 2, "mobile": True})
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                    {"media": self.media, "features": self.features})
        if self.touch:
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                        {"enabled": True, "maxTouchPoints": 5})
        return self

    def __exit__(self, *exception):
        if self.touch:
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "", "features": []})
        if self.size:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


class served:
    """The page's folder (or another) on a static web server at 127.0.0.1."""

    def __init__(self, directory, slow=(), cacheable=False):
        handler = type("Handler", (QuietHandler,), {"slow": tuple(slow), "cacheable": cacheable})
        handler = functools.partial(handler, directory=str(directory))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}/"

    def __enter__(self):
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def stop(self):
        if self.server is not None:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def __exit__(self, *exception):
        self.stop()


def load_page(driver, url=None):
    driver.get(url or page_url())
    web_cost.wait_for_prompt(driver)


def clipboard(driver):
    driver.execute_cdp_cmd("Browser.grantPermissions", {
        "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    return driver.execute_async_script(
        "navigator.clipboard.readText().then(arguments[0], (e) => arguments[0]('failed: ' + e))")


def set_clipboard(driver, text):
    driver.execute_cdp_cmd("Browser.grantPermissions", {
        "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    driver.execute_async_script(
        "navigator.clipboard.writeText(arguments[0]).then(arguments[1], arguments[1])", text)


def text_box(driver, needle):
    """Where the last occurrence of this text of one line is drawn on the
    screen: its box, and on how many lines it is drawn."""
    return driver.execute_script("""
        const needle = arguments[0];
        const walker = document.createTreeWalker(document.getElementById("screen"),
                                                 NodeFilter.SHOW_TEXT);
        let found = null;
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            const at = node.data.lastIndexOf(needle);
            if (at >= 0) found = [node, at];
        }
        if (found === null) return null;
        const range = document.createRange();
        range.setStart(found[0], found[1]);
        range.setEnd(found[0], found[1] + needle.length);
        const box = range.getBoundingClientRect();
        const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0)
                             .map((r) => Math.round(r.top)));
        return {top: box.top, bottom: box.bottom, left: box.left, right: box.right,
                lines: tops.size};""", needle)


def in_view(driver, element_id):
    return driver.execute_script(
        "const box = document.getElementById(arguments[0]).getBoundingClientRect();"
        "return box.height > 0 && box.top >= 0 && box.bottom <= innerHeight;", element_id)


def drag(driver, start, end):
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(*start)
    actions.pointer_action.pointer_down()
    actions.pointer_action.move_to_location(*end)
    actions.pointer_action.pointer_up()
    actions.perform()


def click_at(driver, point, times=1):
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(*point)
    for _ in range(times):
        actions.pointer_action.click()
    actions.perform()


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


TYPO_LINE = 'vesprandel: the answer to "How many apartments:" is not a number; please type it again'


# --- the tests -----------------------------------------------------------------

# Interactive cases beyond the transcripts, each checked against the
# console program at a terminal with the same keys.
KEY_CASES = [
    ("a typo asked again", [typed("abc\n"), typed("10\n"), typed("3\n")]),
    ("Backspace edits an answer before Enter", [typed("12"), BACKSPACE, typed("0\n"),
                                                typed("3\n")]),
    ("Backspace on an empty line erases nothing", [BACKSPACE, typed("10\n"), typed("3\n")]),
    ("a paste of two lines", [pasted("10\n3\n")]),
    ("Ctrl-D at the first question", [CONTROL_D]),
    ("Ctrl-D at the second question", [typed("10\n"), CONTROL_D]),
    ("a typo ended by Ctrl-D", [typed("abc"), CONTROL_D, typed("10\n"), typed("3\n")]),
    # Ctrl-D hands over the line without its end: the number goes on (103).
    ("a number handed over by Ctrl-D", [typed("10"), CONTROL_D, typed("3\n"), typed("2\n")]),
    ("one digit handed over by Ctrl-D", [typed("1"), CONTROL_D, typed("0\n"), typed("3\n")]),
    ("text left over from the first line", [typed("10abc\n"), typed("3\n")]),
    ("figures beyond single precision", [typed("1e20 1e20\n")]),
    ("figures beyond single precision, one per line", [typed("1e20\n"), typed("1e20\n")]),
    # A terminal echoes every character of a line and hands over 4095 of
    # them with its end.
    ("a typed line of 4,100 characters", [typed("1" * 4100 + "\n"), typed("3\n")]),
    # (Alone in its paste: a terminal drops what a paste holds after a line
    # that has filled its buffer, until the program has read that line.)
    ("a pasted line of 5,000 characters", [pasted("2" * 5000 + "\n"), typed("10\n"),
                                            typed("3\n")]),
    # 4,095 zeros are handed over, the 5 after them is not: the answer is 0.
    ("a line of 4,096 characters", [pasted("0" * 4095 + "5\n"), typed("3\n")]),
    # 4,095 characters are all handed over: the answer is 5.
    ("a line of 4,095 characters", [pasted("0" * 4094 + "5\n"), typed("3\n")]),
    # 6,000 bytes: the first 4,095 of them end in half a character.
    ("a line of 3,000 two-byte characters", [pasted("\u00e9" * 3000 + "\n"), typed("10\n"),
                                              typed("3\n")]),
    # Ctrl-D hands over a typo at once, with Shift or Caps Lock held too.
    ("Ctrl-D with Shift", [typed("abc"), CONTROL_SHIFT_D, typed("10\n"), typed("3\n")]),
    # White space alone is not an empty line: Ctrl-D hands it over.
    ("Ctrl-D after spaces", [typed("  "), CONTROL_D, typed("10\n"), typed("3\n")]),
    ("a paste of more lines than the dialogue takes", [pasted("10\n3\n7\n")]),
    # A line feed and a carriage return end a line, as Enter does.
    ("Ctrl-J and Ctrl-M end a line", [typed("10"), CONTROL_J, typed("3"), CONTROL_M]),
    ("a paste after a digit typed", [typed("1"), pasted("0\n3\n")]),
    # What is typed is shown as text, never read as markup.
    ("answers that look like markup", [typed("<b>1</b>\n"), typed("&amp;\n"),
                                        typed("10\n"), typed("3\n")]),
]


def transcript_cases():
    cases = []
    for path in sorted(pathlib.Path(ARGS.transcripts).glob("*.in")):
        text = path.read_text()
        lines = re.findall(r"[^\n]*\n|[^\n]+$", text)
        cases.append((f"transcript {path.stem}", [typed(line) for line in lines]))
    return cases


# --- the page as people use it -------------------------------------------------
# Each row takes the test case, whose driver has a 1000x800 window.


def row_keys_a_terminal_does_otherwise(test):
    driver = test.driver
    load_page(driver)
    fresh = screen_text(driver)
    # Home, Page Up and the arrows do not move the caret: the 5 goes at the end.
    ActionChains(driver).send_keys("10").send_keys(Keys.HOME).send_keys(
        Keys.ARROW_LEFT).send_keys(Keys.ARROW_UP).send_keys(Keys.PAGE_UP).send_keys(
        "5").send_keys(Keys.ENTER).perform()
    asked = fresh + "105\nAverage people per apartment:"
    # The cursor is a block of a character's width, after what is typed.
    ActionChains(driver).send_keys("3").perform()
    typed_box = text_box(driver, "3")
    cursor_box = driver.execute_script(
        "return document.querySelector('#screen .cursor').getBoundingClientRect().toJSON()")
    test.assertAlmostEqual(cursor_box["left"], typed_box["right"], delta=1)
    test.assertAlmostEqual(cursor_box["width"], typed_box["right"] - typed_box["left"], delta=1)
    press(driver, [BACKSPACE])
    test.assertEqual(screen_text(driver), asked)
    # Ctrl-Alt-D (AltGr+D on many keyboards) on an empty line does not end
    # the input.
    ActionChains(driver).key_down(Keys.CONTROL).key_down(Keys.ALT).send_keys("d").key_up(
        Keys.ALT).key_up(Keys.CONTROL).perform()
    test.assertEqual(screen_text(driver), asked)
    test.assertFalse(has_ended(driver))
    # Keys while an input method composes hand nothing over.
    ActionChains(driver).send_keys("3").perform()
    driver.execute_script(
        "document.getElementById('keys').dispatchEvent(new KeyboardEvent('keydown',"
        " {key: 'Enter', isComposing: true, bubbles: true, cancelable: true}));")
    test.assertEqual(screen_text(driver), asked + "3")
    test.assertFalse(has_ended(driver))
    # Nor the Enter that ends a composition, which Safari sends with
    # keyCode 229 and isComposing false.
    driver.execute_script(
        "const enter = new KeyboardEvent('keydown',"
        " {key: 'Enter', isComposing: false, bubbles: true, cancelable: true});"
        "Object.defineProperty(enter, 'keyCode', {get: () => 229});"
        "document.getElementById('keys').dispatchEvent(enter);")
    test.assertEqual(screen_text(driver), asked + "3")
    # An answer that looks like markup shows as typed while it is typed.
    load_page(driver)
    ActionChains(driver).send_keys("<b>1</b>&amp;").perform()
    test.assertEqual(screen_text(driver), fresh + "<b>1</b>&amp;")
    test.assertEqual(driver.find_elements(By.CSS_SELECTOR, "#screen b"), [])
    # CR LF and a lone CR in a paste end a line as LF does.
    shown = []
    for ends in ("\n", "\r\n", "\r"):
        load_page(driver)
        press(driver, [pasted(f"abc{ends}10{ends}3{ends}")])
        shown.append(screen_text(driver))
    test.assertIn("190.399994", shown[0])
    test.assertEqual(shown[1:], [shown[0]] * 2)
    # A paste is handed over byte for byte, of two-byte characters too:
    # every one of 4,000 lines of them is answered.
    load_page(driver)
    press(driver, [pasted("\u00e9\u00e9\u00e9\u00e9\n" * 4000)])
    test.assertEqual(screen_text(driver).count(TYPO_LINE), 4000)


def row_paste_cost_in_proportion(test):
    driver = test.driver
    load_page(driver)
    small = web_cost.paste(driver, "abc\n" * 256)
    load_page(driver)
    large = web_cost.paste(driver, "abc\n" * 4096)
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
    typos = ["How many apartments:abc", TYPO_LINE] * 3
    for more in (0, 3):
        press(driver, [typed("abc\n")] * more)
        lines = screen_text(driver).split("\n")
        test.assertEqual(len(lines), 10000, f"after {more} typos typed")
        test.assertEqual(driver.execute_script(
            "return document.querySelectorAll('#screen > div > div').length"), 10000)
        newest = len(lines) - 1 - 2 * more
        test.assertEqual(lines[newest:], typos[:2 * more] + ["How many apartments:"])
        for line in lines[:newest]:
            test.assertIn(line, (TYPO_LINE, "How many apartments:" + TYPO_LINE))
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
    test.assertEqual(lines[-7:], ["abc"] + typos[1:] + ["How many apartments:"])


def row_typed_line_work_is_flat(test):
    driver = test.driver
    load_page(driver)
    typed_line_ms(driver, 5)
    first = typed_line_ms(driver)
    web_cost.paste(driver, "abc\n" * 2000)
    later = typed_line_ms(driver)
    test.assertLessEqual(later, 2.5 * first + 0.5,
                         f"{first:.2f} ms, after 2,000 typos {later:.2f} ms")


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
    cursor_in_view = ("const box = document.querySelector('#screen .cursor')"
                      ".getBoundingClientRect(); return box.top >= 0 && box.bottom <= innerHeight;")
    load_page(driver)
    press(driver, [typed("\n" * 60)])
    next_frame(driver)
    for name, step in (("a key", typed("1")), ("a paste", pasted("\n")), ("Enter", typed("\n"))):
        driver.execute_script("window.scrollTo(0, 0)")
        next_frame(driver)
        test.assertFalse(driver.execute_script(cursor_in_view), f"before {name}")
        press(driver, [step])
        next_frame(driver)
        test.assertTrue(driver.execute_script(cursor_in_view),
                        f"{name} left the newest line out of view")
    # Lines that come faster than frames are drawn: the page's own scrolls,
    # which arrive a frame late, do not count as the user's.
    load_page(driver)
    driver.set_script_timeout(10)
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
    test.assertTrue(driver.execute_script(cursor_in_view), "lines in quick turns left the view")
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
            test.assertTrue(driver.execute_script(cursor_in_view), f"at {before}")
            driver.set_window_size(*after)
            next_frame(driver)
            next_frame(driver)
            test.assertTrue(driver.execute_script(cursor_in_view),
                            f"made {after} from {before}: the newest line is out of view")
    finally:
        driver.set_window_size(1000, 800)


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


def row_select_and_copy(test):
    driver = test.driver
    load_page(driver)
    press(driver, [typed("10\n"), typed("3\n")])
    set_clipboard(driver, "")
    heading = text_box(driver, "Requirements")
    gas = text_box(driver, "Cubis feet Gas")
    drag(driver, (12, int(heading["top"] + 5)), (400, int(gas["top"] + 5)))
    selected = driver.execute_script("return getSelection().toString()")
    test.assertIn("Maximum Daily Demand (Gal per day)=1200.000000", selected)
    test.assertNotEqual(driver.switch_to.active_element.get_attribute("id"), "keys")
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
    copied = clipboard(driver)
    test.assertIn(" Maximum Daily Demand (Gal per day)=1200.000000\n Maximum hourly", copied)
    # A click without a drag gives the keys back.
    click_at(driver, (200, int(heading["top"] + 5)))
    test.assertEqual(driver.switch_to.active_element.get_attribute("id"), "keys")
    # Ctrl-A selects the screen, and Ctrl-C copies it.
    set_clipboard(driver, "")
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).perform()
    selected = driver.execute_script("return getSelection().toString()")
    test.assertIn("Vesprandel", selected)
    test.assertIn("(Cubis feet Gas)=190.399994", selected)
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
    copied = clipboard(driver)
    test.assertTrue(copied.lstrip().startswith("Vesprandel"), copied)
    test.assertIn("How many apartments:10\nAverage people per apartment:3\n", copied)
    # With Shift or Caps Lock held too, and as Cmd-A on a Mac.
    for modifiers, key in (((Keys.CONTROL, Keys.SHIFT), "A"), ((Keys.META,), "a")):
        click_at(driver, (200, int(heading["top"] + 5)))
        test.assertEqual(driver.execute_script("return getSelection().toString()"), "")
        actions = ActionChains(driver)
        for modifier in modifiers:
            actions.key_down(modifier)
        actions.send_keys(key)
        for modifier in reversed(modifiers):
            actions.key_up(modifier)
        actions.perform()
        test.assertIn("(Cubis feet Gas)=190.399994",
                      driver.execute_script("return getSelection().toString()"), modifiers)
    # A short drag selects too (a click first, to drop the selection).
    click_at(driver, (12, int(heading["top"] + 5)))
    figure = text_box(driver, "1200.000000")
    drag(driver, (int(figure["left"]) + 1, int(figure["top"] + 5)),
         (int(figure["right"]) - 1, int(figure["top"] + 5)))
    test.assertIn("200.00000", driver.execute_script("return getSelection().toString()"))
    # A drag of two characters' width (under 20 px) over "12" keeps them
    # selected, and Ctrl-C copies them.
    click_at(driver, (12, int(heading["top"] + 5)))
    set_clipboard(driver, "")
    width = (figure["right"] - figure["left"]) / len("1200.000000")
    start = figure["left"] + 1
    end = figure["left"] + 2 * width - 1
    test.assertLess(end - start, 20)
    drag(driver, (start, figure["top"] + 5), (end, figure["top"] + 5))
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
    test.assertEqual(clipboard(driver), "12")
    # A double click selects a word, which stays selected.
    click_at(driver, (12, int(heading["top"] + 5)))
    word = text_box(driver, "Requirements")
    click_at(driver, (int(word["left"] + 20), int(word["top"] + 5)), times=2)
    test.assertEqual(driver.execute_script("return getSelection().toString()").strip(),
                     "Requirements")
    test.assertNotEqual(driver.switch_to.active_element.get_attribute("id"), "keys")


def row_copy_report(test):
    driver = test.driver
    load_page(driver)
    press(driver, [typed("abc\n"), typed("10\n"), typed("3\n")])
    set_clipboard(driver, "")
    driver.find_element(By.ID, "copy").click()
    wait_until(lambda: "clipboard" in driver.find_element(By.ID, "notice").text,
               "the notice never said the report was copied")
    lines = screen_text(driver).split("\n")
    at = lines.index("Requirements for a 100 degree rise demand system ")
    test.assertEqual(clipboard(driver), "\n".join(lines[at:at + 8]) + "\n")
    test.assertEqual(len(lines), at + 9)  # the heading, seven figures, the line end
    # Enter on the focused button copies again; it does not run the program again.
    driver.execute_script("document.getElementById('notice').textContent = ''")
    driver.execute_script("document.getElementById('copy').focus()")
    ActionChains(driver).send_keys(Keys.ENTER).perform()
    wait_until(lambda: "clipboard" in driver.find_element(By.ID, "notice").text,
               "Enter on the button did not copy the report")
    test.assertEqual(screen_text(driver).split("\n"), lines)
    test.assertTrue(has_ended(driver))
    report = clipboard(driver)
    # Pasted at once, the answers give the same report: not the questions
    # that the program's output runs on from.
    load_page(driver)
    press(driver, [pasted("10\n3\n")])
    set_clipboard(driver, "")
    driver.find_element(By.ID, "copy").click()
    wait_until(lambda: "clipboard" in driver.find_element(By.ID, "notice").text,
               "the notice never said the pasted run's report was copied")
    test.assertEqual(clipboard(driver), report)
    # A browser that will not let the page write to the clipboard, or has
    # no clipboard for it (a page served over plain http): the notice says
    # to copy by hand.
    for refuse in ("navigator.clipboard.writeText = () =>"
                   " Promise.reject(new DOMException('denied', 'NotAllowedError'));",
                   "Object.defineProperty(navigator, 'clipboard', {value: undefined});"):
        driver.execute_script(refuse)
        driver.execute_script("document.getElementById('notice').textContent = ''")
        driver.find_element(By.ID, "copy").click()
        wait_until(lambda: driver.find_element(By.ID, "notice").text != "",
                   "the notice said nothing")
        test.assertEqual(driver.find_element(By.ID, "notice").text,
                         "The browser would not let the page use the clipboard:"
                         " select the report and copy it.", refuse)
    # A run stopped before its report has none to copy (not the last run's):
    # at the end of the input, or on answers whose figures are too large.
    for stop in ([CONTROL_D], [typed("1e20 1e20\n")]):
        driver.find_element(By.ID, "again").click()
        press(driver, stop)
        test.assertTrue(has_ended(driver))
        test.assertFalse(driver.find_element(By.ID, "copy").is_displayed(), stop)


def row_focus(test):
    driver = test.driver
    load_page(driver)
    for name, lose, regain in (
        ("a click below the text", "document.activeElement.blur()",
         lambda: click_at(driver, (500, driver.execute_script("return innerHeight") - 10))),
        ("a click beside the text", "document.activeElement.blur()",
         lambda: click_at(driver, (980, 100))),
    ):
        driver.execute_script(lose)
        regain()
        test.assertEqual(driver.switch_to.active_element.get_attribute("id"), "keys", name)
    # Without the focus, the cursor is hollow and still; with it, solid.
    test.assertEqual(cursor_style(driver)["background"], cursor_style(driver)["border"])
    ActionChains(driver).send_keys(Keys.TAB).perform()
    test.assertNotEqual(driver.switch_to.active_element.get_attribute("id"), "keys")
    style = cursor_style(driver)
    test.assertEqual(style["animation"], "none")
    test.assertIn(style["background"], ("rgba(0, 0, 0, 0)", "transparent"))
    test.assertNotEqual(style["borderWidth"], "0px")
    # Keys typed then go to the answer again, Backspace too, which erases
    # a whole character (an emoji, as a phone's keyboard puts it in, is two
    # UTF-16 units).
    shown = screen_text(driver)
    press(driver, [typed("12")])
    driver.execute_script(
        "const keys = document.getElementById('keys'); keys.value += '\\u{1F600}';"
        "keys.dispatchEvent(new Event('input'));")
    test.assertEqual(screen_text(driver), shown + "12\U0001F600")
    for erased in ("12", "1"):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        test.assertNotEqual(driver.switch_to.active_element.get_attribute("id"), "keys")
        press(driver, [BACKSPACE])
        test.assertFalse(driver.execute_script(
            "return /\\p{Cs}/u.test(document.getElementById('screen').textContent)"),
            "half of a character is left on the screen")
        test.assertEqual(screen_text(driver), shown + erased)
    press(driver, [typed("0\n"), typed("3\n")])
    test.assertIn("190.399994", screen_text(driver))
    # A double click on Run again starts one dialogue and keeps the keys.
    button = driver.find_element(By.ID, "again")
    ActionChains(driver).double_click(button).perform()
    test.assertEqual(driver.switch_to.active_element.get_attribute("id"), "keys")
    test.assertFalse(has_ended(driver))
    test.assertEqual(screen_text(driver).count("How many apartments:"), 2)


def row_paste_where_keys_go(test):
    driver = test.driver

    def double_click_a_word():
        box = text_box(driver, "Kestralmoor")
        click_at(driver, ((box["left"] + box["right"]) / 2, (box["top"] + box["bottom"]) / 2),
                 times=2)

    for name, lose in (
        ("after Tab", lambda: ActionChains(driver).send_keys(Keys.TAB).perform()),
        ("after a double click on a word of the banner", double_click_a_word),
        ("after Ctrl-A", lambda: ActionChains(driver).key_down(Keys.CONTROL).send_keys(
            "a").key_up(Keys.CONTROL).perform()),
    ):
        load_page(driver)
        lose()
        test.assertNotEqual(driver.switch_to.active_element.get_attribute("id"), "keys", name)
        set_clipboard(driver, "10\n3\n")
        ActionChains(driver).key_down(Keys.CONTROL).send_keys("v").key_up(Keys.CONTROL).perform()
        test.assertIn("(Cubis feet Gas)=190.399994", screen_text(driver), name)


def row_stray_enter(test):
    driver = test.driver
    load_page(driver)
    press(driver, [typed("10\n"), typed("3\n")])
    report = screen_text(driver)
    banner = report[:report.index(":") + 1]
    press(driver, [typed("\n\n")])
    test.assertEqual(screen_text(driver), report + banner + "\n")
    press(driver, [typed("\n" * 28)])
    test.assertEqual(screen_text(driver), report + banner + "\n" * 29)
    # What a paste holds after the line that ends the dialogue is not left
    # typed, on the screen or in the field.
    load_page(driver)
    press(driver, [pasted("10\n3\n7")])
    test.assertTrue(screen_text(driver).endswith("(Cubis feet Gas)=190.399994\n"),
                    screen_text(driver)[-40:])
    test.assertEqual(driver.find_element(By.ID, "keys").get_property("value"), "")


def row_index_html_alone(test):
    # The page is one file: copied alone, it still runs, styled.
    driver = test.driver
    source = pathlib.Path(ARGS.page).resolve().parent
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(source / "index.html", folder)
        driver.get((pathlib.Path(folder) / "index.html").as_uri())
        web_cost.wait_for_prompt(driver)
        press(driver, [typed("10\n"), typed("3\n")])
        test.assertIn("(Cubis feet Gas)=190.399994", screen_text(driver))
        test.assertIn("monospace", driver.find_element(By.ID, "screen")
                      .value_of_css_property("font-family"))
        test.assertTrue(has_ended(driver))
    # A browser without Uint8Array.fromBase64 (most before 2025) decodes the
    # module itself; one without WebAssembly, or that cannot start the
    # module, says so.
    for change, notice in (
        ("delete Uint8Array.fromBase64;", None),
        ("delete window.WebAssembly;", "This page needs a browser that runs WebAssembly."),
        ("WebAssembly.Module = function () { throw new RangeError('out of memory'); };",
         "The program could not start: out of memory"),
    ):
        script = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": change})
        try:
            if notice is None:
                load_page(driver)
                test.assertFalse(driver.execute_script("return 'fromBase64' in Uint8Array"))
                press(driver, [typed("10\n"), typed("3\n")])
                test.assertIn("(Cubis feet Gas)=190.399994", screen_text(driver))
            else:
                driver.get(page_url())
                test.assertEqual(driver.find_element(By.ID, "notice").text, notice)
                test.assertEqual(screen_text(driver), "")
        finally:
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                   {"identifier": script["identifier"]})


def row_phone(test):
    driver = test.driver
    with emulated(driver, size=(360, 740)):
        load_page(driver)
        press(driver, [typed("10\n"), typed("3\n")])
        font_size = driver.execute_script(
            "return parseFloat(getComputedStyle(document.getElementById('screen')).fontSize)")
        test.assertGreaterEqual(font_size, 11)
        lines = screen_text(driver).split("\n")
        at = lines.index("Requirements for a 100 degree rise demand system ")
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
        # The cursor blinks for ten seconds after a key, then rests.
        press(driver, [typed("1")])
        time.sleep(8)
        test.assertEqual(driver.execute_script(RUNNING_BLINKS), 1, "no blink 8 s after a key")
        time.sleep(2.5)
        test.assertEqual(driver.execute_script(RUNNING_BLINKS), 0,
                         "still blinking 10.5 s after a key")
        test.assertFalse(driver.execute_script("return document.getElementById('keys').readOnly"))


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
    for line in screen_text(driver).split("\n"):
        test.assertIn(line.strip(), text)
    test.assertNotIn("Run again", text)
    test.assertNotIn("has ended", text)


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


def row_offline_when_served(test):
    driver = test.driver
    load_page(driver)
    test.assertEqual(driver.execute_script(
        "return document.querySelectorAll('link[rel=manifest]').length"), 0)
    test.assertFalse(driver.execute_script(
        "return 'serviceWorker' in navigator && navigator.serviceWorker.controller !== null"))
    # The icon comes late: the worker is active only once it has it too.
    with served(pathlib.Path(ARGS.page).resolve().parent, slow={"favicon.svg"}) as server:
        load_page(driver, server.origin + "index.html")
        test.assertEqual(worker_state(driver), "activated")
        for name in PAGE_FILES - {"service-worker.js"}:
            test.assertEqual(kept_status(driver, server.origin + name), 200,
                             f"{name} not kept when the worker took the page")
        test.assertEqual(driver.execute_cdp_cmd("Page.getInstallabilityErrors", {}),
                         {"installabilityErrors": []})
        server.stop()
        # Offline, by the page's name, by its folder's, and with a query.
        for url in (server.origin + "index.html", server.origin,
                    server.origin + "index.html?from=home", server.origin + "?utm=x",
                    server.origin + "?"):
            web_cost.network_log(driver)
            load_page(driver, url)
            press(driver, [typed("10\n"), typed("3\n")])
            test.assertIn("190.399994", screen_text(driver), url)
            # The icon and the manifest too.
            next_frame(driver)
            test.assertEqual(failed_requests(web_cost.network_log(driver)), [], url)


def kept_status(driver, url):
    """The status of the copy the page's caches keep of this URL, or None."""
    return driver.execute_async_script(
        "caches.match(arguments[0]).then((r) => arguments[1](r ? r.status : null))", url)


def worker_state(driver):
    """Waits until the page's service worker is active and has kept the
    files (it is activated then), or has failed."""
    driver.set_script_timeout(10)
    return driver.execute_async_script(
        "const done = arguments[0];"
        "navigator.serviceWorker.ready.then((r) => {"
        "  const worker = r.active;"
        "  const settled = () => worker.state !== 'activating';"
        "  if (settled()) { done(worker.state); return; }"
        "  worker.addEventListener('statechange', () => settled() && done(worker.state));"
        "}, (e) => done('failed: ' + e))")


def row_new_build_when_served(test):
    driver = test.driver
    source = pathlib.Path(ARGS.page).resolve().parent
    with tempfile.TemporaryDirectory() as root:
        # Two copies of the page on one web server, and a file of the
        # server's own beside one of them.
        for copy in ("a", "b"):
            shutil.copytree(source, pathlib.Path(root, copy))
        pathlib.Path(root, "a", "other.txt").write_text("not the page's")
        # Files an hour old, as any server's copy is, served as a plain
        # static server serves them: the browser's HTTP cache counts them
        # fresh for minutes, and the new build must reach the page anyway.
        an_hour_ago = time.time() - 3600
        for path in pathlib.Path(root).rglob("*"):
            os.utime(path, (an_hour_ago, an_hour_ago))
        with served(root, cacheable=True) as server:
            first, second = server.origin + "a/index.html", server.origin + "b/index.html"
            load_page(driver, first)
            test.assertEqual(worker_state(driver), "activated")
            # What the page does not keep still comes from the server.
            driver.get(server.origin + "a/other.txt")
            test.assertEqual(driver.find_element(By.TAG_NAME, "body").text, "not the page's")
            load_page(driver, second)
            test.assertEqual(worker_state(driver), "activated")
            # A new build of the first copy: fetched at the next load, shown
            # from the one after.
            page = pathlib.Path(root, "a", "index.html")
            page.write_text(page.read_text(encoding="utf-8").replace(
                "<title>Vesprandel:", "<title>Rebuilt Vesprandel:"), encoding="utf-8")
            worker = pathlib.Path(root, "a", "service-worker.js")
            worker.write_text(worker.read_text(encoding="utf-8").replace(
                'const VERSION = "', 'const VERSION = "rebuilt-'), encoding="utf-8")
            load_page(driver, first)
            test.assertEqual(driver.title, "Vesprandel: hot-water plant sizing")
            driver.set_script_timeout(10)
            taken = driver.execute_async_script("""
                const done = arguments[0];
                const deadline = performance.now() + 8000;
                const look = async () => {
                    const r = await navigator.serviceWorker.getRegistration();
                    const names = await caches.keys();
                    if (r && !r.installing && !r.waiting &&
                        names.some((name) => name.includes(" rebuilt-"))) {
                        done(true);
                    } else if (performance.now() > deadline) {
                        done(false);
                    } else {
                        setTimeout(look, 50);
                    }
                };
                look();""")
            test.assertTrue(taken, "the new build never took the old one's place")
            load_page(driver, first)
            test.assertEqual(driver.title, "Rebuilt Vesprandel: hot-water plant sizing")
            # The other copy's kept files are still there.
            test.assertEqual(kept_status(driver, second), 200)
            # Offline, each copy still starts from what it kept.
            server.stop()
            for url, title in ((first, "Rebuilt Vesprandel"), (second, "Vesprandel")):
                load_page(driver, url)
                test.assertTrue(driver.title.startswith(title + ":"), url)
                press(driver, [typed("10\n"), typed("3\n")])
                test.assertIn("190.399994", screen_text(driver), url)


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


def expect_accessible(test, driver, element_id, name=None, role=None):
    """The element's accessible name, or role, as the browser gives it to
    a screen reader. Firefox's driver cannot tell an element's name, but
    it finds the elements that have a given one."""
    if isinstance(driver, web_cost.BidiFirefox):
        test.assertIn(element_id, driver.ask(op="accessible", name=name, role=role),
                      f"no element named {name!r} of role {role!r} is #{element_id}")
        return
    element = driver.find_element(By.ID, element_id)
    if name is not None:
        test.assertEqual(element.accessible_name, name)
    if role is not None:
        test.assertEqual(element.aria_role, role)


def row_screen_reader(test):
    driver = test.driver
    load_page(driver)
    # The page says its language, which a screen reader speaks it in.
    test.assertEqual(driver.execute_script("return document.documentElement.lang"), "en")
    expect_accessible(test, driver, "keys", name="How many apartments:")
    # Its description says how to answer and how to end.
    test.assertIn("Ctrl-D", driver.execute_script(
        "const help = document.getElementById(document.getElementById('keys')"
        ".getAttribute('aria-describedby') || 'none'); return help ? help.textContent : ''"))
    driver.execute_script("""
        window.__spoken = [];
        const live = (node) => {
            const element = node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement;
            const region = element &&
                element.closest("[aria-live], [role=log], [role=status], [role=alert]");
            return region !== null && region.getAttribute("aria-live") !== "off";
        };
        new MutationObserver((changes) => {
            for (const change of changes) {
                if (!live(change.target)) continue;
                if (change.type === "characterData") window.__spoken.push(change.target.data);
                for (const node of change.addedNodes) window.__spoken.push(node.textContent);
            }
        }).observe(document.body, {subtree: true, childList: true, characterData: true});""")
    press(driver, [typed("1"), typed("0"), typed("\n")])
    spoken = driver.execute_script("return window.__spoken")
    test.assertTrue(any("Average people per apartment:" in text for text in spoken), spoken)
    for text in spoken:
        test.assertNotIn(text.strip(), ("1", "10"), spoken)
    expect_accessible(test, driver, "keys", name="Average people per apartment:")
    press(driver, [typed("3\n")])
    expect_accessible(test, driver, "keys", name="The program has ended: Enter runs it again")
    spoken = driver.execute_script("return window.__spoken")
    for line in ("Requirements for a 100 degree rise demand system",
                 "Maximum Daily Demand (Gal per day)=1200.000000",
                 "(Cubis feet Gas)=190.399994"):
        test.assertTrue(any(line in text for text in spoken), f"{line}: {spoken}")
    # The region holds what was said last, not all that was ever said.
    test.assertNotIn("Average people per apartment:", driver.execute_script(
        "return document.getElementById('spoken').textContent"))
    # The notice is a status, which a screen reader says when it changes,
    # and the page has a heading of its name.
    expect_accessible(test, driver, "notice", role="status")
    test.assertIn("Vesprandel", driver.execute_script(
        "return [...document.querySelectorAll('h1')].map((h) => h.textContent).join()"))
    # The screen and the answer are the page's main part, a landmark to go to.
    test.assertTrue(driver.execute_script(
        "const main = document.querySelector('main, [role=main]');"
        "return main !== null && main.contains(document.getElementById('screen'))"
        " && main.contains(document.getElementById('keys'));"))
    # A typo's message is said too; of a long paste, the newest of what it
    # made the program say; the field is named by the question alone, not
    # by what is left typed after a paste's last line.
    spoken_now = "return document.getElementById('spoken').textContent"
    load_page(driver)
    press(driver, [typed("abc\n")])
    test.assertIn("is not a number", driver.execute_script(spoken_now))
    for typos in (50, 100):
        load_page(driver)
        press(driver, [pasted("abc\n" * typos + "10\n")])
        test.assertTrue(driver.execute_script(spoken_now).endswith("Average people per apartment:"),
                        f"{typos} typos: {driver.execute_script(spoken_now)}")
    # Of a turn longer than it keeps, exactly the newest 30 lines the
    # program said, and the question it asks again.
    load_page(driver)
    press(driver, [pasted("abc\n" * 40)])
    lines = driver.execute_script(spoken_now).split("\n")
    test.assertEqual(lines, ["How many apartments:" + TYPO_LINE] * 30 + ["How many apartments:"])
    load_page(driver)
    press(driver, [pasted("10\n3")])
    expect_accessible(test, driver, "keys", name="Average people per apartment:")


def axe_violations(driver):
    """What axe-core finds against the page as it stands, a line a rule."""
    if not driver.execute_script("return typeof axe === 'object'"):
        driver.execute_script(pathlib.Path(ARGS.axe).read_text(encoding="utf-8"))
    driver.set_script_timeout(30)
    return driver.execute_async_script(
        "axe.run(document, {resultTypes: ['violations']}).then((r) => arguments[0]("
        "r.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' '))"
        ".join(', '))), (e) => arguments[0](['axe failed: ' + e]))")


def row_accessibility_checked(test):
    driver = test.driver
    test.assertTrue(ARGS.axe and os.path.exists(ARGS.axe),
                    "no axe-core to check with: tools/install-deps ci installs it")
    for colours in ("light", "dark"):
        with emulated(driver, colours=colours):
            load_page(driver)
            for stage, keys in (("at the start", []), ("mid-dialogue", [typed("10\n")]),
                                ("after a typo", [typed("abc\n")]),
                                ("after the report", [typed("3\n")])):
                press(driver, keys)
                test.assertEqual(axe_violations(driver), [], f"{colours}, {stage}")
            test.assertTrue(has_ended(driver))


def row_idle(test):
    # In a browser of its own, that the rows before leave no work to.
    driver = web_cost.start_browser(ARGS.chromium, ARGS.chromedriver, log_requests=False)
    try:
        load_page(driver)
        work = web_cost.idle_work(driver, 60)
        test.assertLessEqual(work, 0.1, f"{work:.3f} s of work in a minute at a prompt")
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
        test.assertLess(sum(files.values()), 100_000, files)


PAGE_ROWS = [
    ("Home, Ctrl-Alt-D, a composition, markup as typed, CR line ends, two-byte characters",
     row_keys_a_terminal_does_otherwise),
    ("a paste costs in proportion to its size", row_paste_cost_in_proportion),
    ("a 1 MB paste is done in under 2 s, the newest 10,000 lines kept", row_megabyte_paste),
    ("a typed line's work does not grow with the history", row_typed_line_work_is_flat),
    ("the newest line, the notice and the buttons stay in view", row_newest_line_in_view),
    ("every line a line high from the top, nothing below the newest", row_lines_on_the_page),
    ("a drag selects, Ctrl-C copies, a click gives the keys, Ctrl-A selects the screen",
     row_select_and_copy),
    ("Copy report puts the heading and the seven lines on the clipboard", row_copy_report),
    ("a click anywhere gives the focus back; without it the cursor is hollow", row_focus),
    ("a paste goes where typed keys go, with the focus off the answer", row_paste_where_keys_go),
    ("a stray Enter keeps the report on the screen", row_stray_enter),
    ("index.html alone is the whole page, in older browsers too", row_index_html_alone),
    ("a phone gets a number keyboard and one line per report line at 360 px", row_phone),
    ("printed: dark on white, every line, no notice, buttons or cursor", row_print),
    ("served, it works offline and can be installed; from a file, no worker",
     row_offline_when_served),
    ("served, a new build takes the old one's place; other files and copies are left alone",
     row_new_build_when_served),
    ("light or dark as the system prefers, forced colours keep the cursor, less motion stills it",
     row_colours),
    ("a screen reader hears what the program shows, and the question", row_screen_reader),
    ("axe-core finds no violation at any stage, light or dark", row_accessibility_checked),
    ("waiting at a prompt costs at most 0.1 s a minute", row_idle),
    ("the first prompt within 2x a blank page's load (Firefox 2.5x, WebKit 3x)",
     row_first_prompt),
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
    row_phone: f"a phone, emulated through {DEVTOOLS}",
    row_print: f"printing, through {DEVTOOLS}",
    row_offline_when_served: f"the network's log and installability, through {DEVTOOLS}",
    row_colours: f"colour schemes, emulated through {DEVTOOLS}",
    row_accessibility_checked: f"colour schemes, emulated through {DEVTOOLS}",
    row_idle: f"the main thread's work, measured in a Chromium of its own through {DEVTOOLS}",
}
NOT_IN = {
    "webkit": {**CHROMIUM_ONLY,
               row_focus: "the focus leaving the field at Tab, which WebKit keeps there"},
    "firefox": {**CHROMIUM_ONLY,
                row_focus: "the focus leaving the field at Tab, which headless Firefox keeps there"},
}


class Page(unittest.TestCase):
    driver = None

    @classmethod
    def setUpClass(cls):
        cls.driver = start_browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    def expect_as_at_a_terminal(self, name, steps):
        with self.subTest(name):
            terminal, status = terminal_screen(steps)
            page, ended = page_screen(self.driver, steps)
            self.assertEqual(page, terminal, name)
            self.assertTrue(ended, f"{name}: the program ended at the terminal, status {status}")

    def test_transcripts_as_at_a_terminal(self):
        cases = transcript_cases()
        self.assertGreater(len(cases), 0)
        for name, steps in cases:
            self.expect_as_at_a_terminal(name, steps)

    def test_keys_as_at_a_terminal(self):
        for name, steps in KEY_CASES:
            self.expect_as_at_a_terminal(name, steps)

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

    def test_ten_and_three(self):
        self.expect_as_at_a_terminal("10 and 3", [typed("10\n"), typed("3\n")])
        self.assertIn("(Cubis feet Gas)=190.399994\n", screen_text(self.driver))

    def test_messages_stand_apart_in_their_own_colour(self):
        # The messages alone, not the question asked again after them, even
        # when the first answer's line asks the second question first.
        for steps, shown in (
            ([typed("abc\n"), typed("10\n"), typed("3\n")], TYPO_LINE + "\n"),
            # (the question stands before it on its line: the message starts a new one)
            ([typed("10abc\n"), typed("3\n")],
             "\n" + TYPO_LINE.replace("How many apartments:", "Average people per apartment:")
             + "\n"),
        ):
            page_screen(self.driver, steps)
            messages = self.driver.find_elements(By.CSS_SELECTOR, "#screen .message")
            self.assertEqual("".join(m.get_property("textContent") for m in messages), shown)
            message_colour = messages[0].value_of_css_property("color")
            screen_colour = self.driver.find_element(By.ID, "screen").value_of_css_property(
                "color")
            self.assertNotEqual(message_colour, screen_colour)

    def test_run_again_after_a_report_and_after_a_stop(self):
        fresh, _ = page_screen(self.driver, [typed("10\n"), typed("3\n")])
        banner = fresh[:fresh.index(":") + 1]
        for name, ending, restart in (
            ("after a report, with Enter", [typed("10\n"), typed("3\n")], "enter"),
            ("after a stop, with the button", [CONTROL_D], "button"),
        ):
            with self.subTest(name):
                last, _ = page_screen(self.driver, ending)
                self.assertTrue(has_ended(self.driver))
                button = self.driver.find_element(By.ID, "again")
                self.assertEqual(button.text, "Run again")
                # The buttons in the screen's own font, easy to read.
                screen = self.driver.find_element(By.ID, "screen")
                for property_name in ("font-family", "font-size"):
                    self.assertEqual(button.value_of_css_property(property_name),
                                     screen.value_of_css_property(property_name))
                self.assertGreaterEqual(contrast(button.value_of_css_property("color"),
                                                 button.value_of_css_property("background-color")),
                                        4.5)
                self.assertIn("ended", self.driver.find_element(By.ID, "notice").text)
                self.assertEqual(cursor_style(self.driver)["display"], "none")
                # A key other than Enter starts nothing, and a paste shows nothing.
                ActionChains(self.driver).send_keys("5").perform()
                press(self.driver, [pasted("7\n")])
                self.assertEqual(screen_text(self.driver), last)
                if restart == "enter":
                    ActionChains(self.driver).send_keys(Keys.ENTER).perform()
                else:
                    button.click()
                # A new dialogue below the last one, with the keys back.
                self.assertEqual(screen_text(self.driver), last + banner)
                self.assertFalse(has_ended(self.driver))
                self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "keys")
                self.assertEqual(cursor_style(self.driver)["display"], "inline-block")
                self.assertFalse(self.driver.find_element(By.ID, "copy").is_displayed())
                press(self.driver, [typed("10\n"), typed("3\n")])
                self.assertEqual(screen_text(self.driver), last + fresh)

    def test_page_is_ready_for_keys(self):
        self.driver.get(page_url())
        web_cost.wait_for_prompt(self.driver)
        wait_until(lambda: self.driver.switch_to.active_element.get_attribute("id") == "keys",
                   "the keys never had the focus")
        screen = self.driver.find_element(By.ID, "screen")
        self.assertIn("monospace", screen.value_of_css_property("font-family"))
        # Its name, in the window's title and once installed, and the page
        # an installed copy opens.
        self.assertEqual(self.driver.title, "Vesprandel: hot-water plant sizing")
        manifest = pathlib.Path(ARGS.page).resolve().parent / "vesprandel.webmanifest"
        fields = json.loads(manifest.read_text(encoding="utf-8"))
        self.assertEqual(fields["name"], self.driver.title)
        self.assertEqual(urllib.parse.urljoin(manifest.as_uri(), fields["start_url"]), page_url())
        self.assertEqual(urllib.parse.urljoin(manifest.as_uri(), fields["scope"]),
                         manifest.parent.as_uri() + "/")
        # Clicking the screen gives the keys back.
        self.driver.execute_script("document.activeElement.blur()")
        screen.click()
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "keys")

    def test_no_request_but_the_pages_own_files_and_no_error(self):
        directory = pathlib.Path(ARGS.page).resolve().parent
        with served(directory) as server:
            origin = server.origin
            for name, url, own in (("from the file system", page_url(), directory.as_uri() + "/"),
                                   ("from a static server", origin + "index.html", origin)):
                with self.subTest(name):
                    self.driver.get_log("performance")
                    self.driver.get_log("browser")
                    self.driver.get(url)
                    web_cost.wait_for_prompt(self.driver)
                    press(self.driver, [typed("10\n"), typed("3\n")])
                    self.assertIn("190.399994", screen_text(self.driver))
                    log = web_cost.network_log(self.driver)
                    requested = web_cost.requests_made(log)
                    self.assertIn(own + "index.html", requested)
                    for request in requested:
                        self.assertTrue(request.startswith(own), request)
                        self.assertIn(request[len(own):], PAGE_FILES, request)
                    if own == origin:
                        self.expect_every_file_referred_to(origin)
                    self.assertEqual(failed_requests(log), [])
                    errors = [entry for entry in self.driver.get_log("browser")
                              if entry["level"] in ("SEVERE", "WARNING")]
                    self.assertEqual(errors, [])
                    # The page's policy holds for any script that gets in: no
                    # script runs but the page's own, and nothing is fetched.
                    self.assertEqual(self.driver.execute_async_script(
                        "fetch(arguments[0], {mode: 'no-cors'}).then(() => arguments[1]('fetched'),"
                        " () => arguments[1]('refused'))", origin + "favicon.svg"), "refused")
                    self.driver.execute_script(
                        "const s = document.createElement('script');"
                        "s.textContent = 'window.__injected = true'; document.body.append(s);")
                    self.assertFalse(self.driver.execute_script("return window.__injected === true"))
                    # No inline style applies.
                    self.assertNotEqual(self.driver.execute_script(
                        "const span = document.createElement('span');"
                        "span.setAttribute('style', 'color: rgb(1, 2, 3)');"
                        "document.body.append(span); return getComputedStyle(span).color"),
                        "rgb(1, 2, 3)")
                    if own == origin:
                        # Nor a script of the server's own, the page's worker
                        # say, nor an image from another origin (localhost, for
                        # a page at 127.0.0.1).
                        other = origin.replace("127.0.0.1", "localhost")
                        for tag, url in (("script", origin + "service-worker.js"),
                                         ("img", other + "favicon.svg")):
                            self.assertEqual(self.driver.execute_async_script(
                                "const element = document.createElement(arguments[0]);"
                                "element.onload = () => arguments[2]('loaded');"
                                "element.onerror = () => arguments[2]('refused');"
                                "element.src = arguments[1]; document.body.append(element);",
                                tag, url), "refused", url)

    def expect_every_file_referred_to(self, origin):
        # The service worker takes the page only once it has kept every
        # file it lists.
        wait_until(lambda: self.driver.execute_script(
            "return navigator.serviceWorker.controller !== null"),
            "the service worker never took the page: a file it keeps is missing")
        referred = self.driver.execute_script(
            "return [...document.querySelectorAll('link[href]')].map((link) => link.href)")
        manifest = origin + "vesprandel.webmanifest"
        self.assertIn(manifest, referred)
        with urllib.request.urlopen(manifest) as response:
            icons = json.load(response)["icons"]
        referred += [urllib.parse.urljoin(manifest, icon["src"]) for icon in icons]
        self.assertIn(origin + "favicon.svg", referred)
        # Each icon is the type and size its entry says, and the page's icon
        # link says the same type.
        declared = [(urllib.parse.urljoin(manifest, icon["src"]), icon.get("type"),
                     icon.get("sizes")) for icon in icons]
        declared += self.driver.execute_script(
            "return [...document.querySelectorAll('link[rel~=icon]')]"
            ".map((link) => [link.href, link.type || null, link.sizes.value || null])")
        for url, kind, sizes in declared:
            with urllib.request.urlopen(url) as response:
                actual_kind, actual_sizes = image_kind_and_size(response.read())
            self.assertEqual(kind, actual_kind, url)
            if sizes is not None:
                self.assertEqual(sizes, actual_sizes, url)
        for url in referred:
            with urllib.request.urlopen(url) as response:
                self.assertEqual(response.status, 200, url)
                self.assertGreater(len(response.read()), 0, url)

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
            self.assertIn("(Cubis feet Gas)=190.399994", pdf_text(pdf))
            shot.with_suffix(".pdf").write_bytes(pdf)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves files, says nothing, and lets the browser keep no copy of
    its own: offline, only the page's service worker can give the page.
    Cacheable, it serves as a plain static server does, with each file's
    Last-Modified and no Cache-Control, so that a browser counts an old
    file fresh for a while."""

    slow = ()  # names of files sent a second late
    cacheable = False

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        if urllib.parse.urlsplit(self.path).path.rsplit("/", 1)[-1] in self.slow:
            time.sleep(1)
        super().do_GET()

    def end_headers(self):
        if not self.cacheable:
            self.send_header("Cache-Control", "no-store")
        super().end_headers()


def image_kind_and_size(data):
    """An image file's MIME type, and its size as a manifest gives it."""
    if data.startswith(b"\x89PNG\r\n\x1a\n"):
        width, height = struct.unpack(">II", data[16:24])
        return "image/png", f"{width}x{height}"
    if re.match(rb"\s*(<\?xml[^>]*>\s*)?<svg[\s>]", data):
        return "image/svg+xml", "any"
    return None, None


def failed_requests(log):
    """What the page asked for and did not get."""
    failed = []
    for message in log:
        if message.get("method") == "Network.loadingFailed":
            failed.append(message["params"].get("errorText"))
        elif (message.get("method") == "Network.responseReceived" and
              message["params"]["response"]["status"] >= 400):
            failed.append(message["params"]["response"]["url"])
    return failed


def main():
    global ARGS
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
    ARGS, rest = parser.parse_known_args()
    if not os.access(ARGS.native, os.X_OK):
        sys.exit(f"{ARGS.native}: no native program to compare with; build the default preset")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
