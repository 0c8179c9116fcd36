# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""What the web page costs, in headless Chromium, opened from the file
system as by a double-click:

- the bytes it loads (uncompressed, as the files are);
- the time from navigation to the first prompt on the screen, beside a
  blank page's time to its load event, loaded in turn in the same run;
- the time a paste of 1 MB of typo lines takes, to the screen laid out;
- the main thread's work a minute while the page waits at a prompt.

    python3 bench/web_cost.py build-wasm/web/index.html [runs]
    python3 bench/web_cost.py --engine firefox build-wasm/web/index.html
    xvfb-run -a python3 bench/web_cost.py --engine webkit build-wasm/web/index.html

In Firefox the first prompt is timed as in Chromium, by a probe run before
the page's scripts; in WebKit, whose driver cannot run one, by the
navigation's own timing (to DOMContentLoaded, by when the page's script has
shown it). The bytes and the idle minute are measured in Chromium alone.

The browser tests use the same measures, through these functions.
"""

import argparse
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import tempfile
import time
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# Run before any of the page's own scripts: note when the first prompt is
# on the screen, or, on a page without one, when it has loaded.
PROBE = """
window.__shown = null;
new MutationObserver((changes, observer) => {
    const screen = document.getElementById("screen");
    if (screen && screen.textContent.includes("How many apartments:")) {
        window.__shown = performance.now();
        observer.disconnect();
    }
}).observe(document, {subtree: true, childList: true, characterData: true});
addEventListener("load", () => { window.__loaded = performance.now(); });
"""

BIDI_DRIVER = pathlib.Path(__file__).resolve().parent.parent / "tests" / "bidi_driver.js"
BLANK_PAGE = "<!doctype html><html lang=en><meta charset=utf-8><title>blank</title>\n"
MEGABYTE_OF_TYPOS = "abc\n" * (1 << 18)


def start_browser(chromium=None, chromedriver=None, log_requests=True):
    """Headless Chromium; logging requests (for the bytes) costs each one
    time, so timings are taken in a browser that does not."""
    options = webdriver.ChromeOptions()
    options.binary_location = chromium or shutil.which("chromium") or "chromium"
    for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync"):
        options.add_argument(argument)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if log_requests:
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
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
            raise RuntimeError("bidi_driver.js has stopped")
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


def network_log(driver):
    """What the browser has logged of the network since it was last asked."""
    return [json.loads(entry["message"])["message"] for entry in driver.get_log("performance")]


def requests_made(log):
    return [message["params"]["request"]["url"] for message in log
            if message.get("method") == "Network.requestWillBeSent"]


def loaded_bytes(driver):
    """The files the page requested since the log was last read, and their
    sizes on disk."""
    files = {}
    for url in requests_made(network_log(driver)):
        path = pathlib.Path(urllib.parse.unquote(urllib.parse.urlparse(url).path))
        files[path.name] = path.stat().st_size
    return files


def load_time(driver, url, wait_for):
    driver.get(url)
    key = "__shown" if wait_for == "prompt" else "__loaded"
    driver.set_script_timeout(10)
    return driver.execute_async_script(f"""
        const done = arguments[0];
        (function check() {{
            if (window.{key} != null) done(window.{key}); else setTimeout(check, 1);
        }})();""")


def first_prompt(driver, page, runs):
    """Medians and bests, in ms, of the page to its first prompt and of a
    blank page to its load, each loaded this many times after a few loads
    to warm the browser up; and, in Chromium, the page's files. In Chromium
    or in Firefox, which can both run the probe before the page's scripts."""
    chromium = not isinstance(driver, BidiFirefox)
    if chromium:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
    else:
        driver.ask(op="preload", script=PROBE)
    files = None
    with tempfile.TemporaryDirectory() as folder:
        blank = pathlib.Path(folder) / "blank.html"
        blank.write_text(BLANK_PAGE)
        times = {}
        for url, wait_for in ((page.resolve().as_uri(), "prompt"), (blank.as_uri(), "load")):
            for _ in range(3):
                load_time(driver, url, wait_for)
            if chromium:
                driver.get_log("performance")
            times[url] = [load_time(driver, url, wait_for) for _ in range(runs)]
            if wait_for == "prompt" and chromium:
                files = loaded_bytes(driver)
    ours, theirs = times.values()
    return ((statistics.median(ours), min(ours)), (statistics.median(theirs), min(theirs)), files)


def navigation_first_prompt(driver, page, runs):
    """For WebKit, whose driver can run no script before the page's: medians, in ms,
    of the page's navigation to its DOMContentLoaded, by when its script
    has shown the first prompt, and of a blank page's to its load event,
    each loaded this many times after a few loads to warm the browser up."""
    with tempfile.TemporaryDirectory() as folder:
        blank = pathlib.Path(folder) / "blank.html"
        blank.write_text(BLANK_PAGE)
        times = []
        for url, event in ((page.resolve().as_uri(), "domContentLoadedEventStart"),
                           (blank.as_uri(), "loadEventStart")):
            measured = []
            for run in range(3 + runs):
                driver.get(url)
                if event == "domContentLoadedEventStart":
                    wait_for_prompt(driver)
                ms = None
                while not ms:
                    ms = driver.execute_script(
                        "const n = performance.getEntriesByType('navigation')[0];"
                        f"return n ? n.{event} : null;")
                if run >= 3:
                    measured.append(ms)
            times.append(statistics.median(measured))
    return tuple(times)


