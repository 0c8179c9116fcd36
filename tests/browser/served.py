# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""Served and offline: the page's own files and no other request, the
service worker, offline use, installing, and a new build replacing an old."""

import functools
import http.server
import json
import os
import pathlib
import re
import shutil
import struct
import tempfile
import threading
import time
import urllib.parse
import urllib.request

from selenium.webdriver.common.by import By

import web_cost
from common import page_row
from common import (ARGS, PAGE_FILES, WAIT_LIMIT, has_ended, load_page, next_frame, page_url,
    press, screen_text, typed, wait_for_prompt, wait_until)
from common import GAS_RATE


class served:
    """The page's folder (or another) on a static web server at 127.0.0.1:
    at the server's root, or in a folder of it (`folder`, such as "app/"),
    as a site serves a page among others. `origin` is where it is;
    `asked()` tells what the server was asked for and what it answered."""

    def __init__(self, directory, slow=(), cacheable=False, folder="", held=()):
        self.root = None
        if folder:
            self.root = tempfile.TemporaryDirectory()
            os.symlink(pathlib.Path(directory).resolve(), pathlib.Path(self.root.name, folder))
            directory = self.root.name
        self.requests = []
        self.stopping = threading.Event()
        handler = type("Handler", (QuietHandler,), {
            "slow": tuple(slow), "held": tuple(held), "stopping": self.stopping,
            "cacheable": cacheable, "requests": self.requests})
        handler = functools.partial(handler, directory=str(directory))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}/{folder}"

    def asked(self):
        return "the server, asked and answering:\n" + "\n".join(self.requests)

    def __enter__(self):
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def stop(self):
        self.stopping.set()
        if self.server is not None:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def __exit__(self, *exception):
        self.stop()
        if self.root is not None:
            self.root.cleanup()


@page_row("index.html alone is the whole page, in older browsers too",
          devtools="scripts run before the page's,")
def row_index_html_alone(test):
    # The page is one file: copied alone, it still runs, styled.
    driver = test.driver
    source = pathlib.Path(ARGS.page).resolve().parent
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(source / "index.html", folder)
        driver.get((pathlib.Path(folder) / "index.html").as_uri())
        wait_for_prompt(driver)
        press(driver, [typed("10\n"), typed("3\n")])
        test.assertIn(GAS_RATE, screen_text(driver))
        test.assertIn("monospace", driver.find_element(By.ID, "screen")
                      .value_of_css_property("font-family"))
        test.assertTrue(has_ended(driver))
    # A browser without Uint8Array.fromBase64 (most before 2025) decodes the
    # module itself; one without WebAssembly, or that cannot start the
    # module, says so.
    for change, notice in (
        ("delete Uint8Array.fromBase64;", None),
        ("delete window.WebAssembly;", "This page needs a browser that runs WebAssembly."),
        ("WebAssembly.compile = () => Promise.reject(new RangeError('out of memory'));",
         "The program could not start: out of memory"),
    ):
        script = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": change})
        try:
            if notice is None:
                load_page(driver)
                test.assertFalse(driver.execute_script("return 'fromBase64' in Uint8Array"))
                press(driver, [typed("10\n"), typed("3\n")])
                test.assertIn(GAS_RATE, screen_text(driver))
            else:
                driver.get(page_url())
                test.assertEqual(driver.find_element(By.ID, "notice").text, notice)
                test.assertEqual(screen_text(driver), "")
                test.assertEqual(driver.execute_script(
                    "return document.querySelector('#screen .cursor').getClientRects().length"),
                    0, f"a cursor is drawn under the notice ({change})")
        finally:
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                   {"identifier": script["identifier"]})


@page_row("with scripts off, the notice alone: no screen, no field",
          devtools="scripts turned off,")
def row_without_scripts(test):
    # With scripts off, the notice is all there is: no screen (busy for
    # good, to a screen reader) and no field taking keys that nothing shows.
    driver = test.driver
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
    try:
        driver.get(page_url())
        for element in ("screen", "keys", "keys-help", "spoken", "again", "copy"):
            test.assertFalse(driver.find_element(By.ID, element).is_displayed(), element)
        test.assertEqual(driver.execute_script("return document.activeElement.tagName"), "BODY")
        test.assertIn("needs JavaScript", driver.find_element(By.TAG_NAME, "main").text)
    finally:
        driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})


@page_row("served, it works offline and can be installed; from a file, no worker")
def row_offline_when_served(test):
    driver = test.driver
    load_page(driver)
    test.assertEqual(driver.execute_script(
        "return document.querySelectorAll('link[rel=manifest]').length"), 0)
    test.assertFalse(driver.execute_script(
        "return 'serviceWorker' in navigator && navigator.serviceWorker.controller !== null"))
    # At the server's root and in a folder of it: the page names its files
    # relative to itself. The icon comes late: the worker is active only
    # once it has it too.
    for folder in ("", "app/"):
        with served(pathlib.Path(ARGS.page).resolve().parent, slow={"favicon.svg"},
                    folder=folder) as server:
            offline_when_served(test, server)


def offline_when_served(test, server):
    """The page served, its worker active, then offline."""
    driver = test.driver
    load_page(driver, server.origin + "index.html")
    test.assertEqual(worker_state(driver), "activated", server.asked())
    for name in PAGE_FILES - {"service-worker.js"}:
        test.assertEqual(kept_status(driver, server.origin + name), 200,
                         f"{name} not kept when the worker took the page")
    # Installable, and offline nothing fails to load: what Chromium's
    # DevTools tell; the other engines show the page offline alike.
    devtools = ARGS.engine == "chromium"
    if devtools:
        test.assertEqual(driver.execute_cdp_cmd("Page.getInstallabilityErrors", {}),
                         {"installabilityErrors": []})
    server.stop()
    # Offline, by the page's name, by its folder's, and with a query.
    for url in (server.origin + "index.html", server.origin,
                server.origin + "index.html?from=home", server.origin + "?utm=x",
                server.origin + "?"):
        if devtools:
            web_cost.network_log(driver)
        load_page(driver, url)
        press(driver, [typed("10\n"), typed("3\n")])
        test.assertIn("190.399994", screen_text(driver), url)
        if devtools:  # the icon and the manifest too
            next_frame(driver)
            test.assertEqual(failed_requests(web_cost.network_log(driver)), [], url)


def kept_files(driver):
    """What the page's caches keep: each cache's name and its files."""
    return driver.execute_async_script("""
        const done = arguments[0];
        (async () => {
            const kept = [];
            for (const name of await caches.keys()) {
                const files = (await (await caches.open(name)).keys()).map((r) => r.url);
                kept.push(`${name}: ${files.join(" ")}`);
            }
            return "the caches: " + (kept.join("; ") || "none");
        })().then(done, (e) => done("failed: " + e));""")


def kept_status(driver, url):
    """The status of the copy the page's caches keep of this URL, or None."""
    return driver.execute_async_script(
        "caches.match(arguments[0]).then((r) => arguments[1](r ? r.status : null))", url)


