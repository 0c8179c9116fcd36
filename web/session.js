// A run of the program at a time: the dialogue's module, whether it is
// running, its last report, and the notice and buttons around the screen.
// It hands the dialogue what the line discipline has made of the keys, and
// the screen what the dialogue says back.
import * as focusAndCursor from "./focus.js";
import { endInput, startRun, takeReport, typeBytes } from "./program.js";
import * as terminalScreen from "./screen.js";

const ENDED_NAME = "The program has ended: Enter runs it again";

const keys = document.getElementById("keys");
const notice = document.getElementById("notice");
const againButton = document.getElementById("again");
const copyButton = document.getElementById("copy");
const encoder = new TextEncoder();
const decoder = new TextDecoder();

let dialogue = null; // the module's exports, once compiled
// The first run begins with the page, whose screen the build wrote as the
// dialogue starts; what is handed over before the module is ready waits
// in early, [text, thenEnd] or null for the end of the input, in order.
let isRunning = true;
let early = [];
let lastReport = ""; // the last report, as shown

function stop() {
    isRunning = false;
    terminalScreen.ended();
    notice.textContent = "The program has ended. Press Enter or the button to run it again.";
    againButton.hidden = false;
    copyButton.hidden = lastReport === "";
}

// What the dialogue said, onto the screen; and the end of the run, if
// it has ended.
function take(runs) {
    terminalScreen.showRuns(runs);
    if (dialogue.web_ended()) {
        if (dialogue.web_report_printed()) {
            lastReport = takeReport(dialogue, decoder);
        }
        stop();
    }
}

// The end of a turn: the text onto the screen, the field named by the
// question it answers.
export function turnDone() {
    terminalScreen.turnDone();
    keys.setAttribute("aria-label", isRunning ? terminalScreen.lineShown().trim() : ENDED_NAME);
}

// One dialogue per run, as at each start of the program, below what
// the last run left on the screen.
function start() {
    terminalScreen.newRun();
    notice.textContent = "";
    againButton.hidden = true;
    copyButton.hidden = true;
    clearAnswer();
    lastReport = "";
    isRunning = true;
    take(startRun(dialogue, decoder));
    focusAndCursor.giveKeys();
    focusAndCursor.wake();
    turnDone();
}

againButton.addEventListener("click", (event) => {
    if (!isRunning) {
        focusAndCursor.restarted(event.timeStamp);
        start();
    } else {
        focusAndCursor.giveKeys();
    }
});

// The first run takes keys (the field's autofocus has given it the focus
// and its keys are echoed from the start), though its module may not be
// ready yet: its cursor blinks, and the field is named by its question.
export function open() {
    focusAndCursor.wake();
    turnDone();
}

// The first run's module ready: what it said at its start is what the
// screen shows already; what was handed over before is handed over now.
export function begin(module) {
    dialogue = module;
    terminalScreen.shownAtStart(startRun(dialogue, decoder));
    const handed = early;
    early = [];
    for (const step of handed) {
        if (!isRunning) {
            break;
        }
        if (step === null) {
            end();
        } else {
            hand(...step);
        }
    }
    turnDone();
}

// The module cannot run: the first run ends before it began.
export function fail(text) {
    early = [];
    isRunning = false;
    terminalScreen.blank();
    notice.textContent = text;
}

export function again() {
    start();
}

// Whether the page takes keys: from its start, unless its module cannot
// run.
export function started() {
    return isRunning || dialogue !== null;
}

export function running() {
    return isRunning;
}

export function report() {
    return lastReport;
}

export function notify(text) {
    notice.textContent = text;
}

// Text for the dialogue, as the line discipline hands it over, with the
// end of the input after it if asked and still running.
export function hand(text, thenEnd) {
    if (dialogue === null) {
        early.push([text, thenEnd]);
        return;
    }
    take(typeBytes(dialogue, encoder.encode(text), decoder));
    if (thenEnd && isRunning) {
        take(endInput(dialogue, decoder));
    }
}

// The end of the input, at once.
export function end() {
    if (dialogue === null) {
        early.push(null);
        return;
    }
    take(endInput(dialogue, decoder));
}

// The answer emptied, and its echo.
export function clearAnswer() {
    keys.value = "";
    terminalScreen.clearEcho();
}
