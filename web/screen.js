// The screen: its lines and their scrollback, the echo of the line being
// typed with the cursor after it, following the newest line, and the
// region a screen reader is given of what the program says. Nothing else
// writes to the screen's elements.
const terminalScreen = (function () {
    // A terminal's scrollback: older lines are dropped.
    const SCROLLBACK = 10000;
    // What a screen reader is given of one turn's output, at most.
    const SPOKEN_LINES = 30;
    // A page up or down scrolls by this much of the view, keeping a few
    // lines of the last in view, as the engines' own Page Up does.
    const PAGE_STEP = 0.875;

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
    // A block of lines is laid out once it comes near the view: till then
    // the style sheet lets the engine skip it, so that a long paste lays
    // out the lines in view and not its 10,000. Laid out here, in a task
    // of its own, rather than by the engine as it draws a frame, so that
    // the newest line, or the line read, is back in its place (below)
    // before a frame shows it moved.
    const nearView = typeof IntersectionObserver !== "function" ? null :
        new IntersectionObserver((entries) => {
            for (const entry of entries) {
                if (entry.isIntersecting) {
                    entry.target.classList.add("laid");
                    nearView.unobserve(entry.target);
                }
            }
            settle();
        }, { rootMargin: "100% 0px" });
    newLine();

    function newLine() {
        if (block === null || blockLines === LINES_PER_BLOCK) {
            block = document.createElement("div");
            screen.append(block);
            nearView?.observe(block);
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
            nearView?.disconnect();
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
                nearView?.unobserve(oldest);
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

    // What scrolls: the page, which the screen is in.
    function scrolled() {
        return document.scrollingElement || document.documentElement;
    }

    function toBottom() {
        const page = scrolled();
        page.scrollTop = page.scrollHeight;
        revealedTop = page.scrollTop;
    }

    function reveal() {
        if (revealing) {
            return;
        }
        revealing = true;
        requestAnimationFrame(() => {
            revealing = false;
            if (following) {
                toBottom();
            }
        });
    }

    // A window made shorter (or a phone turned) keeps the newest line in
    // view, as a terminal keeps its bottom line, unless the user has
    // scrolled up to read: then a window made narrower or wider, which
    // wraps every line anew, keeps the line in the middle of the view
    // where it was in the view. The engines' own scroll anchoring does not
    // always (Chromium's moved it by about a block, made 600 px wide) or is
    // not there (WebKit).
    let read = null;
    let readTop = 0;
    let readWidth = 0; // the screen's, when the line read was noted

    // (A line of a block not laid out yet is no line to keep.)
    function noteRead() {
        read = null;
        if (following) {
            return;
        }
        const box = screen.getBoundingClientRect();
        read = document.elementFromPoint(box.left + box.width / 2, innerHeight / 2)
            ?.closest("#screen > div > div") ?? null;
        if (read) {
            readTop = read.getBoundingClientRect().top;
            readWidth = box.width;
        }
    }

    window.addEventListener("resize", () => {
        reveal();
        if (!following && read?.isConnected &&
            screen.getBoundingClientRect().width !== readWidth) {
            const moved = read.getBoundingClientRect().top - readTop;
            if (moved !== 0) {
                const page = scrolled();
                page.scrollTop += moved;
                revealedTop = page.scrollTop;
            }
            noteAnchor();
        }
        noteRead();
    });

    // A block laid out late (above) may turn out taller or shorter than it
    // was reckoned: a long paste's blocks of long lines, say. Where the
    // engine does not itself keep what the user reads in its place (WebKit
    // has no scroll anchoring), the page does: the line at the bottom of
    // the view, above any block that comes into view as the user scrolls
    // up or down, and where it was on the page (not in the view, which a
    // scroll of the user's, not yet told, may have moved).
    const ANCHORED = CSS.supports("overflow-anchor", "auto");
    let anchor = null;
    let anchorTop = 0;

    function topOnPage(element) {
        return element.getBoundingClientRect().top + scrolled().scrollTop;
    }

    function noteAnchor() {
        anchor = null;
        if (ANCHORED || following) {
            return;
        }
        const box = screen.getBoundingClientRect();
        let line = document.elementFromPoint(box.left + 1, Math.min(box.bottom, innerHeight) - 1)
            ?.closest("#screen > div > div, #screen > div");
        if (line?.parentNode === screen) { // a block not laid out yet: the line above it
            line = line.previousElementSibling?.lastElementChild;
        }
        if (line) {
            anchor = line;
            anchorTop = topOnPage(line);
        }
    }

    // The line read, moved back by as much as a change above it moved it
    // on the page; a line to keep from now on.
    function keepAnchor() {
        if (!following && anchor !== null && anchor.isConnected) {
            const moved = topOnPage(anchor) - anchorTop;
            if (moved !== 0) {
                const page = scrolled();
                page.scrollTop += moved;
                revealedTop = page.scrollTop;
            }
        }
        noteAnchor();
    }

    // Only a scroll of the user's decides whether the screen follows: one
    // of the page's own may arrive after more text has come. A block laid
    // out as the user scrolled to it may have moved the line read already.
    window.addEventListener("scroll", () => {
        const page = scrolled();
        if (page.scrollTop !== revealedTop) {
            following = page.scrollTop + page.clientHeight >= page.scrollHeight - 2;
            keepAnchor();
            noteRead();
        }
    }, { passive: true });

    // The newest line in view while the screen follows it, and otherwise
    // the line read where it was: at once, before the scroll that the
    // engine may have made of a shorter page arrives, which is not the
    // user's.
    function settle() {
        if (following) {
            toBottom();
        } else {
            keepAnchor();
            noteRead(); // now that the lines in view may be laid out
        }
    }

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
        // A key of the scrollback's (scrollsBack): a page up or down, the
        // oldest line or the newest. Only a scroll to the bottom follows
        // the newest line again (the scroll's own event says so), or a
        // typed key.
        scrollBack(how) {
            const page = scrolled();
            const step = Math.round(page.clientHeight * PAGE_STEP);
            if (how === "page up") {
                page.scrollTop -= step;
            } else if (how === "page down") {
                page.scrollTop += step;
            } else {
                page.scrollTop = how === "oldest" ? 0 : page.scrollHeight;
            }
        },
        // The focus: blinking starts again, as at a terminal.
        blink() {
            cursor.classList.toggle("again");
        },
        // A key: blinking starts again, and the screen follows the newest
        // line again.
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