def worker_state(driver, seconds=120):
    """Waits until the page's service worker is active and has kept the
    files (it is activated then), or has failed, or the time has passed
    (only a worker that hangs takes two minutes; on two busy cores WebKit's
    took over ten seconds): the state it is in then, and where it is not
    activated, each of the registration's workers. Asked again and again,
    not told by its events, and from a fresh load every few seconds (see
    fresh_looks)."""
    return fresh_looks(driver, WORKER_STATE, seconds)


def fresh_looks(driver, script, seconds):
    """Runs a wait in the page (script, given how long it may look, in
    seconds: it gives [whether it is over, what it saw]) again from a fresh
    load of the page every few seconds (FRESH_LOOK), until it is over or
    the time has passed: what it saw last.

    A page's view of its worker may stay as it was when the page loaded:
    on two busy cores, WebKit's said "installing" (of the active worker,
    which is activating or activated) or "activating" for two minutes, most
    often after a load while the worker was being installed, and once a new
    build's worker never took the old one's place; a page loaded afresh
    sees it done."""
    deadline = time.monotonic() + seconds
    while True:
        look = min(max(deadline - time.monotonic(), 0), FRESH_LOOK)
        driver.set_script_timeout(look + 15)
        over, seen = driver.execute_async_script(script, look)
        if over or time.monotonic() >= deadline:
            return seen
        load_page(driver, driver.execute_script("return location.href"))


# How long a wait looks in one page before it looks from a fresh load (how
# often it looks afresh, not a limit: the wait's is its own).
FRESH_LOOK = 5


def page_wait(judge):
    """A wait in the page for fresh_looks: judge, a JavaScript function of
    the page's registration (or undefined) that gives ["over", what it
    saw] once the wait is over, ["again", what it saw] to look at once from
    a fresh load, or ["wait", what it saw] to look again in a moment; when
    the time has passed (arguments[0], in seconds), what it saw last."""
    return """
    const done = arguments[1];
    const deadline = performance.now() + arguments[0] * 1000;
    const of = (worker) => worker ? worker.state : "none";
    const judge = JUDGE;
    (async function look() {
        const [verdict, seen] = await judge(await navigator.serviceWorker.getRegistration());
        if (verdict === "over") {
            done([true, seen]);
        } else if (verdict === "again" || performance.now() > deadline) {
            done([false, seen]);
        } else {
            setTimeout(look, 20);
        }
    })().catch((e) => done([true, "failed: " + e]));""".replace("JUDGE", judge)


# The page's worker once activated or redundant; seen in a state an active
# worker cannot be in (above), at once; or as it is.
WORKER_STATE = page_wait("""(r) => {
        // None until the page has registered its worker.
        const state = r ? of(r.active) : "not registered";
        const told = r ? `${state} (installing: ${of(r.installing)}, waiting: ${of(r.waiting)})`
                       : state;
        return state === "activated" ? ["over", state] : state === "redundant" ? ["over", told]
            : state === "installing" || state === "installed" ? ["again", told] : ["wait", told];
    }""")


@page_row("the test's own wait sees a worker activated late as served, and fails on one that "
          "never is; a stale view of it is asked again")
