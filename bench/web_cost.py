"""What the web page costs, beside a blank page in the same run: the bytes
it loads (uncompressed, as the files are) and the time from navigation to
the first prompt on the screen in headless Chromium (for the blank page,
to its load event). Opened from the file system, as by a double-click.

    python3 bench/web_cost.py build-wasm/web/index.html [runs]
"""

import json
import os
import pathlib
import shutil
import statistics
import sys
import tempfile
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


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "chromium"
    for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync"):
        options.add_argument(argument)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    driver = webdriver.Chrome(
        service=Service(executable_path=shutil.which("chromedriver") or "chromedriver"),
        options=options)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
    return driver


def loaded_bytes(driver):
    """The files the page requested, and their sizes on disk."""
    files = {}
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method") == "Network.requestWillBeSent":
            url = message["params"]["request"]["url"]
            path = pathlib.Path(urllib.parse.unquote(urllib.parse.urlparse(url).path))
            files[path.name] = path.stat().st_size
    return files


def measure(driver, page, wait_for, runs):
    times = []
    files = {}
    for _ in range(runs):
        driver.get_log("performance")
        driver.get(page.resolve().as_uri())
        key = "__shown" if wait_for == "prompt" else "__loaded"
        driver.set_script_timeout(10)
        shown = driver.execute_async_script(f"""
            const done = arguments[0];
            (function check() {{
                if (window.{key} != null) done(window.{key}); else setTimeout(check, 1);
            }})();""")
        times.append(shown)
        files = loaded_bytes(driver)
    return statistics.median(times), min(times), files


def main():
    page = pathlib.Path(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    with tempfile.TemporaryDirectory() as folder:
        blank = pathlib.Path(folder) / "blank.html"
        blank.write_text("<!doctype html><html lang=en><meta charset=utf-8><title>blank</title>\n")
        driver = start_browser()
        try:
            measure(driver, page, "prompt", 3)  # warm the browser up
            ours = measure(driver, page, "prompt", runs)
            theirs = measure(driver, blank, "load", runs)
        finally:
            driver.quit()
    print(f"{'':32} {'bytes':>8} {'median ms':>10} {'best ms':>8}")
    for name, (median, best, files) in (("the page, to its first prompt", ours),
                                        ("a blank page, to its load", theirs)):
        print(f"{name:32} {sum(files.values()):>8} {median:>10.1f} {best:>8.1f}")
    print("files: " + ", ".join(f"{name} {size}" for name, size in sorted(ours[2].items())))


if __name__ == "__main__":
    main()
