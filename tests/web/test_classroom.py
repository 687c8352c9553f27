"""The page in front of a class: a keyboard as the keypad, the graph copied
to the clipboard and saved, the context menu (right click, long press, the
keyboard's menu key), filling a 1920 × 1080 screen, what a screen reader is
told after "グラフ" and "消す", and the lines' equations written beside them.

Its Chromium has a 1920 × 1080 screen, so that filling the screen through
the Fullscreen API really makes the viewport that size.
"""
import base64
import json
import math
import os
import re
import shutil
import tempfile

import announcements
import cdp
import webtest
from announcements import CLEARED, DRAWN
from webtest import AXIS_NAMES, DIGEST_JS, DIGITS, PRESSED_JS, RECTS_JS, STATE_JS, PageTest, crop, pixels_of, rgb_pixels

SCREEN = (1920, 1080)
SHIFT, META, CTRL, ALT = 8, 4, 2, 1

# A keyboard key as the browser reports it: KeyboardEvent.key, .code, the
# Windows key code, the modifiers held; and the key on screen it presses.
KEYBOARD = {}
for _d in range(1, 10):
    KEYBOARD[str(_d)] = (str(_d), "Digit%d" % _d, 48 + _d, 0, DIGITS[_d - 1])
    KEYBOARD["Numpad%d" % _d] = (str(_d), "Numpad%d" % _d, 96 + _d, 0, DIGITS[_d - 1])
KEYBOARD.update({
    "-": ("-", "Minus", 189, 0, "－"),
    "Numpad-": ("-", "NumpadSubtract", 109, 0, "－"),
    "/": ("/", "Slash", 191, 0, "分の"),
    "Numpad/": ("/", "NumpadDivide", 111, 0, "分の"),
    "x": ("x", "KeyX", 88, 0, "χ"),
    "X": ("X", "KeyX", 88, SHIFT, "χ"),
    "y": ("y", "KeyY", 89, 0, "ｙ="),
    "Y": ("Y", "KeyY", 89, SHIFT, "ｙ="),
    "=": ("=", "Equal", 187, 0, "ｙ="),
    "Shift+-": ("=", "Minus", 189, SHIFT, "ｙ="),  # "=" on a Japanese keyboard
    "AltGr+=": ("=", "Digit0", 48, CTRL | ALT, "ｙ="),  # as some keyboards type it
    "Enter": ("Enter", "Enter", 13, 0, "グラフ"),
    "NumpadEnter": ("Enter", "NumpadEnter", 13, 0, "グラフ"),
    "Delete": ("Delete", "Delete", 46, 0, "消す"),
})

# Equations typed on the keyboard, every key above at least once.
TYPED = " ".join([
    "y - 2 / 3 x Enter",
    "Y Numpad9 Numpad/ Numpad4 X NumpadEnter",
    "= Numpad- 5 / Numpad7 x Enter",
    "Shift+- 6 / 8 x Enter Delete AltGr+= 7 x Enter",
    "y Numpad2 Numpad/ Numpad3 x Enter y Numpad5 / Numpad6 x Enter",
    "y Numpad8 x Enter y Numpad1 x Enter y 4 / 7 x Enter y 9 1 x Enter Delete",
]).split()

# Keys that press nothing: Esc and Backspace (pressed by habit after a slip,
# they must not wipe the lines), keys of no key on screen, and keypad keys
# with Ctrl or Alt (the browser's shortcuts).
NOTHING = [
    ("Escape", "Escape", 27, 0), ("Backspace", "Backspace", 8, 0), ("0", "Digit0", 48, 0),
    ("0", "Numpad0", 96, 0), ("a", "KeyA", 65, 0), ("ArrowLeft", "ArrowLeft", 37, 0),
    ("Shift", "ShiftLeft", 16, SHIFT), ("Delete", "Delete", 46, CTRL), ("2", "Digit2", 50, ALT),
    ("2", "Digit2", 50, META),
]

# Rising, falling and flat.
LINES = "ｙ= ３ χ グラフ ｙ= － ２ 分の ３ χ グラフ ｙ= ２ 分の χ グラフ"
# Each line of the shared cases, its equation then "グラフ", with what a
# screen reader is told after each click; None where it is told nothing.
ANNOUNCEMENTS = [step for _, equation, said in DRAWN for step in ((equation, None), ("グラフ", said))] + [
    ("グラフ", DRAWN[-1][2]),  # the same line again: said again
    ("ｙ= ３", None),
    ("消す", CLEARED),
    ("消す", CLEARED),  # cleared again: said again
]
LABELS = [("y = 3χ", "#0000ff"), ("y = -3/2χ", "#ff0000"), ("y = 0/2χ", "#000000")]

