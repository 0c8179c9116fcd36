// Start-up and offline use: the module started and the first run begun,
// or a notice of why not; and, served from http(s), the manifest and the
// service worker that keep the page for when the network is off. The top of
// the page's parts: importing the keys' part sets up all the rest.
import "./keys.js";
import { startModule } from "./program.js";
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
        session.notify("This page needs a browser that runs WebAssembly.");
        return;
    }
    let module;
    try {
        module = startModule(VESPRANDEL_WASM);
    } catch (error) {
        session.notify("The program could not start: " + error.message);
        return;
    }
    session.begin(module);
    if (document.readyState === "complete") {
        offerOffline();
    } else {
        window.addEventListener("load", offerOffline);
    }
})();
