// Writes a WebAssembly module into a script as base64, for a page that
// must open from the file system:  node embed_wasm.js module.wasm out.js
"use strict";
const fs = require("fs");
const [input, output] = process.argv.slice(2);
const base64 = fs.readFileSync(input).toString("base64");
fs.writeFileSync(output, `// Generated from ${require("path").basename(input)}; do not edit.\n` +
    `var VESPRANDEL_WASM = "${base64}";\n`);
