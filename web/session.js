// A run of the program at a time: the dialogue's module, whether it is
// running, its last report, and the notice and buttons around the screen.
// It hands the dialogue what the line discipline has made of the keys, and
// the screen what the dialogue says back.
const session = (function () {
    const ENDED_NAME = "The program has ended: Enter runs it again";

    const keys = document.getElementById("keys");
    const notice = document.getElementById("notice");
    const again = document.getElementById("again");
    const copy = document.getElementById("copy");
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();

    let dialogue = null; // the module's exports
    let running = false;
    let report = ""; // the last report, as shown

    function stop() {
        running = false;
        terminalScreen.ended();
        notice.textContent = "The program has ended. Press Enter or the button to run it again.";
        again.hidden = false;
        copy.hidden = report === "";
    }

    // What the dialogue said, onto the screen; and the end of the run, if
    // it has ended.
    function take(runs) {
        terminalScreen.showRuns(runs);
        if (dialogue.web_ended()) {
            if (dialogue.web_report_printed()) {
                report = takeReport(dialogue, decoder);
            }
            stop();
        }
    }

    // The end of a turn: the text onto the screen, the field named by the
    // question it answers.
    function turnDone() {
        terminalScreen.turnDone();
        keys.setAttribute("aria-label", running ? terminalScreen.lineShown().trim() : ENDED_NAME);
    }

    // One dialogue per run, as at each start of the program, below what
    // the last run left on the screen.
    function start(first) {
        terminalScreen.newRun();
        notice.textContent = "";
        again.hidden = true;
        copy.hidden = true;
        lineDiscipline.clear();
        report = "";
        running = true;
        take(startRun(dialogue, decoder));
        // At the first start, the field's autofocus gives it the focus
        // when the page is first drawn, without an extra layout before.
        if (!first) {
            focusAndCursor.giveKeys();
        }
        focusAndCursor.wake();
        turnDone();
    }

    again.addEventListener("click", (event) => {
        if (!running) {
            focusAndCursor.restarted(event.timeStamp);
            start(false);
        } else {
            focusAndCursor.giveKeys();
        }
    });

    return {
        // The first run, once the module has started.
        begin(module) {
            dialogue = module;
            notice.textContent = "";
            start(true);
        },
        again() {
            start(false);
        },
        started() {
            return dialogue !== null;
        },
        running() {
            return running;
        },
        report() {
            return report;
        },
        notify(text) {
            notice.textContent = text;
        },
        // Text for the dialogue, as the line discipline hands it over,
        // with the end of the input after it if asked and still running.
        hand(text, thenEnd) {
            take(typeBytes(dialogue, encoder.encode(text), decoder));
            if (thenEnd && running) {
                take(endInput(dialogue, decoder));
            }
        },
        // The end of the input, at once.
        end() {
            take(endInput(dialogue, decoder));
        },
        turnDone,
    };
})();
