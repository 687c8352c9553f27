"""The page on a school's network and off it: the site makes no request of its
own after load and none to another origin, stores nothing but its offline
copy (and, once a teacher turns it on, the one setting of writing the lines'
equations), and its service worker serves a reload with the server gone; an
update replaces the old copy; the single file works from file:// on its own."""
import json
import os
import shutil
import tempfile

import cdp
import webtest
from webtest import PageTest

ROAD = "ｙ= － ２ 分の ３ χ グラフ"
ROAD_STATUS = "step:6  flag:1  bunshi:3  bunbo:2"

# Resolves once the service worker controls the page; returns the caches.
CONTROLLED_JS = """new Promise(function (resolve) {
    function done() { caches.keys().then(resolve); }
    if (navigator.serviceWorker.controller) done();
    else navigator.serviceWorker.addEventListener('controllerchange', done);
})"""

LABELS_KEY = "velmora.lineLabels"

# Resolves with the text of the one-line notice once it shows.
NOTICE_JS = """new Promise(function (resolve) {
    (function check() {
        var notice = document.getElementById('notice');
        if (notice && !notice.hidden) resolve(notice.textContent);
        else requestAnimationFrame(check);
    })();
})"""

STORED_JS = """Promise.all([
    document.cookie,
    localStorage.length,
    sessionStorage.length,
    indexedDB.databases().then(function (d) { return d.length; })
])"""


