"""Fingers on the page, on the pupils' devices: raw touch events in headless
Chromium at each device's size and real pixel ratio (one browser per
device, started at its ratio). A sideways swipe anywhere leaves the page and
its lines where they are; each finger presses its own key, once; a long
press opens the menu off the keys and presses a key on one; the menu's items
take a fingertip; two fingers zoom; an upright phone is asked to turn
sideways.
"""
import json

import cdp
import webtest
from webtest import DIGEST_JS, KEYS, PRESSED_JS, RECTS_JS, STATE_JS, PageTest

# CSS pixels wide and high, pixel ratio, whether the browser is a tablet's or
# a phone's (it honours the page's viewport meta).
DEVICES = {
    "iPad": (1180, 820, 2, True),
    "Chromebook": (1366, 768, 1, False),
    "Windows": (1536, 864, 1.25, False),
    "phone": (390, 844, 3, True),
}

# Every key the page hands to the core, in order, in window.pressed: the
# core's entry point wrapped as the core's loader defines it (its first call
# defines it again, through the same setter).
PRESS_LOG_JS = """(function () {
    var core;
    window.pressed = [];
    Object.defineProperty(window, '_velmora_press', {
        configurable: true,
        get: function () { return core && function (key) { window.pressed.push(key); return core(key); }; },
        set: function (f) { core = f; }
    });
})();"""

# Resolves once a condition holds in the page (checked every frame).
UNTIL_JS = """new Promise(function (resolve) {
    (function check() { if (%s) resolve(true); else requestAnimationFrame(check); })();
})"""

# Lines on the grid that a swipe must not lose.
LINES = "ｙ= ２ χ グラフ ｙ= － ３ 分の ２ χ グラフ ｙ="

# Sideways swipes: where the finger lands, and which way it goes (1: to the
# right, back in the history; -1: to the left, forward).
SWIPES = [(where, way) for where in ("Picture1", "Command5", "Label7", "margin") for way in (1, -1)]

# Fingers on the keys, step by step: (finger, what it does, where, the keys
# that look pressed afterwards); then the keys pressed, in order. Where: a
# key's caption, or (caption, across, down) in the key's width and height
# from its middle; None for where the finger is. Finger 0 is no finger:
# the mouse, the keyboard's Space on the focused key, a screen reader.
PRESSES = [
    ("a tap", [(1, "down", "ｙ=", "ｙ="), (1, "up", None, "")], "ｙ="),
    ("a finger wobbling inside its key", [
        (1, "down", "分の", "分の"),
        (1, "move", ("分の", 0.3, -0.4), "分の"),
        (1, "move", ("分の", -0.45, 0.2), "分の"),
        (1, "move", ("分の", 0.45, 0.45), "分の"),
        (1, "up", None, "")], "分の"),
    ("a finger sliding off its key", [
        (1, "down", "５", "５"),
        (1, "move", ("５", 0.45, 0), "５"),
        (1, "move", ("５", 0.7, 0), ""),
        (1, "up", None, "")], ""),
    ("a finger sliding off its key and back", [
        (1, "down", "５", "５"),
        (1, "move", ("５", 0, -0.8), ""),
        (1, "move", "５", ""),
        (1, "up", None, "")], ""),
    ("a finger sliding onto the next key", [
        (1, "down", "４", "４"),
        (1, "move", "５", ""),
        (1, "up", None, "")], ""),
    ("two fingers on two keys at once", [
        (1, "down", "２", "２"),
        (2, "down", "３", "２ ３"),
        (1, "up", None, "３"),
        (2, "up", None, "")], "２ ３"),
    ("two fingers, the second lifting first", [
        (1, "down", "ｙ=", "ｙ="),
        (2, "down", "グラフ", "ｙ= グラフ"),
        (2, "up", None, "ｙ="),
        (1, "up", None, "")], "グラフ ｙ="),
    ("three fingers, the middle one sliding off", [
        (1, "down", "７", "７"),
        (2, "down", "８", "７ ８"),
        (3, "down", "９", "７ ８ ９"),
        (2, "move", ("８", 0, 0.7), "７ ９"),
        (3, "up", None, "７"),
        (2, "up", None, "７"),
        (1, "up", None, "")], "９ ７"),
    ("two fingers on one key", [
        (1, "down", ("χ", -0.25, 0), "χ"),
        (2, "down", ("χ", 0.25, 0), "χ"),
        (1, "up", None, "χ"),
        (2, "up", None, "")], "χ"),
    ("a mouse click", [(0, "click", "６", "")], "６"),
    ("Space on the focused key", [(0, "Space", "８", "")], "８"),
    ("a screen reader's click", [(0, "reader", "９", "")], "９"),
]

