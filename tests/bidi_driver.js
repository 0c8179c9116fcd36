// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// Drives Firefox over WebDriver BiDi (puppeteer-core, which downloads no
// browser) for browser_test.py, which has no such driver of its own: one
// JSON request a line on standard input, one JSON answer a line on
// standard output.
//   node bidi_driver.js PUPPETEER_CORE FIREFOX WIDTH HEIGHT
// Requests: {"op": "get", "url"}, {"op": "script", "script", "args",
// "asynchronous"} (the body of a function, as WebDriver runs it),
// {"op": "actions", "actions"} (Selenium's W3C action sequences),
// {"op": "release"}, {"op": "preload", "script"} (run before each new
// document's own scripts; answers an identifier), {"op": "unpreload",
// "identifier"}, {"op": "size", "width", "height"},
// {"op": "accessible", "name", "role"} (the ids of the elements that the
// browser's accessibility tree gives that name and role; either may be
// left out), {"op": "quit"}. Answers: {"value"} or {"error"}.
"use strict";
const readline = require("readline");

const [puppeteerPath, firefox, width, height] = process.argv.slice(2);
const puppeteer = require(puppeteerPath);

async function main() {
    const browser = await puppeteer.launch({
        browser: "firefox", executablePath: firefox, headless: true,
        args: [`--width=${width}`, `--height=${height}`],
    });
    const page = await browser.newPage();
    await page.setViewport({ width: Number(width), height: Number(height) });
    // undefined, as a script that returns nothing gives, is sent as null.
    const answer = (value) => process.stdout.write(JSON.stringify(
        "value" in value ? { value: value.value ?? null } : value) + "\n");
    const lines = readline.createInterface({ input: process.stdin });
    for await (const line of lines) {
        const request = JSON.parse(line);
        try {
            if (request.op === "get") {
                await page.goto(request.url);
                answer({ value: null });
            } else if (request.op === "script") {
                // Evaluated as the driver's own text, which the page's
                // content security policy (no eval) does not stop.
                const body = `(function () {\n${request.script}\n})`;
                const args = JSON.stringify(request.args);
                // An asynchronous script is given, last, the function that
                // ends it.
                const call = request.asynchronous
                    ? `new Promise((done) => ${body}.apply(null, [...${args}, done]))`
                    : `${body}.apply(null, ${args})`;
                answer({ value: await page.evaluate(call) });
            } else if (request.op === "actions") {
                // Selenium's W3C action sequences, which BiDi takes as they are.
                await page.mainFrame().browsingContext.performActions(request.actions);
                answer({ value: null });
            } else if (request.op === "release") {
                await page.mainFrame().browsingContext.releaseActions();
                answer({ value: null });
            } else if (request.op === "preload") {
                // A script run before any of each new document's own, till
                // unpreloaded by the identifier answered.
                const { identifier } = await page.evaluateOnNewDocument(request.script);
                answer({ value: identifier });
            } else if (request.op === "unpreload") {
                await page.removeScriptToEvaluateOnNewDocument(request.identifier);
                answer({ value: null });
            } else if (request.op === "accessible") {
                // BiDi has no command that tells an element's accessible
                // name, but it finds the elements of a given one.
                const value = {};
                for (const key of ["name", "role"]) {
                    if (request[key] != null) {
                        value[key] = request[key];
                    }
                }
                const nodes = await page.mainFrame().browsingContext.locateNodes(
                    { type: "accessibility", value });
                answer({ value: nodes.map((node) => node.value?.attributes?.id ?? null) });
            } else if (request.op === "size") {
                await page.setViewport({ width: request.width, height: request.height });
                answer({ value: null });
            } else if (request.op === "quit") {
                await browser.close();
                answer({ value: null });
                process.exit(0);
            } else {
                answer({ error: `no such request: ${request.op}` });
            }
        } catch (error) {
            answer({ error: String(error) });
        }
    }
    await browser.close();
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
