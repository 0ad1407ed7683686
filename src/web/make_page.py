#!/usr/bin/env python3
"""Builds the one self-contained page (the template with the style sheets of
the screen and of the plot under it, the font in base64, their scripts, and
the compiled program's script and its code in base64 put in) and the folder for a web server: the same page as
index.html with its app manifest, its icons and the worker that keeps it for
use offline."""
import base64
import hashlib
import json
import math
import os
import struct
import sys
import zlib

SITE_HEAD = """<link rel="manifest" href="manifest.webmanifest">
<link rel="icon" type="image/png" sizes="192x192" href="icon-192.png">
<link rel="apple-touch-icon" href="icon-192.png">
"""

ICON_SIZES = (192, 512)


def script(text):
    # A script element ends at the first "</script", wherever it stands.
    return text.replace("</script", "<\\/script")


def build_page(template, parts):
    html = template
    for marker, text in parts.items():
        before, found, after = html.partition(marker)
        if not found:
            sys.exit(f"make_page: {marker} missing from the template")
        html = before + text + after
    return html


def png(size, pixel):
    """A PNG of size x size from pixel(x, y) -> (r, g, b)."""
    raw = bytearray()
    for y in range(size):
        raw.append(0)  # no filter
        for x in range(size):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def icon(size):
    """A sight's reticle, light grey on black like the screen's text, inside
    the middle 80 % so that a round mask keeps it whole."""
    centre = (size - 1) / 2
    ring, stroke = size * 0.30, size * 0.028

    def pixel(x, y):
        dx, dy = x - centre, y - centre
        distance = math.hypot(dx, dy)
        on_ring = abs(distance - ring) <= stroke
        on_cross = distance <= ring * 1.25 and distance >= ring * 0.25 and (
            abs(dx) <= stroke * 0.7 or abs(dy) <= stroke * 0.7)
        on_dot = distance <= stroke * 1.6
        if on_dot:
            return (0xff, 0x55, 0x55)
        return (0xaa, 0xaa, 0xaa) if on_ring or on_cross else (0, 0, 0)

    return png(size, pixel)


MANIFEST = {
    "name": "ZANTO Lite",
    "short_name": "ZANTO Lite",
    "description": "A calculator of small-arms trajectory tables",
    "start_url": "./",
    "scope": "./",
    "id": "./",
    "display": "standalone",
    "background_color": "#000000",
    "theme_color": "#000000",
    "icons": [
        {"src": f"icon-{size}.png", "sizes": f"{size}x{size}", "type": "image/png", "purpose": "any"}
        for size in ICON_SIZES
    ] + [{"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable"}],
}

# The worker keeps every file of the folder on its first start and answers
# from them, the network only for what it does not have; a new build has a
# new cache name, and the old cache goes once the new worker runs. Its files
# are fetched past the browser's HTTP cache, which would hand the new worker
# the old build's page again while that is fresh there.
WORKER = """'use strict';
const CACHE = 'zanto-lite-@VERSION@';
const FILES = @FILES@;
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const page = event.request.mode === 'navigate';
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(page ? './' : event.request, { ignoreSearch: true })
      .then((kept) => kept || fetch(event.request))));
});
"""


def write(path, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode, **({} if isinstance(data, bytes) else {"encoding": "utf-8"})) as f:
        f.write(data)


def main():
    template_path, css, page_js, plot_css, plot_js, program_js, wasm, font, out, site = sys.argv[1:11]
    with open(template_path, encoding="utf-8") as f:
        template = f.read()
    parts = {
        "@HEAD@": "",
        "@CSS@": open(css, encoding="utf-8").read() + "\n" + open(plot_css, encoding="utf-8").read(),
        "@FONT@": base64.b64encode(open(font, "rb").read()).decode("ascii"),
        "@PAGE@": script(open(page_js, encoding="utf-8").read() + "\n" + open(plot_js, encoding="utf-8").read()),
        "@PROGRAM@": script(open(program_js, encoding="utf-8").read()),
        "@WASM@": base64.b64encode(open(wasm, "rb").read()).decode("ascii"),
    }
    write(out, build_page(template, parts))

    os.makedirs(site, exist_ok=True)
    index = build_page(template, {**parts, "@HEAD@": SITE_HEAD})
    write(os.path.join(site, "index.html"), index)
    write(os.path.join(site, "manifest.webmanifest"), json.dumps(MANIFEST, indent=2) + "\n")
    for size in ICON_SIZES:
        write(os.path.join(site, f"icon-{size}.png"), icon(size))
    files = ["./", "manifest.webmanifest"] + [f"icon-{size}.png" for size in ICON_SIZES]
    version = hashlib.sha256(index.encode("utf-8")).hexdigest()[:12]
    worker = WORKER.replace("@VERSION@", version).replace("@FILES@", json.dumps(files))
    write(os.path.join(site, "sw.js"), worker)


if __name__ == "__main__":
    main()