MENU = [("menu-undo", "menuitem", "ひとつ戻す"), ("menu-redo", "menuitem", "やり直す"),
        ("menu-copy", "menuitem", "グラフをコピー"), ("menu-save", "menuitem", "グラフを保存"),
        ("menu-fullscreen", "menuitemcheckbox", "画面いっぱいに表示"),
        ("menu-labels", "menuitemcheckbox", "線に式を書く"), ("menu-points", "menuitemcheckbox", "点を打つ")]

LABELS_KEY = "velmora.lineLabels"
FILE_NAME = r"^グラフ \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.png$"

# The state a pupil sees and the canvas's digest, together.
SEEN_JS = "Promise.all([%s, %s])" % (STATE_JS, DIGEST_JS)

# What the clipboard holds as an image, base64 PNG, once it holds one.
CLIPBOARD_JS = """new Promise(function (resolve, reject) {
    (function poll() {
        navigator.clipboard.read().then(function (items) {
            var item = items.filter(function (i) { return i.types.indexOf('image/png') >= 0; })[0];
            if (!item) return requestAnimationFrame(poll);
            item.getType('image/png').then(function (blob) { return blob.arrayBuffer(); }).then(function (data) {
                var bytes = new Uint8Array(data), s = '';
                for (var i = 0; i < bytes.length; i += 0x8000)
                    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
                resolve(btoa(s));
            });
        }, reject);
    })();
})"""

# The boxes of the texts on the plot area (axis labels, lines' equations),
# in page pixels from its top-left corner, with the text's colour.
TEXTS_JS = """(function (names) {
    var plot = document.getElementById('Picture1').getBoundingClientRect();
    var texts = names.map(function (n) { return document.getElementById(n); })
        .concat(Array.prototype.slice.call(document.querySelectorAll('.lineLabel')));
    return texts.map(function (e) {
        var r = e.getBoundingClientRect();
        return [e.textContent, getComputedStyle(e).color, r.left - plot.left, r.top - plot.top, r.width, r.height];
    });
})(%s)"""

# Resolves when a condition on the page holds (checked every frame).
WHEN_JS = """new Promise(function (resolve) {
    (function check() { if (%s) resolve(true); else requestAnimationFrame(check); })();
})"""


def colour(css):
    """'rgb(r, g, b)' as bytes."""
    return bytes(int(v) for v in re.findall(r"\d+", css)[:3])


