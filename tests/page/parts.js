// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// Loads parts of the page's script, as the page runs them, into a context
// of their own, with the browser's globals they use from node's: their
// top-level functions are the context's.
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const WEB = path.join(__dirname, "..", "..", "web");

function loadParts(...names) {
    const context = vm.createContext({ atob, TextDecoder, TextEncoder });
    for (const name of names) {
        vm.runInContext(fs.readFileSync(path.join(WEB, name), "utf8"), context, { filename: name });
    }
    return context;
}

module.exports = { loadParts };
