// Keeps the page's own files, so that it starts with the network off once
// it has been opened from a web server. Each build of the page has a cache
// of its own, named after its files' contents.
"use strict";

const VERSION = "@VERSION@";
const FILES = [@FILES@];
const PREFIX = "vesprandel " + self.registration.scope + " ";
const CACHE = PREFIX + VERSION;

self.addEventListener("install", (event) => {
    event.waitUntil(caches.open(CACHE)
        // From the server itself: a copy in the browser's HTTP cache may be
        // the old build's, counted fresh for a while.
        .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "reload" }))))
        .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names
            .filter((name) => name.startsWith(PREFIX) && name !== CACHE)
            .map((name) => caches.delete(name))))
        .then(() => self.clients.claim()));
});

// The kept copy first; anything else from the network, as without a worker.
self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET") {
        return;
    }
    // The folder's address is the page, with a query too (a shared link).
    const url = new URL(request.url);
    const wanted = url.origin + url.pathname === self.registration.scope ? "index.html" : request;
    event.respondWith(caches.open(CACHE)
        .then((cache) => cache.match(wanted, { ignoreSearch: true }))
        .then((kept) => kept || fetch(request)));
});
