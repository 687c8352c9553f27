"""The page's main checks in the engines other than Chromium: WebKit (every
iPad browser) and Firefox. The start-up picture, the road of one fraction
equation clicked key by key, a keyboard as the keypad, fitting 1024 × 768 and
768 × 1024, and a reload through the service worker with the server gone.
One browser per engine serves all of its checks; after each, the page's own
list of its errors is empty (WebKit's driver shows no console).

    python3 test_engines.py --web BUILD-WEB --expect WEB_EXPECT --version VERSION [TestWebKit|TestFirefox]
"""
import math

import cdp
import webdriver
import webtest
from test_classroom import PRESSED_JS, SEEN_JS
from test_offline import CONTROLLED_JS
from test_page import BACKGROUND, HIDDEN_START, PANEL, ROAD, ROAD_KEYS, START_STATUS, WINDOW, edges
from webdriver import DELETE, ENTER, NUMPAD, SHIFT
from webtest import DIGITS, KEYS, RECTS_JS, PageTest, core_raster, desktop_picture, pixels_of, rgb_pixels

# A keyboard's keys, as W3C key values held together, and the key on screen
# each presses.
KEYBOARD = {
    "y": (["y"], "ｙ="), "Y": ([SHIFT, "Y"], "ｙ="), "=": (["="], "ｙ="),
    "-": (["-"], "－"), "Numpad-": ([NUMPAD["-"]], "－"),
    "/": (["/"], "分の"), "Numpad/": ([NUMPAD["/"]], "分の"),
    "x": (["x"], "χ"), "X": ([SHIFT, "X"], "χ"),
    "Enter": ([ENTER], "グラフ"), "Delete": ([DELETE], "消す"),
}
for _d in range(1, 10):
    KEYBOARD[str(_d)] = ([str(_d)], DIGITS[_d - 1])
    KEYBOARD["Numpad%d" % _d] = ([NUMPAD[str(_d)]], DIGITS[_d - 1])

# Equations typed: every key above, every digit.
TYPED = ("y - 2 / 3 x Enter = Numpad- Numpad9 Numpad/ Numpad4 X Enter "
         "Y 8 / 1 x Enter y 6 / 7 x Enter y Numpad5 x Enter y Numpad3 Numpad2 Numpad1 Numpad6 Numpad7 Numpad8 "
         "x Enter Delete").split()

FIT_KEYS = "ｙ= ２ χ グラフ ｙ= － ３ 分の ２ χ グラフ"