class TestOffline(PageTest):
    def requests(self, page):
        """URLs the page asked the network for since the last call; not the
        declared icon, which the browser fetches for its tab when it likes."""
        icons = page.evaluate("Array.prototype.map.call(document.querySelectorAll('link[rel~=icon]'),"
                              " function (l) { return l.href; })")
        return [params["request"]["url"] for _, _, params in page.events("Network.requestWillBeSent")
                if params["request"]["url"] not in icons]

    def use(self, page):
        """A pupil's use of the page: an equation, its line, another screen size."""
        self.press(page, ROAD)
        page.viewport(1280, 720)
        page.frame()
        page.viewport(735, 485)
        page.frame()
        self.assertEqual(self.state(page)["status"], ROAD_STATUS)

    def teach(self, page):
        """What a teacher adds: the graph copied and saved, and the lines'
        equations turned on from the context menu."""
        self.browser.send("Browser.setDownloadBehavior", {"behavior": "deny"})
        for letter in "cs":
            for kind in ("rawKeyDown", "keyUp"):
                page.send("Input.dispatchKeyEvent", {"type": kind, "key": letter, "code": "Key" + letter.upper(),
                                                     "windowsVirtualKeyCode": ord(letter.upper()), "modifiers": 2})
        page.send("Input.dispatchMouseEvent", {"type": "mousePressed", "x": 200, "y": 150, "button": "right",
                                               "clickCount": 1})
        page.send("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": 200, "y": 150, "button": "right",
                                               "clickCount": 1})
        page.click_key("menu-labels")
        page.frame()
        self.assertEqual(page.evaluate("document.querySelectorAll('.lineLabel').length"), 1)

    def test_site_works_offline_after_one_visit(self):
        folder = tempfile.mkdtemp(prefix="velmora-site-")
        try:
            site = os.path.join(folder, "site")
            shutil.copytree(webtest.SITE, site)
            server = cdp.SiteServer(site)
            page = self.open(server.url)
            for url in self.requests(page):
                # data: URLs are the page's own (the start-up picture).
                self.assertTrue(url.startswith((server.url, "data:")), "a request to another origin: " + url)
            cache = page.evaluate(CONTROLLED_JS)
            self.assertEqual(len(cache), 1)
            self.assertRegex(cache[0], r"^velmora-%s-[0-9a-f]{12}$" % webtest.options.version.replace(".", r"\."))

            # After load: no request of the page's own, nothing stored.
            self.requests(page)
            server.requests.clear()
            self.use(page)
            self.assertEqual(self.requests(page), [])
            self.assertEqual([r for r in server.requests if r != "/icon-192.png"], [])
            self.assertEqual(page.evaluate(STORED_JS), ["", 0, 0, 0])
            self.assertEqual(page.send("Network.getCookies", {"urls": [server.url]})["cookies"], [])
            # A teacher's additions ask for nothing either, and store the one setting.
            self.teach(page)
            self.assertEqual(self.requests(page), [])
            self.assertEqual([r for r in server.requests if r != "/icon-192.png"], [])
            self.assertEqual(page.evaluate(STORED_JS), ["", 1, 0, 0])
            self.assertEqual(page.evaluate("Object.keys(localStorage)"), [LABELS_KEY])

            # The server is gone: the reload comes from the service worker,
            # the setting kept.
            server.stop()
            page.send("Page.reload")
            page.wait_ready()
            self.use(page)
            self.assertCanvasIsDesktopPicture(page, 1, ROAD)
            self.assertEqual(page.evaluate("document.querySelectorAll('.lineLabel').length"), 1)
            page.evaluate("localStorage.clear()")

            # A new version on the server replaces the old copy.
            server = cdp.SiteServer(site, server.port)
            worker = os.path.join(site, "sw.js")
            with open(worker, encoding="utf-8") as f:
                text = f.read()
            with open(worker, "w", encoding="utf-8") as f:
                f.write(text.replace(cache[0], cache[0][:-12] + "0123456789ab"))
            self.assertEqual(page.evaluate("""navigator.serviceWorker.getRegistration()
                .then(function (r) { return r.update().then(function () { return r; }); })
                .then(function (r) { return new Promise(function (resolve) {
                    (function check() {
                        caches.keys().then(function (k) {
                            if (k.length === 1 && k[0] !== %s) resolve(k); else setTimeout(check, 20);
                        });
                    })();
                }); })""" % json.dumps(cache[0])), [cache[0][:-12] + "0123456789ab"])
            server.stop()
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_server_without_the_wasm_type_or_losing_a_file(self):
        folder = tempfile.mkdtemp(prefix="velmora-site-")
        try:
            site = os.path.join(folder, "site")
            shutil.copytree(webtest.SITE, site)
            # A server that calls the WebAssembly application/octet-stream:
            # the page compiles it all the same.
            with cdp.SiteServer(site, types={".wasm": "application/octet-stream"}) as server:
                page = self.open(server.url)
                self.press(page, ROAD)
                self.assertEqual(self.state(page)["status"], ROAD_STATUS)
                self.assertCanvasIsDesktopPicture(page, 1, ROAD)
            # A file lost on the way: the window, already on screen, says so
            # in one line instead of looking as if it worked.
            for lost in ("velmora.wasm", "velmora.js"):
                with self.subTest(lost=lost):
                    os.rename(os.path.join(site, lost), os.path.join(folder, lost))
                    with cdp.SiteServer(site) as server:
                        page = self.browser.new_page()
                        page.send("Page.navigate", {"url": server.url})
                        page.evaluate(NOTICE_JS)
                        self.assertEqual(page.evaluate(NOTICE_JS), "読み込めませんでした。再読み込みしてください。")
                        self.press(page, "ｙ= ２")
                        self.assertEqual(self.state(page)["status"], "")
                        self.browser.send("Target.closeTarget", {"targetId": page.target})
                    os.rename(os.path.join(folder, lost), os.path.join(site, lost))
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_single_file_from_file_url(self):
        url = "file://" + os.path.abspath(webtest.SINGLE)
        page = self.open(url)
        self.assertEqual(page.evaluate("document.title"), "「Velmora」　（Quindel）")
        # Classic inline scripts only (the program kept as text until the
        # first frame is out, then run); icons as data: URLs; no manifest.
        self.assertEqual(page.evaluate("""Array.prototype.map.call(document.scripts, function (s) {
            return [s.src, s.type]; })"""), [["", ""], ["", ""], ["", ""], ["", "text/plain"], ["", ""]])
        icons = page.evaluate("""Array.prototype.map.call(
            document.querySelectorAll('link[rel~=icon], link[rel=apple-touch-icon], link[rel=manifest]'),
            function (l) { return [l.rel, l.href.slice(0, 5)]; })""")
        self.assertEqual(icons, [["icon", "data:"], ["apple-touch-icon", "data:"]])
        loaded = [u for u in self.requests(page) if not u.startswith("data:")]
        self.assertEqual(loaded, [url])
        self.use(page)
        self.assertEqual([u for u in self.requests(page) if not u.startswith("data:")], [])
        self.assertCanvasIsDesktopPicture(page, 1, ROAD)
        self.assertEqual(page.evaluate(STORED_JS), ["", 0, 0, 0])
        self.teach(page)
        self.assertEqual([u for u in self.requests(page) if not u.startswith("data:")], [])
        self.assertEqual(page.evaluate("Object.keys(localStorage)"), [LABELS_KEY])
        page.evaluate("localStorage.clear()")


if __name__ == "__main__":
    webtest.main()
