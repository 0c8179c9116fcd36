# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""The browser tests' helpers: the browser of the engine asked for (from
engines.py), keys as a user presses them, the console program at a
pseudo-terminal for comparison, and what the rows share."""

import argparse
import os
import pathlib
import platform
import re
import select
import signal
import subprocess
import termios
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import engines
from engines import WAIT_LIMIT, wait_for_prompt, wait_until
import web_cost  # the page's costs, measured as the benchmark does


# The command line's arguments, filled in by browser_test.py before any test runs.
ARGS = argparse.Namespace()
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


# The number of the read system call, for the machines the test knows.
READ_CALL = {"x86_64": 0, "aarch64": 63, "riscv64": 63, "i686": 3, "i386": 3,
             "armv7l": 3}.get(platform.machine())
# How long a program may take to answer a line: only a hang takes this long.
ANSWER_LIMIT = 120
# The bytes that end a line the program reads: a line end, or Ctrl-D.
LINE_ENDS = b"\r\n\x04"


def reads_done(pid):
    """How many reads the program has finished (of any length, even none),
    or None where /proc does not say."""
    try:
        for line in pathlib.Path(f"/proc/{pid}/io").read_text().splitlines():
            if line.startswith("syscr:"):
                return int(line.split()[1])
    except OSError:
        pass
    return None


def waits_for_a_key(pid):
    """Whether the program is asleep in a read of its standard input (or,
    where /proc does not say which call, asleep)."""
    try:
        state = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        if state != "S":
            return False
        call = pathlib.Path(f"/proc/{pid}/syscall").read_text().split()
    except OSError:
        return True
    return READ_CALL is None or call[:2] == [str(READ_CALL), "0x0"]


def read_answer(master, screen, program, reads_wanted=0):
    """Reads what the program shows until it has answered the lines it was
    given: it has finished as many reads as `reads_wanted` (one a line at a
    terminal, or none where /proc does not say) and waits for the next key,
    or it has ended. Not a quiet moment: on a busy machine the program may
    take long to answer, and keys typed before it has would be echoed
    before its answer. False once it has closed the terminal."""
    deadline = time.monotonic() + ANSWER_LIMIT
    while program.poll() is None:
        reads = reads_done(program.pid)
        if (reads is None or reads_wanted is None or reads >= reads_wanted) and \
                waits_for_a_key(program.pid):
            break
        if time.monotonic() > deadline:
            raise AssertionError(f"the program did not answer in {ANSWER_LIMIT} s; the screen:\n"
                                 + render(bytes(screen)))
        if not read_until_quiet(master, screen, 0.01):
            return False
    # What it wrote before reading again, or before it ended.
    return read_until_quiet(master, screen)


# The line discipline's UTF-8 flag (Linux's <termios.h>), which Python's
# termios does not name.
IUTF8 = getattr(termios, "IUTF8", 0o40000)

# Each kind of step, the one table of both sides: the bytes a terminal is
# sent for it, and the keys a user holds and presses for it in the page
# (None for both: the step's own text, typed or pasted).
STEP_KEYS = {
    "keys": (None, None),
    "paste": (None, None),
    "backspace": (b"\x7f", (Keys.BACKSPACE,)),
    "control-d": (b"\x04", (Keys.CONTROL, "d")),
    "control-shift-d": (b"\x04", (Keys.CONTROL, Keys.SHIFT, "D")),
    "control-j": (b"\n", (Keys.CONTROL, "j")),
    "control-m": (b"\r", (Keys.CONTROL, "m")),
}


def terminal_bytes(kind, text):
    data = STEP_KEYS[kind][0]
    if data is None:
        data = text.encode()
        if kind == "keys":
            data = data.replace(b"\n", b"\r")
    return data


def stopped(pid):
    """Whether a process is stopped (by SIGSTOP), as /proc says."""
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0] == "T"


def terminal_screen(steps, typed_ahead=False):
    """The screen of the console program at a pseudo-terminal, after the
    steps typed one by one, each once the program waits for it; or, typed
    ahead, all at once while the program is busy (stopped, here), as keys
    typed before the program reads: the terminal echoes them at once and
    hands them over as it reads. And its exit status."""
    master, slave = os.openpty()
    # In UTF-8 mode, as a terminal emulator sets it in a UTF-8 locale:
    # Backspace erases a character (a code point), not a byte of it.
    attributes = termios.tcgetattr(slave)
    attributes[0] |= IUTF8
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    program = subprocess.Popen([ARGS.native], stdin=slave, stdout=slave, stderr=slave,
                               start_new_session=True)
    os.close(slave)
    screen = bytearray()

    def answered(data):
        # Each line end (or Ctrl-D) ends one read of the program's.
        lines = sum(data.count(bytes([byte])) for byte in LINE_ENDS)
        reads = reads_done(program.pid)
        write_all(master, data, screen)
        if not lines:
            return read_until_quiet(master, screen)
        return read_answer(master, screen, program, None if reads is None else reads + lines)

    try:
        open_ = read_answer(master, screen, program)
        if typed_ahead:
            program.send_signal(signal.SIGSTOP)
            deadline = time.monotonic() + ANSWER_LIMIT
            while not stopped(program.pid):
                if time.monotonic() > deadline:
                    raise AssertionError(f"the program did not stop in {ANSWER_LIMIT} s")
                time.sleep(0.01)
            reads = reads_done(program.pid)
            data = b"".join(terminal_bytes(kind, text) for kind, text in steps)
            # Its echo all shown before the program runs again: the
            # terminal echoes what it takes in a task of its own.
            echo = data.replace(b"\x04", b"").replace(b"\r", b"\r\n").replace(b"\x7f", b"\b \b")
            shown = len(screen)
            write_all(master, data, screen)
            while bytes(screen[shown:]) != echo:
                if time.monotonic() > deadline:
                    raise AssertionError(f"the terminal did not echo {echo!r} in {ANSWER_LIMIT} s;"
                                         f" it showed {bytes(screen[shown:])!r}")
                read_until_quiet(master, screen, 0.01)
            program.send_signal(signal.SIGCONT)
            lines = sum(data.count(bytes([byte])) for byte in LINE_ENDS)
            open_ = read_answer(master, screen, program, None if reads is None else reads + lines)
            steps = []
        for kind, text in steps:
            open_ = answered(terminal_bytes(kind, text))
        # Input that ends without the program's having ended: Ctrl-D, twice
        # at most (once to hand over a line without its end).
        for _ in range(2):
            if not open_ or program.poll() is not None:
                break
            open_ = answered(b"\x04")
        deadline = time.monotonic() + ANSWER_LIMIT
        while open_ and time.monotonic() < deadline:
            open_ = read_until_quiet(master, screen, 1.0)
        status = program.wait(timeout=ANSWER_LIMIT)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        os.close(master)
    return render(bytes(screen)), status


def start_browser(width=1000, height=800):
    if ARGS.engine == "firefox":
        return engines.BidiFirefox(ARGS.node, ARGS.puppeteer, ARGS.firefox, width, height)
    if ARGS.engine == "webkit":
        return engines.start_webkit(ARGS.minibrowser, ARGS.webkitdriver, width, height)
    return engines.start_chromium(ARGS.chromium, ARGS.chromedriver, (width, height),
                                  logs=("browser", "performance"))


def page_url():
    return pathlib.Path(ARGS.page).resolve().as_uri()


def screen_text(driver):
    return driver.execute_script("return document.getElementById('screen').textContent")


def has_ended(driver):
    return driver.find_element(By.ID, "again").is_displayed()


def press(driver, steps):
    for kind, text in steps:
        actions = ActionChains(driver)
        held = STEP_KEYS[kind][1]
        if kind == "keys":
            actions.send_keys(text.replace("\r", "\n").replace("\n", Keys.ENTER))
        elif held is not None:
            for key in held[:-1]:
                actions.key_down(key)
            actions.send_keys(held[-1])
            for key in reversed(held[:-1]):
                actions.key_up(key)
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


def chord(driver, key, *modifiers):
    """A key pressed with these modifiers held, as a user presses it."""
    actions = ActionChains(driver)
    for modifier in modifiers:
        actions.key_down(modifier)
    actions.send_keys(key)
    for modifier in reversed(modifiers):
        actions.key_up(modifier)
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


# Chromium's DevTools protocol emulates a phone, print, a colour scheme and
# touch, grants the clipboard, logs the network and runs scripts before the
# page's: a row that needs it runs in Chromium alone.
DEVTOOLS = "Chromium's DevTools protocol"
# The page's rows, as each is written, module by module: (its name, the
# row, what it needs that an engine lacks, by engine).
PAGE_ROWS = []


def page_row(name, devtools=None, **lacking):
    """Registers the row below under its name. `devtools`: what it needs of
    Chromium's DevTools protocol (it runs in Chromium alone); firefox= or
    webkit=: what else it needs that that engine lacks."""
    def register(row):
        not_in = dict(lacking)
        if devtools is not None:
            for engine in ("firefox", "webkit"):
                not_in.setdefault(engine, f"{devtools} through {DEVTOOLS}")
        PAGE_ROWS.append((name, row, not_in))
        return row
    return register


def next_frame(driver):
    """Waits until the page has drawn a frame (what it does once a frame,
    such as following the newest line, is done)."""
    driver.execute_async_script(
        "requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()))")


# How many of the cursor's blinking animations are running.
RUNNING_BLINKS = web_cost.RUNNING_BLINKS


# The cursor's blinking, marked before a key or a focus (the animation
# running then, or none), and then, once it blinks again (one animation
# running, not the one marked: the page starts a new one), the new blink's
# length (ms); null till then. Not its start, which an engine may leave
# unresolved a long while.
MARK_BLINK = ("window.vesprandelBlinkBefore ="
              " document.querySelector('#screen .cursor').getAnimations()[0] || null;")
BLINK_AGAIN = ("const a = document.querySelector('#screen .cursor').getAnimations();"
               "return a.length === 1 && a[0].playState === 'running'"
               " && a[0] !== window.vesprandelBlinkBefore"
               " ? a[0].effect.getComputedTiming().activeDuration : null;")


def mark_blink(driver):
    """Marks the cursor's blinking as it is, before a key or a focus."""
    driver.execute_script(MARK_BLINK)


