// The focus and the resting cursor: which element has the keys, whether a
// click gives them back to the answer (not after a drag that selects), and
// the cursor that blinks after a key and then rests.
import * as terminalScreen from "./screen.js";

const keys = document.getElementById("keys");

// A focused field's own caret blinks unseen, and each blink costs the
// page a frame. So once the cursor has stopped blinking, the field is
// made read-only (which stills the caret in Chromium) and of no size
// (in WebKit, whose caret blinks in a read-only field too) until the next
// key, which makes it editable again before it is typed; not with a touch
// screen, whose keyboard would close.
const REST_AFTER_MS = 10000; // as long as the cursor blinks
const touch = window.matchMedia("(any-pointer: coarse)").matches;
let restTimer = 0;

export function rouse() {
    keys.readOnly = false;
    keys.classList.remove("resting");
    clearTimeout(restTimer);
    if (!touch) {
        restTimer = setTimeout(() => {
            keys.readOnly = true;
            keys.classList.add("resting");
        }, REST_AFTER_MS);
    }
}

// A key: blinking starts again, as at a terminal, and stops after a
// while.
export function wake() {
    terminalScreen.wake();
    rouse();
}

export function giveKeys() {
    keys.focus({ preventScroll: true });
}

// The focus alone, which an engine may give the field again when its
// window is resized or brought back (WebKit does), leaves a reader who
// has scrolled up where they read: only a key brings the newest line.
keys.addEventListener("focus", () => {
    terminalScreen.focused(true);
    terminalScreen.blink();
    rouse();
});
keys.addEventListener("blur", () => terminalScreen.focused(false));
// The field may have had the focus before this script ran (its autofocus,
// when the script comes late or the machine is busy): its focus event has
// gone by, and the screen shows the focus from the start all the same.
if (document.activeElement === keys && document.hasFocus()) {
    terminalScreen.focused(true);
}

// A click anywhere but on a button gives the keys back (keys.js); a drag,
// or a double click on a word, keeps what it has selected.
const DRAG_PX = 3;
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

// A click (not on a button) keeps what a drag, or a double click on a word,
// has selected.
export function keepsSelection(click) {
    const moved = pressedAt !== null && Math.hypot(click.clientX - pressedAt[0],
        click.clientY - pressedAt[1]) > DRAG_PX;
    return !window.getSelection().isCollapsed && (moved || click.detail > 1);
}

// Run again was pressed, at this event's time.
export function restarted(timeStamp) {
    restartedAt = timeStamp;
}
