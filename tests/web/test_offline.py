"""The page on a school's network and off it: the site makes no request of its
own after load and none to another origin, stores nothing but its offline
copy (and, once a teacher turns it on, the one setting of writing the lines'
equations), and its service worker serves a reload with the server gone; a
new version copied to the server shows on the next visit, and then offline,
without reloading a lesson in progress; the single file works from file://
on its own. Both run under their own Content-Security-Policy, and a page
that a school's policy blocks says so."""
import json
import os
import re
import shutil
import subprocess
import sys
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
        if (notice && notice.getClientRects().length) resolve(notice.textContent);
        else requestAnimationFrame(check);
    })();
})"""

BLOCKED = "セキュリティの設定でプログラムが止められています。"

# From the page's first moment: every refusal of its policy, and what the
# notice shows in each frame until the page is ready (rather than the
# notice at some moment).
WATCH_JS = """window.refused = [];
window.noticeFrames = [];
document.addEventListener('securitypolicyviolation', function (e) {
    refused.push(e.effectiveDirective + ' ' + e.blockedURI);
});
requestAnimationFrame(function frame() {
    var notice = document.getElementById('notice');
    if (notice) noticeFrames.push(notice.getClientRects().length ? notice.textContent : '');
    if (!window.velmoraReady) requestAnimationFrame(frame);
});"""

# The Content-Security-Policy a page carries.
POLICY_JS = """(document.querySelector('meta[http-equiv=Content-Security-Policy]') || {}).content || ''"""

# Resolves once the page has loaded and its notice shows this text.
SHOWS_JS = """new Promise(function (resolve) {
    (function check() {
        var notice = document.getElementById('notice');
        if (document.readyState === 'complete' && notice && notice.getClientRects().length &&
            notice.textContent === %s) resolve(true);
        else setTimeout(check, 20);
    })();
})"""

# Resolves once the caches hold one version, not this one; returns it.
REPLACED_JS = """new Promise(function (resolve) {
    (function check() {
        caches.keys().then(function (k) {
            if (k.length === 1 && k[0] !== %s) resolve(k[0]); else setTimeout(check, 20);
        });
    })();
})"""

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..", "src", "web")
ICON = os.path.join(HERE, "..", "..", "resources", "icons", "org.quindel.velmora.svg")


def own_policy():
    """The site's policy as its page carries it."""
    with open(os.path.join(webtest.SITE, "index.html"), encoding="utf-8") as f:
        return re.search('http-equiv="Content-Security-Policy" content="([^"]*)"', f.read()).group(1)


def policy(text):
    """A policy as {directive: [sources]}."""
    return {d.split()[0]: d.split()[1:] for d in text.split(";") if d.strip()}


