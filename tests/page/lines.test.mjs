// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The page's bookkeeping of text, without a browser.
import assert from "node:assert/strict";
import test from "node:test";

import * as lines from "../../web/lines.js";

// A small generator of its own, so that a failure can be run again.
function random(seed) {
    let state = seed >>> 0;
    return (below) => {
        state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
        return state % below;
    };
}

// Pieces of text of a few lines or none, from a few characters.
function randomPieces(next, count) {
    const pieces = [];
    for (let i = 0; i < count; ++i) {
        let text = "";
        for (let n = next(5); n > 0; --n) {
            text += "ab\n "[next(4)];
        }
        pieces.push(text);
    }
    return pieces;
}

test("the newest lines a screen keeps start after the limit-th line end from the end", () => {
    const table = [
        // pieces, limit, where the kept text starts
        [["a\nb\n"], 3, null],
        [["a\nb\nc"], 2, [0, 2]],
        [["a\n", "b\n", "c"], 2, [0, 2]],
        [["x\n", "", "y\nz\n"], 2, [2, 2]],
        [["one\ntwo\n", "three"], 1, [0, 8]],
        [["\n\n\n"], 3, [0, 1]],
        [[], 1, null],
    ];
    for (const [texts, limit, start] of table) {
        const pieces = texts.map((text) => [text, false]);
        assert.deepEqual(lines.newestLinesStart(pieces, limit), start, JSON.stringify(texts));
    }
    // Against the plainest reading: the joined text after its limit-th
    // line end from the end.
    const next = random(7);
    for (let round = 0; round < 500; ++round) {
        const texts = randomPieces(next, next(12));
        const limit = 1 + next(6);
        const whole = texts.join("");
        const ends = [...whole.matchAll(/\n/g)].map((match) => match.index);
        const start = lines.newestLinesStart(texts.map((text) => [text, true]), limit);
        if (ends.length < limit) {
            assert.equal(start, null, JSON.stringify(texts));
            continue;
        }
        assert.notEqual(start, null, JSON.stringify(texts));
        const kept = texts[start[0]].slice(start[1]) + texts.slice(start[0] + 1).join("");
        assert.equal(kept, whole.slice(ends[ends.length - limit] + 1), JSON.stringify(texts));
    }
});

test("a screen reader is given the newest lines of a turn and the question, whatever is kept", () => {
    const typo = "How many apartments:\"abc\" is not a number.\n";
    // 40 typos: the message and the question again are two pieces.
    const said = ["\"abc\" is not a number.\n"];
    for (let i = 1; i < 40; ++i) {
        said.push("How many apartments:", "\"abc\" is not a number.\n");
    }
    said.push("How many apartments:");
    assert.equal(lines.spokenText(said, 30), (typo.repeat(30) + "How many apartments:"));
    assert.equal(lines.spokenText(["\n", "  ", "\n"], 30), "");
    // What is kept of many pieces gives what all of them would, and is few.
    const next = random(11);
    for (let round = 0; round < 300; ++round) {
        const pieces = randomPieces(next, next(400));
        const limit = 1 + next(40);
        const kept = lines.keptSaid(pieces, limit);
        assert.equal(lines.spokenText(kept, limit), lines.spokenText(pieces, limit),
            JSON.stringify(pieces));
        assert.deepEqual(kept, pieces.slice(pieces.length - kept.length));
    }
    const many = [];
    for (let i = 0; i < 100000; ++i) {
        many.push("How many apartments:", "\"abc\" is not a number.\n");
    }
    assert.ok(lines.keptSaid(many, 30).length <= 2 * 30 + 1, "a long paste keeps little");
});

