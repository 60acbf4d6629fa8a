// Offline cache: the game, once opened, also starts without a network. The list is written by
// the build, with a version so that a new build replaces the old files.
importScripts("precache.js");

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(OUTPOST_CACHE).then((cache) => cache.addAll(OUTPOST_FILES)));
  self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name !== OUTPOST_CACHE).map((name) => caches.delete(name)))));
  self.clients.claim();
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true })
    .then((hit) => hit || fetch(event.request)));
});
