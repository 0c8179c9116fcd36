// Start-up and offline use: the first run begun (its first screen is the
// build's) and its module compiled in the background, or a notice of why
// not; and, served from http(s), the manifest and the
// service worker that keep the page for when the network is off. The top of
// the page's parts: importing the keys' part sets up all the rest.
import "./keys.js";
import { startModuleLater } from "./program.js";
import * as session from "./session.js";

// The WebAssembly module, as base64, defined before this script by the
// build (assemble.js).
/* global VESPRANDEL_WASM */

(function () {
    // From the file system the page needs neither.
    function offerOffline() {
        if (!/^https?:$/.test(location.protocol) || !("serviceWorker" in navigator)) {
            return;
        }
        const manifest = document.createElement("link");
        manifest.rel = "manifest";
        manifest.href = "vesprandel.webmanifest";
        document.head.append(manifest);
        navigator.serviceWorker.register("service-worker.js").catch(() => {});
    }

    if (typeof WebAssembly !== "object") {
        session.fail("This page needs a browser that runs WebAssembly.");
        return;
    }
    // Once the first screen is drawn: WebKit draws it later otherwise.
    // (A page not shown draws no frame.)
    const start = () => {
        session.open();
        startModuleLater(VESPRANDEL_WASM).then(session.begin, (error) => {
            session.fail("The program could not start: " + error.message);
        });
    };
    if (document.visibilityState === "visible") {
        requestAnimationFrame(() => setTimeout(start));
    } else {
        start();
    }
    if (document.readyState === "complete") {
        offerOffline();
    } else {
        window.addEventListener("load", offerOffline);
    }
})();
