// The page around the dialogue. The dialogue itself, the console program's
// very one, runs in WebAssembly; this script only does what a terminal in
// its ordinary line mode does: it echoes what is typed, lets Backspace edit
// the line, hands the line over at Enter (or as it stands at Ctrl-D), and
// shows what the dialogue hands back.
"use strict";

(function () {
    // A terminal keeps at most this many characters of a line.
    const LINE_LIMIT = 4095;
    const KEYS_THAT_MOVE = ["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End"];

    const screen = document.getElementById("screen");
    const keys = document.getElementById("keys");
    const notice = document.getElementById("notice");
    const again = document.getElementById("again");
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();

    let dialogue = null; // the module's exports
    let typed = null; // the echo of the line not yet handed over
    let cursor = null;
    let running = false;

    function clearScreen() {
        screen.textContent = "";
        typed = document.createElement("span");
        cursor = document.createElement("span");
        cursor.className = "cursor";
        cursor.setAttribute("aria-hidden", "true");
        screen.append(typed, cursor);
    }

    // Text on the screen, before the line being typed.
    function put(text, className) {
        if (text === "") {
            return;
        }
        let node = document.createTextNode(text);
        if (className) {
            const span = document.createElement("span");
            span.className = className;
            span.append(node);
            node = span;
        }
        screen.insertBefore(node, typed);
    }

    function showCursor() {
        cursor.scrollIntoView({ block: "nearest" });
    }

    function stop() {
        running = false;
        screen.classList.add("ended");
        notice.textContent = "The program has ended. Press Enter or the button to run it again.";
        again.hidden = false;
    }

    // What the dialogue hands back: standard output, and its messages (the
    // console program's standard error) in a colour of their own.
    function showOutput() {
        const memory = new Uint8Array(dialogue.memory.buffer);
        const count = dialogue.web_output_count();
        for (let i = 0; i < count; ++i) {
            const start = dialogue.web_output_text(i);
            const text = decoder.decode(memory.subarray(start, start + dialogue.web_output_length(i)));
            put(text, dialogue.web_output_is_message(i) ? "message" : "");
        }
        if (dialogue.web_ended()) {
            stop();
        }
        showCursor();
    }

    function handOver(text) {
        const bytes = encoder.encode(text);
        new Uint8Array(dialogue.memory.buffer, dialogue.web_input_buffer(), bytes.length).set(bytes);
        dialogue.web_feed(bytes.length);
        showOutput();
    }

    // The line as typed, echoed for good and handed over: with its line end
    // at Enter, without one at Ctrl-D.
    function enterLine(lineEnd) {
        const line = keys.value;
        keys.value = "";
        typed.textContent = "";
        put(line + lineEnd);
        handOver(line + lineEnd);
    }

    function endInput() {
        dialogue.web_end_input();
        showOutput();
    }

    // One dialogue per run, as at each start of the program.
    function start() {
        clearScreen();
        screen.classList.remove("ended");
        notice.textContent = "";
        again.hidden = true;
        keys.value = "";
        running = true;
        dialogue.web_start();
        showOutput();
        keys.focus();
    }

    keys.addEventListener("keydown", (event) => {
        if (event.isComposing) {
            return;
        }
        if (!running) {
            if (event.key === "Enter") {
                event.preventDefault();
                start();
            }
            return;
        }
        if (event.key === "Enter") {
            event.preventDefault();
            enterLine("\n");
        } else if (event.ctrlKey && !event.altKey && event.key.toLowerCase() === "d") {
            event.preventDefault();
            if (keys.value === "") {
                endInput();
            } else {
                enterLine("");
            }
        } else if (KEYS_THAT_MOVE.includes(event.key)) {
            event.preventDefault(); // a line is edited at its end only
        }
    });

    keys.addEventListener("input", () => {
        if (!running) {
            keys.value = "";
            return;
        }
        const line = keys.value.replace(/[\r\n]/g, "").slice(0, LINE_LIMIT);
        if (line !== keys.value) {
            keys.value = line;
        }
        typed.textContent = line;
        showCursor();
    });

    // A paste hands over each line it completes. A terminal echoes all of
    // it at once, and the program then reads it a line at a time; what
    // follows the last line end stays typed.
    keys.addEventListener("paste", (event) => {
        event.preventDefault();
        if (!running) {
            return;
        }
        const lines = (keys.value + event.clipboardData.getData("text")).split(/\r\n|\r|\n/);
        const rest = lines.pop().slice(0, LINE_LIMIT);
        const complete = lines.map((line) => line.slice(0, LINE_LIMIT) + "\n");
        keys.value = "";
        typed.textContent = "";
        put(complete.join(""));
        for (const line of complete) {
            if (!running) {
                return;
            }
            handOver(line);
        }
        keys.value = rest;
        typed.textContent = rest;
        showCursor();
    });

    screen.addEventListener("click", () => keys.focus());
    again.addEventListener("click", start);

    function load() {
        if (typeof WebAssembly !== "object" || typeof VESPRANDEL_WASM !== "string") {
            notice.textContent = "This page needs a browser that runs WebAssembly.";
            return;
        }
        const bytes = Uint8Array.from(atob(VESPRANDEL_WASM), (c) => c.charCodeAt(0));
        const imports = {
            wasi_snapshot_preview1: {
                proc_exit() {
                    throw new Error("the dialogue stopped");
                },
            },
        };
        WebAssembly.instantiate(bytes, imports)
            .then(({ instance }) => {
                dialogue = instance.exports;
                dialogue._initialize();
                start();
            })
            .catch((error) => {
                notice.textContent = "The program could not start: " + error.message;
            });
    }

    load();
})();