def row_waits_for_a_late_worker(test):
    # The rows' wait for the worker, on a server that sends a file the
    # worker keeps a second late (it is waited for), and on one that
    # never sends it (the wait says so, with the workers' states and what
    # the server was asked for and answered).
    page = pathlib.Path(ARGS.page).resolve().parent
    with served(page, slow={"favicon.svg"}) as server:
        load_page(test.driver, server.origin + "index.html")
        test.assertEqual(worker_state(test.driver), "activated", server.asked())
    with served(page, held={"favicon.svg"}) as server:
        load_page(test.driver, server.origin + "index.html")
        # Once it is installing (which may take a while on a busy machine,
        # and a fresh look to see), it stays so: the wait gives up at its
        # limit, saying so.
        test.assertEqual(fresh_looks(test.driver, INSTALLING, WAIT_LIMIT), "installing",
                         server.asked())
        test.assertEqual(worker_state(test.driver, seconds=3),
                         "none (installing: installing, waiting: none)")
        test.assertRegex(server.asked(), r"asked for /favicon\.svg")
        test.assertNotRegex(server.asked(), r"answered /favicon\.svg")
    # A page whose view of its active worker is stale, in a state it cannot
    # be in or in one it can, looks again from a fresh load, and sees it
    # activated.
    for stale in ("installing", "activating"):
        with served(page) as server:
            load_page(test.driver, server.origin + "index.html")
            test.driver.execute_script(STALE_VIEW, stale)
            test.assertEqual(worker_state(test.driver), "activated", server.asked())
            test.assertFalse(test.driver.execute_script("return 'staleView' in window"),
                             f"seen {stale}, the page was not loaded afresh")


# Whether the page's worker is installing, or what the page sees.
INSTALLING = page_wait("""(r) => r && r.installing ? ["over", "installing"]
        : ["wait", r ? `registered, installing: none, active: ${of(r.active)}` : "not registered"]""")


# An active worker, as a page with a stale view of it tells of it: in the
# state given, for good.
STALE_VIEW = """
    window.staleView = true;
    const state = arguments[0];
    navigator.serviceWorker.getRegistration = () =>
        Promise.resolve({active: {state}, installing: null, waiting: null});"""


@page_row("served, a new build takes the old one's place; other files and copies are left alone")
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
            test.assertEqual(worker_state(driver), "activated", server.asked())
            # What the page does not keep still comes from the server.
            driver.get(server.origin + "a/other.txt")
            test.assertEqual(driver.find_element(By.TAG_NAME, "body").text, "not the page's")
            load_page(driver, second)
            test.assertEqual(worker_state(driver), "activated", server.asked())
            test.assertEqual(kept_status(driver, second), 200, kept_files(driver))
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
            # (Two minutes, as for a worker's state: only a hang takes so long.)
            taken = fresh_looks(driver, NEW_BUILD_TAKEN, 120)
            test.assertEqual(taken, "taken", "the new build never took the old one's place")
            load_page(driver, first)
            test.assertEqual(driver.title, "Rebuilt Vesprandel: hot-water plant sizing")
            # The other copy's kept files are still there.
            test.assertEqual(kept_status(driver, second), 200, kept_files(driver))
            # Offline, each copy still starts from what it kept.
            server.stop()
            for url, title in ((first, "Rebuilt Vesprandel"), (second, "Vesprandel")):
                load_page(driver, url)
                test.assertTrue(driver.title.startswith(title + ":"), url)
                press(driver, [typed("10\n"), typed("3\n")])
                test.assertIn("190.399994", screen_text(driver), url)


# Whether the new build's worker has taken the old one's place (none
# installing or waiting, and its cache there), or what the page sees.
NEW_BUILD_TAKEN = page_wait("""async (r) => {
        const names = await caches.keys();
        return r && !r.installing && !r.waiting && names.some((name) => name.includes(" rebuilt-"))
            ? ["over", "taken"]
            : ["wait", r ? `active: ${of(r.active)}, installing: ${of(r.installing)}, ` +
               `waiting: ${of(r.waiting)}; caches: ${names.join(", ")}` : "not registered"];
    }""")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves files, says nothing, and lets the browser keep no copy of
    its own: offline, only the page's service worker can give the page.
    Cacheable, it serves as a plain static server does, with each file's
    Last-Modified and no Cache-Control, so that a browser counts an old
    file fresh for a while."""

    slow = ()  # names of files sent a second late
    held = ()  # names of files sent only as the server stops
    stopping = threading.Event()
    cacheable = False
    requests = []  # what it was asked for and answered, a line each

    def log_message(self, format, *args):
        pass

    def log_request(self, code="-", size="-"):
        self.requests.append(f"{time.monotonic():.3f} answered {self.path}: {code}")

    def do_GET(self):
        self.requests.append(f"{time.monotonic():.3f} asked for {self.path}")
        name = urllib.parse.urlsplit(self.path).path.rsplit("/", 1)[-1]
        if name in self.slow:
            time.sleep(1)
        if name in self.held:
            self.stopping.wait()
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


class ServedFiles:
    """The Page tests of this concern."""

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
                    wait_for_prompt(self.driver)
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