def paste(driver, text):
    """Pastes into the page as the clipboard would, and returns the ms
    until the page has taken it in and laid out its screen."""
    driver.set_script_timeout(60)
    # The text given to the event itself: Firefox gives a made paste event
    # an empty clipboard of its own.
    return driver.execute_script("""
        const data = new DataTransfer();
        data.setData("text/plain", arguments[0]);
        const paste = new ClipboardEvent("paste", {bubbles: true, cancelable: true});
        Object.defineProperty(paste, "clipboardData", {value: data});
        const start = performance.now();
        document.getElementById("keys").dispatchEvent(paste);
        document.documentElement.getBoundingClientRect();
        void document.scrollingElement.scrollHeight;
        return performance.now() - start;""", text)


def megabyte_pastes(driver, page, times=3):
    """The ms of each of a few pastes of 1 MB of typo lines, each into the
    page freshly loaded."""
    pastes = []
    for _ in range(times):
        driver.get(page.resolve().as_uri())
        wait_for_prompt(driver)
        pastes.append(paste(driver, MEGABYTE_OF_TYPOS))
    return pastes


def idle_work(driver, seconds):
    """The main thread's work, in seconds, over this many seconds of the
    page waiting as it is."""
    driver.execute_cdp_cmd("Performance.enable", {})

    def task_duration():
        metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return next(m["value"] for m in metrics if m["name"] == "TaskDuration")

    before = task_duration()
    time.sleep(seconds)
    return task_duration() - before


def wait_for_prompt(driver):
    deadline = time.monotonic() + 10
    while "How many apartments:" not in driver.execute_script(
            "const s = document.getElementById('screen'); return s ? s.textContent : ''"):
        if time.monotonic() > deadline:
            raise AssertionError("the page never showed the first prompt")
        time.sleep(0.01)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("runs", nargs="?", type=int, default=20)
    parser.add_argument("--engine", choices=("chromium", "firefox", "webkit"), default="chromium")
    parser.add_argument("--node", default=shutil.which("node") or "node")
    parser.add_argument("--puppeteer", default="node_modules/puppeteer-core")
    parser.add_argument("--firefox", default=shutil.which("firefox-esr") or "firefox")
    parser.add_argument("--minibrowser",
                        default="/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")
    parser.add_argument("--webkitdriver", default=shutil.which("WebKitWebDriver") or "")
    args = parser.parse_args()
    page = pathlib.Path(args.page)
    if args.engine != "chromium":
        other_engine(args, page)
        return
    runs = args.runs
    driver = start_browser()
    try:
        (median, best), (blank_median, blank_best), files = first_prompt(driver, page, runs)
        pastes = megabyte_pastes(driver, page)
    finally:
        driver.quit()
    # In a browser of its own, that nothing before can leave work for.
    driver = start_browser(log_requests=False)
    try:
        driver.get(page.resolve().as_uri())
        wait_for_prompt(driver)
        idle = idle_work(driver, 60)
    finally:
        driver.quit()
    print(f"{'':32} {'bytes':>8} {'median ms':>10} {'best ms':>8}")
    print(f"{'the page, to its first prompt':32} {sum(files.values()):>8} {median:>10.1f} "
          f"{best:>8.1f}")
    print(f"{'a blank page, to its load':32} {len(BLANK_PAGE):>8} {blank_median:>10.1f} "
          f"{blank_best:>8.1f}")
    print(f"first prompt against the blank page: {median / blank_median:.2f}x (median)")
    print("files: " + ", ".join(f"{name} {size}" for name, size in sorted(files.items())))
    print(f"a 1 MB paste of typo lines: {statistics.median(pastes):.0f} ms "
          f"(median of {len(pastes)}; best {min(pastes):.0f} ms)")
    print(f"idle at a prompt: {idle:.3f} s of main-thread work in a minute")


def other_engine(args, page):
    """Firefox (WebDriver BiDi) or WebKitGTK (under xvfb-run): the first
    prompt (in WebKit by the navigation's timing), and the 1 MB paste."""
    if args.engine == "firefox":
        driver = BidiFirefox(args.node, str(pathlib.Path(args.puppeteer).resolve()), args.firefox)
    else:
        driver = start_webkit(args.minibrowser, args.webkitdriver)
    try:
        if args.engine == "firefox":
            (ours, _), (blank, _), _ = first_prompt(driver, page, args.runs)
        else:
            ours, blank = navigation_first_prompt(driver, page, args.runs)
        pastes = megabyte_pastes(driver, page)
    finally:
        driver.quit()
    timed = "by the probe" if args.engine == "firefox" else "to DOMContentLoaded"
    print(f"{args.engine}: the page to its first prompt ({timed}) {ours:.1f} ms, "
          f"a blank page to its load {blank:.1f} ms: {ours / blank:.2f}x (medians of {args.runs})")
    print(f"{args.engine}: a 1 MB paste of typo lines: {statistics.median(pastes):.0f} ms "
          f"(median of {len(pastes)}; best {min(pastes):.0f} ms)")


if __name__ == "__main__":
    main()
