// The line discipline, as a terminal's: the line being typed (the answer
// field's value), echoed as it is typed, edited by Backspace, handed over
// at Enter or as it stands at Ctrl-D; pastes, which hand over each line
// they complete; keys typed while an input method composes, which type
// nothing yet; and a click anywhere (but on a button), which gives the
// keys back to the answer.
import * as focusAndCursor from "./focus.js";
import {
    composing, endsInput, endsLine, erased, movesCaret, pasteParts, scrollsBack, selectsAll,
    typedLine, typesIntoLine,
} from "./lines.js";
import * as selectionAndCopy from "./selection.js";
import * as session from "./session.js";
import * as terminalScreen from "./screen.js";
import * as view from "./view.js";

const keys = document.getElementById("keys");

// The line being typed: the start of a long one is held by the echo (the
// screen's), so that the field, which an engine may copy whole at each key,
// keeps a few parts' worth of it, as the echo lays out.
function typedSoFar() {
    return terminalScreen.heldEcho() + keys.value;
}

function keepFieldShort() {
    const moved = terminalScreen.holdEcho();
    if (moved > 0) {
        keys.value = keys.value.slice(moved);
    }
}

// A long line typed anew (what a paste leaves typed, or the line at a new
// width): echoed and held before the field takes the rest of it, since a
// field given a megabyte lays it all out.
function retype(line) {
    terminalScreen.echo(line);
    keys.value = line.slice(terminalScreen.holdEcho());
}

// Backspace: the last character erased, from the held start once the
// field is empty.
function eraseLast() {
    if (keys.value === "" && terminalScreen.heldEcho() !== "") {
        keys.value = terminalScreen.releasePart();
    }
    keys.value = erased(keys.value);
    onInput();
}

// The line as typed, echoed for good and handed over: with its line end
// at Enter, as it stands at Ctrl-D.
function enterLine(lineEnd) {
    const line = typedSoFar();
    session.clearAnswer();
    terminalScreen.show(line + lineEnd);
    session.hand(line + lineEnd, lineEnd === "");
    session.turnDone();
}

function onKeyInField(event) {
    if (selectsAll(event)) {
        event.preventDefault();
        selectionAndCopy.selectScreen();
        return;
    }
    const scroll = scrollsBack(event);
    if (scroll !== null) {
        event.preventDefault();
        view.scrollBack(scroll);
        return;
    }
    if (!session.running()) {
        if (endsLine(event)) {
            event.preventDefault();
            session.again();
        }
        return;
    }
    if (endsLine(event)) {
        event.preventDefault();
        focusAndCursor.wake();
        enterLine("\n");
    } else if (endsInput(event)) {
        event.preventDefault();
        focusAndCursor.wake();
        if (typedSoFar() === "") {
            session.end();
            session.turnDone();
        } else {
            enterLine("");
        }
    } else if (event.key === "Backspace" && !event.ctrlKey && !event.altKey && !event.metaKey) {
        // One character (a code point), as a terminal erases it: an
        // engine's own Backspace takes a whole cluster (a letter with its
        // accent, an emoji sequence).
        event.preventDefault();
        eraseLast();
    } else if (movesCaret(event)) {
        event.preventDefault(); // a line is edited at its end only
    }
}

function onInput(event) {
    if (!session.running()) {
        keys.value = "";
        return;
    }
    const line = typedLine(keys.value);
    if (line !== keys.value) {
        keys.value = line;
    }
    focusAndCursor.wake();
    terminalScreen.echo(line);
    if (!event?.isComposing) {
        keepFieldShort();
    }
}

document.addEventListener("keydown", (event) => {
    if (event.target === keys) {
        focusAndCursor.rouse();
    }
    if (composing(event) || !session.started()) {
        return;
    }
    if (event.target === keys) {
        onKeyInField(event);
        return;
    }
    // Keys typed with nothing focused (after Tab, or once the screen
    // has been selected) go to the answer again. Buttons keep theirs.
    if (event.target !== document.body || !typesIntoLine(event)) {
        return;
    }
    focusAndCursor.giveKeys();
    if (event.key.length === 1) {
        event.preventDefault();
        keys.value += event.key;
        onInput();
    } else if (event.key === "Backspace") {
        event.preventDefault();
        eraseLast();
    } else {
        onKeyInField(event);
    }
});

keys.addEventListener("input", onInput);

// A paste hands over each line it completes. A terminal echoes all of
// it at once, and the program then reads it a line at a time; what
// follows the last line end stays typed. A paste goes where typed keys
// go: to the answer, wherever the focus is (after Tab, or once text of
// the screen has been selected), but for the buttons'.
document.addEventListener("paste", (event) => {
    if (!session.started() || (event.target !== keys && event.target.closest("button"))) {
        return;
    }
    event.preventDefault();
    if (event.target !== keys) {
        focusAndCursor.giveKeys();
    }
    if (!session.running()) {
        return;
    }
    const { complete, rest } = pasteParts(typedSoFar(), event.clipboardData.getData("text"));
    session.clearAnswer();
    focusAndCursor.wake();
    terminalScreen.show(complete);
    session.hand(complete, false);
    session.turnDone();
    if (session.running()) {
        retype(rest);
    }
});

// At another width the rows end elsewhere: the long line's held parts are
// made again, once the resizing has paused.
const REHOLD_AFTER_MS = 200;
let reholdTimer = 0;
let heldAtWidth = innerWidth;
window.addEventListener("resize", () => {
    if (innerWidth === heldAtWidth) {
        return;
    }
    heldAtWidth = innerWidth;
    clearTimeout(reholdTimer);
    reholdTimer = setTimeout(() => {
        if (terminalScreen.heldEcho() !== "") {
            retype(terminalScreen.releaseEcho() + keys.value);
        }
    }, REHOLD_AFTER_MS);
});

// A click anywhere but on a button gives the keys back, unless it ends a
// drag that selects.
document.addEventListener("click", (event) => {
    if (!session.started() || event.target.closest("button") !== null ||
        focusAndCursor.keepsSelection(event)) {
        return;
    }
    focusAndCursor.giveKeys();
});

// Keys typed before this script ran, kept by early.js (whose echo the
// screen has taken away): each line typed again, in order, and what
// follows them left typed.
const early = window.vesprandelEarly;
if (early !== undefined && !early.taken) {
    early.taken = true;
    const rest = keys.value;
    for (const line of early.lines) {
        keys.value = line.slice(0, -1);
        onInput();
        enterLine("\n");
    }
    keys.value = rest;
    if (rest !== "") {
        onInput();
    }
}
