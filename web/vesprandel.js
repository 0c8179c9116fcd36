// The page around the dialogue. The dialogue itself, the console program's
// very one, runs in WebAssembly with a terminal's line discipline; this
// script only does what the rest of a terminal does: it echoes what is
// typed, lets Backspace edit the line, hands the line over at Enter (or as
// it stands at Ctrl-D), and shows what the dialogue hands back.
"use strict";

(function () {
    // A terminal's scrollback: older lines are dropped.
    const SCROLLBACK = 10000;
    // What a screen reader is given of one turn's output, at most.
    const SPOKEN_LINES = 30;
    const KEYS_THAT_MOVE = ["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End",
        "PageUp", "PageDown"];
    const ENDED_NAME = "The program has ended: Enter runs it again";

    const screen = document.getElementById("screen");
    const keys = document.getElementById("keys");
    const notice = document.getElementById("notice");
    const again = document.getElementById("again");
    const copy = document.getElementById("copy");
    const spoken = document.getElementById("spoken");
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();

    let dialogue = null; // the module's exports
    let running = false;
    let report = ""; // the last report, as shown
    // Whether the screen follows its newest line: unless the user has
    // scrolled up to read, as at a terminal.
    let following = true;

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
    // Text not yet on the screen, as [text, className] pairs: a turn's text
    // goes onto it at once, and of a long paste only the newest lines.
    let pending = [];
    let said = [];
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

    function add(text, className) {
        if (className) {
            const span = document.createElement("span");
            span.className = className;
            span.textContent = text;
            open.insertBefore(span, typed);
        } else {
            open.insertBefore(document.createTextNode(text), typed);
        }
    }

    function addLines(text, className) {
        for (let start = 0; start < text.length;) {
            const end = text.indexOf("\n", start);
            const stop = end < 0 ? text.length : end + 1;
            add(text.slice(start, stop), className);
            if (end < 0) {
                break;
            }
            newLine();
            start = stop;
        }
    }

    function show(text, className) {
        if (text !== "") {
            pending.push([text, className]);
        }
    }

    // Where the newest lines of the pending text begin, if it holds more
    // than the scrollback: [piece, offset], or null.
    function cutOfPending() {
        let ends = 0;
        for (let i = pending.length - 1; i >= 0; --i) {
            const text = pending[i][0];
            for (let at = text.length - 1; at >= 0; --at) {
                at = text.lastIndexOf("\n", at);
                if (at < 0) {
                    break;
                }
                if (++ends === SCROLLBACK) {
                    return [i, at + 1];
                }
            }
        }
        return null;
    }

    function flush() {
        const cut = cutOfPending();
        let first = 0;
        if (cut !== null) {
            screen.textContent = "";
            block = null;
            lineCount = 0;
            newLine();
            first = cut[0];
            pending[first][0] = pending[first][0].slice(cut[1]);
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

    // What the program has said this turn, for a screen reader: not the
    // echo of each key.
    function speak() {
        if (said.length === 0) {
            return;
        }
        const lines = said.join("").split("\n");
        said = [];
        const text = lines.slice(-SPOKEN_LINES - 1).join("\n").trim();
        if (text !== "") {
            const entry = document.createElement("p");
            entry.textContent = text;
            spoken.replaceChildren(entry);
        }
    }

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

    // A focused field's own caret blinks unseen, and each blink costs the
    // page a frame. So once the cursor has stopped blinking, the field is
    // made read-only until the next key, which makes it editable again
    // before it is typed; not with a touch screen, whose keyboard would
    // close.
    const REST_AFTER_MS = 10000; // as long as the cursor blinks
    const touch = window.matchMedia("(any-pointer: coarse)").matches;
    let restTimer = 0;

    function rouse() {
        keys.readOnly = false;
        clearTimeout(restTimer);
        if (!touch) {
            restTimer = setTimeout(() => {
                keys.readOnly = true;
            }, REST_AFTER_MS);
        }
    }

    // Blinking starts again at each key, as at a terminal, and stops after
    // a while.
    function wake() {
        cursor.classList.toggle("again");
        following = true;
        rouse();
    }

    // The end of a turn: the text onto the screen, the newest line in view.
    function turnDone() {
        flush();
        speak();
        keys.setAttribute("aria-label", running ? lineShown().trim() : ENDED_NAME);
        reveal();
    }

    function stop() {
        running = false;
        screen.classList.add("ended");
        notice.textContent = "The program has ended. Press Enter or the button to run it again.";
        again.hidden = false;
        copy.hidden = report === "";
    }

    // What the dialogue has collected: standard output, and its messages
    // (the console program's standard error) in a colour of their own.
    function takeOutput() {
        const length = dialogue.web_output_length();
        const count = dialogue.web_run_count();
        const buffer = dialogue.memory.buffer;
        const bytes = new Uint8Array(buffer, dialogue.web_output_text(), length);
        const runs = new Uint32Array(buffer, dialogue.web_runs(), 2 * count);
        const text = decoder.decode(bytes);
        const ascii = text.length === length; // then a byte's offset is a character's
        let start = 0;
        let stdout = "";
        for (let i = 0; i < count; ++i) {
            const end = runs[2 * i];
            const run = ascii ? text.slice(start, end) : decoder.decode(bytes.subarray(start, end));
            const isMessage = runs[2 * i + 1] === 1;
            show(run, isMessage ? "message" : "");
            said.push(run);
            if (!isMessage) {
                stdout += run;
            }
            start = end;
        }
        if (said.length > 4 * SPOKEN_LINES) {
            said = said.slice(-2 * SPOKEN_LINES);
        }
        if (dialogue.web_ended()) {
            if (dialogue.web_report_printed()) {
                // The heading and the seven figures end the report's turn.
                report = stdout.split("\n").slice(-9).join("\n");
            }
            stop();
        }
    }

    // Bytes as typed or pasted, through the terminal's line discipline,
    // a buffer at a time; what follows the end of the dialogue is not
    // handed over.
    function type(text) {
        const bytes = encoder.encode(text);
        const capacity = dialogue.web_input_capacity();
        for (let at = 0; at < bytes.length && running;) {
            const part = bytes.subarray(at, Math.min(bytes.length, at + capacity));
            new Uint8Array(dialogue.memory.buffer, dialogue.web_input_buffer(), part.length)
                .set(part);
            at += dialogue.web_type(part.length);
            takeOutput();
        }
    }

    // The line as typed, echoed for good and handed over: with its line end
    // at Enter, as it stands at Ctrl-D.
    function enterLine(lineEnd) {
        const line = keys.value;
        keys.value = "";
        typed.textContent = "";
        show(line + lineEnd, "");
        type(line + lineEnd);
        if (lineEnd === "" && running) {
            dialogue.web_end_line();
            takeOutput();
        }
        turnDone();
    }

    function endInput() {
        dialogue.web_end_line();
        takeOutput();
        turnDone();
    }

    // One dialogue per run, as at each start of the program, below what
    // the last run left on the screen.
    function start(first) {
        if (lineShown() !== "") {
            show("\n", "");
        }
        screen.classList.remove("ended");
        notice.textContent = "";
        again.hidden = true;
        copy.hidden = true;
        keys.value = "";
        typed.textContent = "";
        report = "";
        running = true;
        dialogue.web_start();
        takeOutput();
        // At the first start, the field's autofocus gives it the focus
        // when the page is first drawn, without an extra layout before.
        if (!first) {
            keys.focus({ preventScroll: true });
        }
        wake();
        turnDone();
    }

    // Enter ends the line, and so do Ctrl-J (a line feed) and Ctrl-M (a
    // carriage return), as at a terminal.
    function endsLine(event) {
        const ctrlOnly = event.ctrlKey && !event.altKey && !event.metaKey;
        return event.key === "Enter" ||
            (ctrlOnly && (event.key.toLowerCase() === "j" || event.key.toLowerCase() === "m"));
    }

    function onKeyInField(event) {
        const ctrlOnly = event.ctrlKey && !event.altKey && !event.metaKey;
        if ((ctrlOnly || event.metaKey) && event.key.toLowerCase() === "a") {
            // Select the screen, to copy it.
            event.preventDefault();
            keys.blur();
            window.getSelection().selectAllChildren(screen);
            return;
        }
        if (!running) {
            if (endsLine(event)) {
                event.preventDefault();
                start(false);
            }
            return;
        }
        if (endsLine(event)) {
            event.preventDefault();
            wake();
            enterLine("\n");
        } else if (ctrlOnly && event.key.toLowerCase() === "d") {
            event.preventDefault();
            wake();
            if (keys.value === "") {
                endInput();
            } else {
                enterLine("");
            }
        } else if (KEYS_THAT_MOVE.includes(event.key)) {
            event.preventDefault(); // a line is edited at its end only
        }
    }

    document.addEventListener("keydown", (event) => {
        if (event.target === keys) {
            rouse();
        }
        if (event.isComposing || event.keyCode === 229 || dialogue === null) {
            return; // an input method is composing: nothing is typed yet
        }
        if (event.target === keys) {
            onKeyInField(event);
            return;
        }
        // Keys typed with nothing focused (after Tab, or once the screen
        // has been selected) go to the answer again. Buttons keep theirs.
        const typing = event.key.length === 1 || event.key === "Enter" || event.key === "Backspace";
        if (event.target !== document.body || !typing ||
            event.ctrlKey || event.altKey || event.metaKey) {
            return;
        }
        keys.focus({ preventScroll: true });
        if (event.key.length === 1) {
            event.preventDefault();
            keys.value += event.key;
            onInput();
        } else if (event.key === "Backspace") {
            event.preventDefault();
            keys.value = Array.from(keys.value).slice(0, -1).join("");
            onInput();
        } else {
            onKeyInField(event);
        }
    });

    function onInput() {
        if (!running) {
            keys.value = "";
            return;
        }
        const line = keys.value.replace(/[\r\n]/g, "");
        if (line !== keys.value) {
            keys.value = line;
        }
        typed.textContent = line;
        wake();
        reveal();
    }

    keys.addEventListener("input", onInput);

    // A paste hands over each line it completes. A terminal echoes all of
    // it at once, and the program then reads it a line at a time; what
    // follows the last line end stays typed. A paste goes where typed keys
    // go: to the answer, wherever the focus is (after Tab, or once text of
    // the screen has been selected), but for the buttons'.
    document.addEventListener("paste", (event) => {
        if (dialogue === null || (event.target !== keys && event.target.closest("button"))) {
            return;
        }
        event.preventDefault();
        if (event.target !== keys) {
            keys.focus({ preventScroll: true });
        }
        if (!running) {
            return;
        }
        const text = (keys.value + event.clipboardData.getData("text")).replace(/\r\n?/g, "\n");
        const last = text.lastIndexOf("\n");
        const complete = text.slice(0, last + 1);
        const rest = text.slice(last + 1);
        keys.value = "";
        typed.textContent = "";
        wake();
        show(complete, "");
        type(complete);
        if (running) {
            keys.value = rest;
            typed.textContent = rest;
        }
        turnDone();
    });

    keys.addEventListener("focus", () => {
        screen.classList.add("focused");
        wake();
    });
    keys.addEventListener("blur", () => screen.classList.remove("focused"));

    // A click anywhere but on a button gives the keys back; a drag, or a
    // double click on a word, keeps what it has selected.
    let pressedAt = null;
    let restartedAt = -Infinity;

    document.addEventListener("mousedown", (event) => {
        pressedAt = [event.clientX, event.clientY];
        // The second click of a double click on Run again lands where the
        // button was: it neither selects nor takes the focus away.
        if (event.detail > 1 && event.timeStamp - restartedAt < 1000) {
            event.preventDefault();
        }
    });

    document.addEventListener("click", (event) => {
        if (dialogue === null || event.target.closest("button") !== null) {
            return;
        }
        const moved = pressedAt !== null && Math.hypot(event.clientX - pressedAt[0],
            event.clientY - pressedAt[1]) > 3;
        const selected = !window.getSelection().isCollapsed;
        if (selected && (moved || event.detail > 1)) {
            return;
        }
        keys.focus({ preventScroll: true });
    });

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

    // Copies of a selection are the screen's text as it stands, line ends
    // and all.
    document.addEventListener("copy", (event) => {
        const selection = window.getSelection();
        if (selection.isCollapsed || !screen.contains(selection.anchorNode)) {
            return;
        }
        let text = "";
        for (let i = 0; i < selection.rangeCount; ++i) {
            text += selection.getRangeAt(i).cloneContents().textContent;
        }
        event.clipboardData.setData("text/plain", text);
        event.preventDefault();
    });

    again.addEventListener("click", (event) => {
        if (!running) {
            restartedAt = event.timeStamp;
            start(false);
        } else {
            keys.focus({ preventScroll: true });
        }
    });

    copy.addEventListener("click", () => {
        const copied = report;
        const done = () => {
            notice.textContent = "The report is on the clipboard.";
        };
        const failed = () => {
            notice.textContent = "The browser would not let the page use the clipboard:" +
                " select the report and copy it.";
        };
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(copied).then(done, failed);
        } else {
            failed();
        }
    });

    function decodeBase64(text) {
        if (typeof Uint8Array.fromBase64 === "function") {
            return Uint8Array.fromBase64(text);
        }
        const binary = atob(text);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i) {
            bytes[i] = binary.charCodeAt(i);
        }
        return bytes;
    }

    // Served from http(s), the page can be installed and keeps its files
    // for when the network is off; from the file system it needs neither.
    function offerOffline() {
        if (!/^https?:$/.test(location.protocol) || !("serviceWorker" in navigator)) {
            return;
        }
        const manifest = document.createElement("link");
        manifest.rel = "manifest";
        manifest.href = "vesprandel.webmanifest";
        document.head.append(manifest);
        navigator.serviceWorker.register("service-worker.js").catch(() => {});
    }

    function load() {
        if (typeof WebAssembly !== "object") {
            notice.textContent = "This page needs a browser that runs WebAssembly.";
            return;
        }
        const imports = {
            wasi_snapshot_preview1: {
                proc_exit() {
                    throw new Error("the dialogue stopped");
                },
            },
        };
        try {
            // The module is small: compiled at once, it shows the first
            // prompt sooner than compiled in the background.
            const module = new WebAssembly.Module(decodeBase64(VESPRANDEL_WASM));
            dialogue = new WebAssembly.Instance(module, imports).exports;
            dialogue._initialize();
        } catch (error) {
            dialogue = null;
            notice.textContent = "The program could not start: " + error.message;
            return;
        }
        notice.textContent = "";
        start(true);
        if (document.readyState === "complete") {
            offerOffline();
        } else {
            window.addEventListener("load", offerOffline);
        }
    }

    load();
})();
