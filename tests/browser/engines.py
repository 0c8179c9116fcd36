# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""The three browsers, started as the browser tests and bench/web_cost.py
both drive them: headless Chromium, Firefox over WebDriver BiDi (through
bidi_driver.js, with npm's puppeteer-core) and WebKitGTK's MiniBrowser
(under xvfb-run)."""

import contextlib
import json
import os
import pathlib
import shutil
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

BIDI_DRIVER = pathlib.Path(__file__).resolve().parent.parent / "bidi_driver.js"
# Headless, and nothing of its own on the network or the disk meanwhile.
CHROMIUM_ARGUMENTS = ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                      "--disable-background-networking", "--disable-component-update",
                      "--disable-sync")


@contextlib.contextmanager
def short_tmpdir():
    """A temporary folder of a short name for the browsers, removed after:
    Chromium puts its sockets in TMPDIR, and in a folder deep in a build
    tree their paths outgrow a socket's 108 bytes and Chromium does not
    start."""
    folder = tempfile.mkdtemp(prefix="vesprandel-", dir="/tmp")
    before = os.environ.get("TMPDIR")
    os.environ["TMPDIR"] = folder
    try:
        yield folder
    finally:
        if before is None:
            del os.environ["TMPDIR"]
        else:
            os.environ["TMPDIR"] = before
        shutil.rmtree(folder, ignore_errors=True)


def start_chromium(chromium=None, chromedriver=None, size=None, logs=()):
    """Headless Chromium, of a window SIZE (width, height) if given,
    keeping the logs named (such as "performance", for the requests made:
    logging costs each request time, so timings are taken in a browser that
    keeps none)."""
    options = webdriver.ChromeOptions()
    options.binary_location = chromium or shutil.which("chromium") or "chromium"
    for argument in CHROMIUM_ARGUMENTS:
        options.add_argument(argument)
    if size is not None:
        options.add_argument(f"--window-size={size[0]},{size[1]}")
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root otherwise
    if logs:
        options.set_capability("goog:loggingPrefs", {log: "ALL" for log in logs})
    return webdriver.Chrome(
        service=Service(executable_path=chromedriver or shutil.which("chromedriver")
                        or "chromedriver"),
        options=options)


class BidiFirefox:
    """Firefox, driven over WebDriver BiDi by tests/bidi_driver.js (with
    npm's puppeteer-core), for which Debian has no Selenium driver: as much
    of a Selenium driver as the costs and the browser tests use."""

    def __init__(self, node, puppeteer, firefox, width=1000, height=800):
        self.process = subprocess.Popen(
            [node, str(BIDI_DRIVER), puppeteer, firefox, str(width), str(height)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, **request):
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        if not answer:
            # Its own message is on standard error, above.
            raise RuntimeError(f"bidi_driver.js has stopped (status {self.process.wait()})")
        answer = json.loads(answer)
        if "error" in answer:
            raise RuntimeError(answer["error"])
        return answer["value"]

    def get(self, url):
        self.ask(op="get", url=url)

    def execute_script(self, script, *args):
        return self.ask(op="script", script=script, args=list(args))

    def execute_async_script(self, script, *args):
        return self.ask(op="script", script=script, args=list(args), asynchronous=True)

    def set_script_timeout(self, seconds):
        pass  # bidi_driver.js waits for a script as long as it runs

    @property
    def title(self):
        return self.execute_script("return document.title")

    def set_window_size(self, width, height):
        self.ask(op="size", width=width, height=height)

    # Selenium's ActionChains hands its W3C action sequences to execute(),
    # and WebDriver BiDi performs the same sequences.
    w3c = True

    def execute(self, command, params=None):
        if command == "actions":
            self.ask(op="actions", actions=params["actions"])
        elif command == "clearActionState":
            self.ask(op="release")
        else:
            raise NotImplementedError(f"{command} over WebDriver BiDi")
        return {"value": None}

    def find_element(self, by, value):
        return BidiElement(self, by, value, 0)

    @property
    def switch_to(self):
        return self  # for switch_to.active_element

    @property
    def active_element(self):
        return BidiElement(self, "active element", None, 0)

    def find_elements(self, by, value):
        count = self.execute_script(
            "return document.querySelectorAll(arguments[0]).length",
            BidiElement.selector(by, value))
        return [BidiElement(self, by, value, i) for i in range(count)]

    def quit(self):
        try:
            self.ask(op="quit")
        finally:
            self.process.stdin.close()
            self.process.wait(timeout=30)


class BidiElement:
    """An element of the page in Firefox, found again by its selector at
    each use: as much of a Selenium element as the browser tests use."""

    def __init__(self, driver, by, value, index):
        self.driver, self.index = driver, index
        self.css = None if by == "active element" else self.selector(by, value)

    @staticmethod
    def selector(by, value):
        if by == "id":
            return f"[id={json.dumps(value)}]"
        if by in ("tag name", "css selector"):
            return value
        raise NotImplementedError(f"finding by {by} over WebDriver BiDi")

    def run(self, expression, *args):
        return self.driver.execute_script(
            "const element = arguments[0] === null ? document.activeElement :"
            " document.querySelectorAll(arguments[0])[arguments[1]];"
            f"return {expression};", self.css, self.index, *args)

    def get_attribute(self, name):
        return self.run("element.getAttribute(arguments[2])", name)

    def click(self):
        """A click at the middle of the element, as a user's."""
        x, y = self.run("(({left, top, width, height}) => [left + width / 2, top + height / 2])"
                        "(element.getBoundingClientRect())")
        pointer = {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                   "actions": [{"type": "pointerMove", "x": round(x), "y": round(y),
                                "origin": "viewport"},
                               {"type": "pointerDown", "button": 0},
                               {"type": "pointerUp", "button": 0}]}
        self.driver.ask(op="actions", actions=[pointer])

    def get_property(self, name):
        return self.run("element[arguments[2]]", name)

    @property
    def text(self):
        return self.run("element.innerText")

    def value_of_css_property(self, name):
        return self.run("getComputedStyle(element).getPropertyValue(arguments[2])", name)

    def is_displayed(self):
        return self.run("element.checkVisibility()")


def start_webkit(minibrowser, webkitdriver, width=1000, height=800):
    """WebKitGTK's MiniBrowser, in a window of Xvfb's (under xvfb-run)."""
    options = webdriver.WebKitGTKOptions()
    options.binary_location = minibrowser
    options.add_argument("--automation")
    driver = webdriver.WebKitGTK(executable_path=webkitdriver, options=options)
    driver.set_window_size(width, height)
    return driver


# A wait's limit: one only a hang reaches, however busy the machine.
WAIT_LIMIT = 60


def wait_until(condition, failure, seconds=WAIT_LIMIT):
    """Waits until the condition holds, or fails saying so once the limit
    has passed."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(failure)
        time.sleep(0.01)


# The screen's text once the dialogue has started (the build's first
# screen is busy till then), or "".
STARTED_SCREEN = ("const s = document.getElementById('screen');"
                  "return s && !s.hasAttribute('aria-busy') ? s.textContent : ''")


def wait_for_prompt(driver):
    """Waits until the page's dialogue has started and asks its first question."""
    wait_until(lambda: "How many apartments:" in driver.execute_script(STARTED_SCREEN),
               "the page never showed the first prompt")
