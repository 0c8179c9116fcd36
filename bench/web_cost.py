# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""What the web page costs, opened from the file system as by a
double-click, in headless Chromium, in Firefox (over WebDriver BiDi) or in
WebKitGTK (under xvfb-run):

- its first contentful paint, beside that of a static copy of it of the
  same size (its first screen, and a comment for its script), loaded in
  turn in the same run;
- the time a paste of 1 MB of typo lines takes, to the screen laid out;
- a paste of 4,096 lines against one of 256, and a typed line's work
  after 2,000 typos against the first's;
- a key typed after a paste of 1 MB with no line end (of words, and of
  spaces), against one after a short line, each to the next frame;
- in Firefox and WebKit, the CPU time of the processes that run pages over
  20 s of the page at rest (its cursor still), against a blank page's;
- in Chromium, the bytes it loads and the main thread's work a minute while
  the page waits at a prompt.

    python3 bench/web_cost.py [--check] build-wasm/web/index.html [runs]
    python3 bench/web_cost.py --engine firefox build-wasm/web/index.html
    xvfb-run -a python3 bench/web_cost.py --engine webkit build-wasm/web/index.html

With --check it fails when a figure is over the bound that docs/costs.md
gives it for the engine, read from its table, in a measurement and again
in a second one.

The browser tests drive the page through some of these functions."""

import argparse
import contextlib
import json
import os
import pathlib
import re
import shutil
import sys
import statistics
import tempfile
import time
import urllib.parse

# The browsers, started as the browser tests start them.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "browser"))
from engines import (WAIT_LIMIT, BidiFirefox, short_tmpdir, start_chromium,  # noqa: E402
    start_webkit, wait_for_prompt, wait_until)

COSTS_MD = pathlib.Path(__file__).resolve().parent.parent / "docs" / "costs.md"
ENGINES = ("chromium", "firefox", "webkit")
BOUND = re.compile(r"(at most|under) ([0-9.]+) ?(x|ms|s)(?: \(\+ ([0-9.]+) ms\))?")


def bounds(row):
    """The bounds docs/costs.md's table of the page's times gives in the row
    that begins so: for each engine that has one, (the limit, its unit, a
    slack in ms, whether the limit itself is over it: "under"). A cell that
    says something else is no bound passed over, but an error."""
    for line in COSTS_MD.read_text().splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) == 1 + len(ENGINES) and cells[0].startswith(row):
            found = {}
            for engine, cell in zip(ENGINES, cells[1:]):
                match = BOUND.fullmatch(cell)
                if match:
                    found[engine] = (float(match[2]), match[3], float(match[4] or 0),
                                     match[1] == "under")
                elif cell:
                    raise SystemExit(f"{COSTS_MD}: no bound can be read in {cell!r} ({row!r})")
            return found
    raise SystemExit(f"{COSTS_MD} states no bound for {row!r}")


BLANK_PAGE = "<!doctype html><html lang=en><meta charset=utf-8><title>blank</title>\n"
MEGABYTE_OF_TYPOS = "abc\n" * (1 << 18)
# A megabyte with no line end, words and all, as a document pasted whole.
MEGABYTE_LINE = "and the rest " * ((1 << 20) // 13)
# And one of spaces, but for a figure before them and letters after, as a
# terminal's line discipline is pasted into.
MEGABYTE_OF_SPACES = "3" + " " * ((1 << 20) - 5001) + "x" * 5000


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


@contextlib.contextmanager
def blank_page():
    """A blank page, in a file of its own while the block runs."""
    with tempfile.TemporaryDirectory() as folder:
        blank = pathlib.Path(folder) / "blank.html"
        blank.write_text(BLANK_PAGE)
        yield blank


def page_files(driver, page):
    """The files the page loads, and their sizes, in a Chromium started to
    log its requests."""
    driver.get_log("performance")
    fresh_page(driver, page)
    return loaded_bytes(driver)


@contextlib.contextmanager
def scripts_first(driver, script):
    """The script run before each new document's own scripts while the block
    runs, in Chromium (through DevTools) or in Firefox (over BiDi)."""
    if isinstance(driver, BidiFirefox):
        identifier = driver.ask(op="preload", script=script)
        try:
            yield
        finally:
            driver.ask(op="unpreload", identifier=identifier)
    else:
        identifier = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                            {"source": script})["identifier"]
        try:
            yield
        finally:
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                   {"identifier": identifier})


# The first contentful paint of the page loaded, in ms; or, where
# FIRST_FRAME runs (Firefox, which reports none for a page with a script),
# the frame drawn after the first screen came into the page.
FIRST_PAINT = """
    const done = arguments[arguments.length - 1];
    (function check() {
        const paint = "__drawn" in window ? window.__drawn :
            performance.getEntriesByName("first-contentful-paint")[0]?.startTime;
        if (paint) {
            done(paint);
        } else {
            setTimeout(check, 5);
        }
    })();"""
# Run before any of the page's own scripts: notes when the frame after the
# first prompt came into the page has been drawn.
FIRST_FRAME = """
window.__drawn = null;
new MutationObserver((changes, observer) => {
    const screen = document.getElementById("screen");
    if (screen && screen.textContent.includes("How many apartments:")) {
        observer.disconnect();
        requestAnimationFrame(() => setTimeout(() => { window.__drawn = performance.now(); }));
    }
}).observe(document, {subtree: true, childList: true, characterData: true});
"""


def static_copy(page, folder):
    """The page as a static page of the same size, in the folder: its
    first screen as the build made it, and its script gone for a comment
    as long."""
    html = page.read_bytes()
    start = html.index(b"<script")
    end = html.index(b"</script>", start) + len(b"</script>")
    copy = pathlib.Path(folder) / "index.html"
    copy.write_bytes(html[:start] + b"<!--" + b"x" * (end - start - 7) + b"-->" + html[end:])
    for other in page.parent.iterdir():
        if other.name != "index.html":
            shutil.copy(other, folder)
    return copy


def first_paints(driver, page, runs):
    """Medians, in ms, of the page's first contentful paint and of its
    static copy's, loaded in turn this many times each after a few loads
    to warm the browser up."""
    driver.set_script_timeout(10)
    probe = scripts_first(driver, FIRST_FRAME) if isinstance(driver, BidiFirefox) else \
        contextlib.nullcontext()
    with tempfile.TemporaryDirectory() as folder, probe:
        urls = (page.resolve().as_uri(), static_copy(page, folder).as_uri())
        times = {url: [] for url in urls}
        for run in range(3 + runs):
            for url in urls:
                driver.get(url)
                painted = driver.execute_async_script(FIRST_PAINT)
                if run >= 3:
                    times[url].append(painted)
    return tuple(statistics.median(times[url]) for url in urls)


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
        fresh_page(driver, page)
        pastes.append(paste(driver, MEGABYTE_OF_TYPOS))
    return pastes


def fresh_page(driver, page):
    driver.get(page.resolve().as_uri())
    wait_for_prompt(driver)


def paste_proportion(driver, page):
    """Medians, in ms, of three pastes of 256 typo lines and of three of
    4,096, taken in turn: a moment's load on the machine then weighs on
    neither size alone."""
    smalls, larges = [], []
    for _ in range(3):
        fresh_page(driver, page)
        smalls.append(paste(driver, "abc\n" * 256))
        fresh_page(driver, page)
        larges.append(paste(driver, "abc\n" * 4096))
    return statistics.median(smalls), statistics.median(larges)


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


def typed_line_growth(driver, page):
    """A typed line's work, in ms, at first and after 2,000 typos pasted."""
    fresh_page(driver, page)
    typed_line_ms(driver, 5)
    first = typed_line_ms(driver)
    paste(driver, "abc\n" * 2000)
    return first, typed_line_ms(driver)


