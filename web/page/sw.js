// Keeps the page working offline once it was loaded: every file is fetched from the network
// while there is one (so a new build is taken at once) and kept, and taken from what was kept
// when there is none, or when the network has not answered within a few seconds. Once it was that
// slow, what was kept is taken at once for a while, the network being asked on the side.
const CACHE = 'quarlin-page';
const FILES = ['./', 'index.html', 'style.css', 'app.js', 'worker.js', 'text_view.js', 'highlight.js', 'virtual_list.js',
  'zip.js', 'picture_view.js', 'picture_worker.js', 'svg_painter.js', 'settings.js', 'help.js', 'quarlin.js',
  'quarlin.wasm', 'favicon.svg', 'desktop-help.html', 'sample/LOGIN.DFM', 'sample/LOGIN.PAS'];
const PATIENCE = 3000;
const SLOW_FOR = 60_000;
let slowUntil = 0;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

function fromNetwork(request) {
  return fetch(request).then((response) => {
    if (response.ok) {
      slowUntil = 0;
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(request, copy));
    }
    return response;
  });
}

async function answer(request) {
  const network = fromNetwork(request);
  network.catch(() => {});
  const kept = caches.match(request, { ignoreSearch: true });
  if (Date.now() < slowUntil && (await kept)) return kept;
  const late = Symbol('late');
  const first = await Promise.race([
    network.catch(() => null),
    new Promise((resolve) => setTimeout(() => resolve(late), PATIENCE)),
  ]);
  if (first === late) slowUntil = Date.now() + SLOW_FOR;
  if (first && first !== late && first.ok) return first;
  // No answer, a failure or an error status: what was kept, or else the network's answer after all.
  return (await kept) || (first && first !== late ? first : network.catch(() => Response.error()));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(answer(request));
});
