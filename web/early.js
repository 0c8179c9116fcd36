// Keys typed before the page's script has run: on a slow link or a slow
// phone the first screen and the field are there well before it, and
// people type. Each key is echoed at once, as a terminal echoes keys typed
// ahead of the program, and each line that Enter ends is kept for the
// script, which takes the echo away and types the lines again (keys.js).
// A classic script of its own, read right after the field, so that it
// runs before the rest of the page has come.
(function () {
    const keys = document.getElementById("keys");
    const cursor = document.querySelector("#screen .cursor");
    if (keys === null || cursor === null) {
        return;
    }
    const early = { lines: [], taken: false };
    const echo = document.createElement("span");
    echo.className = "typed-early"; // screen.js takes it away
    cursor.before(echo);
    const show = () => {
        echo.textContent = early.lines.join("") + keys.value;
    };
    keys.addEventListener("keydown", (event) => {
        if (early.taken || event.isComposing || event.key !== "Enter") {
            return;
        }
        event.preventDefault();
        early.lines.push(keys.value + "\n");
        keys.value = "";
        show();
    });
    keys.addEventListener("input", () => {
        if (!early.taken) {
            show();
        }
    });
    window.vesprandelEarly = early;
})();
