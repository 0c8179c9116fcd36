// The screen: its lines and their scrollback, the echo of the line being
// typed with the cursor after it, following the newest line, and the
// region a screen reader is given of what the program says. Nothing else
// writes to the screen's elements.
const terminalScreen = (function () {
    // A terminal's scrollback: older lines are dropped.
    const SCROLLBACK = 10000;
    // What a screen reader is given of one turn's output, at most.
    const SPOKEN_LINES = 30;

    const screen = document.getElementById("screen");
    const spoken = document.getElementById("spoken");

    // The screen is a block per line, in blocks of LINES_PER_BLOCK lines,
    // so that a change to the last line lays out that line and a few
    // blocks rather than the whole screen again. The last line holds the
    // echo of the line being typed, and the cursor.
    const LINES_PER_BLOCK = 100;
    const typed = document.createElement("span");
    const cursor = document.createElement("span");
    cursor.className = "cursor";
    cursor.setAttribute("aria-hidden", "true");
    let open = null;
    let block = null;
    let blockLines = 0;
    let lineCount = 0;
    // Text not yet on the screen, as [text, isMessage] pairs: a turn's text
    // goes onto it at once, and of a long paste only the newest lines.
    let pending = [];
    // What the program has said this turn, for a screen reader: not the
    // echo of each key.
    let said = [];
    // Whether the screen follows its newest line: unless the user has
    // scrolled up to read, as at a terminal.
    let following = true;
    newLine();

    function newLine() {
        if (block === null || blockLines === LINES_PER_BLOCK) {
            block = document.createElement("div");
            screen.append(block);
            blockLines = 0;
        }
        open = document.createElement("div");
        open.append(typed, cursor);
        block.append(open);
        ++blockLines;
        ++lineCount;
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

    // Text for the screen, at the end of the turn: the echo of what is
    // typed or pasted.
    function show(text) {
        if (text !== "") {
            pending.push([text, false]);
        }
    }

    // What the program said, as [text, isMessage] runs: for the screen,
    // its messages in a colour of their own, and for a screen reader.
    function showRuns(runs) {
        for (const run of runs) {
            if (run[0] !== "") {
                pending.push(run);
            }
            said.push(run[0]);
        }
        said = keptSaid(said, SPOKEN_LINES);
    }

    function flush() {
        const cut = newestLinesStart(pending, SCROLLBACK);
        let first = 0;
        if (cut !== null) {
            screen.textContent = "";
            block = null;
            lineCount = 0;
            newLine();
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

    // The last line as shown, but for the echo of what is being typed.
    function lineShown() {
        let text = "";
        for (const node of open.childNodes) {
            if (node !== typed && node !== cursor) {
                text += node.textContent;
            }
        }
        return text;
    }

    // Once a frame at most, when the page is laid out anyway: reading its
    // height at once would lay it out an extra time.
    let revealing = false;
    let revealedTop = -1; // where the page itself last scrolled to

    function reveal() {
        if (revealing) {
            return;
        }
        revealing = true;
        requestAnimationFrame(() => {
            revealing = false;
            if (following) {
                const page = document.scrollingElement || document.documentElement;
                page.scrollTop = page.scrollHeight;
                revealedTop = page.scrollTop;
            }
        });
    }

    // A window made shorter (or a phone turned) keeps the newest line in
    // view, as a terminal keeps its bottom line, unless the user has
    // scrolled up to read.
    window.addEventListener("resize", reveal);

    // Only a scroll of the user's decides whether the screen follows: one
    // of the page's own may arrive after more text has come.
    window.addEventListener("scroll", () => {
        const page = document.scrollingElement || document.documentElement;
        if (page.scrollTop !== revealedTop) {
            following = page.scrollTop + page.clientHeight >= page.scrollHeight - 2;
        }
    }, { passive: true });

    return {
        show,
        showRuns,
        lineShown,
        // The end of a turn: the text onto the screen and to a screen
        // reader, the newest line in view.
        turnDone() {
            flush();
            speak();
            reveal();
        },
        // The line being typed, as echoed after the last line.
        echo(text) {
            typed.textContent = text;
            reveal();
        },
        // A key: blinking starts again, as at a terminal, and the screen
        // follows the newest line again.
        wake() {
            cursor.classList.toggle("again");
            following = true;
        },
        // A new run starts on a line of its own, below what the last left.
        newRun() {
            if (lineShown() !== "") {
                show("\n");
            }
            screen.classList.remove("ended");
        },
        ended() {
            screen.classList.add("ended");
        },
        focused(has) {
            screen.classList.toggle("focused", has);
        },
        selectAll() {
            window.getSelection().selectAllChildren(screen);
        },
        contains(node) {
            return screen.contains(node);
        },
    };
})();
