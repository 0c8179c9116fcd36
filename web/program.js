// The program itself, the console program's very dialogue in the
// WebAssembly module: bytes in, and what it says back as runs of text.
// Plain functions of the module's exports, with no state of their own and
// no page: node runs them as they are.

function instantiate(module) {
    const imports = {
        wasi_snapshot_preview1: {
            proc_exit() {
                throw new Error("the dialogue stopped");
            },
        },
    };
    const dialogue = new WebAssembly.Instance(module, imports).exports;
    dialogue._initialize();
    return dialogue;
}

// The module from its base64 text, ready: compiled at once. A module that
// cannot start throws.
export function startModule(base64) {
    return instantiate(new WebAssembly.Module(decodeBase64(base64)));
}

// The same, compiled in the background, as the page is while it shows
// the first screen that the build took from the module: a promise of it.
export async function startModuleLater(base64) {
    return instantiate(await WebAssembly.compile(decodeBase64(base64)));
}

function decodeBase64(text) {
    if (typeof Uint8Array.fromBase64 === "function") {
        return Uint8Array.fromBase64(text);
    }
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) {
        bytes[i] = binary.charCodeAt(i);
    }
    return bytes;
}

// What the dialogue has said since it was last asked, as [text, isMessage]
// runs: standard output, and its messages (the console program's standard
// error). The runs' ends are byte offsets into UTF-8.
export function takeRuns(dialogue, decoder) {
    const length = dialogue.web_output_length();
    const count = dialogue.web_run_count();
    const buffer = dialogue.memory.buffer;
    const bytes = new Uint8Array(buffer, dialogue.web_output_text(), length);
    const ends = new Uint32Array(buffer, dialogue.web_runs(), 2 * count);
    const text = decoder.decode(bytes);
    const ascii = text.length === length; // then a byte's offset is a character's
    const runs = [];
    let start = 0;
    for (let i = 0; i < count; ++i) {
        const end = ends[2 * i];
        runs.push([ascii ? text.slice(start, end) : decoder.decode(bytes.subarray(start, end)),
            ends[2 * i + 1] === 1]);
        start = end;
    }
    return runs;
}

// A new run of the dialogue, from its banner to its first question.
export function startRun(dialogue, decoder) {
    dialogue.web_start();
    return takeRuns(dialogue, decoder);
}

// Bytes as typed or pasted, through the terminal's line discipline, a
// buffer at a time: the runs the dialogue said. What follows the end of
// the dialogue is not handed over.
export function typeBytes(dialogue, bytes, decoder) {
    const capacity = dialogue.web_input_capacity();
    const runs = [];
    for (let at = 0; at < bytes.length && !dialogue.web_ended();) {
        const part = bytes.subarray(at, Math.min(bytes.length, at + capacity));
        new Uint8Array(dialogue.memory.buffer, dialogue.web_input_buffer(), part.length)
            .set(part);
        at += dialogue.web_type(part.length);
        for (const run of takeRuns(dialogue, decoder)) {
            runs.push(run);
        }
    }
    return runs;
}

// The end of the input, as Ctrl-D on an empty line gives it (or after a
// line handed over as it stands).
export function endInput(dialogue, decoder) {
    dialogue.web_end_line();
    return takeRuns(dialogue, decoder);
}

// The report, in the dialogue's last call, which printed it: the heading
// and the seven figures, without the questions that a paste's output
// runs on from.
export function takeReport(dialogue, decoder) {
    const length = dialogue.web_output_length();
    const start = dialogue.web_report_start();
    return decoder.decode(new Uint8Array(dialogue.memory.buffer, dialogue.web_output_text() + start,
        length - start));
}
