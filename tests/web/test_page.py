"""The page in a real browser: the window as laid out, the start-up picture
(also before the core runs), the road of one fraction equation clicked key
by key, the canvas against the desktop's stored picture at ratio 1 and 2,
fitting other viewports, a change of device pixel ratio, keyboard focus and
taps."""
import math
import os

import cdp
import webtest
from webtest import KEYS, PAINTED_JS, RECTS_JS, PageTest, crop, pixels_of, rgb_pixels

START_STATUS = "step:0  flag:0  bunshi:1  bunbo:1"
HIDDEN_START = ["( ｙ = )", "(-)", "()", "(－)", "(－)", "(χ)"]


# The controls in stacking order, as the core's table places them (the
# status line aside: it lies below the window), and the axis labels.
CONTROLS = [c for c in webtest.LAYOUT["controls"] if c["look"] != "status"]
AXIS_LABELS = webtest.LAYOUT["axisLabels"]
KEY_CONTROLS = [c for c in CONTROLS if c["kind"] == "key"]
CONTROL = {c["name"]: c for c in CONTROLS}


def edges(name, scale):
    """A control's left and top edges and its width on a window scaled by
    `scale`, as both editions place them."""
    c = CONTROL[name]
    left, width = webtest.scaled_edges(c["left"], c["width"], scale)
    top, _ = webtest.scaled_edges(c["top"], c["height"], scale)
    return left, top, width


# The road of one equation: key, status, cells afterwards.
ROAD = [
    ("ｙ=", "step:1  flag:0  bunshi:1  bunbo:1", [" ｙ = ", "(-)", "()", "(－)", "(－)", "(χ)"]),
    ("－", "step:2  flag:0  bunshi:1  bunbo:1", [" ｙ = ", "-", "()", "(－)", "(－)", "(χ)"]),
    ("２", "step:3  flag:0  bunshi:2  bunbo:1", [" ｙ = ", "-", "2", "(－)", "(－)", "(χ)"]),
    ("分の", "step:4  flag:1  bunshi:1  bunbo:2", [" ｙ = ", "-", "－", "2", "(－)", "(χ)"]),
    ("３", "step:5  flag:1  bunshi:3  bunbo:2", [" ｙ = ", "-", "－", "2", "3", "(χ)"]),
    ("χ", "step:6  flag:1  bunshi:3  bunbo:2", [" ｙ = ", "-", "－", "2", "3", "χ"]),
    ("グラフ", "step:6  flag:1  bunshi:3  bunbo:2", [" ｙ = ", "-", "－", "2", "3", "χ"]),
]
ROAD_KEYS = " ".join(step[0] for step in ROAD)

# Key sequences whose pictures must match the desktop's, pixel for pixel.
PICTURES = [
    "",
    "ｙ= χ グラフ",
    "ｙ= － χ グラフ",
    "ｙ= ３ χ グラフ",
    ROAD_KEYS,
    "ｙ= ３ 分の χ グラフ",
    "ｙ= ３ χ グラフ ｙ= χ グラフ ｙ= － ９ 分の ２ χ グラフ",
    "ｙ= ９ χ グラフ 消す",
]

# Resolves once the page's first contentful paint is on screen.
BACKGROUND, BLACK, BLUE, RED = b"\xff\xff\x80", b"\x00\x00\x00", b"\x00\x00\xff", b"\xff\x00\x00"
WINDOW = b"\x80\xff\x80"
PANEL = b"\xff\x80\x00"


