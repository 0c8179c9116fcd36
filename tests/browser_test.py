"""The web page in a real browser (headless Chromium through chromedriver):
for the same keys, its screen shows exactly what the console program shows
at a terminal, run here on a pseudo-terminal beside it.

    python3 browser_test.py --page web/index.html --native build/vesprandel
        --transcripts tests/transcripts --screenshot out.png
"""

import argparse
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
import threading
import time
import unittest
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

ARGS = None
QUIET_SECONDS = 0.12  # no output for this long: the program waits for the next key
PAGE_FILES = {"index.html", "vesprandel.css", "vesprandel.js", "vesprandel-wasm.js", "favicon.svg"}

# Keys, as a user presses them. "\r" and "\n" are Enter (a terminal turns
# the carriage return Enter sends into a line end).
def typed(text):
    return ("keys", text)


BACKSPACE = ("backspace", "")
CONTROL_D = ("control-d", "")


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
                    "control-d": b"\x04"}[kind]
            os.write(master, data.replace(b"\n", b"\r") if kind == "keys" else data)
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
    return driver.find_element(By.ID, "screen").get_property("textContent")


def has_ended(driver):
    return driver.find_element(By.ID, "again").is_displayed()


def wait_for_prompt(driver):
    deadline = time.monotonic() + 10
    while "How many apartments:" not in screen_text(driver):
        if time.monotonic() > deadline:
            raise AssertionError("the page never showed the first prompt")
        time.sleep(0.01)


def press(driver, steps):
    for kind, text in steps:
        actions = ActionChains(driver)
        if kind == "keys":
            actions.send_keys(text.replace("\r", "\n").replace("\n", Keys.ENTER))
        elif kind == "backspace":
            actions.send_keys(Keys.BACKSPACE)
        elif kind == "control-d":
            actions.key_down(Keys.CONTROL).send_keys("d").key_up(Keys.CONTROL)
        elif kind == "paste":
            driver.execute_script(
                "const data = new DataTransfer(); data.setData('text/plain', arguments[0]);"
                "document.activeElement.dispatchEvent(new ClipboardEvent('paste',"
                " {clipboardData: data, bubbles: true, cancelable: true}));", text)
            continue
        actions.perform()


def page_screen(driver, steps):
    driver.get(page_url())
    wait_for_prompt(driver)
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
    ("text left over from the first line", [typed("10abc\n"), typed("3\n")]),
    ("figures beyond single precision", [typed("1e20 1e20\n")]),
    ("figures beyond single precision, one per line", [typed("1e20\n"), typed("1e20\n")]),
]