def next_version(folder):
    """The site again as the build puts it together, with a changed page
    and program: the page's first script and the program mark the document
    as version "B"."""
    source, site = os.path.join(folder, "source"), os.path.join(folder, "b")
    shutil.copytree(SOURCE, source)
    shutil.copytree(webtest.SITE, site)
    with open(os.path.join(source, "index.html"), encoding="utf-8") as f:
        page = f.read()
    with open(os.path.join(source, "index.html"), "w", encoding="utf-8") as f:
        f.write(page.replace("<script>\n", "<script>\ndocument.documentElement.dataset.page = 'B';\n", 1))
    with open(os.path.join(site, "velmora.js"), "a", encoding="utf-8") as f:
        f.write("\ndocument.documentElement.dataset.program = 'B';\n")
    subprocess.run([sys.executable, os.path.join(SOURCE, "pack.py"), "--source", source,
                    "--layout", os.path.join(webtest.options.web, "layout.json"),
                    "--picture", os.path.join(webtest.options.web, "start-picture.hex"),
                    "--site", site, "--single", os.path.join(folder, "b.html"),
                    "--version", webtest.options.version, "--svg", ICON], check=True)
    return site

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
        # Classic inline scripts only (the WebAssembly and the program kept
        # as text after the window, the program read before the script that
        # runs it once the first frame is out); icons as data: URLs; no
        # manifest.
        self.assertEqual(page.evaluate("""Array.prototype.map.call(document.scripts, function (s) {
            return [s.src, s.type, s.id]; })"""),
            [["", "", ""], ["", "", ""], ["", "", ""], ["", "text/plain", "core"], ["", "", ""],
             ["", "text/plain", "program"], ["", "", ""], ["", "", ""]])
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

    def test_single_file_in_a_browser_without_a_base64_decoder(self):
        # Browsers older than Uint8Array.fromBase64 (iPads before iOS 18.2,
        # Chromebooks before 140) read the WebAssembly in the page's own loop.
        page = self.browser.new_page()
        self.pages.append(page)
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": "delete Uint8Array.fromBase64;"})
        page.navigate("file://" + os.path.abspath(webtest.SINGLE))
        self.assertEqual(page.evaluate("typeof Uint8Array.fromBase64"), "undefined")
        self.use(page)
        self.assertCanvasIsDesktopPicture(page, 1, ROAD)

    def test_a_new_version_shows_on_the_next_visit_and_then_offline(self):
        folder = tempfile.mkdtemp(prefix="velmora-site-")
        try:
            site = os.path.join(folder, "site")
            shutil.copytree(webtest.SITE, site)
            newer = next_version(folder)
            server = cdp.SiteServer(site)
            lesson = self.open(server.url)
            old = lesson.evaluate(CONTROLLED_JS)
            self.press(lesson, ROAD)
            lesson.evaluate("""window.lessonGoesOn = true;
                navigator.serviceWorker.addEventListener('controllerchange', function () {
                    window.newWorker = true; });""")

            # Halfway through the copy, the new worker and program on the
            # server with the old page: a visit runs the old version whole,
            # and the new worker, finding the old page, is not kept.
            for name in ("sw.js", "velmora.js"):
                shutil.copy(os.path.join(newer, name), os.path.join(site, name))
            visit = self.open(server.url)
            self.assertEqual(visit.evaluate("[document.documentElement.dataset.page || 'A', "
                                            "document.documentElement.dataset.program || 'A']"), ["A", "A"])
            self.assertEqual(visit.evaluate("""navigator.serviceWorker.getRegistration().then(function (r) {
                return r.update().then(function () {
                    var worker = r.installing;
                    return !worker ? 'none' : new Promise(function (resolve) {
                        worker.addEventListener('statechange', function () {
                            if (worker.state !== 'installing') resolve(worker.state);
                        });
                    });
                });
            })"""), "redundant")
            self.assertEqual(visit.evaluate("caches.keys()"), old)
            self.close(visit)

            # The whole new version on the server: the next visit shows it,
            # its own program with it, and the new worker keeps it.
            for name in os.listdir(newer):
                shutil.copy(os.path.join(newer, name), os.path.join(site, name))
            visit = self.open(server.url)
            self.assertEqual(visit.evaluate("[document.documentElement.dataset.page, "
                                            "document.documentElement.dataset.program]"), ["B", "B"])
            new = visit.evaluate(REPLACED_JS % json.dumps(old[0]))

            # The lesson in progress, now under the new worker, was not
            # reloaded and goes on.
            lesson.evaluate("""new Promise(function (resolve) {
                (function check() { if (window.newWorker) resolve(true); else setTimeout(check, 20); })();
            })""")
            self.assertTrue(lesson.evaluate("window.lessonGoesOn === true"))
            self.assertEqual(self.state(lesson)["status"], ROAD_STATUS)
            self.press(lesson, "消す ｙ= ２ χ")
            self.assertEqual(self.state(lesson)["status"], "step:6  flag:0  bunshi:2  bunbo:1")

            # The server gone: the new version from the worker's cache.
            server.stop()
            visit.send("Page.reload")
            visit.wait_ready()
            self.assertEqual(visit.evaluate("[document.documentElement.dataset.page, "
                                            "document.documentElement.dataset.program]"), ["B", "B"])
            self.assertEqual(visit.evaluate("caches.keys()"), [new])
            self.use(visit)
            self.assertCanvasIsDesktopPicture(visit, 1, ROAD)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_both_outputs_run_under_their_own_policy(self):
        # The site, also with its policy sent as the server's header (as the
        # README tells a school whose server sends one), and the single file.
        own = own_policy()
        with cdp.SiteServer(webtest.SITE, hold=["/velmora.wasm"]) as server, \
                cdp.SiteServer(webtest.SITE, headers={"Content-Security-Policy": own}) as strict:
            for name, url in (("site", server.url), ("site with the header", strict.url),
                              ("single file", "file://" + os.path.abspath(webtest.SINGLE))):
                with self.subTest(name):
                    page = self.browser.new_page()
                    self.pages.append(page)
                    page.send("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH_JS})
                    page.send("Page.navigate", {"url": url})
                    server.release()  # after a few frames without the WebAssembly, as on a slow network
                    page.wait_ready()
                    shown = policy(page.evaluate(POLICY_JS))
                    self.assertEqual(shown["default-src"], ["'none'"])
                    self.assertIn("'wasm-unsafe-eval'", shown["script-src"])
                    self.assertEqual([s for s in shown["script-src"] + shown["style-src"]
                                      if s in ("'unsafe-inline'", "'unsafe-eval'", "*", "data:", "blob:")], [])
                    self.assertEqual(shown["base-uri"], ["'none'"])
                    # A pupil's and a teacher's use, nothing refused; the
                    # notice the window arrives with was in no frame.
                    self.use(page)
                    self.teach(page)
                    self.assertCanvasIsDesktopPicture(page, 1, ROAD)
                    page.evaluate("localStorage.clear()")
                    self.assertEqual(page.evaluate("refused"), [])
                    frames = page.evaluate("noticeFrames")
                    self.assertGreater(len(frames), 0)
                    self.assertEqual(set(frames), {""})

    def test_a_school_policy_that_blocks_the_page_is_shown(self):
        own = own_policy()
        # A server's header, and whether the page's style still places the
        # notice over the foot of the plot area (without it, the notice is
        # the page's first line).
        cases = [
            ("default-src 'self'", False),
            ("script-src 'self'", True),
            (own.replace(" 'wasm-unsafe-eval'", ""), True),
            ("style-src 'self'", False),
        ]
        for header, styled in cases:
            with self.subTest(header=header), \
                    cdp.SiteServer(webtest.SITE, headers={"Content-Security-Policy": header}) as server:
                page = self.browser.new_page()
                page.send("Page.navigate", {"url": server.url})
                try:
                    page.evaluate(SHOWS_JS % json.dumps(BLOCKED), timeout=20)
                except cdp.BrowserError:
                    self.fail("the notice shows %r" % page.evaluate("document.getElementById('notice').textContent"))
                box = page.evaluate("""(function (n) {
                    var r = n.getBoundingClientRect();
                    return [r.left, r.top, r.width, r.height,
                            document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === n];
                })(document.getElementById('notice'))""")
                self.assertTrue(box[4], "the notice is under something else")
                if styled:
                    self.assertEqual(box[:4], [32, 428, 420, 32])
                else:
                    self.assertLess(box[1], 485)
                # The browser's console shows the refusals and nothing else.
                errors = [p["entry"]["text"] for _, m, p in page.events("Log.entryAdded")
                          if p["entry"]["level"] == "error"]
                self.assertEqual([e for e in errors if "Content Security Policy" not in e], [])
                self.assertEqual([e for e in page.events() if e[1] in ("Runtime.exceptionThrown",)], [])
                self.browser.send("Target.closeTarget", {"targetId": page.target})


if __name__ == "__main__":
    webtest.main()