def key_ms(driver, keys=10):
    """The median ms of a typed key (a character, then Backspace, in turn),
    from its input to the next frame drawn."""
    driver.set_script_timeout(120)
    return driver.execute_async_script("""
        const [count, done] = arguments;
        const keys = document.getElementById("keys");
        const times = [];
        const frame = () => new Promise((drawn) =>
            requestAnimationFrame(() => setTimeout(drawn, 0)));
        (async () => {
            await frame();
            for (let i = 0; i < count; ++i) {
                const start = performance.now();
                if (i % 2 === 0) {
                    keys.value += "x";
                    keys.dispatchEvent(new InputEvent("input", {bubbles: true}));
                } else {
                    keys.dispatchEvent(new KeyboardEvent("keydown",
                        {key: "Backspace", code: "Backspace", bubbles: true, cancelable: true}));
                    keys.value = keys.value.slice(0, -1);
                    keys.dispatchEvent(new InputEvent("input", {bubbles: true}));
                }
                await frame();
                times.push(performance.now() - start);
            }
            times.sort((a, b) => a - b);
            done(times[Math.floor(times.length / 2)]);
        })();""", keys)


def long_line_keys(driver, page):
    """A typed key's ms after a short line, and after a paste of 1 MB with
    no line end: of words, and of spaces."""
    fresh_page(driver, page)
    paste(driver, "12 apartments")
    short = key_ms(driver)
    longs = []
    for line in (MEGABYTE_LINE, MEGABYTE_OF_SPACES):
        fresh_page(driver, page)
        paste(driver, line)
        longs.append(key_ms(driver))
    return short, longs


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