test("a paste hands over the lines it completes, its line ends as a terminal reads them", () => {
    const table = [
        // typed already, pasted, handed over, left typed
        ["", "10\n3\n", "10\n3\n", ""],
        ["", "10\r\n3\r\n", "10\n3\n", ""],
        ["", "10\r3", "10\n", "3"],
        ["1", "0\n3", "10\n", "3"],
        ["12", "", "", "12"],
        ["", "abc", "", "abc"],
        ["", "\r\n\r\n", "\n\n", ""],
        ["", "a\r\r\nb", "a\n\n", "b"],
    ];
    for (const [typed, pasted, complete, rest] of table) {
        assert.deepEqual(lines.pasteParts(typed, pasted), { complete, rest },
            JSON.stringify([typed, pasted]));
    }
    assert.equal(lines.typedLine("1\r\n0\n"), "10");
    // A character is a code point: Backspace erases an accented letter or
    // an emoji whole.
    for (const [line, left] of [["10", "1"], ["1é", "1"], ["1😀", "1"], ["", ""]]) {
        assert.equal(lines.erased(line), left, line);
    }
});

test("the keys a terminal gives a meaning", () => {
    const key = (name, modifiers = {}) => ({
        key: name, ctrlKey: false, altKey: false, metaKey: false, shiftKey: false,
        isComposing: false, keyCode: 0, ...modifiers,
    });
    const ctrl = { ctrlKey: true };
    // key, ends the line, ends the input, selects all, moves the caret,
    // types into the line, composing
    const table = [
        [key("Enter"), true, false, false, false, true, false],
        [key("j", ctrl), true, false, false, false, false, false],
        [key("J", { ctrlKey: true, shiftKey: true }), true, false, false, false, false, false],
        [key("m", ctrl), true, false, false, false, false, false],
        [key("j", { ctrlKey: true, altKey: true }), false, false, false, false, false, false],
        [key("j"), false, false, false, false, true, false],
        [key("d", ctrl), false, true, false, false, false, false],
        [key("d", { ctrlKey: true, altKey: true }), false, false, false, false, false, false],
        [key("a", ctrl), false, false, true, false, false, false],
        [key("A", { ctrlKey: true, shiftKey: true }), false, false, true, false, false, false],
        [key("a", { metaKey: true }), false, false, true, false, false, false],
        [key("Home"), false, false, false, true, false, false],
        [key("ArrowUp"), false, false, false, true, false, false],
        [key("PageUp"), false, false, false, true, false, false],
        [key("Backspace"), false, false, false, false, true, false],
        [key("h", ctrl), false, false, false, false, false, false],
        [key("Enter", { keyCode: 229 }), true, false, false, false, true, true],
        [key("Process", { isComposing: true }), false, false, false, false, false, true],
    ];
    for (const [event, ends, endsInput, selects, moves, types, composing] of table) {
        const name = JSON.stringify(event);
        assert.equal(lines.endsLine(event), ends, name);
        assert.equal(lines.endsInput(event), endsInput, name);
        assert.equal(lines.selectsAll(event), selects, name);
        assert.equal(lines.movesCaret(event), moves, name);
        assert.equal(lines.typesIntoLine(event), types, name);
        assert.equal(lines.composing(event), composing, name);
    }
});

test("the keys that scroll the scrollback, as at a terminal", () => {
    const key = (name, modifiers = {}) => ({
        key: name, ctrlKey: false, altKey: false, metaKey: false, shiftKey: false, ...modifiers,
    });
    const table = [
        [key("PageUp"), "page up"],
        [key("PageUp", { shiftKey: true }), "page up"],
        [key("PageDown"), "page down"],
        [key("PageDown", { shiftKey: true }), "page down"],
        [key("Home", { ctrlKey: true }), "oldest"],
        [key("End", { ctrlKey: true }), "newest"],
        // the browser's own: Ctrl-Page Up changes tabs; the rest select
        [key("PageUp", { ctrlKey: true }), null],
        [key("PageDown", { altKey: true }), null],
        [key("Home"), null],
        [key("End"), null],
        [key("End", { ctrlKey: true, shiftKey: true }), null],
        [key("ArrowUp"), null],
    ];
    for (const [event, scrolls] of table) {
        assert.equal(lines.scrollsBack(event), scrolls, JSON.stringify(event));
    }
});