class EngineChecks:
    """The checks, for a TestCase that also derives from PageTest (for its
    picture checks) and names its engine, a webdriver.Session class."""

    engine = None

    @classmethod
    def setUpClass(cls):
        cls.browser = cls.engine()
        cls.size = None  # the viewport, once a page is shown
        cls.server = cdp.SiteServer(webtest.SITE)
        cls.url = cls.server.url + "index.html"

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.browser.close()

    def open(self, url, width=735, height=485):
        """The one window shows the page at this viewport; what the page it
        showed before ran into is checked first."""
        if self.size:
            self.assertNoErrors()
        if (width, height) != self.size:
            self.browser.viewport(width, height)
            type(self).size = (width, height)
        self.browser.navigate(url)
        return self.browser

    def assertNoErrors(self):
        self.assertEqual(self.browser.errors(), [], "errors in the page in " + self.browser.name)

    def tearDown(self):
        if self.size:
            self.assertNoErrors()

    def test_startup_picture(self):
        page = self.open(self.url)
        self.assertEqual(self.state(page), {"cells": HIDDEN_START, "status": START_STATUS})
        self.assertCanvasIsDesktopPicture(page, 1, "")
        start = desktop_picture(1, "")
        self.assertScreenShowsCanvas(page, 1, shown=start)
        _, _, pixel = pixels_of(page.screenshot())
        self.assertEqual([pixel(3, 3), pixel(600, 20), pixel(20, 20)], [WINDOW, PANEL, BACKGROUND])

    def test_road_of_one_fraction_equation_clicked_key_by_key(self):
        page = self.open(self.url)
        for caption, status, cells in ROAD:
            page.click_key("Command%d" % KEYS[caption])
            self.assertEqual(self.state(page), {"cells": cells, "status": status}, "after " + caption)
        self.assertCanvasIsDesktopPicture(page, 1, ROAD_KEYS)
        self.assertScreenShowsCanvas(page, 1, shown=desktop_picture(1, ROAD_KEYS))

    def test_keyboard_keys_press_the_keys_as_clicks_do(self):
        page = self.open(self.url)
        clicked = []
        for name in TYPED:
            page.click_key("Command%d" % KEYS[KEYBOARD[name][1]])
            clicked.append(page.evaluate(SEEN_JS))
        page = self.open(self.url)
        for name, after in zip(TYPED, clicked):
            values, caption = KEYBOARD[name]
            page.keys(*values, up=False)
            self.assertEqual(page.evaluate(PRESSED_JS), ["Command%d" % KEYS[caption]],
                             "the key on screen while %s is held" % name)
            page.keys(*values, down=False)
            self.assertEqual(page.evaluate(PRESSED_JS), [], "after %s is released" % name)
            self.assertEqual(page.evaluate(SEEN_JS), after, "after %s, as after a click on %s" % (name, caption))

    def test_fits_1024_by_768_and_768_by_1024_centred_and_uniform(self):
        for width, height in ((1024, 768), (768, 1024)):
            with self.subTest(viewport=(width, height)):
                page = self.open(self.url, width, height)
                self.press(page, FIT_KEYS)
                scale = min(width / 735, height / 485)
                form = page.evaluate(RECTS_JS % '["Form1"]')[0]
                self.assertAlmostEqual(form[2], 735 * scale, delta=0.02)
                self.assertAlmostEqual(form[3], 485 * scale, delta=0.02)
                self.assertAlmostEqual(form[0], (width - form[2]) / 2, delta=1)
                self.assertAlmostEqual(form[1], (height - form[3]) / 2, delta=1)
                names = ["Command1", "Command15", "Label7"]
                for name, r in zip(names, page.evaluate(RECTS_JS % webtest.json.dumps(names))):
                    at_left, at_top, wide = edges(name, scale)
                    self.assertAlmostEqual(r[0] - form[0], at_left, delta=0.02, msg=name)
                    self.assertAlmostEqual(r[1] - form[1], at_top, delta=0.02, msg=name)
                    self.assertAlmostEqual(r[2], wide, delta=0.02, msg=name)

                # The core's picture at this scale, on whole pixels, shown as it is.
                picture = core_raster(scale, FIT_KEYS)
                self.assertEqual(picture[0], math.ceil(468 * scale - 1e-9))
                self.assertCanvasIsDesktopPicture(page, scale, FIT_KEYS, picture)
                canvas = page.evaluate(RECTS_JS % '["Picture1"]')[0]
                for v in canvas[:2]:
                    self.assertAlmostEqual(v, round(v), delta=0.02)
                self.assertScreenShowsCanvas(page, 1, rows=range(0, picture[0], 7), shown=picture)

                # Around the window only the window colour.
                w, h, shot = rgb_pixels(page.screenshot())
                self.assertEqual((w, h), (width, height))
                fx, fy = math.floor(form[0]), math.floor(form[1])
                fw, fh = math.ceil(form[2]), math.ceil(form[3])
                outside = set()
                for y in range(0, h, 3):
                    row = shot[y * w * 3:(y + 1) * w * 3]
                    spans = [(0, fx - 1), (fx + fw + 1, w)] if fy - 1 <= y <= fy + fh else [(0, w)]
                    for a, b in spans:
                        for x in range(a, b, 3):
                            outside.add(row[x * 3:x * 3 + 3])
                self.assertLessEqual(outside, {WINDOW})

    def test_reload_with_the_server_gone_comes_from_the_service_worker(self):
        with cdp.SiteServer(webtest.SITE) as server:
            page = self.open(server.url)
            self.assertEqual(len(page.evaluate(CONTROLLED_JS)), 1)
            self.press(page, "ｙ= ３ χ グラフ")
            self.assertNoErrors()
        page.reload()
        self.assertTrue(page.evaluate("!!navigator.serviceWorker.controller"))
        self.assertEqual(self.state(page), {"cells": HIDDEN_START, "status": START_STATUS})
        self.press(page, ROAD_KEYS)
        self.assertEqual(self.state(page), {"cells": ROAD[-1][2], "status": ROAD[-1][1]})
        self.assertCanvasIsDesktopPicture(page, 1, ROAD_KEYS)


class TestWebKit(EngineChecks, PageTest):
    engine = webdriver.WebKit


class TestFirefox(EngineChecks, PageTest):
    engine = webdriver.Firefox


if __name__ == "__main__":
    webtest.main()