def wait_for_blink(driver, failure, seconds=WAIT_LIMIT):
    """Waits until the cursor blinks again since it was marked (the page
    starts a new blink, later on a busy machine); its length in ms."""
    blink = []
    try:
        wait_until(lambda: blink.append(driver.execute_script(BLINK_AGAIN)) or blink[-1],
                   failure, seconds)
    except AssertionError:
        raise AssertionError(f"{failure}: {driver.execute_script(CURSOR_STATE)}") from None
    return blink[-1]


# What the cursor's blinking is, for a failure's message.
CURSOR_STATE = """
    const cursor = document.querySelector('#screen .cursor');
    const keys = document.getElementById('keys');
    return {animations: cursor.getAnimations().map((a) => [a.animationName, a.playState,
                a === window.vesprandelBlinkBefore ? 'marked' : 'new']),
            marked: window.vesprandelBlinkBefore ? [window.vesprandelBlinkBefore.animationName,
                window.vesprandelBlinkBefore.playState] : null,
            cursor: cursor.className, screen: document.getElementById('screen').className,
            field: [keys.className, keys.readOnly, document.activeElement === keys],
            name: getComputedStyle(cursor).animationName, hasFocus: document.hasFocus()};"""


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


def load_page(driver, url=None):
    driver.get(url or page_url())
    wait_for_prompt(driver)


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


