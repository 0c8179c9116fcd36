// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// Assembles the page in its folder. The page's script, with the
// WebAssembly module in it as base64, and its style sheet go into
// index.html itself: a page opened from the file system may fetch no .wasm,
// and a page of one file cannot lose a part of itself and shows its first
// prompt sooner. The script is the module that index.html names and the
// parts it imports, bundled by esbuild into one. The content security
// policy allows that script and that style sheet alone, by their SHA-256.
// The service worker's cache is named after the contents of every file it
// keeps.
//
//   node assemble.js ESBUILD module.wasm SOURCE_DIR OUT_DIR FILE...
import { execFileSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";

import { startModule, startRun } from "./program.js";

const [esbuild, wasm, source, out, ...files] = process.argv.slice(2);
const read = (file) => fs.readFileSync(path.join(source, file), "utf8");
const digest = (text) => crypto.createHash("sha256").update(text, "utf8").digest("base64");

function replaceOnce(text, from, to) {
    const at = text.indexOf(from);
    if (at < 0 || text.indexOf(from, at + 1) >= 0) {
        throw new Error(`index.html must hold ${from} once`);
    }
    return text.slice(0, at) + to + text.slice(at + from.length);
}

// The first screen, as the dialogue starts and as screen.js writes it: a
// block of lines, each line's text in pieces (the messages in spans of
// their own), the last ending with the cursor. The page shows it as soon
// as it is read, and its script takes it over.
function firstScreen(module) {
    const escape = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;")
        .replace(/>/g, "&gt;");
    let line = "";
    let lines = "";
    for (const [text, isMessage] of startRun(startModule(module.toString("base64")),
        new TextDecoder())) {
        for (const piece of text.split(/(?<=\n)/)) {
            line += isMessage ? `<span class="message">${escape(piece)}</span>` : escape(piece);
            if (piece.endsWith("\n")) {
                lines += `<div>${line}</div>`;
                line = "";
            }
        }
    }
    return `<div>${lines}<div>${line}<span class="cursor" aria-hidden="true"></span></div></div>`;
}

let page = read("index.html");
const entries = [...page.matchAll(/<script type="module" src="([^"]+)"><\/script>\n/g)];
if (entries.length !== 1) {
    throw new Error("index.html must name the script's one module");
}
const [element, entry] = entries[0];
// From the page's folder, so that the bundle names its parts the same for
// any builder, wherever the sources are.
const bundle = execFileSync(esbuild, [entry, "--bundle", "--format=iife", "--charset=utf8",
    "--legal-comments=none", "--log-level=warning"], { cwd: source, encoding: "utf8" });
const module = fs.readFileSync(wasm);
const script = `\n"use strict";\n// Bundled from ${path.basename(wasm)} and ${entry} with what it imports.\n` +
    `var VESPRANDEL_WASM = "${module.toString("base64")}";\n` + bundle;
const style = "\n" + read("vesprandel.css");
// The keys typed before that script has come: a script of its own, first.
const earlyKeys = "\n" + read("early.js");
if ([script, earlyKeys].some((text) => text.includes("</script")) || style.includes("</style")) {
    throw new Error("a script or the style sheet would end its element early");
}
page = replaceOnce(page, "script-src 'self'",
    `script-src 'sha256-${digest(earlyKeys)}' 'sha256-${digest(script)}'`);
page = replaceOnce(page, '<script src="early.js"></script>', `<script>${earlyKeys}</script>`);
page = replaceOnce(page, "style-src 'self'", `style-src 'sha256-${digest(style)}'`);
page = replaceOnce(page, '<link rel="stylesheet" href="vesprandel.css">', `<style>${style}</style>`);
page = replaceOnce(page, element, `<script>${script}</script>\n`);
page = replaceOnce(page, "<!-- the first screen -->", firstScreen(module));

fs.mkdirSync(out, { recursive: true });
fs.writeFileSync(path.join(out, "index.html"), page);
for (const file of files) {
    fs.copyFileSync(path.join(source, file), path.join(out, file));
}

const kept = ["index.html", ...files].sort();
const hash = crypto.createHash("sha256");
for (const file of kept) {
    hash.update(file + "\0").update(fs.readFileSync(path.join(out, file)));
}
const worker = read("service-worker.js")
    .replace("@VERSION@", hash.digest("hex").slice(0, 16))
    .replace("@FILES@", kept.map((file) => JSON.stringify(file)).join(", "));
fs.writeFileSync(path.join(out, "service-worker.js"), worker);