def browser_processes(driver):
    """The processes of the browser the driver started: all that descend
    from the driver's own (chromedriver, WebKitWebDriver, or the node of
    bidi_driver.js)."""
    root = driver.process.pid if isinstance(driver, BidiFirefox) else driver.service.process.pid
    children = {}
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except (OSError, ValueError):
            continue
        children.setdefault(int(stat[stat.rindex(")") + 2:].split()[1]), []).append(int(entry.name))
    found, todo = [], [root]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def content_processes(driver):
    """Of the browser's processes, those that run pages: Chromium's
    renderers, Firefox's child processes, WebKit's web processes (the
    rest is the browser's own housekeeping, which a blank page has too)."""
    found = []
    for pid in browser_processes(driver):
        try:
            # (Chromium's children write their arguments over their name,
            # as one string.)
            command = pathlib.Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ")
        except OSError:
            continue
        if (b" --type=renderer " in command or b" -contentproc " in command
                or command.split(b" ")[0].endswith(b"WebKitWebProcess")):
            found.append(pid)
    return found


def cpu_seconds(pids):
    """The CPU time the processes have used, in seconds (of those still there)."""
    total = 0
    for pid in pids:
        try:
            stat = pathlib.Path(f"/proc/{pid}/stat").read_text()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        total += int(fields[11]) + int(fields[12])
    return total / os.sysconf("SC_CLK_TCK")


# How many blinks of the cursor run: 0 once it rests.
RUNNING_BLINKS = ("return document.querySelector('#screen .cursor').getAnimations()"
                  ".filter((a) => a.playState === 'running').length")


def work_over(driver, seconds, windows):
    """The median, over a few windows of this many seconds each, of the CPU
    seconds of the processes that run pages: a moment's housekeeping of the
    browser's weighs on one window alone."""
    pids = content_processes(driver)
    used = []
    for _ in range(windows):
        before = cpu_seconds(pids)
        time.sleep(seconds)
        used.append(cpu_seconds(pids) - before)
    return statistics.median(used)


def rest_work(driver, page, seconds=20, windows=3):
    """The CPU seconds of the processes that run pages, in a window of this
    many seconds of the page at rest, its cursor still, and of a blank
    page's (medians of a few windows)."""
    fresh_page(driver, page)
    wait_until(lambda: driver.execute_script(RUNNING_BLINKS) == 0,
               "the cursor still blinks a minute after the page's start", WAIT_LIMIT)
    time.sleep(1)
    ours = work_over(driver, seconds, windows)
    with blank_page() as blank:
        driver.get(blank.as_uri())
        time.sleep(2)
        theirs = work_over(driver, seconds, windows)
    return ours, theirs


def start_engine(args):
    if args.engine == "chromium":
        return start_chromium()
    if args.engine == "firefox":
        return BidiFirefox(args.node, str(pathlib.Path(args.puppeteer).resolve()), args.firefox)
    return start_webkit(args.minibrowser, args.webkitdriver)


# Each measure of an engine is a function of (args, page, driver) that gives
# one figure: (the row of docs/costs.md it answers to, what it says, the
# figure, what it is held against, if anything: the figure it is a
# multiple of).

def first_screen(args, page, driver):
    ours, static = first_paints(driver, page, args.runs)
    return ("the first screen", f"the page's first contentful paint {ours:.1f} ms, its static"
            f" copy's {static:.1f} ms: {ours / static:.2f}x (medians of {args.runs})",
            ours, static)


def megabyte_paste(args, page, driver):
    pastes = megabyte_pastes(driver, page)
    took = statistics.median(pastes)
    return ("a paste of 1 MB", f"a 1 MB paste of typo lines: {took:.0f} ms (median of"
            f" {len(pastes)}; best {min(pastes):.0f} ms)", took, None)


def proportion(args, page, driver):
    small, large = paste_proportion(driver, page)
    return ("a paste of 4,096 lines", f"4,096 lines pasted {large:.0f} ms, 256 lines"
            f" {small:.1f} ms (medians of 3)", large, small)