def transcript_cases():
    cases = []
    for path in sorted(pathlib.Path(ARGS.transcripts).glob("*.in")):
        text = path.read_text()
        lines = re.findall(r"[^\n]*\n|[^\n]+$", text)
        cases.append((f"transcript {path.stem}", [typed(line) for line in lines]))
    return cases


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

    def test_ten_and_three(self):
        self.expect_as_at_a_terminal("10 and 3", [typed("10\n"), typed("3\n")])
        self.assertIn("(Cubis feet Gas)=190.399994\n", screen_text(self.driver))

    def test_messages_stand_apart_in_their_own_colour(self):
        page_screen(self.driver, [typed("abc\n"), typed("10\n"), typed("3\n")])
        messages = self.driver.find_elements(By.CSS_SELECTOR, "#screen .message")
        self.assertIn("is not a number; please type it again",
                      "".join(m.get_property("textContent") for m in messages))
        message_colour = messages[0].value_of_css_property("color")
        screen_colour = self.driver.find_element(By.ID, "screen").value_of_css_property("color")
        self.assertNotEqual(message_colour, screen_colour)

    def test_run_again_after_a_report_and_after_a_stop(self):
        fresh, _ = page_screen(self.driver, [typed("10\n"), typed("3\n")])
        for name, ending, restart in (
            ("after a report, with Enter", [typed("10\n"), typed("3\n")], "enter"),
            ("after a stop, with the button", [CONTROL_D], "button"),
        ):
            with self.subTest(name):
                page_screen(self.driver, ending)
                self.assertTrue(has_ended(self.driver))
                button = self.driver.find_element(By.ID, "again")
                self.assertEqual(button.text, "Run again")
                self.assertIn("ended", self.driver.find_element(By.ID, "notice").text)
                if restart == "enter":
                    ActionChains(self.driver).send_keys(Keys.ENTER).perform()
                else:
                    button.click()
                # A new dialogue on a cleared screen, with the keys back.
                self.assertEqual(screen_text(self.driver), fresh[:fresh.index(":") + 1])
                self.assertFalse(has_ended(self.driver))
                self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "keys")
                press(self.driver, [typed("10\n"), typed("3\n")])
                self.assertEqual(screen_text(self.driver), fresh)

    def test_page_is_ready_for_keys_and_readers(self):
        self.driver.get(page_url())
        wait_for_prompt(self.driver)
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "keys")
        screen = self.driver.find_element(By.ID, "screen")
        self.assertEqual(screen.get_attribute("aria-live"), "polite")
        self.assertEqual(screen.get_attribute("role"), "log")
        self.assertTrue(self.driver.execute_script(
            "return document.getElementById('keys').labels.length > 0"))
        self.assertIn("monospace", screen.value_of_css_property("font-family"))
        # Clicking the screen gives the keys back.
        self.driver.execute_script("document.activeElement.blur()")
        screen.click()
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "keys")

    def test_no_request_but_the_pages_own_files_and_no_error(self):
        directory = pathlib.Path(ARGS.page).resolve().parent
        handler = functools.partial(QuietHandler, directory=str(directory))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            origin = f"http://127.0.0.1:{server.server_address[1]}/"
            for name, url, own in (("from the file system", page_url(), directory.as_uri() + "/"),
                                   ("from a static server", origin + "index.html", origin)):
                with self.subTest(name):
                    self.driver.get_log("performance")
                    self.driver.get_log("browser")
                    self.driver.get(url)
                    wait_for_prompt(self.driver)
                    press(self.driver, [typed("10\n"), typed("3\n")])
                    self.assertIn("190.399994", screen_text(self.driver))
                    requested = requests_made(self.driver)
                    self.assertIn(own + "index.html", requested)
                    for request in requested:
                        self.assertTrue(request.startswith(own), request)
                        self.assertIn(request[len(own):], PAGE_FILES, request)
                    errors = [entry for entry in self.driver.get_log("browser")
                              if entry["level"] in ("SEVERE", "WARNING")]
                    self.assertEqual(errors, [])
        finally:
            server.shutdown()
            server.server_close()

    def test_a_narrow_screen_cuts_no_text(self):
        # A phone's screen, 320 CSS pixels wide (a desktop window cannot be
        # made that narrow).
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 320, "height": 640, "deviceScaleFactor": 2, "mobile": True})
        try:
            page_screen(self.driver, [typed("1e10\n"), typed("1e10\n")])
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

    def test_screenshot_of_ten_and_three(self):
        page_screen(self.driver, [typed("10\n"), typed("3\n")])
        self.driver.set_window_size(800, 640)
        png = self.driver.get_screenshot_as_png()
        self.driver.set_window_size(1000, 800)
        colours, pixels = png_pixels(png)
        background = max(colours, key=colours.get)
        # Text in light grey on black, over a real share of the picture.
        self.assertEqual(background, b"\x00\x00\x00")
        self.assertGreater(pixels - colours[background], pixels // 50)
        self.assertGreater(len(colours), 2)
        pathlib.Path(ARGS.screenshot).write_bytes(png)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


def requests_made(driver):
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method") == "Network.requestWillBeSent":
            urls.append(message["params"]["request"]["url"])
    return urls


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--transcripts", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--chromedriver", default=shutil.which("chromedriver") or "chromedriver")
    ARGS, rest = parser.parse_known_args()
    if not os.access(ARGS.native, os.X_OK):
        sys.exit(f"{ARGS.native}: no native program to compare with; build the default preset")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
