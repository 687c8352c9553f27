#!/usr/bin/env python3
"""Puts the browser edition together from the built core.

site/: index.html, velmora.js (the core's loader with the page appended),
velmora.wasm, the web app manifest, icons and the service worker, whose cache
is named for the version and a digest of every other file.

velmora.html: the same page in one file that works from file:// — the
WebAssembly inlined as base64 and handed to the loader, classic scripts
only, icons as data: URLs, no manifest and no service worker.

The title and colours come from the core's control table (layout.json,
written by the core itself).
"""
import argparse
import base64
import hashlib
import json
import os
import re
import subprocess


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True, help="src/web")
    ap.add_argument("--layout", required=True, help="layout.json from the core")
    ap.add_argument("--site", required=True, help="site folder holding velmora.js and velmora.wasm")
    ap.add_argument("--single", required=True, help="the single-file page to write")
    ap.add_argument("--version", required=True)
    ap.add_argument("--svg", required=True, help="the icon drawing")
    ap.add_argument("--rsvg", default="rsvg-convert", help="the SVG renderer")
    args = ap.parse_args()

    layout = json.loads(read(args.layout))
    title = layout["title"]
    window = layout["colours"]["window"]
    # The product name is what the title holds in its corner brackets.
    match = re.search("「(.+?)」", title)
    short = match.group(1) if match else title

    def page(text):
        return text.replace("@TITLE@", title).replace("@WINDOW_COLOUR@", window)

    # The icons from the one drawing; iOS shows no transparency, so the touch
    # icon stands on the window colour.
    for name, size, background in (("icon-192.png", 192, None), ("icon-512.png", 512, None),
                                   ("apple-touch-icon.png", 180, window)):
        command = [args.rsvg, "-w", str(size), "-h", str(size), "-o", os.path.join(args.site, name)]
        if background:
            command += ["-b", background]
        subprocess.run(command + [args.svg], check=True)

    template = read(os.path.join(args.source, "index.html"))
    write(os.path.join(args.site, "index.html"), page(template))

    manifest = {
        "name": title,
        "short_name": short,
        "lang": "ja",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "any",
        "background_color": window,
        "theme_color": window,
        "icons": [
            {"src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
        ],
    }
    write(os.path.join(args.site, "manifest.webmanifest"), json.dumps(manifest, ensure_ascii=False, indent=1) + "\n")

    files = ["index.html", "velmora.js", "velmora.wasm", "manifest.webmanifest",
             "icon-192.png", "icon-512.png", "apple-touch-icon.png"]
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + read(os.path.join(args.site, name), "rb"))
    cache = "velmora-%s-%s" % (args.version, digest.hexdigest()[:12])
    worker = read(os.path.join(args.source, "sw.js"))
    worker = worker.replace("@CACHE@", cache).replace("@FILES@", json.dumps(["./"] + files))
    write(os.path.join(args.site, "sw.js"), worker)

    # The single file.
    script = read(os.path.join(args.site, "velmora.js"))
    wasm = base64.b64encode(read(os.path.join(args.site, "velmora.wasm"), "rb")).decode("ascii")
    touch = base64.b64encode(read(os.path.join(args.site, "apple-touch-icon.png"), "rb")).decode("ascii")
    svg = base64.b64encode(read(args.svg, "rb")).decode("ascii")
    if "</script" in script.lower():
        raise SystemExit("pack.py: the script holds '</script', it cannot be inlined")
    single = page(template)
    single = single.replace('<link rel="preload" href="velmora.wasm" as="fetch" type="application/wasm" crossorigin>\n', "")
    single = single.replace('<link rel="manifest" href="manifest.webmanifest">\n', "")
    single = single.replace('<link rel="icon" type="image/png" sizes="192x192" href="icon-192.png">',
                            '<link rel="icon" type="image/svg+xml" href="data:image/svg+xml;base64,%s">' % svg)
    single = single.replace('<link rel="apple-touch-icon" href="apple-touch-icon.png">',
                            '<link rel="apple-touch-icon" href="data:image/png;base64,%s">' % touch)
    for reference in ("velmora.wasm", "manifest.webmanifest", "icon-192.png", "apple-touch-icon.png"):
        if reference in single:
            raise SystemExit("pack.py: the single file still refers to " + reference)
    loader = ("<script>var Module={wasmBinary:(function(t){var s=atob(t),b=new Uint8Array(s.length);"
              "for(var i=0;i<s.length;i++)b[i]=s.charCodeAt(i);return b})(\"%s\")};</script>\n"
              "<script>%s</script>" % (wasm, script))
    if single.count('<script src="velmora.js"></script>') != 1:
        raise SystemExit("pack.py: no script tag to inline the script into")
    single = single.replace('<script src="velmora.js"></script>', loader)
    write(args.single, single)


if __name__ == "__main__":
    main()
