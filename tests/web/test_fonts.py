"""The page with whatever Japanese font a device has: run in one locale with
one font set (tests/desktop/fontsets.sh, as the desktop's window tests are),
it checks what a pupil reads. Every glyph comes from a Japanese font; every
text a key, a cell, an axis label or the menu shows keeps its whole ink
inside its control; the panel shows " ｙ = " with its "=", the fraction
stacked with its bar, and nothing cut at a cell's edge."""
import json
import os

import cdp
import webtest
from webtest import PAINTED_JS, PageTest, rgb_pixels

# The Japanese fonts of the font sets the tests run with.
JAPANESE = {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP", "Noto Sans Mono CJK JP"}

# A pupil reads dark pixels on the light keys, the orange panel, the window.
def is_ink(r, g, b):
    return 0.299 * r + 0.587 * g + 0.114 * b < 96


class Shot:
    """A screenshot as RGB rows, read by ink."""

    def __init__(self, png, origin=(0, 0)):
        self.width, self.height, self.data = rgb_pixels(png)
        self.origin = origin  # of a part of the viewport

    def ink(self, x, y):
        i = ((y - self.origin[1]) * self.width + x - self.origin[0]) * 3
        return is_ink(self.data[i], self.data[i + 1], self.data[i + 2])

    def bounds(self, left, top, right, bottom, above=()):
        """The box around the ink in [left, right) × [top, bottom), but where
        a box of `above` (stacked over it) covers it; None when there is none."""
        found = [(x, y) for y in range(top, bottom) for x in range(left, right)
                 if self.ink(x, y) and not covered(x, y, above)]
        if not found:
            return None
        xs, ys = [p[0] for p in found], [p[1] for p in found]
        return min(xs), min(ys), max(xs) + 1, max(ys) + 1

    def runs(self, left, top, right, bottom, rows):
        """The runs of rows (or of columns) holding ink: a fraction has three
        runs of rows, " ｙ =" two runs of columns."""
        found, runs = [], []
        for i in (range(top, bottom) if rows else range(left, right)):
            line = ((x, i) for x in range(left, right)) if rows else ((i, y) for y in range(top, bottom))
            if any(self.ink(x, y) for x, y in line):
                if runs and runs[-1][1] == i - 1:
                    runs[-1][1] = i
                else:
                    runs.append([i, i])
        return runs

    def on_edges(self, left, top, right, bottom, above=()):
        """The ink pixels along the inside of a box's edges, but where a box of
        `above` (stacked over it) covers them."""
        edge = {(x, y) for x in range(left, right) for y in (top, bottom - 1)}
        edge |= {(x, y) for y in range(top, bottom) for x in (left, right - 1)}
        return [(x, y) for x, y in edge if self.ink(x, y) and not covered(x, y, above)]


def covered(x, y, boxes):
    return any(b[0] <= x < b[2] and b[1] <= y < b[3] for b in boxes)


# The boxes (device pixels, [left, top, right, bottom)) of elements, and
# what they show.
BOXES_JS = """(function (selector, ratio) {
    return Array.prototype.map.call(document.querySelectorAll(selector), function (e) {
        var r = e.getBoundingClientRect();
        return {id: e.id, text: e.textContent, shown: r.width > 0,
                box: [r.left, r.top, r.right, r.bottom].map(function (v) { return Math.round(v * ratio); })};
    });
})(%s, %s)"""

# The whole ink of each text in its control's font, drawn by the browser on
# white with nothing around and read as a pupil reads it: width and height in
# device pixels.
WHOLE_INK_JS = """(function (ids, ratio) {
    var c = document.createElement('canvas'), g = c.getContext('2d');
    return ids.map(function (id) {
        var line = document.getElementById(id).querySelector('.line') || document.getElementById(id);
        var s = getComputedStyle(line), size = parseFloat(s.fontSize) * ratio;
        c.width = Math.ceil(size * 8);
        c.height = Math.ceil(size * 3);
        g.fillStyle = '#fff';
        g.fillRect(0, 0, c.width, c.height);
        g.fillStyle = '#000';
        g.font = s.fontStyle + ' ' + s.fontWeight + ' ' + size + 'px ' + s.fontFamily;
        g.fillText(line.textContent, size, size * 2);
        var d = g.getImageData(0, 0, c.width, c.height).data, box = [c.width, c.height, -1, -1];
        for (var y = 0; y < c.height; ++y)
            for (var x = 0; x < c.width; ++x) {
                var i = (y * c.width + x) * 4;
                if (0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2] < 96)
                    box = [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)];
            }
        return [box[2] - box[0] + 1, box[3] - box[1] + 1];
    });
})(%s, %s)"""

# Only these controls on show (the others kept in their places, unseen), the
# plot's picture left out: a control's text as drawn on its own.
ALONE_JS = """(function (ids) {
    Array.prototype.forEach.call(document.getElementById('Form1').children, function (e) {
        e.style.visibility = !ids || ids.indexOf(e.id) >= 0 ? '' : 'hidden';
    });
})(%s)"""

KEY_IDS = ["Command%d" % k for k in range(1, 16)]
AXIS_IDS = ["Label9", "Label8", "Label10"]
CELL_IDS = ["Label%d" % n for n in range(1, 7)]
# The equation cells from top to bottom of their stacking.
TOP_TO_BOTTOM = ["Label4", "Label6", "Label5", "Label3", "Label2", "Label1"]

# What a pupil may key, and the viewport it is shown in (the window at
# scale 1, and at 2 as on a projector).
SEQUENCES = [
    ("start-up: keys and axis labels", "", 735, 485),
    ("a fraction: every cell", "ｙ= － ２ 分の ３ χ", 735, 485),
    ("a fraction at scale 2", "ｙ= － ２ 分の ３ χ", 1470, 970),
    ("y = x", "ｙ= χ", 735, 485),
] + [("denominator %d, numerator %d" % (d, n), "ｙ= %s 分の %s χ" % (chr(0xFF10 + d), chr(0xFF10 + n)), 735, 485)
     for d, n in ((2, 1), (3, 4), (4, 5), (5, 6), (6, 7), (7, 8), (8, 9), (9, 2))] + [
    ("coefficient %d" % d, "ｙ= %s χ" % chr(0xFF10 + d), 735, 485) for d in (2, 9)]


class TestFonts(PageTest):
    url = "file://" + os.path.abspath(webtest.SINGLE)

    def shot(self, page):
        return Shot(page.screenshot())

    def test_every_glyph_from_a_japanese_font(self):
        page = self.open(self.url)
        self.press(page, "ｙ= － ２ 分の ３ χ")
        self.right_click(page, 200, 200)
        page.send("DOM.enable")
        page.send("CSS.enable")
        root = page.send("DOM.getDocument", {"depth": -1})["root"]["nodeId"]
        nodes = page.send("DOM.querySelectorAll", {"nodeId": root, "selector": ".line, #menu button span"})["nodeIds"]
        self.assertGreater(len(nodes), len(KEY_IDS + AXIS_IDS + CELL_IDS))
        for node in nodes:
            where = page.send("DOM.getOuterHTML", {"nodeId": node})["outerHTML"]
            for font in page.send("CSS.getPlatformFontsForNode", {"nodeId": node})["fonts"]:
                self.assertIn(font["familyName"], JAPANESE, where)

    def test_every_text_wholly_inside_its_control(self):
        pages = {}
        for name, sequence, width, height in SEQUENCES:
            with self.subTest(name):
                # One page a viewport: "ｙ=" starts each equation afresh.
                if (width, height) not in pages:
                    pages[(width, height)] = self.open(self.url, width, height)
                page = pages[(width, height)]
                self.press(page, sequence)
                shown = [c["id"] for c in page.evaluate(BOXES_JS % (json.dumps(".cell, .cellLeft"), 1))
                         if c["shown"]]
                self.check_texts(page, shown if sequence else KEY_IDS + AXIS_IDS)
            if (width, height) != (735, 485):
                self.close(pages.pop((width, height)))

    def test_first_frame_cuts_no_glyph(self):
        # Before the program has arrived (held back by the server), the keys
        # and axis labels show as the page's style alone places them: each
        # caption inside its key, each axis label whole (beside its box at
        # worst), whatever the font.
        with cdp.SiteServer(webtest.SITE, hold=["/velmora.wasm"]) as server:
            page = self.browser.new_page(735, 485, 1)
            self.pages.append(page)
            page.send("Page.navigate", {"url": server.url + "index.html"})
            page.evaluate(PAINTED_JS)
            self.assertFalse(page.evaluate("!!window.velmoraReady"))
            self.check_texts(page, KEY_IDS)
            self.check_texts(page, AXIS_IDS, beside=8)

    def check_texts(self, page, ids, beside=0):
        """Each control's text whole and inside the control (or whole within
        `beside` pixels around it), seen with only these controls on show
        and where the cells stacked over it leave it uncovered."""
        self.assertTrue(ids)
        boxes = {b["id"]: b for b in page.evaluate(BOXES_JS % (json.dumps(",".join("#" + i for i in ids)), 1))}
        area = [min(b["box"][0] for b in boxes.values()) - beside, min(b["box"][1] for b in boxes.values()) - beside,
                max(b["box"][2] for b in boxes.values()) + beside, max(b["box"][3] for b in boxes.values()) + beside]
        page.evaluate(ALONE_JS % json.dumps(ids))
        try:
            shot = Shot(page.screenshot(clip=(area[0], area[1], area[2] - area[0], area[3] - area[1])), area[:2])
        finally:
            page.evaluate(ALONE_JS % "null")
        wholes = dict(zip(ids, page.evaluate(WHOLE_INK_JS % (json.dumps(ids), 1))))
        for name in ids:
            control, whole = boxes[name], wholes[name]
            above = [boxes[n]["box"] for n in TOP_TO_BOTTOM[:TOP_TO_BOTTOM.index(name)] if n in boxes] \
                if name in TOP_TO_BOTTOM else []
            where = '%s "%s"' % (name, control["text"])
            box = [control["box"][0] - beside, control["box"][1] - beside,
                   control["box"][2] + beside, control["box"][3] + beside]
            ink = shot.bounds(*box, above=above)
            self.assertIsNotNone(ink, where + " shows no ink")
            self.assertEqual(shot.on_edges(*box, above=above), [], where + " is cut off at an edge")
            # A glyph's edges drawn at a fractional position may take a row
            # or column more of faint ink on each side.
            size = (ink[2] - ink[0], ink[3] - ink[1])
            self.assertTrue(abs(size[0] - whole[0]) <= 2 and abs(size[1] - whole[1]) <= 2,
                            "%s: ink %d x %d, the whole text %.1f x %.1f" % (where, size[0], size[1], *whole))

    def test_panel_shows_the_equation_as_written(self):
        for width, height in ((735, 485), (1470, 970)):
            with self.subTest(scale=width / 735):
                page = self.open(self.url, width, height)
                self.press(page, "ｙ= － ２ 分の ３ χ")
                shot = self.shot(page)
                box = {c["id"]: c["box"] for c in page.evaluate(BOXES_JS % (json.dumps(".cell, .cellLeft"), 1))}
                head, sign, bar = box["Label1"], box["Label2"], box["Label3"]
                numerator, denominator = box["Label5"], box["Label4"]
                # " ｙ = " shows its ｙ and its = left of the sign's cell.
                self.assertEqual(len(shot.runs(head[0], head[1], sign[0], head[3], rows=False)), 2,
                                 '" ｙ = " should show two shapes side by side: ｙ and =')
                self.assertEqual(len(shot.runs(*sign, rows=False)), 1, "the sign")
                self.assertEqual(len(shot.runs(*box["Label6"], rows=False)), 1, "χ")
                # Down the fraction's column: the numerator in its cell, the bar
                # where nothing covers the coefficient cell, the denominator.
                fraction = shot.runs(bar[0], numerator[1], bar[2], denominator[3], rows=True)
                self.assertEqual(len(fraction), 3, "numerator, bar and denominator: %s" % fraction)
                self.assertTrue(numerator[1] <= fraction[0][0] and fraction[0][1] < numerator[3], fraction)
                self.assertTrue(numerator[3] <= fraction[1][0] and fraction[1][1] < denominator[1], fraction)
                self.assertTrue(denominator[1] <= fraction[2][0] and fraction[2][1] < denominator[3], fraction)
                # No ink on a cell's edges where they show past the cells above.
                above = []
                for name in TOP_TO_BOTTOM:
                    self.assertEqual(shot.on_edges(*box[name], above=above), [], name + " is cut off at its edge")
                    above.append(box[name])
                self.close(page)

    def test_menu_items_show_their_whole_text(self):
        page = self.open(self.url)
        # Two lines, one taken back: every item can be chosen, none greyed out.
        self.press(page, "ｙ= ２ χ グラフ ｙ= ３ χ グラフ")
        self.right_click(page, 200, 200)
        page.click_key("menu-undo")
        self.right_click(page, 200, 200)
        self.assertEqual(page.evaluate("document.querySelectorAll('#menu [aria-disabled=true]').length"), 0)
        shot = Shot(page.screenshot())
        for item in page.evaluate(BOXES_JS % (json.dumps("#menu button"), 1)):
            if not item["shown"]:
                continue
            self.assertIsNotNone(shot.bounds(*item["box"]), item["text"])
            self.assertEqual(shot.on_edges(*item["box"]), [], item["text"] + " is cut off at an edge")

    def right_click(self, page, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            page.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "right", "clickCount": 1})
        page.evaluate("new Promise(function (r) { (function wait() { "
                      "if (!document.getElementById('menu').hidden) r(true); else requestAnimationFrame(wait); })(); })")


if __name__ == "__main__":
    webtest.main()