# A finger held for as long as a long press: where, and what it does. The
# page opens its menu after 0.6 s, Chromium's long press is 0.5 s: a finger
# on a key is held 0.8 s by the page's clock.
LONG_PRESSES = [("Picture1", "menu"), ("margin", "menu"), ("Command7", "７")]
LONG_PRESS_MS = 800

# Where two fingers zoom the page (and zoom it back).
PINCHES = ["Picture1", "Label7", "margin"]

# The line asking to turn the device sideways: (device, its viewport turned
# this way, whether the line shows). Under 618.94 px wide, upright, a key is
# shorter than a fingertip's 48 px.
HINT = "横向きにすると、キーが大きくなります。"
TURNED = [
    ("iPad", 1180, 820, False), ("iPad", 820, 1180, False),
    ("Chromebook", 1366, 768, False), ("Windows", 1536, 864, False),
    ("phone", 390, 844, True), ("phone", 844, 390, False),
    ("phone", 618, 1000, True), ("phone", 620, 1000, False),
]


def overlap(a, b):
    """Whether two boxes (left, top, width, height) overlap."""
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def captions(text):
    return ["Command%d" % KEYS[c] for c in text.split()]


class Fingers:
    """The tests of one device (DEVICE): one Chromium at its pixel ratio, one
    tab with the page, a page behind it (the tab's first, blank) and one
    ahead in the tab's history, and one lesson throughout."""
    DEVICE = None

    @classmethod
    def setUpClass(cls):
        cls.size = width, height, ratio, mobile = DEVICES[cls.DEVICE]
        cls.browser = cdp.Browser(["--force-device-scale-factor=%g" % ratio])
        cls.pages = []
        cls.server = cdp.SiteServer(webtest.SITE)
        page = cls.page = cls.browser.new_page(width, height, 0)
        page.viewport(width, height, 0, mobile)
        page.touch_screen()
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": PRESS_LOG_JS})
        page.navigate(cls.server.url + "index.html")
        page.events("Page.loadEventFired")
        page.send("Page.navigate", {"url": "about:blank"})
        page.browser.wait_event("Page.loadEventFired", page.session)
        history = page.send("Page.getNavigationHistory")
        page.events("Page.frameNavigated")
        page.send("Page.navigateToHistoryEntry", {"entryId": history["entries"][1]["id"]})
        page.browser.wait_event("Page.frameNavigated", page.session)
        page.wait_ready()
        page.evaluate("window.sameLesson = true")

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.browser.close()

    def setUp(self):
        super().setUp()
        self.assertEqual(self.page.evaluate("[innerWidth, innerHeight, devicePixelRatio]"), list(self.size[:3]))
        self.page.evaluate("window.pressed.length = 0")
        self.navigations(self.page)

    def tearDown(self):
        super().tearDown()
        self.assertEqual(webtest.console_problems(self.page), [], "errors in the console")
        self.assertEqual(self.navigations(self.page), [], "the tab navigated")
        self.assertTrue(self.page.evaluate("window.sameLesson === true"), "the page was left")

    def until(self, page, condition):
        page.evaluate(UNTIL_JS % condition)

    def box(self, page, name):
        return page.evaluate(RECTS_JS % json.dumps([name]))[0]

    def point(self, page, where, across=0, down=0):
        """A point on a control (by id or a key's caption), in its size from
        its middle."""
        if where in KEYS:
            where = "Command%d" % KEYS[where]
        left, top, width, height = self.box(page, where)
        return left + width * (0.5 + across), top + height * (0.5 + down)

    def margin(self, page, way=1):
        """The window colour around the window, as (left, top, width,
        height): the band left of it (way 1) or right of it (way -1) where
        the window leaves room at its sides, else the band under it."""
        left, top, width, height = self.box(page, "Form1")
        view_width, view_height = self.size[:2]
        if left >= top:
            return (0 if way > 0 else left + width, 0, left, view_height)
        return (0, top + height, view_width, view_height - top - height)

    def landing(self, page, where, across=0):
        """Where a finger lands: on a control, or in the middle of the margin."""
        if where != "margin":
            return self.point(page, where, across)
        left, top, width, height = self.margin(page, 1 if across <= 0 else -1)
        return left + width * (0.5 + across), top + height / 2

    def tap(self, page, caption, finger=9):
        page.touch("touchStart", {finger: self.point(page, caption)})
        page.touch("touchEnd", {})

    def pressed(self, page, count):
        """The keys pressed so far, once there are `count` of them (the test
        presses a last key of its own after what it checks, so that anything
        the browser does of the earlier events has been done by then), or
        once the menu is open (and presses nothing)."""
        self.until(page, "window.pressed.length >= %d || !document.getElementById('menu').hidden" % count)
        self.assertTrue(page.evaluate("document.getElementById('menu').hidden"), "the menu opened")
        return page.evaluate("window.pressed.splice(0)")

    def navigations(self, page):
        """The tab's navigations since the last call: (event, its kind or URL)."""
        return [(method, params.get("navigationType") or params.get("url", "")) for method in (
            "Page.frameRequestedNavigation", "Page.frameStartedNavigating", "Page.frameStartedLoading",
            "Page.frameNavigated", "Page.navigatedWithinDocument") for _, _, params in page.events(method)]

    def pinch(self, page, start, end):
        """Two fingers land on `start` ({1: point, 2: point}) and move to `end`."""
        page.touch("touchStart", {1: start[1]})
        page.touch("touchStart", start)
        for step in range(1, 6):
            page.touch("touchMove", {n: tuple(a + (b - a) * step / 5 for a, b in zip(start[n], end[n]))
                                     for n in start})
        page.touch("touchEnd", {})

    # -- swipes ----------------------------------------------------------------
    def test_a_sideways_swipe_leaves_the_page_and_its_lines_where_they_are(self):
        page = self.page
        history = page.send("Page.getNavigationHistory")
        self.assertEqual((history["currentIndex"], len(history["entries"])), (1, 3))
        self.press(page, LINES)
        page.evaluate("window.pressed.length = 0")
        before = page.evaluate("Promise.all([%s, %s])" % (STATE_JS, DIGEST_JS))
        view_width = self.size[0]
        # Across most of the screen, from the side of the control the
        # finger leaves from; then a tap on "ｙ=", which changes nothing.
        swipes = [(where, way, self.landing(page, where, -0.4 * way)) for where, way in SWIPES]
        tap = self.point(page, "ｙ=")
        for where, way, (x, y) in swipes:
            with self.subTest(where=where, way=way):
                end = min(max(x + 0.6 * view_width * way, 1), view_width - 1)
                page.touch("touchStart", {1: (x, y)})
                for step in range(1, 7):
                    page.touch("touchMove", {1: (x + (end - x) * step / 6, y)})
                page.touch("touchEnd", {})
                page.touch("touchStart", {1: tap})
                page.touch("touchEnd", {})
                self.assertEqual(self.navigations(page), [], "the tab navigated")
                self.assertEqual(self.pressed(page, 1), [KEYS["ｙ="]])
                self.assertTrue(page.evaluate("window.sameLesson === true"), "the page was left")
                self.assertEqual(page.evaluate("Promise.all([%s, %s])" % (STATE_JS, DIGEST_JS)), before)
                self.assertEqual(page.send("Page.getNavigationHistory"), history)

    def finger(self, page, fingers, finger, action, where):
        """One step of PRESSES; `fingers` holds the fingers on the screen."""
        if isinstance(where, tuple):
            where = self.point(page, *where)
        elif where:
            where = self.point(page, where)
        if action == "down":
            fingers[finger] = where
            page.touch("touchStart", fingers)
        elif action == "move":
            fingers[finger] = where
            page.touch("touchMove", fingers)
        elif action == "up":
            page.touch("touchEnd", {finger: fingers.pop(finger)})
        elif action == "click":
            page.click(*where)
        elif action == "Space":
            page.evaluate("document.elementFromPoint(%r, %r).focus()" % where)
            for kind in ("keyDown", "keyUp"):
                page.send("Input.dispatchKeyEvent", {"type": kind, "key": " ", "code": "Space",
                                                     "windowsVirtualKeyCode": 32, "text": " "})
        elif action == "reader":
            page.evaluate("document.elementFromPoint(%r, %r).click()" % where)

    # -- keys ------------------------------------------------------------------
    def test_each_finger_presses_its_own_key_once(self):
        page = self.page
        for name, steps, expected in PRESSES:
            with self.subTest(name):
                fingers = {}
                try:
                    for finger, action, where, looks in steps:
                        self.finger(page, fingers, finger, action, where)
                        # A finger's moves reach the page with its next frame.
                        page.frame()
                        self.assertEqual(sorted(page.evaluate(PRESSED_JS)), sorted(captions(looks)),
                                         "the keys that look pressed after %s %s" % (finger, action))
                finally:
                    if fingers:
                        page.touch("touchCancel", {})
                # The mouse's click on "消す" last.
                page.click(*self.point(page, "消す"))
                self.assertEqual(self.pressed(page, len(expected.split()) + 1),
                                 [KEYS[c] for c in expected.split()] + [KEYS["消す"]])

    # -- long presses and the menu ---------------------------------------------
    def test_a_long_press_opens_the_menu_off_the_keys_and_presses_a_key_on_one(self):
        page = self.page
        view_width, view_height = self.size[:2]
        page.evaluate("document.addEventListener('pointerdown', function (e) { window.landed = e.timeStamp; })")
        for where, does in LONG_PRESSES:
            with self.subTest(where=where):
                page.evaluate("window.landed = null")
                page.touch("touchStart", {1: self.landing(page, where)})
                if does == "menu":
                    self.until(page, "!document.getElementById('menu').hidden")
                else:
                    self.until(page, "window.landed !== null && performance.now() - window.landed > %d"
                               % LONG_PRESS_MS)
                    self.assertEqual(page.evaluate(PRESSED_JS), [where], "the key held")
                page.touch("touchEnd", {})
                if does == "menu":
                    # The menu stays; every item is a fingertip high, all of
                    # it on the screen.
                    items = page.evaluate("""Array.prototype.filter.call(document.querySelectorAll('#menu button'),
                        function (b) { return !b.hidden; }).map(function (b) {
                        var r = b.getBoundingClientRect(); return [b.id, r.height]; })""")
                    self.assertGreaterEqual(len(items), 3)
                    for item, height in items:
                        self.assertGreaterEqual(height, 48, item)
                    left, top, width, height = self.box(page, "menu")
                    self.assertTrue(left >= 0 and top >= 0 and left + width <= view_width
                                    and top + height <= view_height, "the menu at %s" % [left, top, width, height])
                    # A tap beside it closes it and presses nothing under it:
                    # on a key the menu leaves uncovered.
                    menu = self.box(page, "menu")
                    beside = next(c for c in KEYS if not overlap(self.box(page, "Command%d" % KEYS[c]), menu))
                    self.tap(page, beside)
                    self.until(page, "document.getElementById('menu').hidden")
                self.assertEqual(page.evaluate("document.getElementById('menu').hidden"), True)
                page.click(*self.point(page, "消す"))
                self.assertEqual(self.pressed(page, 1 + (does != "menu")),
                                 ([] if does == "menu" else [KEYS[does]]) + [KEYS["消す"]])

    # -- zoom ------------------------------------------------------------------
    def test_two_fingers_zoom_off_the_keys_and_one_then_pans(self):
        page = self.page
        content = page.evaluate("document.querySelector('meta[name=viewport]').content")
        self.assertNotIn("user-scalable", content)
        self.assertNotIn("maximum-scale", content)
        view = self.size[:2]
        key_gestures = "getComputedStyle(document.getElementById('Command5')).touchAction"
        for where in PINCHES:
            with self.subTest(where=where):
                # Two fingers land a fingertip's span apart (110 px, more than
                # the least span a browser zooms by), along the margin's
                # length or across a control, and spread to the screen's
                # edges.
                x, y = self.landing(page, where)
                axis = 0
                if where == "margin":
                    band = self.margin(page)
                    axis = 0 if band[2] >= band[3] else 1
                middle = (x, y)[axis]

                def fingers(spread):
                    ends = [middle - 55 - (middle - 57) * spread, middle + 55 + (view[axis] - 57 - middle) * spread]
                    return {n + 1: (end, y) if axis == 0 else (x, end) for n, end in enumerate(ends)}
                self.pinch(page, fingers(0), fingers(1))
                self.until(page, "visualViewport.scale > 1.5")
                # Zoomed in: a finger pans, the way there is room to, then
                # back across the screen, also from a key.
                self.assertEqual(page.evaluate(key_gestures), "manipulation")
                offset, room = page.evaluate("[visualViewport.offsetLeft, "
                                             "innerWidth - visualViewport.width - 2 * visualViewport.offsetLeft]")
                for start, end in ((0.2, 0.8), (0.8, 0.2)) if room < 0 else ((0.8, 0.2), (0.2, 0.8)):
                    page.touch("touchStart", {1: (view[0] * start, view[1] / 2)})
                    for step in range(1, 7):
                        page.touch("touchMove", {1: (view[0] * (start + (end - start) * step / 6), view[1] / 2)})
                    page.touch("touchEnd", {})
                    self.until(page, "visualViewport.offsetLeft %s %r" % ("<" if start < end else ">", offset))
                    offset = page.evaluate("visualViewport.offsetLeft")
                # Two fingers zoom back out, wherever they land (keys too);
                # at the page's own size the keys take no gesture again.
                self.pinch(page, fingers(1), fingers(0))
                self.until(page, "visualViewport.scale < 1.01 && %s === 'none'" % key_gestures)
                page.click(*self.point(page, "消す"))
                self.assertEqual(self.pressed(page, 1), [KEYS["消す"]])
                self.assertEqual(page.evaluate("[window.sameLesson, document.getElementById('menu').hidden]"),
                                 [True, True])
                self.assertEqual(self.navigations(page), [])

    # -- an upright phone --------------------------------------------------------
    def test_a_narrow_upright_screen_is_asked_to_turn_sideways(self):
        page = self.page
        mobile = self.size[3]
        self.addCleanup(self.until, page, "innerWidth === %d && innerHeight === %d" % self.size[:2])
        self.addCleanup(page.viewport, self.size[0], self.size[1], 0, mobile)
        for device, width, height, shown in TURNED:
            if device != self.DEVICE:
                continue
            with self.subTest(viewport=(width, height)):
                page.viewport(width, height, 0, mobile)
                self.until(page, "innerWidth === %d && innerHeight === %d" % (width, height))
                hint = page.evaluate("""(function (e) {
                    var range = document.createRange(), tops = {};
                    range.selectNodeContents(e);
                    Array.prototype.forEach.call(range.getClientRects(), function (q) { tops[Math.round(q.top)] = 1; });
                    var text = range.getBoundingClientRect();
                    return [getComputedStyle(e).display !== 'none', e.textContent, Object.keys(tops).length,
                            [text.left, text.top, text.right, text.bottom]];
                })(document.getElementById('turnHint'))""")
                # The keys' heights, each edge on a whole pixel: shorter than a
                # fingertip, one with another.
                heights = [self.box(page, "Command%d" % k)[3] for k in range(1, 16)]
                self.assertEqual(hint[0], shown, "the line shows")
                if not shown:
                    continue
                self.assertLess(sum(heights) / len(heights), 48)
                self.assertEqual(hint[1:3], [HINT, 1])
                left, top, right, bottom = hint[3]
                form = self.box(page, "Form1")
                self.assertTrue(0 <= left and right <= width and form[1] + form[3] <= top and bottom <= height,
                                "the line at %s, the window's foot at %s" % (hint[3], form[1] + form[3]))


class TestIPad(Fingers, PageTest):
    DEVICE = "iPad"


class TestChromebook(Fingers, PageTest):
    DEVICE = "Chromebook"


class TestWindows(Fingers, PageTest):
    DEVICE = "Windows"


class TestPhone(Fingers, PageTest):
    DEVICE = "phone"


if __name__ == "__main__":
    webtest.main()
