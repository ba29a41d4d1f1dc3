// Keeps the page working offline once it was loaded: every file is fetched from the network
// while there is one (so a new build is taken at once) and kept, and taken from what was kept
// when there is none.
const CACHE = 'quarlin-page';
const FILES = ['./', 'index.html', 'style.css', 'app.js', 'worker.js', 'text_view.js', 'highlight.js', 'virtual_list.js',
  'zip.js', 'picture_view.js', 'quarlin.js', 'quarlin.wasm'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(CACHE).then((cache) => cache.put(request, copy));
        }
        return response;
      })
      .catch(() => caches.match(request, { ignoreSearch: true }).then((kept) => kept || Response.error())),
  );
});
