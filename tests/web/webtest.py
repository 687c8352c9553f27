"""What the browser tests share: their options, the desktop's pictures to
compare with, screenshots as pixels, the page's state as a pupil sees it,
and a test case that opens pages in one headless Chromium and fails on any
console error.

Each test program is run as
    python3 test_x.py --web BUILD-WEB --expect WEB_EXPECT --version VERSION
"""
import argparse
import hashlib
import json
import math
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("--web", required=True, help="the browser edition's build folder")
parser.add_argument("--expect", required=True, help="the web_expect program")
parser.add_argument("--version", required=True, help="the program's version")
options, unittest_args = parser.parse_known_args()

SITE = os.path.join(options.web, "site")
SINGLE = os.path.join(options.web, "velmora.html")

# The window as the core's table describes it, in pixels at scale 1: the
# export the build writes the page from (src/web/dumplayout.cpp). Its
# numbers are the desktop's too, which test_window checks one by one.
with open(os.path.join(options.web, "layout.json"), encoding="utf-8") as _f:
    LAYOUT = json.load(_f)

# The captions of the digit keys Command1..Command9: DIGITS[d - 1] is d's.
DIGITS = "１２３４５６７８９"

# The keys by caption, as a pupil reads them.
KEYS = {caption: d for d, caption in enumerate(DIGITS, 1)}
KEYS.update({"ｙ=": 10, "－": 11, "分の": 12, "消す": 13, "χ": 14, "グラフ": 15})
# The menu's steps, where a sequence names them for desktop_picture() and
# core_raster().
STEPS = {"ひとつ戻す": "undo", "やり直す": "redo", "点を打つ": "points"}


def keys(sequence):
    """Key numbers of a sequence of captions separated by spaces."""
    return [KEYS[caption] if caption in KEYS else STEPS[caption] for caption in sequence.split()]


_pictures = {}


def desktop_pictures(ratio, sequences, source="picture"):
    """Fetches the desktop's pictures (or the core's rasters, source
    "raster") for several sequences in one go."""
    wanted = [s for s in dict.fromkeys(sequences) if (source, ratio, s) not in _pictures]
    if not wanted:
        return
    with tempfile.TemporaryDirectory() as folder:
        command = [options.expect, source, repr(ratio)]
        for n, sequence in enumerate(wanted):
            command += ([","] if n else []) + [os.path.join(folder, str(n))] + [str(k) for k in keys(sequence)]
        sides = subprocess.run(command, capture_output=True, text=True, check=True).stdout.split()
        for n, sequence in enumerate(wanted):
            with open(os.path.join(folder, str(n)), "rb") as f:
                _pictures[(source, ratio, sequence)] = (int(sides[n]), f.read())


def desktop_picture(ratio, sequence):
    """The desktop window's stored picture after the keys: (side, RGBA bytes)."""
    desktop_pictures(ratio, [sequence])
    return _pictures[("picture", ratio, sequence)]


def core_raster(ratio, sequence):
    """The core's picture after the keys at any ratio, e.g. a full screen's:
    (side, RGBA bytes)."""
    desktop_pictures(ratio, [sequence], "raster")
    return _pictures[("raster", ratio, sequence)]


def scaled_edges(start, length, scale):
    """A control's edge and size in pixels on a window scaled by `scale`, as
    both editions place them: each edge rounded to a whole pixel, so that
    neighbours meet (units::scaledRect)."""
    at = lambda v: math.floor(v * scale + 0.5)
    return at(start), at(start + length) - at(start)


def rgb_pixels(png):
    """A PNG as (width, height, RGB bytes)."""
    width, height = int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")  # IHDR
    data = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png,
                          capture_output=True, check=True).stdout
    return width, height, data


def pixels_of(png):
    """A PNG as (width, height, pixel), pixel(x, y) giving RGB bytes."""
    width, height, data = rgb_pixels(png)
    return width, height, lambda x, y: data[(y * width + x) * 3:(y * width + x) * 3 + 3]


