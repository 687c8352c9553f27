// Keeps the site for offline use: every file of this version in one cache,
// named for the version and the files' contents, so an update installs a new
// cache and removes the old one. Each file is kept under the address the
// page asks for (the program and the WebAssembly under their own version)
// and checked against its digest as it is fetched: a server caught halfway
// through an update is never kept, and the update is tried again on a later
// visit.
//
// The page itself comes from the network first, so that a new version on
// the server shows on the next visit, and from this cache when the network
// can't give it. Its program and WebAssembly are asked for by version: a new
// page finds them on the server while this cache still holds the old ones.
// An open page is never reloaded: it has everything it needs once loaded.
'use strict';
var CACHE = '@CACHE@';
var FILES = @FILES@;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(Object.keys(FILES).map(function (f) {
      return new Request(f, { cache: 'reload', integrity: FILES[f] });
    }));
  }).then(function () { return self.skipWaiting(); }, function (error) {
    return caches.delete(CACHE).then(function () { throw error; });
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name !== CACHE && name.indexOf('velmora-') === 0;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

function kept(request, options) {
  return caches.open(CACHE).then(function (cache) { return cache.match(request, options); });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // Asked of the server itself, past any copy the browser keeps; a
    // redirect is the browser's to follow.
    event.respondWith(fetch(request.url, { cache: 'no-cache', credentials: 'same-origin', redirect: 'manual' })
      .then(function (response) {
        if (response.ok || response.type === 'opaqueredirect') return response;
        return kept(request, { ignoreSearch: true }).then(function (hit) { return hit || response; });
      }, function (error) {
        return kept(request, { ignoreSearch: true }).then(function (hit) { return hit || Promise.reject(error); });
      }));
    return;
  }
  event.respondWith(kept(request).then(function (hit) { return hit || fetch(request); }));
});
