// The screen: its lines and their scrollback, the last of which ends
// with the echo of the line being typed (echo.js's), and the region a
// screen reader is given of what the program says. Nothing else writes
// to the screen's elements; the view of it is view.js's.
import * as echoLine from "./echo.js";
import { cursor, typed } from "./echo.js";
import { keptSaid, newestLinesStart, spokenText } from "./lines.js";
import * as view from "./view.js";

// A terminal's scrollback: older lines are dropped.
const SCROLLBACK = 10000;
// What a screen reader is given of one turn's output, at most.
const SPOKEN_LINES = 30;

const screen = document.getElementById("screen");
const spoken = document.getElementById("spoken");

// The screen is a block per line, in blocks of LINES_PER_BLOCK lines, so
// that a change to the last line lays out that line and a few blocks
// rather than the whole screen again. The last line holds the echo of the
// line being typed, and the cursor.
const LINES_PER_BLOCK = 100;
let open = null;
let block = null;
let blockLines = 0;
let lineCount = 0;
// Text not yet on the screen, as [text, isMessage] pairs: a turn's text
// goes onto it at once, and of a long paste only the newest lines.
let pending = [];
// What the program has said this turn, for a screen reader: not the echo
// of each key.
let said = [];
// The echo of keys typed before this script ran (early.js's) goes: they
// are typed again (keys.js).
screen.querySelector(".typed-early")?.remove();
// The first run's start, as the build put it on the screen, and its text.
const firstShown = screen.textContent;
if (screen.lastElementChild === null) {
    newLine();
} else {
    adoptFirstScreen();
}

function newLine() {
    if (block === null || blockLines >= LINES_PER_BLOCK) {
        block = document.createElement("div");
        screen.append(block);
        view.watchBlock(block);
        blockLines = 0;
    }
    open = document.createElement("div");
    open.append(typed, cursor);
    block.append(open);
    ++blockLines;
    ++lineCount;
}

// The lines the build put on the screen, as if written here: the last of
// them ends with the echo and the cursor.
function adoptFirstScreen() {
    for (const each of screen.children) {
        view.watchBlock(each);
        lineCount += each.children.length;
    }
    block = screen.lastElementChild;
    blockLines = block.children.length;
    open = block.lastElementChild;
    open.querySelector(".cursor").remove();
    open.append(typed, cursor);
}

function add(text, isMessage) {
    if (isMessage) {
        const span = document.createElement("span");
        span.className = "message";
        span.textContent = text;
        open.insertBefore(span, typed);
    } else {
        open.insertBefore(document.createTextNode(text), typed);
    }
}

function addLines(text, isMessage) {
    for (let start = 0; start < text.length;) {
        const end = text.indexOf("\n", start);
        const stop = end < 0 ? text.length : end + 1;
        add(text.slice(start, stop), isMessage);
        if (end < 0) {
            break;
        }
        newLine();
        start = stop;
    }
}

function clear() {
    view.forgetBlocks();
    screen.textContent = "";
    block = null;
    lineCount = 0;
    newLine();
}

function flush() {
    const cut = newestLinesStart(pending, SCROLLBACK);
    let first = 0;
    if (cut !== null) {
        clear();
        first = cut[0];
        pending[first] = [pending[first][0].slice(cut[1]), pending[first][1]];
    }
    for (let i = first; i < pending.length; ++i) {
        addLines(pending[i][0], pending[i][1]);
    }
    pending = [];
    while (lineCount > SCROLLBACK) {
        const oldest = screen.firstChild;
        oldest.firstChild.remove();
        if (oldest.firstChild === null) {
            view.forgetBlock(oldest);
            oldest.remove();
        }
        --lineCount;
    }
}

function speak() {
    if (said.length === 0) {
        return;
    }
    const text = spokenText(said, SPOKEN_LINES);
    said = [];
    if (text !== "") {
        const entry = document.createElement("p");
        entry.textContent = text;
        spoken.replaceChildren(entry);
    }
}

// Text for the screen, at the end of the turn: the echo of what is typed
// or pasted.
export function show(text) {
    if (text !== "") {
        pending.push([text, false]);
    }
}

// What the program said, as [text, isMessage] runs: for the screen, its
// messages in a colour of their own, and for a screen reader.
export function showRuns(runs) {
    for (const run of runs) {
        if (run[0] !== "") {
            pending.push(run);
        }
        said.push(run[0]);
    }
    said = keptSaid(said, SPOKEN_LINES);
}

// What the dialogue said at its first start, which the build put on the
// screen (busy till now): for a screen reader. A page whose first screen
// is not its module's shows the module's instead.
export function shownAtStart(runs) {
    screen.removeAttribute("aria-busy");
    if (runs.map((run) => run[0]).join("") !== firstShown) {
        clear();
        showRuns(runs);
        return;
    }
    for (const run of runs) {
        said.push(run[0]);
    }
}

// The last line as shown, but for the echo of what is being typed.
export function lineShown() {
    return echoLine.shownBefore(open);
}

// The end of a turn: the text onto the screen and to a screen reader, the
// newest line in view.
export function turnDone() {
    flush();
    speak();
    view.reveal();
}

// The line being typed, as echoed after the last line: after its held
// parts, if it has any (echo.js), what is typed since.
export function echo(text) {
    echoLine.echo(text);
    view.reveal();
}

export function holdEcho() {
    return echoLine.holdEcho(open);
}

export function heldEcho() {
    return echoLine.heldEcho();
}

export function releasePart() {
    return echoLine.releasePart(open);
}

export function releaseEcho() {
    return echoLine.releaseEcho(open);
}

// The echo emptied, held parts and all.
export function clearEcho() {
    releaseEcho();
    echo("");
}

// The focus: blinking starts again, as at a terminal.
export function blink() {
    cursor.classList.toggle("again");
}

// A key: blinking starts again, and the screen follows the newest line
// again.
export function wake() {
    cursor.classList.toggle("again");
    view.follow();
}

// A new run starts on a line of its own, below what the last left.
export function newRun() {
    if (lineShown() !== "") {
        show("\n");
    }
    screen.classList.remove("ended");
}

// The screen emptied, for a notice of why no program runs.
export function blank() {
    screen.removeAttribute("aria-busy");
    clear();
    ended();
}

export function ended() {
    screen.classList.add("ended");
}

export function focused(has) {
    screen.classList.toggle("focused", has);
}

export function selectAll() {
    window.getSelection().selectAllChildren(screen);
}

export function contains(node) {
    return screen.contains(node);
}
