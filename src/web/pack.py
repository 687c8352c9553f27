#!/usr/bin/env python3
"""Puts the browser edition together from the built core.

site/: index.html, velmora.js (the core's loader with the page appended),
velmora.wasm, the web app manifest, icons and the service worker, whose cache
is named for the version and a digest of every other file.

velmora.html: the same page in one file that works from file:// — the
WebAssembly inlined as base64 and compiled from there, classic scripts
only, icons as data: URLs, no manifest and no service worker.

Each page carries its Content-Security-Policy, written last: the digests of
the very inline scripts and style it holds.

The title, the colours and the window's controls come from the core's
control table (layout.json, written by the core itself): the window is in
the page as it arrives, so the browser lays it out and finds its fonts while
the WebAssembly is still loading, and shows it with the first picture.
"""
import argparse
import base64
import html
import hashlib
import json
import os
import re
import struct
import subprocess
import zlib


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)
    os.replace(tmp, path)


def png_chunks(data):
    """The chunks of a PNG file: (type, body) in order."""
    chunks, at = [], 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.append((kind, data[at + 8:at + 8 + length]))
        at += 12 + length
    return chunks


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png_pixels(data):
    """The pixels of an 8-bit, non-interlaced PNG (RGB, RGBA or with a
    palette), as one RGBA tuple of bytes per pixel, row after row; and
    the width and height."""
    chunks = png_chunks(data)
    width, height, depth, kind, _, _, interlaced = struct.unpack(">IIBBBBB", chunks[0][1])
    channels = {2: 3, 3: 1, 6: 4}.get(kind)
    if depth != 8 or interlaced or not channels:
        raise SystemExit("pack.py: a PNG it cannot read (depth %d, colour type %d)" % (depth, kind))
    raw = zlib.decompress(b"".join(body for name, body in chunks if name == b"IDAT"))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        at = y * (stride + 1)
        method, row = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        for i in range(stride) if method else ():
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            if method == 1:
                row[i] = (row[i] + left) & 255
            elif method == 2:
                row[i] = (row[i] + up) & 255
            elif method == 3:
                row[i] = (row[i] + ((left + up) >> 1)) & 255
            else:
                corner = previous[i - channels] if i >= channels else 0
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - corner), 2, corner))
                row[i] = (row[i] + near[2]) & 255
        rows.append(row)
        previous = row
    if kind == 3:
        palette = next(body for name, body in chunks if name == b"PLTE")
        alpha = next((body for name, body in chunks if name == b"tRNS"), b"")
        colours = [palette[i * 3:i * 3 + 3] + bytes([alpha[i] if i < len(alpha) else 255])
                   for i in range(len(palette) // 3)]
        return [colours[index] for row in rows for index in row], width, height
    opaque = b"\xff" if channels == 3 else b""
    return [bytes(row[i:i + channels]) + opaque for row in rows for i in range(0, stride, channels)], width, height


def smaller_png(path):
    """The PNG again, the very same pixels in fewer bytes for the pupils'
    first visit: a drawn icon has at most 256 colours, so with a palette,
    one byte a pixel instead of three or four; and compressed as hard as
    zlib can (the renderer's own level leaves a tenth on the table). Only
    the pixels are kept (no background hint, which browsers don't use);
    the result is read back and checked."""
    data = read(path, "rb")
    pixels, width, height = png_pixels(data)
    # In the order they first appear, translucent ones first, so that the
    # palette's alpha table stops where the opaque ones begin.
    colours = sorted(dict.fromkeys(pixels), key=lambda c: c[3] == 255)
    chunks = png_chunks(data)
    if len(colours) <= 256:
        index = {colour: i for i, colour in enumerate(colours)}
        header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
        rows = b"".join(b"\0" + bytes(index[c] for c in pixels[y * width:(y + 1) * width]) for y in range(height))
        alpha = bytes(c[3] for c in colours).rstrip(b"\xff")
        extra = [png_chunk(b"PLTE", b"".join(c[:3] for c in colours))] + ([png_chunk(b"tRNS", alpha)] if alpha else [])
    else:
        # Too many colours for a palette: the renderer's own rows, packed harder.
        header = chunks[0][1]
        rows = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
        extra = []
    packer = zlib.compressobj(9, zlib.DEFLATED, 15, 9)
    smaller = b"".join([data[:8], png_chunk(b"IHDR", header)] + extra +
                       [png_chunk(b"IDAT", packer.compress(rows) + packer.flush()), png_chunk(b"IEND", b"")])
    if png_pixels(smaller)[0] != pixels:
        raise SystemExit("pack.py: %s is not the same picture with fewer bytes" % path)
    if len(smaller) < len(data):
        write(path, smaller)


def compact_script(code):
    """A script without its comment lines, indentation and blank lines: the
    same program in fewer bytes for the pupils' first visit. Every line
    break stays, so no statement runs into the next; none of the page's
    scripts has a string across lines."""
    if "`" in code:
        raise SystemExit("pack.py: a script with a template string, whose lines compact_script would change")
    lines = (line.strip() for line in code.split("\n"))
    return "\n".join(line for line in lines if line and not line.startswith("//"))


def compact_style(style):
    """A style sheet without its comments, indentation and blank lines."""
    lines = (line.strip() for line in re.sub(r"/\*.*?\*/", "", style, flags=re.S).split("\n"))
    return "\n".join(line for line in lines if line)


def compact_page(text):
    """The page with its inline scripts and style compacted."""
    text = re.sub(r"<script>(.*?)</script>", lambda m: "<script>%s</script>" % compact_script(m.group(1)), text,
                  flags=re.S)
    return re.sub(r"<style>(.*?)</style>", lambda m: "<style>%s</style>" % compact_style(m.group(1)), text, flags=re.S)


def start_picture(path):
    """The picture a lesson starts with, from the core (dumplayout picture):
    its side, background and filled rectangles as JSON for the page to draw
    before the core runs, once checked to give the core's very pixels."""
    lines = read(path).split("\n")
    picture = json.loads(lines[0])
    side = picture["side"]
    expected = bytes.fromhex("".join(lines[1:]))
    drawn = bytearray(bytes.fromhex(picture["background"][1:] + "ff") * (side * side))
    for x, y, width, height, colour in picture["rects"]:
        pixel = bytes.fromhex(colour[1:] + "ff")
        for row in range(y, y + height):
            drawn[(row * side + x) * 4:(row * side + x + width) * 4] = pixel * width
    if bytes(drawn) != expected:
        raise SystemExit("pack.py: the start-up picture's rectangles are not the core's picture")
    return json.dumps(picture, separators=(",", ":"))


def digest(data):
    """The SHA-256 digest of some bytes (or of a text as UTF-8) as a
    Content-Security-Policy source and a Subresource Integrity value both
    write it: "sha256-" and base64."""
    data = data.encode("utf-8") if isinstance(data, str) else data
    return "sha256-" + base64.b64encode(hashlib.sha256(data).digest()).decode("ascii")


def replace_once(text, old, new):
    if text.count(old) != 1:
        raise SystemExit("pack.py: the page should hold %r once" % old)
    return text.replace(old, new)


def with_policy(text, program=None, images="'self'"):
    """The page with its Content-Security-Policy in place of @POLICY@: its
    own inline scripts and style by their digests (and the program's text,
    which the single file runs as an inline script), WebAssembly compiled,
    and otherwise only what the page loads from its own site: its program,
    the WebAssembly, manifest, icons and service worker. Style attributes
    are allowed: they place the window's controls."""
    scripts, styles = [], re.findall(r"<style>(.*?)</style>", text, re.S)
    for attrs, body in re.findall(r"<script([^>]*)>(.*?)</script>", text, re.S):
        if not attrs:
            scripts.append(body)
        elif attrs not in (' type="text/plain" id="program"', ' type="text/plain" id="core"'):
            raise SystemExit("pack.py: a script the policy doesn't know: <script%s>" % attrs)
    if program is not None:
        scripts.append(program)
    for body in scripts + styles:
        # The browser takes the text as parsed, which has no CR and no NUL.
        if "\r" in body or "\0" in body:
            raise SystemExit("pack.py: an inline script or style holds CR or NUL")

    def sources(bodies):
        return " ".join("'%s'" % digest(body) for body in bodies)

    policy = "; ".join([
        "default-src 'none'",
        "script-src 'self' 'wasm-unsafe-eval' " + sources(scripts),
        "style-src " + sources(styles),
        "style-src-attr 'unsafe-inline'",
        "img-src " + images,
        "connect-src 'self'",
        "manifest-src 'self'",
        "worker-src 'self'",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    return replace_once(text, "@POLICY@", policy)


def attributes(pairs):
    return "".join(' %s="%s"' % (name, html.escape(str(value))) for name, value in pairs if value is not None)


def placed(rect, points=None):
    """A control's place and font size at scale 1, which the page's style
    multiplies by the window's scale (--s)."""
    style = "--l:%g;--t:%g;--w:%g;--h:%g" % (rect["left"], rect["top"], rect["width"], rect["height"])
    return style + (";--pt:%g" % points if points else "")


def darker(colour, factor):
    """A colour "#rrggbb" with every channel times a factor: the keys'
    outline is the window colour darkened, as the desktop's push buttons
    draw it."""
    value = int(colour[1:], 16)
    return "#" + "".join("%02x" % int(((value >> shift) & 255) * factor + 0.5) for shift in (16, 8, 0))


def fitted(fit, text):
    """A text the page places by its ink (textfit in the core): the text on
    one line with a mark on its baseline, where the browser put it, and the
    control's alignment and the texts that share its baseline."""
    pairs = [("data-fit", "%s %s" % (fit["across"], fit["down"]))]
    if fit["texts"] != [text]:
        pairs.append(("data-shared", json.dumps(fit["texts"], ensure_ascii=False)))
    return pairs, '<span class="line">%s<i></i></span>' % html.escape(text)


def window(layout):
    """Form1 and everything in it, in the table's stacking order (bottom
    first), then the line read by screen readers."""
    plot = next(c for c in layout["controls"] if c["kind"] == "plot")
    axis_font = layout["axisFont"]
    # The window is an application named by its title, as the desktop's is,
    # and has the focus from the start: screen readers then pass typed keys
    # to it instead of reading the page with them (Orca's browse mode takes
    # 2, 3 and x), and still read the panel and the keys by name.
    # A failure to load, copy or save shows in one line over the foot of the
    # plot area. The window arrives with it saying that a policy blocks the
    # program, first in the window so that it is the page's first line even
    # without the style: the page's first script hides it (index.html).
    notice = {"left": plot["left"] + 24, "top": plot["top"] + plot["height"] - 48, "width": plot["width"] - 48,
              "height": 32}
    out = ['<div id="Form1" role="application" aria-label="%s" tabindex="-1" autofocus>' % html.escape(layout["title"]),
           '<div id="notice" class="at uiGothic" role="alert" style="%s" data-blocked>%s</div>'
           % (placed(notice, 12), html.escape(layout["messages"]["blocked"]))]
    for c in layout["controls"]:
        if c["kind"] == "plot":
            # The picture, placed by the style until the core draws on it
            # and then by the page, on whole device pixels; the lines'
            # equations above it and under the axis labels.
            out.append('<canvas%s></canvas>' % attributes([
                ("id", c["name"]), ("class", "at"), ("style", placed(c)), ("tabindex", c["tabIndex"]),
                ("role", "img"), ("aria-label", c["spoken"])]))
            out.append('<div id="lineLabels" class="%s" aria-hidden="true"></div>' % axis_font)
            continue
        if c["kind"] == "label":
            cell = c["look"] in ("cell", "cellLeft")
            tag, pairs = "div", [("id", c["name"]), ("class", "at %s %s" % (c["look"], c["font"])),
                                 ("role", "img" if c["look"] == "panel" else None),
                                 ("aria-hidden", "true" if cell else None)]
        else:
            tag, pairs = "button", [("id", c["name"]), ("type", "button"), ("class", "at key %s" % c["font"]),
                                    ("tabindex", c["tabIndex"]), ("aria-label", c["spoken"]), ("data-key", c["key"])]
        pairs.append(("style", placed(c, c["points"])))
        content = html.escape(c["text"])
        if "fit" in c:
            more, content = fitted(c["fit"], c["text"])
            pairs += more
        out.append("<%s%s>%s</%s>" % (tag, attributes(pairs), content, tag))
    # The axis labels lie on the plot area, above its picture.
    for a in layout["axisLabels"]:
        rect = dict(a, left=plot["left"] + a["left"], top=plot["top"] + a["top"])
        pairs = [("id", a["name"]), ("class", "at axis " + axis_font), ("style", placed(rect, layout["axisPoints"]))]
        more, content = fitted(a["fit"], a["text"])
        out.append("<div%s>%s</div>" % (attributes(pairs + more), content))
    out.append("</div>")
    out.append('<div id="announcer" aria-live="polite"></div>')
    # Under the window on a narrow upright screen (the style shows it): the
    # keys are larger sideways. Of the screen's size, not the lesson.
    out.append('<div id="turnHint" class="uiGothic" aria-hidden="true">%s</div>'
               % html.escape(layout["turnHint"]["text"]))
    out += menu(layout["menu"])
    return "\n".join(out) + "\n"


def families(names):
    """A CSS font-family list of the names, each quoted."""
    return ", ".join('"%s"' % name for name in names)


def menu(items):
    """The context menu, hidden until a right click or a long press opens it,
    over a shade that closes it: each item's caption, with its shortcut where
    it has one, checked items saying whether they are on."""
    out = ['<div id="menuShade" hidden></div>', '<div id="menu" role="menu" class="uiGothic" hidden>']
    for item in items:
        pairs = [("type", "button"), ("id", "menu-" + item["name"]), ("tabindex", "-1"),
                 ("role", "menuitemcheckbox" if item["checkable"] else "menuitem"),
                 ("aria-checked", "false" if item["checkable"] else None),
                 ("aria-keyshortcuts", item["shortcut"].replace("Ctrl", "Control") or None)]
        shortcut = '<span class="shortcut" aria-hidden="true">%s</span>' % html.escape(item["shortcut"]) \
            if item["shortcut"] else ""
        out.append("<button%s><span>%s</span>%s</button>" % (attributes(pairs), html.escape(item["caption"]), shortcut))
    out.append("</div>")
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True, help="src/web")
    ap.add_argument("--layout", required=True, help="layout.json from the core")
    ap.add_argument("--picture", required=True, help="the start-up picture from the core (dumplayout picture)")
    ap.add_argument("--site", required=True, help="site folder holding velmora.js and velmora.wasm")
    ap.add_argument("--single", required=True, help="the single-file page to write")
    ap.add_argument("--version", required=True)
    ap.add_argument("--svg", required=True, help="the icon drawing")
    ap.add_argument("--rsvg", default="rsvg-convert", help="the SVG renderer")
    args = ap.parse_args()

    layout = json.loads(read(args.layout))
    picture = start_picture(args.picture)
    title = layout["title"]
    background = layout["colours"]["window"]
    # The product name is what the title holds in its corner brackets.
    match = re.search("「(.+?)」", title)
    short = match.group(1) if match else title

    def page(text):
        for name, value in (("@TITLE@", html.escape(title)), ("@WINDOW@", window(layout)),
                            ("@WIDTH@", str(layout["width"])), ("@HEIGHT@", str(layout["height"])),
                            ("@AXIS_POINTS@", "%g" % layout["axisPoints"]), ("@START_PICTURE@", picture),
                            ("@TURN_HINT_WIDTH@", "%g" % layout["turnHint"]["belowWidth"]),
                            ("@MESSAGES@", json.dumps(layout["messages"], ensure_ascii=False)),
                            ("@UI_GOTHIC_FAMILIES@", families(layout["fonts"]["uiGothic"])),
                            ("@GOTHIC_FAMILIES@", families(layout["fonts"]["gothic"]))):
            text = text.replace(name, value)
        colours = dict(layout["colours"], key_border=darker(layout["colours"]["window"], 100 / 140))
        for name, value in colours.items():
            text = text.replace("@%s_COLOUR@" % name.upper(), value)
        if re.search("@[A-Z_]+@", text.replace("@POLICY@", "")):
            raise SystemExit("pack.py: the page holds a placeholder it has no value for")
        return text

    # The icons from the one drawing; iOS shows no transparency, so the touch
    # icon stands on the window colour.
    for name, size, backdrop in (("icon-192.png", 192, None), ("icon-512.png", 512, None),
                                 ("apple-touch-icon.png", 180, background)):
        command = [args.rsvg, "-w", str(size), "-h", str(size), "-o", os.path.join(args.site, name)]
        if backdrop:
            command += ["-b", backdrop]
        subprocess.run(command + [args.svg], check=True)
        smaller_png(os.path.join(args.site, name))

    # The site's page asks for its program and WebAssembly by a version of
    # their own and checks what it gets: a page never runs with another
    # version's program, from the service worker's copy of an older version
    # or from a server caught halfway through an update.
    source = read(os.path.join(args.source, "index.html"))
    template = compact_page(source)
    program = read(os.path.join(args.site, "velmora.js"), "rb")
    core = read(os.path.join(args.site, "velmora.wasm"), "rb")
    version = hashlib.sha256(program + b"\0" + core).hexdigest()[:12]
    program_url, core_url = "velmora.js?v=" + version, "velmora.wasm?v=" + version
    site_page = replace_once(page(template), '<link rel="preload" href="velmora.js" as="script">',
                             '<link rel="preload" href="%s" as="script" integrity="%s">'
                             % (program_url, digest(program)))
    site_page = replace_once(site_page, "program.src = 'velmora.js';",
                             "program.src = '%s';\nprogram.integrity = '%s';" % (program_url, digest(program)))
    site_page = replace_once(site_page, "fetch('velmora.wasm', { credentials: 'same-origin' })",
                             "fetch('%s', { credentials: 'same-origin', integrity: '%s' })"
                             % (core_url, digest(core)))
    write(os.path.join(args.site, "index.html"), with_policy(site_page))

    manifest = {
        "name": title,
        "short_name": short,
        "lang": "ja",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "any",
        "background_color": background,
        "theme_color": background,
        "icons": [
            {"src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
        ],
    }
    write(os.path.join(args.site, "manifest.webmanifest"), json.dumps(manifest, ensure_ascii=False, separators=(",", ":")))

    # The service worker keeps every file under the address the page asks
    # for; the page, program and WebAssembly with their digests, which the
    # browser checks as it fetches them.
    files = ["index.html", "velmora.js", "velmora.wasm", "manifest.webmanifest",
             "icon-192.png", "icon-512.png", "apple-touch-icon.png"]
    contents = {name: read(os.path.join(args.site, name), "rb") for name in files}
    whole = hashlib.sha256()
    for name in files:
        whole.update(name.encode() + b"\0" + contents[name])
    cache = "velmora-%s-%s" % (args.version, whole.hexdigest()[:12])
    urls = {"velmora.js": program_url, "velmora.wasm": core_url}
    kept = {urls.get(name, name): digest(contents[name]) if name in ("index.html", *urls) else ""
            for name in files}
    worker = compact_script(read(os.path.join(args.source, "sw.js")))
    worker = worker.replace("@CACHE@", cache).replace("@FILES@", json.dumps(kept, separators=(",", ":")))
    write(os.path.join(args.site, "sw.js"), worker)

    # The single file.
    script = read(os.path.join(args.site, "velmora.js"))
    wasm = base64.b64encode(read(os.path.join(args.site, "velmora.wasm"), "rb")).decode("ascii")
    touch = base64.b64encode(read(os.path.join(args.site, "apple-touch-icon.png"), "rb")).decode("ascii")
    svg = base64.b64encode(read(args.svg, "rb")).decode("ascii")
    if "</script" in script.lower():
        raise SystemExit("pack.py: the script holds '</script', it cannot be inlined")
    # The single file's WebAssembly comes with the page: the page's fetch of
    # it becomes the bytes read from the page (coreBytes, below).
    fetched_core = re.compile(r"^ *// @FETCHED_CORE@.*?// @END@\n", re.S | re.M)
    if len(fetched_core.findall(source)) != 1:
        raise SystemExit("pack.py: the page should mark its fetch of the WebAssembly once")
    single_source = fetched_core.sub("function wasmBytes() { return coreBytes; }\n", source)
    # Its program is text, which runs as soon as it is added: it waits for
    # the frame that first shows the window (windowShown, below), counted
    # from the script right after the window, as the browser paints that
    # frame while it still reads the rest of the file.
    single_source = replace_once(single_source, "})(@START_PICTURE@);\n",
                                 "})(@START_PICTURE@);\n"
                                 "var windowShown = new Promise(function (shown) {\n"
                                 "requestAnimationFrame(function () { setTimeout(shown); });\n"
                                 "});\n")
    single = page(compact_page(single_source))
    single = single.replace('<link rel="preload" href="velmora.js" as="script">\n', "")
    single = single.replace('<link rel="manifest" href="manifest.webmanifest">\n', "")
    single = single.replace('<link rel="icon" type="image/png" sizes="192x192" href="icon-192.png">',
                            '<link rel="icon" type="image/svg+xml" href="data:image/svg+xml;base64,%s">' % svg)
    single = single.replace('<link rel="apple-touch-icon" href="apple-touch-icon.png">',
                            '<link rel="apple-touch-icon" href="data:image/png;base64,%s">' % touch)
    # The WebAssembly and the program from the page itself, as text after
    # the window, where reading them holds up no frame of it. The
    # WebAssembly's bytes are compiled as soon as they are read; the
    # program's text comes before the script that runs it once the window's
    # first frame is out, which therefore finds it read whenever the browser
    # paints that frame.
    single = replace_once(single, "var Module = (function (messages) {",
                          "var coreArrives, coreBytes = new Promise(function (arrive) { coreArrives = arrive; });\n"
                          "var Module = (function (messages) {")
    single = replace_once(single, "(function () {\nvar program = document.createElement('script');\n"
                                  "program.src = 'velmora.js';\ndocument.body.appendChild(program);\n})();",
                          "windowShown.then(function () {\nvar program = document.createElement('script');\n"
                          "program.text = document.getElementById('program').textContent;\n"
                          "document.body.appendChild(program);\n});")
    for reference in ("velmora.wasm", "manifest.webmanifest", "icon-192.png", "apple-touch-icon.png"):
        if reference in single:
            raise SystemExit("pack.py: the single file still refers to " + reference)
    # Decoded by the browser where it can (a loop over 32 KB is slow on a
    # slow device before the script is optimised).
    read_core = ("coreArrives((function (s) {\n"
                 "if (Uint8Array.fromBase64) return Uint8Array.fromBase64(s);\n"
                 "s = atob(s);\n"
                 "var b = new Uint8Array(s.length);\n"
                 "for (var i = 0; i < s.length; ++i) b[i] = s.charCodeAt(i);\n"
                 "return b;\n"
                 "})(document.getElementById('core').textContent));")
    started = single.rfind("<script>")
    if "document.getElementById('program')" not in single[started:]:
        raise SystemExit("pack.py: the script that runs the program is not the page's last")
    single = (single[:started]
              + '<script type="text/plain" id="core">%s</script>\n<script>%s</script>\n' % (wasm, read_core)
              + '<script type="text/plain" id="program">%s</script>\n' % script + single[started:])
    write(args.single, with_policy(single, program=script, images="'self' data:"))


if __name__ == "__main__":
    main()
