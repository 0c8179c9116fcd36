// Selection and copy: a copy of the screen's text as it stands, line ends
// and all; the screen selected whole (Ctrl-A); and Copy report, which
// puts the last report on the clipboard.
import * as terminalScreen from "./screen.js";
import * as session from "./session.js";

const keys = document.getElementById("keys");
const copy = document.getElementById("copy");

document.addEventListener("copy", (event) => {
    const selection = window.getSelection();
    if (selection.isCollapsed || !terminalScreen.contains(selection.anchorNode)) {
        return;
    }
    let text = "";
    for (let i = 0; i < selection.rangeCount; ++i) {
        text += selection.getRangeAt(i).cloneContents().textContent;
    }
    event.clipboardData.setData("text/plain", text);
    event.preventDefault();
});

copy.addEventListener("click", () => {
    const copied = session.report();
    const done = () => {
        session.notify("The report is on the clipboard.");
    };
    const failed = () => {
        session.notify("The browser would not let the page use the clipboard:" +
            " select the report and copy it.");
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(copied).then(done, failed);
    } else {
        failed();
    }
});

// The keys elsewhere, and the screen selected, to copy it.
export function selectScreen() {
    keys.blur();
    terminalScreen.selectAll();
}
