// The echo of the line being typed, with the cursor after it, at the end
// of the screen's last line. A long line's start is held in parts that
// each end where a row of the screen ends, so that a key lays out the
// last part alone and not the whole line: the parts are blocks, each laid
// out as it was in the line, and what follows them (live) is a block of
// its own, which engines lay out faster than text beside blocks. The first
// part holds the line's text before the echo (its prompt) too.
// screen.js hands each function the line the echo ends.

// A key lays out at most two parts; a long paste's start is held in
// parts of a quarter of a window, laid out a window at a time.
const ECHO_PART = 2048;
const ECHO_WINDOW = 65536;
// A part's rows are as the whole line's would be once this much follows
// them in the window.
const ECHO_MARGIN = 1024;

export const typed = document.createElement("span");
export const cursor = document.createElement("span");
cursor.className = "cursor";
cursor.setAttribute("aria-hidden", "true");
const live = document.createElement("div");
let held = [];
let heldText = ""; // the held parts' echo, as typed
let promptHeld = [];

// The line as shown, but for the echo of what is being typed.
export function shownBefore(line) {
    let text = "";
    for (const node of [...promptHeld, ...line.childNodes]) {
        if (node !== typed && node !== cursor && node !== live && !held.includes(node)) {
            text += node.textContent;
        }
    }
    return text;
}

// What is typed after the held parts, if any.
export function echo(text) {
    typed.textContent = text;
}

// Where the row after the one that holds the character at `from` begins,
// in a text node laid out: -1 if the text ends on that row.
function nextRowStart(node, from) {
    const range = document.createRange();
    const top = (at) => {
        range.setStart(node, at);
        range.setEnd(node, at + 1);
        const rects = range.getClientRects();
        return rects.length === 0 ? -Infinity : rects[rects.length - 1].top;
    };
    const row = top(from);
    let low = from; // on the row
    let high = node.length; // past it, or the end
    if (top(high - 1) <= row) {
        return -1;
    }
    while (high - low > 1) {
        const middle = (low + high) >> 1;
        if (top(middle) > row) {
            high = middle;
        } else {
            low = middle;
        }
    }
    return high;
}

function hold(line, text) {
    const part = document.createElement("div");
    if (held.length === 0) {
        promptHeld = [...line.childNodes].filter((node) => node !== typed && node !== cursor);
        part.append(...promptHeld);
        live.append(typed, cursor);
        line.append(live);
    }
    part.append(text);
    line.insertBefore(part, live);
    held.push(part);
    heldText += text;
}

// The echo's start, up to where a row ends, held in parts while the echo
// is longer than two: how much of it was held, in UTF-16 units.
export function holdEcho(line) {
    const text = typed.textContent;
    if (text.length <= 2 * ECHO_PART) {
        return 0;
    }
    let at = 0;
    while (text.length - at > 2 * ECHO_PART) {
        const size = text.length - at > 2 * ECHO_WINDOW ? ECHO_WINDOW / 4 : ECHO_PART;
        const end = Math.min(text.length, at + ECHO_WINDOW + ECHO_MARGIN);
        typed.textContent = text.slice(at, end);
        // Every part's end found first, in the window as laid out: a part
        // added lays the window out again.
        const node = typed.firstChild;
        const cuts = [0];
        for (let from = 0; text.length - at - from > 2 * ECHO_PART &&
            (end === text.length || end - at - from >= size + ECHO_MARGIN);) {
            const cut = nextRowStart(node, from + size - 1);
            if (cut <= 0 || nextRowStart(node, cut) < 0) {
                break;
            }
            cuts.push(cut);
            from = cut;
        }
        for (let i = 1; i < cuts.length; ++i) {
            hold(line, text.slice(at + cuts[i - 1], at + cuts[i]));
        }
        if (cuts.length === 1) {
            break;
        }
        at += cuts[cuts.length - 1];
    }
    // What is not held, whole again (the last window held a part of it).
    typed.textContent = text.slice(at);
    return at;
}

export function heldEcho() {
    return heldText;
}

function releaseAll(line) {
    line.replaceChildren(...promptHeld, typed, cursor);
    held = [];
    promptHeld = [];
}

// The last held part given back, to be typed again before what follows
// it (an erase into it): its text.
export function releasePart(line) {
    const part = held.pop();
    const text = part.lastChild.data;
    part.remove();
    if (held.length === 0) {
        releaseAll(line);
    }
    heldText = heldText.slice(0, heldText.length - text.length);
    return text;
}

// Every held part given back, as for a screen of another width, whose
// rows end elsewhere: their text.
export function releaseEcho(line) {
    const text = heldText;
    if (held.length > 0) {
        releaseAll(line);
    }
    heldText = "";
    return text;
}
