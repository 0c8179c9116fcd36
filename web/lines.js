// The page's bookkeeping of text, which needs no browser: which lines of a
// long output the screen keeps, what a screen reader is given of a turn,
// where a paste's lines end, and which keys a terminal gives a meaning.
// Plain functions of their arguments, and no state.

// Where the newest `limit` lines of the pieces begin, if the pieces
// ([text, ...] pairs) hold more: [piece, offset], or null. It reads from
// the end, so a long paste costs only the lines it keeps.
export function newestLinesStart(pieces, limit) {
    let ends = 0;
    for (let i = pieces.length - 1; i >= 0; --i) {
        const text = pieces[i][0];
        for (let at = text.length - 1; at >= 0; --at) {
            at = text.lastIndexOf("\n", at);
            if (at < 0) {
                break;
            }
            if (++ends === limit) {
                return [i, at + 1];
            }
        }
    }
    return null;
}

// What a screen reader is given of what the program said in a turn: its
// newest `limit` lines and the line it ends on (the question asked), or
// "" when it said nothing but white space.
export function spokenText(said, limit) {
    return said.join("").split("\n").slice(-limit - 1).join("\n").trim();
}

// What is kept of a turn's pieces for the screen reader, so that a long
// paste keeps little: of many pieces, those that hold the lines
// spokenText gives of them, from the piece with the line end before them.
export function keptSaid(said, limit) {
    if (said.length <= 4 * limit) {
        return said;
    }
    let ends = 0;
    for (let i = said.length - 1; i >= 0; --i) {
        for (let at = said[i].indexOf("\n"); at >= 0; at = said[i].indexOf("\n", at + 1)) {
            ++ends;
        }
        if (ends > limit) {
            return said.slice(i);
        }
    }
    return said;
}

// A paste after what is typed already: the lines it completes, with their
// line ends as a terminal reads them (CR LF and CR are LF), and what
// follows the last line end, which stays typed.
export function pasteParts(typed, pasted) {
    const text = (typed + pasted).replace(/\r\n?/g, "\n");
    const last = text.lastIndexOf("\n");
    return { complete: text.slice(0, last + 1), rest: text.slice(last + 1) };
}

// The line the field holds: an input method or a drop may put line ends
// into it, which only Enter hands over.
export function typedLine(value) {
    return value.replace(/[\r\n]/g, "");
}

export function ctrlOnly(key) {
    return key.ctrlKey && !key.altKey && !key.metaKey;
}

// Enter ends the line, and so do Ctrl-J (a line feed) and Ctrl-M (a
// carriage return), as at a terminal. A key is a keydown event, or
// anything with its key and modifier fields.
export function endsLine(key) {
    return key.key === "Enter" ||
        (ctrlOnly(key) && (key.key.toLowerCase() === "j" || key.key.toLowerCase() === "m"));
}

// Ctrl-D: the line as it stands, or the end of the input on an empty one.
export function endsInput(key) {
    return ctrlOnly(key) && key.key.toLowerCase() === "d";
}

// Ctrl-A, or Cmd-A: the screen selected, to copy it.
export function selectsAll(key) {
    return (ctrlOnly(key) || key.metaKey) && key.key.toLowerCase() === "a";
}

// Keys that would move the caret: a line is edited at its end only.
const KEYS_THAT_MOVE = ["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End",
    "PageUp", "PageDown"];

export function movesCaret(key) {
    return KEYS_THAT_MOVE.includes(key.key);
}

// A key that scrolls the scrollback, as at a terminal, where the answer
// has the keys: Page Up and Page Down (with Shift too), and Ctrl-Home and
// Ctrl-End to the oldest line and back to the newest. What it does, or
// null.
export function scrollsBack(key) {
    if (key.altKey || key.metaKey) {
        return null;
    }
    if ((key.key === "PageUp" || key.key === "PageDown") && !key.ctrlKey) {
        return key.key === "PageUp" ? "page up" : "page down";
    }
    if ((key.key === "Home" || key.key === "End") && key.ctrlKey && !key.shiftKey) {
        return key.key === "Home" ? "oldest" : "newest";
    }
    return null;
}

// A key that types into the line, with no modifier: a character,
// Backspace or Enter. Such a key, typed with nothing focused, goes to the
// answer.
export function typesIntoLine(key) {
    return (key.key.length === 1 || key.key === "Enter" || key.key === "Backspace") &&
        !key.ctrlKey && !key.altKey && !key.metaKey;
}

// An input method is composing: the key types nothing yet. Safari sends
// the Enter that ends a composition with keyCode 229 and isComposing
// false.
export function composing(key) {
    return key.isComposing || key.keyCode === 229;
}

// The line with its last character erased, a character being a code
// point, as a terminal erases it.
export function erased(line) {
    return Array.from(line).slice(0, -1).join("");
}