class TestClassroom(PageTest):
    @classmethod
    def setUpClass(cls):
        cls.browser = cdp.Browser(extra_flags=["--screen-info={%dx%d}" % SCREEN])
        cls.pages = []
        cls.browser.send("Browser.grantPermissions", {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        cls.url = "file://" + os.path.abspath(webtest.SINGLE)

    def tearDown(self):
        for page in self.pages:
            page.evaluate("localStorage.clear()")
        super().tearDown()

    # -- a keyboard ------------------------------------------------------------
    def key(self, page, key, code, vk, modifiers=0, down=True, up=True):
        """A keyboard key pressed and released, as a keyboard sends it."""
        text = "\r" if key == "Enter" else key if len(key) == 1 and not modifiers & (CTRL | ALT) else None
        params = {"key": key, "code": code, "windowsVirtualKeyCode": vk, "modifiers": modifiers}
        if code.startswith("Numpad"):
            params["location"] = 3
        if down:
            page.send("Input.dispatchKeyEvent", dict(params, type="keyDown", text=text, unmodifiedText=text)
                      if text else dict(params, type="rawKeyDown"))
        if up:
            page.send("Input.dispatchKeyEvent", dict(params, type="keyUp"))

    def seen(self, page):
        return page.evaluate(SEEN_JS)

    def right_click(self, page, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            page.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "right", "clickCount": 1})

    def choose(self, page, item, x=200, y=150):
        """Opens the context menu with a right click and clicks an item."""
        self.right_click(page, x, y)
        page.click_key(item)

    def test_an_equation_too_wide_for_its_place_moves_inside_the_plot(self):
        # Written larger than the window's font (a browser's own minimum font
        # size, say), the equations of lines that leave the grid near its
        # corners would reach past the plot area's edges: they move in, as on
        # the desktop.
        page = self.open(self.url)
        self.choose(page, "menu-labels")
        self.press(page, "ｙ= ９ χ グラフ ｙ= － ９ χ グラフ ｙ= ９ 分の １ χ グラフ ｙ= － ９ 分の １ χ グラフ")
        page.evaluate("document.getElementById('lineLabels').style.fontSize = '80px'; "
                      "dispatchEvent(new Event('resize'))")
        labels = page.evaluate(TEXTS_JS % "[]")
        self.assertTrue(any(x + w > 460 for _, _, x, _, w, _ in labels), "no equation near the right edge")
        self.assertEqual(len(labels), 4)
        for text, _, x, y, w, h in labels:
            self.assertTrue(0 <= x and 0 <= y and x + w <= 468 and y + h <= 468, "%r at %s" % (text, (x, y, w, h)))

    def test_keyboard_keys_press_the_keys_as_clicks_do(self):
        page = self.open(self.url)
        clicked = []
        for name in TYPED:
            page.click_key("Command%d" % webtest.KEYS[KEYBOARD[name][4]])
            clicked.append(self.seen(page))
        page.navigate(self.url)
        for name, after in zip(TYPED, clicked):
            key, code, vk, modifiers, caption = KEYBOARD[name]
            self.key(page, key, code, vk, modifiers, up=False)
            self.assertEqual(page.evaluate(PRESSED_JS), ["Command%d" % webtest.KEYS[caption]],
                             "the key on screen while %s is held" % name)
            self.key(page, key, code, vk, modifiers, down=False)
            self.assertEqual(page.evaluate(PRESSED_JS), [], "after %s is released" % name)
            self.assertEqual(self.seen(page), after, "after %s, as after a click on %s" % (name, caption))

    def test_esc_backspace_and_other_keys_press_nothing(self):
        page = self.open(self.url)
        self.press(page, LINES + " ｙ= ２")
        before = self.seen(page)
        for key, code, vk, modifiers in NOTHING:
            self.key(page, key, code, vk, modifiers, up=False)
            self.assertEqual(page.evaluate(PRESSED_JS), [], key)
            self.key(page, key, code, vk, modifiers, down=False)
            self.assertEqual(self.seen(page), before, "after %s (modifiers %d)" % (key, modifiers))

    def test_space_presses_the_focused_key_and_enter_is_graph(self):
        page = self.open(self.url)
        self.press(page, "ｙ= ２ χ グラフ")
        clicked = self.seen(page)
        page.navigate(self.url)
        for caption in ("ｙ=", "２", "χ"):
            page.evaluate("document.getElementById('Command%d').focus()" % webtest.KEYS[caption])
            self.key(page, " ", "Space", 32)
        # Enter on the focused "消す" draws the line: it does not clear.
        page.evaluate("document.getElementById('Command13').focus()")
        self.key(page, "Enter", "Enter", 13)
        self.assertEqual(self.seen(page), clicked)
        self.assertEqual(page.evaluate("document.activeElement.id"), "Command13")

    # -- what a screen reader is told --------------------------------------------
    def test_live_region_says_what_was_drawn_once_per_click(self):
        page = self.open(self.url)
        region = "document.querySelector('[aria-live=polite]')"
        page.evaluate("""window.said = [];
            new MutationObserver(function (changes) { changes.forEach(function (c) {
                Array.prototype.forEach.call(c.addedNodes, function (n) { said.push(n.textContent); });
            }); }).observe(%s, {childList: true, subtree: true, characterData: true}); true""" % region)
        page.send("Accessibility.enable")
        written = ""
        for sequence, sentence in ANNOUNCEMENTS:
            with self.subTest(keys=sequence):
                page.evaluate("said.length = 0")
                self.press(page, sequence)
                # Said again, a sentence ends in a no-break space, which is
                # not heard: a repeated message is no longer skipped.
                if sentence:
                    written = sentence + "\u00a0" if sentence == written else sentence
                self.assertEqual(page.evaluate("said"), [written] if sentence else [])
                if sentence:
                    self.assertEqual(page.evaluate(region + ".textContent"), written)
                    # What the accessibility tree has in its polite live region.
                    nodes = page.send("Accessibility.getFullAXTree")["nodes"]
                    by_id = {n["nodeId"]: n for n in nodes}

                    def texts(node):
                        own = [node["name"]["value"]] if node["role"]["value"] == "StaticText" else []
                        return own + [t for c in node.get("childIds", []) if c in by_id for t in texts(by_id[c])]
                    polite = {"name": "live", "value": {"type": "token", "value": "polite"}}
                    regions = [n for n in nodes if not n.get("ignored") and polite in n.get("properties", [])]
                    self.assertEqual([texts(n) for n in regions], [[written]])

    # -- copying and saving ------------------------------------------------------
    def assertIsPlotPicture(self, page, png, ratio, sequence):
        """A PNG is the plot area's picture: 468 × 468 at the ratio, the
        core's pixels everywhere but under the texts on the plot area, and
        there the texts as the screen shows them, in their colours."""
        width, height, image = rgb_pixels(png)
        side, raster = webtest.core_raster(ratio, sequence)
        self.assertEqual((width, height), (side, side))
        raster = webtest.rgba_to_rgb(raster)
        shot_width, _, shot = rgb_pixels(page.screenshot())
        left, top = [round(v * ratio) for v in page.evaluate(RECTS_JS % '["Picture1"]')[0][:2]]
        screen = b"".join(crop(shot_width, shot, left, top + y, side, 1) for y in range(side))
        texts = page.evaluate(TEXTS_JS % json.dumps(AXIS_NAMES))
        boxes = [(max(0, math.floor(x * ratio) - 2), max(0, math.floor(y * ratio) - 2),
                  min(side, math.ceil((x + w) * ratio) + 2), min(side, math.ceil((y + h) * ratio) + 2))
                 for _, _, x, y, w, h in texts]

        def at(data, x, y):
            return data[(y * side + x) * 3:(y * side + x) * 3 + 3]

        for y in range(side):
            row = slice(y * side * 3, (y + 1) * side * 3)
            if image[row] == raster[row]:
                continue
            for x in range(side):
                if at(image, x, y) != at(raster, x, y):
                    self.assertTrue(any(b[0] <= x < b[2] and b[1] <= y < b[3] for b in boxes),
                                    "the picture differs from the core's at (%d, %d), away from any text" % (x, y))
        for (text, css, *_), (x0, y0, x1, y1) in zip(texts, boxes):
            def ink(data):
                points = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if at(data, x, y) != at(raster, x, y)]
                return points and [min(p[0] for p in points), min(p[1] for p in points),
                                   max(p[0] for p in points), max(p[1] for p in points)], points
            (copied, points), (shown, _) = ink(image), ink(screen)
            self.assertTrue(copied, "no %r in the picture" % text)
            for a, b in zip(copied, shown):
                self.assertLessEqual(abs(a - b), 1, "%r: written at %s, shown at %s" % (text, copied, shown))
            want = colour(css)
            self.assertTrue(any(max(abs(c - w) for c, w in zip(at(image, x, y), want)) <= 64 for x, y in points),
                            "%r is not written in %s" % (text, css))

    def clipboard(self, page):
        return base64.b64decode(page.evaluate(CLIPBOARD_JS))

    def download(self, folder):
        """The file a download just started by the page, once complete."""
        begun = self.browser.wait_event("Browser.downloadWillBegin")[2]
        while True:
            progress = self.browser.wait_event("Browser.downloadProgress")[2]
            if progress["guid"] == begun["guid"] and progress["state"] != "inProgress":
                break
        self.assertEqual(progress["state"], "completed")
        self.assertRegex(begun["suggestedFilename"], FILE_NAME)
        with open(os.path.join(folder, begun["suggestedFilename"]), "rb") as f:
            return f.read()

    def test_copy_and_save_give_the_plot_picture(self):
        # ratio, labels written, how the picture is asked for
        cases = [(1, False, "Ctrl+C"), (1, True, "menu-copy"), (2, True, "Ctrl+C"),
                 (1, True, "Ctrl+S"), (2, False, "menu-save")]
        folder = tempfile.mkdtemp(prefix="velmora-downloads-")
        self.browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder,
                                                          "eventsEnabled": True})
        try:
            for ratio, labels, how in cases:
                with self.subTest(ratio=ratio, labels=labels, how=how):
                    try:
                        page = self.open(self.url, ratio=ratio)
                        self.press(page, LINES)
                        if labels:
                            self.choose(page, "menu-labels")
                        before = self.seen(page)
                        page.evaluate("navigator.clipboard.writeText('')")
                        if how.startswith("Ctrl"):
                            letter = how[-1].lower()
                            self.key(page, letter, "Key" + letter.upper(), ord(letter.upper()), CTRL)
                        else:
                            self.choose(page, how)
                        png = self.clipboard(page) if how in ("Ctrl+C", "menu-copy") else self.download(folder)
                        self.assertIsPlotPicture(page, png, ratio, LINES)
                        self.assertEqual(self.seen(page), before, "copying or saving changed the window")
                        self.assertTrue(page.evaluate("document.getElementById('notice').hidden"))
                    finally:
                        self.tearDown()
        finally:
            self.browser.send("Browser.setDownloadBehavior", {"behavior": "default"})
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_failed_copy_or_save_says_so_in_one_line_and_loses_nothing(self):
        deny = {"permission": {"name": "clipboard-write"}, "setting": "denied"}
        cases = [("Ctrl+C", "グラフをコピーできませんでした。"), ("menu-save", "グラフを保存できませんでした。")]
        for how, sentence in cases:
            with self.subTest(how=how):
                try:
                    page = self.open(self.url)
                    self.press(page, LINES)
                    before = self.seen(page)
                    if how == "Ctrl+C":
                        # The browser refuses the clipboard.
                        self.browser.send("Browser.setPermission", deny)
                        self.key(page, "c", "KeyC", 67, CTRL)
                    else:
                        # The browser cannot make the PNG.
                        page.evaluate("HTMLCanvasElement.prototype.toBlob = function (done) { done(null); }; true")
                        self.choose(page, how)
                    try:
                        page.evaluate(WHEN_JS % "!document.getElementById('notice').hidden")
                    finally:
                        self.browser.send("Browser.resetPermissions")
                        self.browser.send("Browser.grantPermissions",
                                          {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
                    text, lines, inside = page.evaluate("""(function (e) {
                        var r = document.createRange(), box = e.getBoundingClientRect();
                        r.selectNodeContents(e);
                        var tops = {};
                        Array.prototype.forEach.call(r.getClientRects(), function (q) { tops[Math.round(q.top)] = 1; });
                        return [e.textContent, Object.keys(tops).length,
                                box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth];
                    })(document.getElementById('notice'))""")
                    self.assertEqual((text, lines, inside), (sentence, 1, True))
                    self.assertEqual(self.seen(page), before)
                    # The next key takes it away.
                    self.key(page, "y", "KeyY", 89)
                    self.assertTrue(page.evaluate("document.getElementById('notice').hidden"))
                finally:
                    self.tearDown()

    # -- the menu --------------------------------------------------------------
    def test_menu_by_right_click_menu_key_and_long_press(self):
        page = self.open(self.url)
        self.press(page, "ｙ= ２")
        before = self.seen(page)
        self.right_click(page, 300, 100)
        page.send("Accessibility.enable")
        nodes = page.send("Accessibility.getFullAXTree")["nodes"]
        items = [(n["role"]["value"], n["name"]["value"]) for n in nodes
                 if not n.get("ignored") and n["role"]["value"] in ("menuitem", "menuitemcheckbox")]
        self.assertEqual(items, [(role, name) for _, role, name in MENU])
        box = page.evaluate(RECTS_JS % '["menu"]')[0]
        self.assertEqual(box[:2], [300, 100])
        self.key(page, "Escape", "Escape", 27)
        self.assertEqual(page.evaluate("document.getElementById('menu').hidden"), True)
        # The keyboard's menu key on a focused key; Esc closes the menu and
        # gives the focus back.
        page.evaluate("document.getElementById('Command5').focus(); true")
        self.key(page, "ContextMenu", "ContextMenu", 93)
        self.assertEqual(page.evaluate("[document.getElementById('menu').hidden, document.activeElement.id]"),
                         [False, "menu-copy"])
        self.key(page, "Escape", "Escape", 27)
        self.assertEqual(page.evaluate("[document.getElementById('menu').hidden, document.activeElement.id]"),
                         [True, "Command5"])
        # Arrows and Enter choose; Enter is not "グラフ" there.
        self.key(page, "ContextMenu", "ContextMenu", 93)
        for _ in range(3):
            self.key(page, "ArrowDown", "ArrowDown", 40)
        self.assertEqual(page.evaluate("document.activeElement.id"), "menu-labels")
        self.key(page, "Enter", "Enter", 13)
        self.assertEqual(page.evaluate("[document.getElementById('menu-labels').getAttribute('aria-checked'), "
                                       "document.getElementById('menu').hidden, document.activeElement.id]"),
                         ["true", True, "Command5"])
        self.assertEqual(self.seen(page), before)
        # A long press on the plot area; the touch presses nothing under it.
        page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        page.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": 120, "y": 200}]})
        page.evaluate(WHEN_JS % "!document.getElementById('menu').hidden")
        page.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        page.frame()
        self.assertEqual(page.evaluate("document.getElementById('menu').hidden"), False)
        self.assertEqual(self.seen(page), before)
        # A tap beside the menu closes it and presses no key under it.
        page.click_key("Command3")
        self.assertEqual(page.evaluate("document.getElementById('menu').hidden"), True)
        self.assertEqual(self.seen(page), before)

    # -- the lines' equations ----------------------------------------------------
    def test_labels_off_is_the_picture_as_specified_on_writes_each_line_in_its_colour(self):
        page = self.open(self.url)
        self.press(page, LINES)
        self.assertEqual(page.evaluate("document.querySelectorAll('.lineLabel').length"), 0)
        off = page.screenshot()
        self.assertCanvasIsDesktopPicture(page, 1, LINES)
        self.assertScreenShowsCanvas(page, 1)

        self.choose(page, "menu-labels")
        self.assertEqual(page.evaluate("Object.keys(localStorage)"), [LABELS_KEY])
        on = page.screenshot()
        self.assertCanvasIsDesktopPicture(page, 1, LINES)
        texts = page.evaluate(TEXTS_JS % json.dumps(AXIS_NAMES))
        axes, labels = texts[:3], texts[3:]
        self.assertEqual([(t[0], colour(t[1])) for t in labels],
                         [(text, bytes.fromhex(c[1:])) for text, c in LABELS])
        width, _, shot_off = rgb_pixels(off)
        _, _, shot_on = rgb_pixels(on)
        boxes = []
        for text, css, x, y, w, h in labels:
            # Inside the plot area, off the axis labels.
            self.assertTrue(0 <= x and 0 <= y and x + w <= 468 and y + h <= 468, "%r at %s" % (text, (x, y, w, h)))
            for _, _, ax, ay, aw, ah in axes:
                self.assertFalse(x < ax + aw and ax < x + w and y < ay + ah and ay < y + h,
                                 "%r covers an axis label" % text)
            box = (8 + math.floor(x), 8 + math.floor(y), 8 + math.ceil(x + w), 8 + math.ceil(y + h))
            boxes.append(box)
            want = colour(css)
            written = [shot_on[(py * width + px) * 3:(py * width + px) * 3 + 3]
                       for py in range(box[1], box[3]) for px in range(box[0], box[2])
                       if shot_on[(py * width + px) * 3:(py * width + px) * 3 + 3] !=
                       shot_off[(py * width + px) * 3:(py * width + px) * 3 + 3]]
            self.assertTrue(any(max(abs(c - v) for c, v in zip(p, want)) <= 64 for p in written),
                            "%r is not written in %s" % (text, css))
        # Nothing else on the screen changed.
        for py in range(485):
            if shot_on[py * width * 3:(py + 1) * width * 3] != shot_off[py * width * 3:(py + 1) * width * 3]:
                for px in range(width):
                    if shot_on[(py * width + px) * 3:][:3] != shot_off[(py * width + px) * 3:][:3]:
                        self.assertTrue(any(b[0] <= px < b[2] and b[1] <= py < b[3] for b in boxes),
                                        "the screen changed at (%d, %d), away from the equations" % (px, py))

        # Scaled with the window: a projector's 1920 × 1080.
        page.viewport(*SCREEN)
        scale = min(SCREEN[0] / 735, SCREEN[1] / 485)
        page.evaluate(WHEN_JS % ("document.getElementById('Picture1').width === %d" % math.ceil(468 * scale)))
        for big, small in zip(page.evaluate(TEXTS_JS % json.dumps(AXIS_NAMES))[3:], labels):
            # Both on whole pixels: half a pixel at each scale, and one for the
            # text's width at another size.
            for a, b in zip(big[2:], small[2:]):
                self.assertAlmostEqual(a, b * scale, delta=scale / 2 + 1.5, msg=big[0])
        self.assertEqual(page.evaluate("getComputedStyle(document.querySelector('.lineLabel')).fontSize"),
                         "%gpx" % (16 * scale))
        page.viewport(735, 485)
        page.evaluate(WHEN_JS % "document.getElementById('Picture1').width === 468")

        # Remembered on this device: a reload writes the next line's equation.
        page.navigate(self.url)
        self.press(page, "ｙ= ３ χ グラフ")
        self.assertEqual(page.evaluate("[document.getElementById('menu-labels').getAttribute('aria-checked'), "
                                       "Array.prototype.map.call(document.querySelectorAll('.lineLabel'), "
                                       "function (e) { return e.textContent; })]"), ["true", ["y = 3χ"]])
        # "消す" takes them away with the lines.
        self.press(page, "消す")
        self.assertEqual(page.evaluate("document.querySelectorAll('.lineLabel').length"), 0)

        # Off again: the very plot area of before, and nothing stored.
        self.press(page, LINES)
        self.choose(page, "menu-labels")
        plot = lambda shot: b"".join(crop(width, shot, 8, 8 + y, 468, 1) for y in range(468))
        self.assertEqual(plot(rgb_pixels(page.screenshot())[2]), plot(shot_off))
        self.assertEqual(page.evaluate("localStorage.length"), 0)

    # -- taking back a line, and the lines' points ------------------------------------
    def test_taking_back_leaves_the_picture_of_the_lines_left(self):
        # Seeded random lessons, with keys and the menu: after every step the
        # canvas is the desktop's picture of the lines left, keyed one by one
        # in a fresh window (with its points, when they are on).
        digits = webtest.DIGITS[1:]  # a coefficient or denominator is 2 to 9

        def from_menu(item):
            # A greyed-out item keeps the menu open, as a desktop's does: Esc.
            def choose(page):
                self.choose(page, item)
                if not page.evaluate("document.getElementById('menu').hidden"):
                    self.key(page, "Escape", "Escape", 27)
            return choose

        steps = {
            "Ctrl+Z": lambda page: self.key(page, "z", "KeyZ", 90, CTRL),
            "⌘Z": lambda page: self.key(page, "z", "KeyZ", 90, META),
            "menu ひとつ戻す": from_menu("menu-undo"),
            "Ctrl+Y": lambda page: self.key(page, "y", "KeyY", 89, CTRL),
            "Ctrl+Shift+Z": lambda page: self.key(page, "Z", "KeyZ", 90, CTRL | SHIFT),
            "menu やり直す": from_menu("menu-redo"),
            "menu 点を打つ": from_menu("menu-points"),
        }
        for seed in (1, 2):
            random = __import__("random").Random(seed)
            plan, drawn, taken_back, points = [], [], [], False
            for _ in range(14):
                roll = random.random()
                if roll < 0.4:
                    sign = random.choice(["", "－ "])
                    equation = random.choice(["ｙ= %sχ" % sign, "ｙ= %s%s χ" % (sign, random.choice(digits)),
                                              "ｙ= %s%s 分の %s χ" % (sign, random.choice(digits),
                                                                     random.choice(webtest.DIGITS))])
                    step = equation + " グラフ"
                    drawn.append(equation)
                    taken_back.clear()
                elif roll < 0.7:
                    step = random.choice(["Ctrl+Z", "⌘Z", "menu ひとつ戻す"])
                    if drawn:
                        taken_back.append(drawn.pop())
                elif roll < 0.9:
                    step = random.choice(["Ctrl+Y", "Ctrl+Shift+Z", "menu やり直す"])
                    if taken_back:
                        drawn.append(taken_back.pop())
                else:
                    step = "menu 点を打つ"
                    points = not points
                plan.append((step, " ".join((["点を打つ"] if points else []) + [e + " グラフ" for e in drawn])))
            webtest.desktop_pictures(1, [expected for _, expected in plan])
            page = self.open(self.url)
            for n, (step, expected) in enumerate(plan):
                with self.subTest(seed=seed, step=n, what=step):
                    if step in steps:
                        steps[step](page)
                    else:
                        self.press(page, step)
                    self.assertCanvasIsDesktopPicture(page, 1, expected)
            self.close(page)

    def test_take_back_greyed_out_until_there_is_a_line_and_said_aloud(self):
        page = self.open(self.url)
        disabled = """Array.prototype.filter.call(document.getElementById('menu').children, function (e) {
            return e.getAttribute('aria-disabled') === 'true'; }).map(function (e) { return e.id; })"""
        said = "document.getElementById('announcer').textContent"
        self.right_click(page, 300, 100)
        self.assertEqual(page.evaluate(disabled), ["menu-undo", "menu-redo"])
        # The keyboard starts on the first item it can choose.
        self.assertEqual(page.evaluate("document.activeElement.id"), "menu-copy")
        page.click_key("menu-undo")  # greyed out: nothing happens
        self.key(page, "Escape", "Escape", 27)
        self.assertCanvasIsDesktopPicture(page, 1, "")

        self.press(page, "ｙ= － ２ 分の ３ χ グラフ")
        self.right_click(page, 300, 100)
        self.assertEqual(page.evaluate(disabled), ["menu-redo"])
        page.click_key("menu-undo")
        self.assertEqual(page.evaluate(said), announcements.TAKEN_BACK_FALLING)
        # The panel keeps the equation: a step back in the picture only.
        self.assertEqual(self.state(page)["cells"][2:5], ["－", "2", "3"])
        self.assertCanvasIsDesktopPicture(page, 1, "")
        self.right_click(page, 300, 100)
        self.assertEqual(page.evaluate(disabled), ["menu-undo"])
        self.key(page, "Escape", "Escape", 27)
        # Backspace and Esc still do nothing.
        for key, code, vk in (("Backspace", "Backspace", 8), ("Escape", "Escape", 27)):
            self.key(page, key, code, vk)
        self.assertCanvasIsDesktopPicture(page, 1, "")
        self.key(page, "y", "KeyY", 89, CTRL)
        self.assertEqual(page.evaluate(said), announcements.DRAWN_AGAIN_FALLING)
        self.assertCanvasIsDesktopPicture(page, 1, "ｙ= － ２ 分の ３ χ グラフ")

    def test_points_dotted_remembered_and_copied(self):
        page = self.open(self.url)
        self.press(page, LINES)
        self.choose(page, "menu-points")
        self.assertEqual(page.evaluate("[document.getElementById('menu-points').getAttribute('aria-checked'), "
                                       "Object.keys(localStorage)]"), ["true", ["velmora.points"]])
        self.assertCanvasIsDesktopPicture(page, 1, "点を打つ " + LINES)
        self.assertScreenShowsCanvas(page, 1)
        # The copy holds the dots: a dot of y = 3χ at (1, 3), off the line.
        self.key(page, "c", "KeyC", 67, CTRL)
        _, _, pixel = pixels_of(self.clipboard(page))
        unit = 350.247 / 15
        x, y = round((10 + 1) * unit) + 4, round((10 - 3) * unit)
        self.assertEqual(pixel(x, y), b"\x00\x00\xff")
        # With a screen reader: the point to start from.
        self.press(page, "ｙ= － ２ 分の ３ χ グラフ")
        self.assertEqual(page.evaluate("document.getElementById('announcer').textContent"),
                         announcements.FALLING_WITH_POINT)
        # Remembered on this device.
        page.navigate(self.url)
        self.press(page, "ｙ= ７ 分の ２ χ グラフ")
        self.assertCanvasIsDesktopPicture(page, 1, "点を打つ ｙ= ７ 分の ２ χ グラフ")
        # Off again: the picture as before, nothing stored.
        self.choose(page, "menu-points")
        self.assertCanvasIsDesktopPicture(page, 1, "ｙ= ７ 分の ２ χ グラフ")
        self.assertEqual(page.evaluate("localStorage.length"), 0)

    # -- the full screen -----------------------------------------------------------
    def test_full_screen_at_1920_by_1080_is_the_cores_picture_at_that_scale(self):
        page = self.browser.new_page()
        self.pages.append(page)
        page.send("Emulation.clearDeviceMetricsOverride")
        window = self.browser.send("Browser.getWindowForTarget", {"targetId": page.target})["windowId"]
        self.browser.send("Browser.setWindowBounds", {"windowId": window, "bounds": {"width": 900, "height": 700}})
        page.navigate(self.url)
        self.press(page, LINES)
        before = self.state(page)
        windowed = page.evaluate("[innerWidth, innerHeight]")
        sides = {}
        for size in (windowed, list(SCREEN)):
            ratio = min(size[0] / 735, size[1] / 485)
            sides[tuple(size)] = (ratio, math.ceil(468 * ratio - 1e-9))
        filled = "document.fullscreenElement && innerWidth === %d && innerHeight === %d && " \
                 "document.getElementById('Picture1').width === %d" % (*SCREEN, sides[SCREEN][1])
        left = "!document.fullscreenElement && innerWidth === %d && innerHeight === %d && " \
               "document.getElementById('Picture1').width === %d" % (*windowed, sides[tuple(windowed)][1])

        def f11():
            self.key(page, "F11", "F11", 122)

        def menu():
            self.choose(page, "menu-fullscreen", 100, 100)

        for enter, leave in ((f11, menu), (menu, f11)):
            with self.subTest(enter=enter.__name__, leave=leave.__name__):
                enter()
                page.evaluate(WHEN_JS % filled)
                ratio, side = sides[SCREEN]
                raster = webtest.core_raster(ratio, LINES)
                self.assertCanvasIsDesktopPicture(page, ratio, LINES, raster)
                # Crisp: the screen shows the canvas one device pixel for one.
                shot = page.screenshot()
                self.assertEqual(rgb_pixels(shot)[:2], SCREEN)
                self.assertScreenShowsCanvas(page, 1, shown=raster)
                form = page.evaluate(RECTS_JS % '["Form1"]')[0]
                self.assertAlmostEqual(form[2], 735 * ratio, delta=0.02)
                self.assertAlmostEqual(form[0], (SCREEN[0] - form[2]) / 2, delta=1)
                self.assertEqual(page.evaluate("document.getElementById('menu-fullscreen')"
                                               ".getAttribute('aria-checked')"), "true")
                leave()
                page.evaluate(WHEN_JS % left)
                ratio, side = sides[tuple(windowed)]
                self.assertCanvasIsDesktopPicture(page, ratio, LINES, webtest.core_raster(ratio, LINES))
                self.assertEqual(self.state(page), before)


if __name__ == "__main__":
    webtest.main()