def rgba_to_rgb(data):
    out = bytearray(len(data) // 4 * 3)
    out[0::3], out[1::3], out[2::3] = data[0::4], data[1::4], data[2::4]
    return bytes(out)


def crop(width, data, left, top, w, h):
    """Rows of an RGB image, from (left, top), w × h."""
    return b"".join(data[((top + y) * width + left) * 3:((top + y) * width + left + w) * 3] for y in range(h))


def save_pictures(layout, width, height, **pictures):
    """Pictures of a failing comparison (raw "rgb" or "rgba" bytes by name)
    as PNGs in a new folder; returns their paths."""
    folder = tempfile.mkdtemp(prefix="velmora-failed-")
    paths = []
    for name, data in pictures.items():
        paths.append(os.path.join(folder, name + ".png"))
        subprocess.run(["convert", "-size", "%dx%d" % (width, height), "-depth", "8", layout + ":-", paths[-1]],
                       input=data, check=True)
    return paths


# The page as a pupil sees it: cells "text" when shown, "(text)" when hidden.
STATE_JS = """(function () {
    var cells = [];
    for (var i = 1; i <= 6; ++i) {
        var e = document.getElementById('Label' + i);
        var shown = getComputedStyle(e).display !== 'none' && e.getBoundingClientRect().width > 0;
        cells.push(shown ? e.textContent : '(' + e.textContent + ')');
    }
    return {cells: cells, status: document.getElementById('Label11').textContent};
})()"""

RECTS_JS = """(function (names) {
    return names.map(function (n) {
        var r = document.getElementById(n).getBoundingClientRect();
        return [r.left, r.top, r.width, r.height];
    });
})(%s)"""

# Resolves once the page has been painted for the first time (the window
# shows before the program runs).
PAINTED_JS = """new Promise(function (resolve) {
    new PerformanceObserver(function (list) {
        if (list.getEntries().some(function (e) { return e.name === 'first-contentful-paint'; })) resolve(true);
    }).observe({type: 'paint', buffered: true});
})"""

# The axis labels on the plot area.
AXIS_NAMES = ["Label9", "Label8", "Label10"]

# Ids of the keys that look pressed, against how an untouched key looks.
PRESSED_JS = """(function () {
    var keys = document.querySelectorAll('.key'), up = document.createElement('button');
    up.className = 'key';
    document.body.appendChild(up);
    var normal = getComputedStyle(up).backgroundImage;
    document.body.removeChild(up);
    return Array.prototype.filter.call(keys, function (b) {
        return getComputedStyle(b).backgroundImage !== normal; }).map(function (b) { return b.id; });
})()"""

# The canvas's size and the SHA-256 of its pixels (RGBA), hex; null digest
# where the page has no WebCrypto.
DIGEST_JS = """(function () {
    var c = document.getElementById('Picture1');
    var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    if (!window.crypto || !crypto.subtle) return [c.width, c.height, null];
    return crypto.subtle.digest('SHA-256', d).then(function (h) {
        return [c.width, c.height, Array.prototype.map.call(new Uint8Array(h), function (b) {
            return ('0' + b.toString(16)).slice(-2); }).join('')];
    });
})()"""

# The canvas's pixels, RGBA, base64.
CANVAS_JS = """(function () {
    var c = document.getElementById('Picture1');
    var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    var s = '';
    for (var i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return [c.width, c.height, btoa(s)];
})()"""


def console_problems(page):
    """The errors and exceptions a page reported since its events were last
    taken (it takes them all)."""
    problems = []
    for _, method, params in page.events():
        if method == "Runtime.exceptionThrown":
            problems.append(params["exceptionDetails"].get("text", "exception"))
        elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            problems.append("console.%s: %s" % (params["type"], params.get("args")))
        elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
            problems.append("%s: %s" % (params["entry"].get("source"), params["entry"].get("text")))
    return problems


class PageTest(unittest.TestCase):
    """One Chromium for the class; every page it opened is checked for console
    errors and exceptions at the end."""

    @classmethod
    def setUpClass(cls):
        cls.browser = cdp.Browser()
        cls.pages = []

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def open(self, url, width=735, height=485, ratio=1):
        page = self.browser.new_page(width, height, ratio)
        self.pages.append(page)
        page.navigate(url)
        return page

    def close(self, page):
        """Closes a page before the test ends (a page in a tab behind
        another gets no frames); its console is checked all the same."""
        self.problems += self._close(page)
        self.pages.remove(page)

    def _close(self, page):
        problems = console_problems(page)
        self.browser.send("Target.closeTarget", {"targetId": page.target})
        return problems

    def setUp(self):
        self.problems = []

    def tearDown(self):
        for page in self.pages:
            self.problems += self._close(page)
        self.pages.clear()
        self.assertEqual(self.problems, [], "errors in the console")

    # -- checks ----------------------------------------------------------------
    def state(self, page):
        return page.evaluate(STATE_JS)

    def canvas(self, page):
        import base64
        width, height, data = page.evaluate(CANVAS_JS)
        return width, height, base64.b64decode(data)

    def assertCanvasIsDesktopPicture(self, page, ratio, sequence, expected=None):
        """The canvas holds the desktop's picture after the keys, or the
        picture `expected` (side, RGBA) when given."""
        side, expected = expected or desktop_picture(ratio, sequence)
        width, height, digest = page.evaluate(DIGEST_JS)
        self.assertEqual((width, height), (side, side), "canvas size at ratio %s after %r" % (ratio, sequence))
        if digest == hashlib.sha256(expected).hexdigest():
            return
        _, _, shown = self.canvas(page)
        if shown != expected:
            first = next(i for i in range(len(shown)) if shown[i] != expected[i]) // 4
            saved = save_pictures("rgba", side, side, expected=expected, canvas=shown)
            self.fail("canvas differs from the desktop's picture at ratio %s after %r, first at pixel (%d, %d); "
                      "saved as %s" % (ratio, sequence, first % side, first // side, " and ".join(saved)))

    def assertScreenShowsCanvas(self, page, ratio, rows=None, shown=None):
        """The screen shows the canvas's pixels one for one: `shown` is what
        the canvas holds, (side, RGBA), when the test knows it already."""
        width, _, shot = rgb_pixels(page.screenshot())
        left, top = [round(v * ratio) for v in page.evaluate(RECTS_JS % '["Picture1"]')[0][:2]]
        if not shown:
            shown = self.canvas(page)[1:]  # height (= width), pixels
        side, canvas = shown[0], rgba_to_rgb(shown[1])
        labels = [[round(v * ratio) for v in r] for r in
                  page.evaluate(RECTS_JS % json.dumps(AXIS_NAMES))]
        for y in rows or range(side):
            screen = crop(width, shot, left, top + y, side, 1)
            drawn = canvas[y * side * 3:(y + 1) * side * 3]
            if screen != drawn:
                for x in range(side):
                    if screen[x * 3:x * 3 + 3] != drawn[x * 3:x * 3 + 3]:
                        inside = any(l[0] <= left + x < l[0] + l[2] and l[1] <= top + y < l[1] + l[3]
                                     for l in labels)
                        if not inside:
                            saved = save_pictures("rgb", side, side, canvas=canvas,
                                                  screen=crop(width, shot, left, top, side, side))
                            self.fail("screen differs from the canvas at (%d, %d); saved as %s"
                                      % (x, y, " and ".join(saved)))

    def press(self, page, sequence):
        """Clicks the keys of a sequence with the mouse, each in its middle."""
        for k in keys(sequence):
            page.click_key("Command%d" % k)


def main():
    unittest.main(argv=[sys.argv[0]] + unittest_args, verbosity=2)
