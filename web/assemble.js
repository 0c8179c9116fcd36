// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// Assembles the page in its folder. The page's script, with the
// WebAssembly module in it as base64, and its style sheet go into
// index.html itself: a page opened from the file system may fetch no .wasm,
// and a page of one file cannot lose a part of itself and shows its first
// prompt sooner. The script is made of the parts that index.html names, in
// its order, in one closure. The content security policy allows that
// script and that style sheet alone, by their SHA-256. The service
// worker's cache is named after the contents of every file it keeps.
//
//   node assemble.js module.wasm SOURCE_DIR OUT_DIR FILE...
//   node assemble.js --parts SOURCE_DIR   (the parts, a line each, as the
//                                          build and the tests take them)
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");

const listing = process.argv[2] === "--parts";
const [wasm, source, out, ...files] = listing
    ? [null, ...process.argv.slice(3)] : process.argv.slice(2);
const read = (file) => fs.readFileSync(path.join(source, file), "utf8");
const digest = (text) => crypto.createHash("sha256").update(text, "utf8").digest("base64");

function replaceOnce(text, from, to) {
    const at = text.indexOf(from);
    if (at < 0 || text.indexOf(from, at + 1) >= 0) {
        throw new Error(`index.html must hold ${from} once`);
    }
    return text.slice(0, at) + to + text.slice(at + from.length);
}

let page = read("index.html");
// The parts' script elements, one a line and one after another.
const scripts = page.match(/(?:<script src="[^"]+"><\/script>\n)+/g);
if (scripts === null || scripts.length !== 1) {
    throw new Error("index.html must name the script's parts in one run of script elements");
}
const parts = [...scripts[0].matchAll(/src="([^"]+)"/g)].map((match) => match[1]);
if (listing) {
    process.stdout.write(parts.map((part) => part + "\n").join(""));
    process.exit(0);
}
const script = `\n// Assembled from ${path.basename(wasm)} and ${parts.join(", ")}.\n` +
    "// The page around the dialogue: it does only what the rest of a terminal\n" +
    "// does, each part a job of its own.\n" +
    `var VESPRANDEL_WASM = "${fs.readFileSync(wasm).toString("base64")}";\n` +
    "(function () {\n\"use strict\";\n" +
    parts.map((part) => `\n// ${part}\n` + read(part)).join("") +
    "})();\n";
const style = "\n" + read("vesprandel.css");
if (script.includes("</script") || style.includes("</style")) {
    throw new Error("the script or the style sheet would end its element early");
}
page = replaceOnce(page, "script-src 'self'", `script-src 'sha256-${digest(script)}'`);
page = replaceOnce(page, "style-src 'self'", `style-src 'sha256-${digest(style)}'`);
page = replaceOnce(page, '<link rel="stylesheet" href="vesprandel.css">', `<style>${style}</style>`);
page = replaceOnce(page, scripts[0], `<script>${script}</script>\n`);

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