def in_view(driver, element_id):
    return driver.execute_script(
        "const box = document.getElementById(arguments[0]).getBoundingClientRect();"
        "return box.height > 0 && box.top >= 0 && box.bottom <= innerHeight;", element_id)


def click_at(driver, point, times=1):
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(*point)
    for _ in range(times):
        actions.pointer_action.click()
    actions.perform()


# The program's texts as the transcripts pin them, so that a change of
# wording is blessed once there, not copied here: the screen of a typo
# asked again at a terminal, and the output of 10 and 3.
TRANSCRIPTS = pathlib.Path(__file__).resolve().parent.parent / "transcripts"
_TYPED = (TRANSCRIPTS / "at_a_terminal" / "typos_asked_again.keys").read_text().split("\n")
_SHOWN = (TRANSCRIPTS / "at_a_terminal" / "typos_asked_again.screen").read_text().split("\n")
FIRST_PROMPT = next(line for line in _SHOWN if line.endswith(_TYPED[0]))[:-len(_TYPED[0])]
# (the second question follows the first's answer, 10, and is answered 3)
SECOND_PROMPT = _SHOWN[_SHOWN.index(FIRST_PROMPT + _TYPED[2]) + 1][:-len(_TYPED[3])]
TYPO_LINE = next(line for line in _SHOWN if line.startswith("vesprandel: "))
REPORT = (TRANSCRIPTS / "ten_and_three.out").read_text().split("\n")[-9:-1]
REPORT[0] = REPORT[0][len(FIRST_PROMPT + SECOND_PROMPT):]
HEADING, DAILY_DEMAND, GAS_RATE = REPORT[0], REPORT[1], REPORT[7]
# What the message says of an answer that is no number, after the question.
NOT_A_NUMBER = (TRANSCRIPTS / "not_a_number.err").read_text().split(FIRST_PROMPT + '"')[1].strip()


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
