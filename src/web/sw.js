// This version's files, kept for offline use and checked against their
// digests; the page from the network first, so a new version shows on the
// next visit. An open page is never reloaded.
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

function kept(request) {
  return caches.open(CACHE).then(function (cache) { return cache.match(request); });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // From the server itself, past the browser's own copy (a redirect is
    // the browser's to follow), else the kept page: the site has one.
    var page = function () { return kept('index.html'); };
    event.respondWith(fetch(request.url, { cache: 'no-cache', credentials: 'same-origin', redirect: 'manual' })
      .then(function (response) {
        return response.ok || response.type === 'opaqueredirect' ? response : page().then(function (hit) {
          return hit || response;
        });
      }, function (error) {
        return page().then(function (hit) { return hit || Promise.reject(error); });
      }));
    return;
  }
  event.respondWith(kept(request).then(function (hit) { return hit || fetch(request); }));
});
