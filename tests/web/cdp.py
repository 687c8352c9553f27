"""A small client of Chromium's DevTools protocol over --remote-debugging-pipe,
Python standard library only: JSON messages separated by NUL bytes, written to
the browser's fd 3 and read from its fd 4. Also a local HTTP server for a
site folder, bound to 127.0.0.1 on a free port.
"""
import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.parse

CHROMIUM = os.environ.get("VELMORA_CHROMIUM", "chromium")
TIMEOUT = 60  # seconds for any one answer; a hung browser fails the test instead of the run


class BrowserError(Exception):
    pass


class Browser:
    """One headless Chromium with a fresh profile, on `url`; close() ends it.
    With headless=False, a Chromium on the X display of `env` instead, with
    `url` in an app window (no tabs, no address bar): first_page() is it."""

    def __init__(self, extra_flags=(), headless=True, env=None, url="about:blank"):
        self.profile = tempfile.mkdtemp(prefix="velmora-chromium-")
        if not headless:
            # No offer to translate the Japanese page, which a screen reader would read out.
            os.mkdir(os.path.join(self.profile, "Default"))
            with open(os.path.join(self.profile, "Default", "Preferences"), "w") as f:
                json.dump({"translate": {"enabled": False}}, f)
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        flags = [
            CHROMIUM, "--no-sandbox", "--remote-debugging-pipe",
            "--disable-gpu", "--no-first-run", "--no-default-browser-check",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-extensions", "--disable-default-apps", "--mute-audio",
            "--hide-scrollbars",
            # Each new window's address-bar popups are pages of their own,
            # loaded in a renderer of their own as the window opens: a
            # second CPU's worth of work beside every first visit measured.
            "--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup",
            "--user-data-dir=" + self.profile, *extra_flags,
            *(["--headless", url] if headless else ["--app=" + url]),
        ]

        def wire_fds():
            # Out of the way first: either pipe end may itself be fd 3 or 4.
            read_end, write_end = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        self.process = subprocess.Popen(
            flags, pass_fds=(3, 4), preexec_fn=wire_fds, env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._buffer = b""
        self._next_id = 0
        self._events = []  # (session, method, params) not yet taken
        self._lock = threading.Lock()

    # -- the wire ------------------------------------------------------------
    def _read_message(self, timeout):
        import select
        while b"\0" not in self._buffer:
            ready, _, _ = select.select([self._from_browser], [], [], timeout)
            if not ready:
                raise BrowserError("no answer from the browser in %s s" % timeout)
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise BrowserError("the browser closed its pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=None, timeout=TIMEOUT):
        self._next_id += 1
        ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self._to_browser, data):]
        while True:
            reply = self._read_message(timeout)
            if reply.get("id") == ident:
                if "error" in reply:
                    raise BrowserError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self._events.append((reply.get("sessionId"), reply["method"], reply.get("params", {})))

    def events(self, session=None, method=None):
        """Takes the events received so far (of a session, of a method)."""
        taken, kept = [], []
        for event in self._events:
            if (session is None or event[0] == session) and (method is None or event[1] == method):
                taken.append(event)
            else:
                kept.append(event)
        self._events = kept
        return taken

    def wait_event(self, method, session=None, timeout=TIMEOUT):
        for i, event in enumerate(self._events):
            if event[1] == method and (session is None or event[0] == session):
                return self._events.pop(i)
        while True:
            message = self._read_message(timeout)
            if "method" in message:
                event = (message.get("sessionId"), message["method"], message.get("params", {}))
                if event[1] == method and (session is None or event[0] == session):
                    return event
                self._events.append(event)

    def new_page(self, width=735, height=485, ratio=1, context=None):
        """A new tab, in a browser context of its own if one is given
        (Target.createBrowserContext): no cache, no service worker."""
        params = {"url": "about:blank"}
        if context:
            params["browserContextId"] = context
        page = self._attach(self.send("Target.createTarget", params)["targetId"])
        page.viewport(width, height, ratio)
        return page

    def first_page(self):
        """The page the browser opened with, at the size of its window."""
        self.send("Target.setDiscoverTargets", {"discover": True})
        while True:
            info = self.wait_event("Target.targetCreated")[2]["targetInfo"]
            if info["type"] == "page":
                return self._attach(info["targetId"])

    def _attach(self, target):
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, session, target)
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(domain + ".enable", session=session)
        return page

    def close(self):
        try:
            self.send("Browser.close", timeout=10)
        except (BrowserError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Page:
    def __init__(self, browser, session, target):
        self.browser, self.session, self.target = browser, session, target

    def send(self, method, params=None, timeout=TIMEOUT):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def events(self, method=None):
        return self.browser.events(self.session, method)

    def viewport(self, width, height, ratio=1, mobile=False):
        """The viewport's size in CSS pixels and its pixel ratio; ratio 0
        keeps the screen's own (a browser started with
        --force-device-scale-factor, which draws as that screen would).
        `mobile`: a phone's or tablet's browser, which honours the page's
        viewport meta."""
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})

    def touch_screen(self, fingers=5):
        """A touch screen: touch and pointer events from Input.dispatchTouchEvent,
        and the page sees (pointer: coarse)."""
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": fingers})

    def touch(self, kind, fingers):
        """One raw touch event: `kind` touchStart, touchMove, touchEnd or
        touchCancel; `fingers` maps fingers (numbers) to their points (x, y)
        in CSS pixels: for touchStart and touchMove every finger on the
        screen, new ones included; for touchEnd the fingers that lift (none:
        all of them). The page sees one event per finger that landed, moved
        or lifted."""
        self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": finger} for finger, (x, y) in sorted(fingers.items())]})

    def evaluate(self, expression, timeout=TIMEOUT):
        """The value of a JavaScript expression; promises are awaited."""
        result = self.send("Runtime.evaluate", {
            "expression": expression, "returnByValue": True, "awaitPromise": True,
            "timeout": timeout * 1000}, timeout=timeout + 5)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise BrowserError("in the page: %s" % text)
        return result["result"].get("value")

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})
        self.wait_ready()

    def wait_ready(self, timeout=TIMEOUT):
        """Waits for the page's own signal that it is complete."""
        self.evaluate("""new Promise(function (resolve) {
            (function check() {
                if (window.velmoraReady && document.documentElement.dataset.ready === 'true') resolve(true);
                else requestAnimationFrame(check);
            })();
        })""", timeout)

    def frame(self):
        """Waits until what the page changed so far has been painted."""
        self.evaluate("new Promise(function (r) { requestAnimationFrame(function () { "
                      "requestAnimationFrame(function () { r(true); }); }); })")

    def screenshot(self, path=None, clip=None):
        """The viewport as PNG, or only the rectangle `clip` (left, top,
        width, height in CSS pixels)."""
        self.frame()
        params = {"format": "png"}
        if clip:
            params["clip"] = dict(zip(("x", "y", "width", "height"), clip), scale=1)
        data = base64.b64decode(self.send("Page.captureScreenshot", params)["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return data

    def click(self, x, y):
        """A real mouse click at CSS pixel (x, y) of the viewport."""
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def click_key(self, name):
        """Clicks the middle of the element with this id, as a pupil would."""
        box = self.evaluate("(function (r) { return [r.left, r.top, r.width, r.height]; })"
                            "(document.getElementById(%s).getBoundingClientRect())" % json.dumps(name))
        self.click(box[0] + box[2] / 2, box[1] + box[3] / 2)


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


class SiteServer:
    """Serves a folder on 127.0.0.1 at a free port (or the one given), in a
    thread; stop() ends it.
    `requests` lists the paths asked for. Paths in `hold` (whatever their
    query) are answered only once release() is called (a slow network, for
    as long as a test likes);
    `cut` maps paths to a byte offset: the file is sent up to there at
    once and the rest on release() (a page that stalls on the way);
    `types` maps file extensions to other media types (a server that doesn't
    know a type); `headers` are sent with every answer (a school's own
    Content-Security-Policy)."""

    def __init__(self, folder, port=0, hold=(), types=None, headers=None, cut=None):
        server = self
        self.requests = []
        self.held = set(hold)
        self.released = threading.Event()

        class Handler(_QuietHandler):
            extensions_map = {**_QuietHandler.extensions_map, **(types or {})}

            def do_GET(self):
                server.requests.append(self.path)
                path = urllib.parse.urlsplit(self.path).path
                if path in server.held:
                    server.released.wait(TIMEOUT)
                if path in (cut or {}):
                    with open(os.path.join(folder, path.lstrip("/")), "rb") as f:
                        data = f.read()
                    self.send_response(200)
                    self.send_header("Content-Type", self.guess_type(path))
                    self.send_header("Content-Length", str(len(data)))
                    self.end_headers()
                    self.wfile.write(data[:cut[path]])
                    self.wfile.flush()
                    server.released.wait(TIMEOUT)
                    self.wfile.write(data[cut[path]:])
                    return
                super().do_GET()

            def end_headers(self):
                for name, value in (headers or {}).items():
                    self.send_header(name, value)
                super().end_headers()

        class Server(http.server.ThreadingHTTPServer):
            def handle_error(self, request, client_address):
                # A page closed or navigated away while it was loading.
                if not isinstance(sys.exc_info()[1], ConnectionError):
                    super().handle_error(request, client_address)

        self.httpd = Server(("127.0.0.1", port), functools.partial(Handler, directory=folder))
        self.port = self.httpd.server_address[1]
        self.url = "http://127.0.0.1:%d/" % self.port
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def release(self):
        self.released.set()

    def stop(self):
        self.release()
        self.httpd.shutdown()
        self.httpd.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
