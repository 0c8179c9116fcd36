// The focus and the resting cursor: which element has the keys, a click
// anywhere (but on a button, or after a drag that selects) giving them
// back to the answer, and the cursor that blinks after a key and then
// rests.
const focusAndCursor = (function () {
    const keys = document.getElementById("keys");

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

    // A key: blinking starts again, as at a terminal, and stops after a
    // while.
    function wake() {
        terminalScreen.wake();
        rouse();
    }

    function giveKeys() {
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

    // A click anywhere but on a button gives the keys back; a drag, or a
    // double click on a word, keeps what it has selected.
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

    document.addEventListener("click", (event) => {
        if (!session.started() || event.target.closest("button") !== null) {
            return;
        }
        const moved = pressedAt !== null && Math.hypot(event.clientX - pressedAt[0],
            event.clientY - pressedAt[1]) > DRAG_PX;
        const selected = !window.getSelection().isCollapsed;
        if (selected && (moved || event.detail > 1)) {
            return;
        }
        giveKeys();
    });

    return {
        rouse,
        giveKeys,
        wake,
        // Run again was pressed, at this event's time.
        restarted(timeStamp) {
            restartedAt = timeStamp;
        },
    };
})();