def long_line(args, page, driver):
    short, (words, spaces) = long_line_keys(driver, page)
    return ("a key typed after a paste of 1 MB with no line end", f"a key {short:.1f} ms to"
            f" the next frame after a short line, {words:.1f} ms after 1 MB of words with no"
            f" line end, {spaces:.1f} ms after 1 MB of spaces (medians of 10)",
            max(words, spaces), short)


def growth(args, page, driver):
    first, later = typed_line_growth(driver, page)
    return ("a typed line after 2,000 typos", f"a typed line {first:.2f} ms at first,"
            f" {later:.2f} ms after 2,000 typos", later, first)


def at_rest(args, page, driver):
    ours, blank = rest_work(driver, page)
    return ("the page's work at rest", f"20 s at rest: {ours:.2f} s of CPU in the page's"
            f" processes, a blank page's {blank:.2f} s (medians of 3)", ours * 1000, blank * 1000)


def page_bytes(args, page, driver):
    # In a Chromium of its own that logs its requests.
    driver = start_chromium(logs=("performance",))
    try:
        files = page_files(driver, page)
    finally:
        driver.quit()
    return ("bytes", f"bytes loaded {sum(files.values())}: " + ", ".join(
        f"{name} {size}" for name, size in sorted(files.items())), None, None)


def idle_minute(args, page, driver):
    # In a Chromium of its own, that nothing before can leave work for.
    driver = start_chromium()
    try:
        fresh_page(driver, page)
        idle = idle_work(driver, 60)
    finally:
        driver.quit()
    return ("main-thread work in the first minute", f"idle at a prompt: {idle:.3f} s"
            " of main-thread work in a minute", idle * 1000, None)


def measures(engine):
    """The engine's measures. In Chromium, whose renderers' CPU time is
    too noisy to hold against a blank page's, the main thread's work
    stands for the work at rest."""
    chosen = [first_screen, megabyte_paste, proportion, long_line, growth]
    return chosen + ([page_bytes, idle_minute] if engine == "chromium" else [at_rest])


def measure(args, page, chosen):
    """The figures of these measures, as [(measure, figure)]."""
    figures = []
    driver = start_engine(args)
    try:
        for each in chosen:
            figures.append((each, each(args, page, driver)))
    finally:
        driver.quit()
    return figures


def over_bound(engine, row, figure, base):
    """What is wrong with the figure, against its row's bound for the
    engine; None when it is within it or there is none."""
    if figure is None:
        return None
    found = bounds(row).get(engine)
    if found is None:
        return None
    limit, unit, slack, under = found
    if unit == "x":
        allowed = limit * base + slack
        said = f"{limit}x {base:.2f} ms" + (f" + {slack} ms" if slack else "")
    else:
        allowed = limit * {"ms": 1, "s": 1000}[unit]
        said = f"{limit} {unit}"
    within = figure < allowed if under else figure <= allowed
    return None if within else \
        f"{figure:.2f} ms against {'under' if under else 'at most'} {said} ({allowed:.2f} ms)"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("runs", nargs="?", type=int, default=20)
    parser.add_argument("--engine", choices=ENGINES, default="chromium")
    parser.add_argument("--check", action="store_true",
                        help="fail when a figure is over its bound in docs/costs.md")
    parser.add_argument("--node", default=shutil.which("node") or "node")
    parser.add_argument("--puppeteer", default="node_modules/puppeteer-core")
    parser.add_argument("--firefox", default=shutil.which("firefox-esr") or "firefox")
    parser.add_argument("--minibrowser",
                        default="/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")
    parser.add_argument("--webkitdriver", default=shutil.which("WebKitWebDriver") or "")
    args = parser.parse_args()
    page = pathlib.Path(args.page)
    with short_tmpdir():
        over = report(args.engine, measure(args, page, measures(args.engine)))
        # A busy moment of the machine's may weigh on one measurement: a
        # figure over its bound counts when measured so twice.
        if over:
            print(f"{args.engine}: measured again, as over the bounds: "
                  + ", ".join(row for row, _ in over))
            over = report(args.engine, measure(args, page, [each for _, each in over]))
    if args.check and over:
        sys.exit(f"{args.engine}: over the bounds of {COSTS_MD.name}, twice: "
                 + ", ".join(row for row, _ in over))


def report(engine, figures):
    """Prints the figures; gives [(row, measure)] of those over their bounds."""
    over = []
    for each, (row, said, figure, base) in figures:
        wrong = over_bound(engine, row, figure, base)
        print(f"{engine}: {said}" + (f"  OVER THE BOUND: {wrong}" if wrong else ""))
        if wrong:
            over.append((row, each))
    return over


if __name__ == "__main__":
    main()
