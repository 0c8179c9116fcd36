// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The page's own handling of the dialogue's module, without a browser: the
// module the page embeds, run by the page's functions.
//   VESPRANDEL_WEB_MODULE=vesprandel_web.wasm node --test program.test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import test from "node:test";
import path from "node:path";
import { fileURLToPath } from "node:url";

import * as program from "../../web/program.js";

const TRANSCRIPTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "transcripts");
const BASE64 = fs.readFileSync(process.env.VESPRANDEL_WEB_MODULE).toString("base64");
// The program's texts as the transcripts pin them, so that a change of
// wording is blessed there, not copied here: a typo asked again at a
// terminal (typed abc, 1e39, 10, 3), and the output of 10 and 3.
const read = (name) => fs.readFileSync(path.join(TRANSCRIPTS, name), "utf8");
const TYPED = read("at_a_terminal/typos_asked_again.keys").split("\n");
const SHOWN = read("at_a_terminal/typos_asked_again.screen").split("\n");
const FIRST_PROMPT = SHOWN.find((line) => line.endsWith(TYPED[0])).slice(0, -TYPED[0].length);
const SECOND_PROMPT = SHOWN[SHOWN.indexOf(FIRST_PROMPT + TYPED[2]) + 1].slice(0, -TYPED[3].length);
const TYPO = SHOWN.find((line) => line.startsWith("vesprandel: ")) + "\n";
const TEN_AND_THREE = read("ten_and_three.out");
const REPORT = TEN_AND_THREE.slice(
    TEN_AND_THREE.indexOf(FIRST_PROMPT + SECOND_PROMPT) + (FIRST_PROMPT + SECOND_PROMPT).length);

// A run of the dialogue, from its start: each step bytes handed over as
// a paste would hand them (a string as UTF-8), or null for the end of the
// input. [What it said, as [text, isMessage] runs; the module.]
function run(...steps) {
    const decoder = new TextDecoder();
    const dialogue = program.startModule(BASE64);
    const runs = [...program.startRun(dialogue, decoder)];
    for (const step of steps) {
        if (step === null) {
            runs.push(...program.endInput(dialogue, decoder));
        } else {
            const bytes = typeof step === "string" ? new TextEncoder().encode(step) : step;
            runs.push(...program.typeBytes(dialogue, bytes, decoder));
        }
    }
    return [runs, dialogue];
}

const stdout = (runs) => runs.filter(([, isMessage]) => !isMessage).map(([text]) => text).join("");
const messages = (runs) => runs.filter(([, isMessage]) => isMessage).map(([text]) => text);

test("every transcript's input that gets a report gives the console program's output", () => {
    // At a terminal a typo asks again where a piped program ends: the
    // transcripts that end with a report are the same at both.
    const inputs = fs.readdirSync(TRANSCRIPTS).filter((name) => name.endsWith(".in") &&
        fs.readFileSync(path.join(TRANSCRIPTS, name.replace(/\.in$/, ".status")), "utf8")
            .trim() === "0");
    assert.ok(inputs.length >= 5, inputs.join());
    for (const input of inputs) {
        const bytes = fs.readFileSync(path.join(TRANSCRIPTS, input));
        const expected = fs.readFileSync(path.join(TRANSCRIPTS, input.replace(/\.in$/, ".out")));
        // The input's bytes as they are, and then its end.
        const [runs] = run(new Uint8Array(bytes), null);
        assert.equal(stdout(runs), expected.toString("utf8"), input);
    }
});

test("the report is the heading and the seven figures, and what follows the end is not read", () => {
    // Pasted at once, typed a line at a time, and the last line handed over
    // by Ctrl-D and the input ended by another.
    for (const steps of [["10\n3\nabc\n"], ["10\n", "3\n", "abc\n"], ["10\n", "3", null, null]]) {
        const [runs, dialogue] = run(...steps);
        const name = JSON.stringify(steps);
        assert.ok(dialogue.web_ended(), name);
        assert.equal(dialogue.web_report_printed(), 1, name);
        assert.equal(messages(runs).length, 0, `${name}: the line after the end was read`);
        const report = program.takeReport(dialogue, new TextDecoder());
        assert.equal(report, REPORT, name);
        assert.ok(stdout(runs).endsWith(report), name);
    }
});

test("a paste longer than the module's input buffer reaches it whole, in bytes", () => {
    const dialogue = program.startModule(BASE64);
    const capacity = dialogue.web_input_capacity();
    // Lines of two-byte characters, and lines that straddle the buffer's end.
    for (const [line, count] of [["éééé", 4000], ["abc", Math.ceil(3 * capacity / 4) + 1],
        ["x".repeat(capacity - 1), 3]]) {
        const [runs] = run(`${line}\n`.repeat(count) + "10\n3\n");
        const said = messages(runs);
        const name = `${count} lines of ${line.slice(0, 8)}`;
        assert.equal(said.length, count, name);
        assert.ok(said.every((text) => text.endsWith(TYPO)), `${name}: ${said[0]}`);
        assert.ok(stdout(runs).endsWith(REPORT), name);
    }
});

test("the output's runs are cut at their byte offsets, in text of any characters", () => {
    // A module's output as the page reads it: its text, and where each run
    // ends and whether it is a message.
    const fake = (text, ends) => {
        const bytes = new TextEncoder().encode(text);
        const runsAt = 4 * Math.ceil(bytes.length / 4);
        const memory = { buffer: new ArrayBuffer(runsAt + 8 * ends.length) };
        new Uint8Array(memory.buffer).set(bytes);
        new Uint32Array(memory.buffer, runsAt).set(ends.flat());
        return {
            memory,
            web_output_length: () => bytes.length,
            web_run_count: () => ends.length,
            web_output_text: () => 0,
            web_runs: () => runsAt,
        };
    };
    const table = [
        // text, [byte end, is a message] pairs, the runs
        ["ab:cd\n", [[3, 0], [6, 1]], [["ab:", false], ["cd\n", true]]],
        ["é:ø€\n", [[3, 0], [9, 1]], [["é:", false], ["ø€\n", true]]],
        ["😀\nx", [[4, 1], [6, 0]], [["😀", true], ["\nx", false]]],
        ["", [], []],
    ];
    for (const [text, ends, expected] of table) {
        const dialogue = fake(text, ends);
        const runs = JSON.parse(JSON.stringify(program.takeRuns(dialogue, new TextDecoder())));
        assert.deepEqual(runs, expected, text);
    }
});

test("the end of the input ends the dialogue, as Ctrl-D on an empty line does", () => {
    const [runs, dialogue] = run("10\n", null);
    assert.ok(dialogue.web_ended());
    assert.equal(dialogue.web_report_printed(), 0);
    assert.equal(stdout(runs).includes(REPORT.split("\n")[0]), false);
    const [nothing, ended] = run(null);
    assert.ok(ended.web_ended());
    assert.ok(stdout(nothing).endsWith(FIRST_PROMPT));
});