class TestPage(PageTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server = cdp.SiteServer(webtest.SITE)
        cls.url = cls.server.url + "index.html"

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        super().tearDownClass()

    def test_window_as_laid_out_at_735_by_485(self):
        page = self.open(self.url)
        self.assertEqual(page.evaluate("document.title"), "「Velmora」　（Quindel）")
        self.assertEqual(page.evaluate("document.documentElement.lang"), "ja")
        self.assertEqual(page.evaluate(RECTS_JS % '["Form1"]'), [[0, 0, 735, 485]])

        names = [c["name"] for c in CONTROLS] + [a["name"] for a in AXIS_LABELS]
        rects = page.evaluate(RECTS_JS % webtest.json.dumps(names))
        plot = CONTROL["Picture1"]
        expected = [[c["left"], c["top"], c["width"], c["height"]] for c in CONTROLS]
        expected += [[plot["left"] + a["left"], plot["top"] + a["top"], a["width"], a["height"]] for a in AXIS_LABELS]
        # Cells are hidden at start-up: show them to measure them.
        page.evaluate("[1,2,3,4,5,6].forEach(function (i) { document.getElementById('Label' + i).hidden = false; })")
        rects = page.evaluate(RECTS_JS % webtest.json.dumps(names))
        page.evaluate("[1,2,3,4,5,6].forEach(function (i) { document.getElementById('Label' + i).hidden = true; })")
        for name, got, want in zip(names, rects, expected):
            self.assertEqual([round(v, 3) for v in got], want, name)

        keys = page.evaluate("""Array.prototype.map.call(document.querySelectorAll('#Form1 button'), function (b) {
            var s = getComputedStyle(b);
            return [b.id, b.textContent, b.getAttribute('aria-label'), s.fontSize, s.touchAction];
        })""")
        # A finger on a key is the page's to follow: no pan, no zoom.
        want = {c["name"]: [c["name"], c["text"], c["spoken"], "%gpx" % (c["points"] * 4 / 3), "none"]
                for c in KEY_CONTROLS}
        self.assertEqual(len(keys), 15)
        for key in keys:
            self.assertEqual(key, want[key[0]])
        for a in AXIS_LABELS:
            self.assertEqual(page.evaluate("document.getElementById('%s').textContent" % a["name"]), a["text"])

        # The equation's font is a Japanese Gothic, 36 points.
        family, size = page.evaluate("(function (s) { return [s.fontFamily, s.fontSize]; })"
                                     "(getComputedStyle(document.getElementById('Label1')))")
        self.assertEqual(size, "48px")
        self.assertIn("MS UI Gothic", family)

        # The status line exists below the visible area and says the start-up state.
        status = page.evaluate(RECTS_JS % '["Label11"]')[0]
        self.assertGreaterEqual(status[1], 485)
        self.assertEqual(page.evaluate("getComputedStyle(document.getElementById('Form1')).overflow"), "hidden")

    def test_startup_shows_grid_panel_and_keys_and_no_cell(self):
        page = self.open(self.url)
        self.assertEqual(self.state(page), {"cells": HIDDEN_START, "status": START_STATUS})
        width, height, pixel = pixels_of(page.screenshot())
        self.assertEqual((width, height), (735, 485))
        self.assertEqual(pixel(3, 3), WINDOW)         # the window
        self.assertEqual(pixel(600, 20), PANEL)       # the empty orange panel
        self.assertEqual(pixel(20, 20), BACKGROUND)   # the plot area
        self.assertEqual(pixel(241, 300), BLACK)      # the y axis
        self.assertCanvasIsDesktopPicture(page, 1, "")

    def test_window_and_start_picture_show_before_the_core_runs(self):
        # The WebAssembly held back by the server, as by a slow school
        # network: the window, keys and the core's start-up picture are on
        # screen regardless, and keys clicked meanwhile are pressed once the
        # core runs.
        sequence = "ｙ= ２ χ グラフ"
        reference = self.open(self.url)
        self.press(reference, sequence)
        pressed = self.state(reference)
        for width, height, ratio in ((735, 485, 1), (1470, 970, 1), (735, 485, 2)):
            scale = min(width / 735, height / 485)
            with self.subTest(viewport=(width, height, ratio)), \
                    cdp.SiteServer(webtest.SITE, hold=["/velmora.wasm"]) as server:
                page = self.browser.new_page(width, height, ratio)
                self.pages.append(page)
                page.send("Page.navigate", {"url": server.url + "index.html"})
                page.evaluate(PAINTED_JS)
                self.assertFalse(page.evaluate("!!window.velmoraReady"))
                form = page.evaluate(RECTS_JS % '["Form1"]')[0]
                self.assertEqual(form, [(width - 735 * scale) / 2, (height - 485 * scale) / 2,
                                        735 * scale, 485 * scale])
                self.assertEqual(page.evaluate("document.getElementById('Command15').textContent"), "グラフ")
                start = webtest.core_raster(scale * ratio, "")
                self.assertScreenShowsCanvas(page, ratio, shown=start)

                self.press(page, sequence)
                self.assertEqual(self.state(page)["status"], "")
                server.release()
                page.wait_ready()
                self.assertEqual(self.state(page), pressed)
                self.assertCanvasIsDesktopPicture(page, scale * ratio, sequence,
                                                  webtest.core_raster(scale * ratio, sequence))
                # Once ready the page registers its service worker, which
                # fetches the site: that ends before this server stops, or
                # the browser reports the fetch cut off as a console error.
                page.evaluate("navigator.serviceWorker.ready.then(function () { return true; })")

    def test_a_page_stalled_on_its_way_shows_no_empty_plot_and_starts(self):
        # Each output stalls on its way in before each script of its body
        # and after the window: whatever the browser paints meanwhile never
        # shows the keys and panel around an empty plot area, and once the
        # rest arrives the page starts and shows all of it.
        for folder, name in ((webtest.SITE, "index.html"), (os.path.dirname(webtest.SINGLE), "velmora.html")):
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            body = data.index(b"<body>")
            cuts = [at for at in range(body, len(data)) if data.startswith(b"<script", at)]
            cuts.append(data.index(b'<div id="announcer"'))
            for cut in sorted(cuts):
                with self.subTest(page=name, stalled_before=data[cut:cut + 40].decode("utf-8", "replace")), \
                        cdp.SiteServer(folder, cut={"/" + name: cut}) as server:
                    page = self.browser.new_page(735, 485, 1)
                    self.pages.append(page)
                    page.send("Page.navigate", {"url": server.url + name})
                    page.evaluate("""new Promise(function (resolve) {
                        (function check() {
                            if (document.body) resolve(true);
                            else setTimeout(check, 10);
                        })();
                    })""")
                    for stalled in (True, False):
                        if not stalled:
                            server.release()
                            page.wait_ready()
                        _, _, pixel = pixels_of(page.screenshot())
                        keys, axis = pixel(600, 20) == PANEL, pixel(241, 300) == BLACK
                        self.assertEqual(keys, axis, "the panel %s, the y axis %s (%s)"
                                         % ("on show" if keys else "hidden", "drawn" if axis else "missing",
                                            "the page stalled" if stalled else "the whole page"))
                        self.assertTrue(keys or stalled)
                    self.close(page)

    def test_road_of_one_fraction_equation_clicked_key_by_key(self):
        page = self.open(self.url)
        for caption, status, cells in ROAD:
            page.click_key("Command%d" % KEYS[caption])
            self.assertEqual(self.state(page), {"cells": cells, "status": status}, "after " + caption)
        # The fraction: the numerator and the denominator above the bar cell.
        top = page.evaluate("""[[652, 72], [652, 104], [652, 88], [600.5, 80], [672.5, 80]].map(function (p) {
            return document.elementFromPoint(p[0], p[1]).id; })""")
        self.assertEqual(top, ["Label5", "Label4", "Label3", "Label2", "Label6"])
        # What a screen reader finds: the equation as one phrase, the keys by
        # their spoken names.
        page.send("Accessibility.enable")
        named = [(n["role"]["value"], n["name"]["value"]) for n in page.send("Accessibility.getFullAXTree")["nodes"]
                 if not n.get("ignored") and n.get("role", {}).get("value") in ("image", "button")]
        self.assertEqual(named, [("image", "座標平面"), ("image", "式 ワイ イコール マイナス 2 分の 3 エックス")] +
                         [("button", c["spoken"]) for c in KEY_CONTROLS])
        self.assertCanvasIsDesktopPicture(page, 1, ROAD_KEYS)
        # Red from (0, -5) to (20, 25): visible from u = 3.33 to 16.67.
        _, _, shot = rgb_pixels(page.screenshot())
        at = lambda u, v: shot[((8 + round(v * 23.35)) * 735 + 8 + round(u * 23.35)) * 3:][:3]
        self.assertEqual(at(5, 2.5), RED)
        self.assertEqual(at(15, 17.5), RED)

    def test_canvas_equals_desktop_picture_at_ratio_1_and_2(self):
        for ratio in (1, 2):
            webtest.desktop_pictures(ratio, PICTURES)
            page = self.open(self.url, ratio=ratio)
            for sequence in PICTURES:
                with self.subTest(ratio=ratio, keys=sequence):
                    page.navigate(self.url)
                    page.evaluate("""(function (keys) { keys.forEach(function (k) {
                        document.getElementById('Command' + k).click(); }); })(%s)""" % webtest.keys(sequence))
                    self.assertCanvasIsDesktopPicture(page, ratio, sequence)
                    # And the screen shows the canvas as it is, one device
                    # pixel for one, away from the axis labels.
                    if sequence in ("", ROAD_KEYS):
                        self.assertScreenShowsCanvas(page, ratio, shown=webtest.desktop_picture(ratio, sequence))

    def test_fits_other_viewports_centred_uniform_and_crisp(self):
        cases = [(1470, 970, 1), (1920, 1080, 1), (1920, 720, 1), (768, 1024, 1), (1280, 800, 1.5)]
        for width, height, ratio in cases:
            with self.subTest(viewport=(width, height, ratio)):
                page = self.open(self.url, width, height, ratio)
                self.press(page, "ｙ= ２ χ グラフ ｙ= － ３ 分の ２ χ グラフ")
                scale = min(width / 735, height / 485)
                form = page.evaluate(RECTS_JS % '["Form1"]')[0]
                # Centred, and the window scaled as a whole.
                self.assertAlmostEqual(form[2], 735 * scale, delta=0.02)
                self.assertAlmostEqual(form[3], 485 * scale, delta=0.02)
                self.assertAlmostEqual(form[0], (width - form[2]) / 2, delta=1 / ratio)
                self.assertAlmostEqual(form[1], (height - form[3]) / 2, delta=1 / ratio)
                names = ["Command1", "Command15", "Label7"]
                for name, r in zip(names, page.evaluate(RECTS_JS % webtest.json.dumps(names))):
                    at_left, at_top, wide = edges(name, scale)
                    self.assertAlmostEqual(r[0] - form[0], at_left, delta=0.02, msg=name)
                    self.assertAlmostEqual(r[1] - form[1], at_top, delta=0.02, msg=name)
                    self.assertAlmostEqual(r[2], wide, delta=0.02, msg=name)
                font = page.evaluate("getComputedStyle(document.getElementById('Command15')).fontSize")
                self.assertEqual(float(font[:-2]), math.floor(24 * scale + 0.5))  # whole pixels, as the desktop's

                # The canvas: 468 · scale · ratio device pixels, on whole device pixels.
                canvas = page.evaluate(RECTS_JS % '["Picture1"]')[0]
                side = page.evaluate("document.getElementById('Picture1').width")
                self.assertEqual(side, math.ceil(468 * scale * ratio - 1e-9))
                for v in canvas[:2]:
                    self.assertAlmostEqual(v * ratio, round(v * ratio), delta=0.02)
                self.assertAlmostEqual(canvas[2] * ratio, side, delta=0.02)

                # Around the window only the window colour; inside the plot
                # area, away from the axis labels, only the picture's colours.
                w, h, shot = rgb_pixels(page.screenshot())
                self.assertEqual((w, h), (round(width * ratio), round(height * ratio)))
                fx, fy = math.floor(form[0] * ratio), math.floor(form[1] * ratio)
                fw, fh = math.ceil(form[2] * ratio), math.ceil(form[3] * ratio)
                outside = set()
                for y in range(0, h, 3):
                    row = shot[y * w * 3:(y + 1) * w * 3]
                    spans = [(0, fx - 1), (fx + fw + 1, w)] if fy - 1 <= y <= fy + fh else [(0, w)]
                    for a, b in spans:
                        for x in range(a, b, 3):
                            outside.add(row[x * 3:x * 3 + 3])
                self.assertLessEqual(outside, {WINDOW})
                colours = set()
                left, top = round(canvas[0] * ratio), round(canvas[1] * ratio)
                plot_side = math.floor(468 * scale * ratio)
                labels = [[v * ratio for v in r] for r in
                          page.evaluate(RECTS_JS % webtest.json.dumps([a["name"] for a in AXIS_LABELS]))]
                for y in range(top, top + plot_side):
                    row = crop(w, shot, left, y, plot_side, 1)
                    near = [(l[0] - 2, l[0] + l[2] + 2) for l in labels if l[1] - 2 <= y <= l[1] + l[3] + 2]
                    for x in range(plot_side):
                        if not any(a <= left + x <= b for a, b in near):
                            colours.add(row[x * 3:x * 3 + 3])
                self.assertEqual(colours, {BACKGROUND, BLACK, BLUE, RED})
                self.tearDown()

    def test_a_change_of_size_or_ratio_redraws_every_line(self):
        # The window moved to other screens: a projector, a tablet, back.
        page = self.open(self.url)
        sequence = "ｙ= ３ χ グラフ ｙ= － ９ 分の ２ χ グラフ"
        self.press(page, sequence)
        for width, height, ratio in ((1470, 970, 1), (735, 485, 2), (1000, 700, 1.25), (735, 485, 1)):
            page.viewport(width, height, ratio)
            scale = min(width / 735, height / 485)
            side = math.ceil(468 * scale * ratio - 1e-9)
            page.evaluate("""new Promise(function (resolve) { (function check() {
                if (document.getElementById('Picture1').width === %d) resolve(); else requestAnimationFrame(check);
            })(); })""" % side)
            known = None
            if scale * ratio in (1, 2):
                self.assertCanvasIsDesktopPicture(page, scale * ratio, sequence)
                known = webtest.desktop_picture(scale * ratio, sequence)
            self.assertScreenShowsCanvas(page, ratio, rows=range(0, side, 7), shown=known)

    def test_focus_moves_through_plot_area_then_keys_in_order(self):
        page = self.open(self.url)
        order = []
        for _ in range(16):
            for kind in ("rawKeyDown", "keyUp"):
                page.send("Input.dispatchKeyEvent", {"type": kind, "key": "Tab", "code": "Tab",
                                                     "windowsVirtualKeyCode": 9})
            order.append(page.evaluate("document.activeElement.id"))
        self.assertEqual(order, ["Picture1"] + ["Command%d" % k for k in range(1, 16)])

    def test_a_tap_presses_the_key(self):
        page = self.open(self.url)
        page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        for caption, status, cells in ROAD[:3]:
            r = page.evaluate(RECTS_JS % ('["Command%d"]' % KEYS[caption]))[0]
            point = {"x": r[0] + r[2] / 2, "y": r[1] + r[3] / 2}
            page.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
            page.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
            page.frame()
            self.assertEqual(self.state(page)["status"], status, "after a tap on " + caption)


if __name__ == "__main__":
    webtest.main()
