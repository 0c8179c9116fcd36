// The view of the screen: following its newest line, unless the user has
// scrolled up to read, as at a terminal; keeping the line read in its place
// while blocks of lines are laid out late or the window is resized; the
// keys that scroll the scrollback. Nothing else scrolls the page.
const screen = document.getElementById("screen");

// A page up or down scrolls by this much of the view, keeping a few lines
// of the last in view, as the engines' own Page Up does.
const PAGE_STEP = 0.875;

// Whether the screen follows its newest line: unless the user has
// scrolled up to read, as at a terminal.
let following = true;

// What scrolls: the page, which the screen is in.
function scrolled() {
    return document.scrollingElement || document.documentElement;
}

// Where the page itself last scrolled to, and how tall the page was then.
let revealedTop = -1;
let revealedHeight = -1;

function scrollTo(top) {
    const page = scrolled();
    page.scrollTop = top;
    revealedTop = page.scrollTop;
    revealedHeight = page.scrollHeight;
}

function toBottom() {
    scrollTo(scrolled().scrollHeight);
}

// A block of lines is laid out once it comes near the view: till then the
// style sheet lets the engine skip it, so that a long paste lays out the
// lines in view and not its 10,000. Laid out here, in a task of its own,
// rather than by the engine as it draws a frame, so that the newest line,
// or the line read, is back in its place (below) before a frame shows it
// moved.
const nearView = typeof IntersectionObserver !== "function" ? null :
    new IntersectionObserver((entries) => {
        if (following && scrolledUntold()) {
            scrolledByUser(); // before the blocks below move any line
        }
        for (const entry of entries) {
            if (entry.isIntersecting) {
                entry.target.classList.add("laid");
                nearView.unobserve(entry.target);
            }
        }
        settle();
    }, { rootMargin: "100% 0px" });

// A block laid out late (above) may turn out taller or shorter than it was
// reckoned: a long paste's blocks of long lines, say. Where the engine does
// not itself keep what the user reads in its place (WebKit has no scroll
// anchoring), the page does: the line at the bottom of the view, above any
// block that comes into view as the user scrolls up or down, and where it
// was on the page (not in the view, which a scroll of the user's, not yet
// told, may have moved).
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

// The line read, moved back by as much as a change above it moved it on
// the page; a line to keep from now on.
function keepAnchor() {
    if (!following && anchor !== null && anchor.isConnected) {
        const moved = topOnPage(anchor) - anchorTop;
        if (moved !== 0) {
            scrollTo(scrolled().scrollTop + moved);
        }
    }
    noteAnchor();
}

// A window made shorter (or a phone turned) keeps the newest line in view,
// as a terminal keeps its bottom line, unless the user has scrolled up to
// read: then a window made narrower or wider, which wraps every line anew,
// keeps the line in the middle of the view where it was in the view. The
// engines' own scroll anchoring does not always (Chromium's moved it by
// about a block, made 600 px wide) or is not there (WebKit).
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

// The newest line in view while the screen follows it, and otherwise the
// line read where it was: at once, before the scroll that the engine may
// have made of a shorter page arrives, which is not the user's.
function settle() {
    if (following) {
        toBottom();
    } else {
        keepAnchor();
        noteRead(); // now that the lines in view may be laid out
    }
}

// Once a frame at most, when the page is laid out anyway: reading its
// height at once would lay it out an extra time.
let revealing = false;

export function reveal() {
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

window.addEventListener("resize", () => {
    reveal();
    if (!following && read?.isConnected && screen.getBoundingClientRect().width !== readWidth) {
        const moved = read.getBoundingClientRect().top - readTop;
        if (moved !== 0) {
            scrollTo(scrolled().scrollTop + moved);
        }
        noteAnchor();
    }
    noteRead();
});

// Only a scroll of the user's decides whether the screen follows: one of
// the page's own may arrive after more text has come. A block laid out as
// the user scrolled to it may have moved the line read already.
function scrolledByUser() {
    const page = scrolled();
    following = page.scrollTop + page.clientHeight >= page.scrollHeight - 2;
    keepAnchor();
    noteRead();
}

window.addEventListener("scroll", () => {
    if (scrolled().scrollTop !== revealedTop) {
        scrolledByUser();
    }
}, { passive: true });

// A scroll the page has not been told of yet: its event comes with the next
// frame, and a block laid out before then would follow the newest line back
// over it. The engine's own scrolls (anchoring, clamping to a shorter page)
// come of a page whose height has changed; a scroll by script (a key of the
// scrollback's, say) or by finding text leaves the height as it was.
function scrolledUntold() {
    const page = scrolled();
    return page.scrollTop !== revealedTop && page.scrollHeight === revealedHeight;
}

// A new block of lines, laid out once it comes near the view.
export function watchBlock(block) {
    nearView?.observe(block);
}

export function forgetBlock(block) {
    nearView?.unobserve(block);
}

export function forgetBlocks() {
    nearView?.disconnect();
}

// A key: the screen follows the newest line again.
export function follow() {
    following = true;
}

// A key of the scrollback's (scrollsBack in lines.js): a page up or down,
// the oldest line or the newest. Only a scroll to the bottom follows the
// newest line again (the scroll's own event says so), or a typed key.
export function scrollBack(how) {
    const page = scrolled();
    const step = Math.round(page.clientHeight * PAGE_STEP);
    if (how === "page up") {
        page.scrollTop -= step;
    } else if (how === "page down") {
        page.scrollTop += step;
    } else {
        page.scrollTop = how === "oldest" ? 0 : page.scrollHeight;
    }
}
