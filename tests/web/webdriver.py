"""Clients of the browsers other than Chromium for the page's tests, Python
standard library only, both with the same Session:

- WebKit: WebKitGTK's WebKitWebDriver (Debian's webkit2gtk-driver) starts
  its MiniBrowser on an X display of our own (Xvfb) and speaks W3C WebDriver
  over HTTP.
- Firefox: firefox-esr, headless, with its Marionette server on a port it
  picks itself; Marionette takes the same commands as JSON arrays framed
  "length:json" over TCP.

A Session has what the page tests use of cdp.Page: evaluate (promises
awaited), wait_ready, frame, click, click_key, screenshot and viewport; and
keys, reload and errors (the page's own list of its errors, for browsers
that show their console to no one).
"""
import base64
import glob
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

import cdp

TIMEOUT = cdp.TIMEOUT
MINIBROWSER = os.environ.get("VELMORA_MINIBROWSER") or next(
    iter(sorted(glob.glob("/usr/lib/*/webkit2gtk-4.*/MiniBrowser"), reverse=True)), "MiniBrowser")
WEBKITWEBDRIVER = os.environ.get("VELMORA_WEBKITWEBDRIVER", "WebKitWebDriver")
FIREFOX = os.environ.get("VELMORA_FIREFOX", "firefox-esr")

# W3C key values of the keys a keyboard has beyond letters, digits and signs.
ENTER, DELETE, SHIFT = "\ue007", "\ue017", "\ue008"
NUMPAD = {str(d): chr(0xe01a + d) for d in range(10)}
NUMPAD.update({"-": "\ue027", "/": "\ue029"})

# Firefox without its first-run pages, updates, telemetry and the network
# calls of its own that would slow its start and talk to the outside.
FIREFOX_PREFS = {
    "marionette.port": 0,  # a free port, written to MarionetteActivePort
    "app.update.disabledForTesting": True,
    "app.normandy.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.aboutwelcome.enabled": False,
    "browser.newtabpage.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.region.network.url": "",
    "browser.search.update": False,
    "browser.backup.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "services.settings.server": "data:,",
    "messaging-system.rsexperimentloader.enabled": False,
}

# The errors the page kept (index.html), or a line saying it keeps none.
ERRORS_JS = "window.velmoraErrors ? window.velmoraErrors.slice() : ['the page keeps no list of errors']"

# Resolves once the viewport has a size (the window resized around it).
VIEWPORT_JS = """new Promise(function (resolve) {
    (function check() {
        if (innerWidth === %d && innerHeight === %d) resolve(true); else requestAnimationFrame(check);
    })();
})"""


class WebDriverError(cdp.BrowserError):
    pass


def wait_for(condition, what, timeout=TIMEOUT):
    """Polls a condition (a port open, a file written) until it holds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise WebDriverError("%s: not within %s s" % (what, timeout))
        time.sleep(0.02)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def stop(process, timeout=10):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Display:
    """An Xvfb X server on a display it picks itself; close() ends it."""

    def __init__(self, width=1280, height=1280):
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", "1", "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp",
             "-noreset"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        number = self.process.stdout.readline().decode().strip()  # written once it accepts clients
        if not number:
            stop(self.process)
            raise WebDriverError("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        stop(self.process)


class Session:
    """One browser window driven through WebDriver's commands; the engines
    below differ only in how a command travels."""

    # name: HTTP method and path under /session/{id}/ (W3C WebDriver), Marionette's name
    COMMANDS = {
        "navigate": ("POST", "url", "WebDriver:Navigate"),
        "execute": ("POST", "execute/sync", "WebDriver:ExecuteScript"),
        "actions": ("POST", "actions", "WebDriver:PerformActions"),
        "screenshot": ("GET", "screenshot", "WebDriver:TakeScreenshot"),
        "window rect": ("POST", "window/rect", "WebDriver:SetWindowRect"),
        "timeouts": ("POST", "timeouts", "WebDriver:SetTimeouts"),
    }

    name = "browser"

    def command(self, name, params=None, timeout=TIMEOUT):
        raise NotImplementedError

    def _started(self):
        self.command("timeouts", {"script": TIMEOUT * 1000, "pageLoad": TIMEOUT * 1000})

    # -- the page --------------------------------------------------------------
    def evaluate(self, expression, timeout=TIMEOUT):
        """The value of a JavaScript expression; promises are awaited."""
        return self.command("execute", {"script": "return (%s);" % expression, "args": []}, timeout + 5)

    def navigate(self, url):
        self.command("navigate", {"url": url})
        self.wait_ready()

    def reload(self):
        """Reloads the page as the browser's reload button does, through its
        service worker (Marionette's own refresh bypasses the worker), and
        waits until the new page is ready."""
        self.evaluate("(window.velmoraLeft = true, setTimeout(function () { location.reload(); }), true)")

        def reloaded():
            try:
                # Parsed: a browser's own error page may never say complete.
                return self.evaluate("!window.velmoraLeft && document.readyState !== 'loading'", 10)
            except cdp.BrowserError:  # asked while the old page goes
                return False
        wait_for(reloaded, "the reload")
        if not self.evaluate("!!document.getElementById('Form1')"):
            raise WebDriverError("the reload shows another page: %r" % self.evaluate(
                "document.documentURI.slice(0, 100) + ' ' + document.body.textContent.trim().slice(0, 200)"))
        self.wait_ready()

    # The page's own signals and a key's click, as in Chromium: they need only
    # evaluate and click.
    wait_ready = cdp.Page.wait_ready
    frame = cdp.Page.frame
    click_key = cdp.Page.click_key

    def errors(self):
        return self.evaluate(ERRORS_JS)

    def viewport(self, width, height):
        """Sizes the window so that its viewport is width × height CSS pixels."""
        inner = self.evaluate("[innerWidth, innerHeight, outerWidth, outerHeight]")
        self.command("window rect", {"width": width + inner[2] - inner[0], "height": height + inner[3] - inner[1]})
        self.evaluate(VIEWPORT_JS % (width, height))

    def screenshot(self, path=None):
        """The viewport as PNG."""
        self.frame()
        data = base64.b64decode(self.command("screenshot", self._screenshot_params))
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return data

    _screenshot_params = None

    # -- input -----------------------------------------------------------------
    def click(self, x, y):
        """A real mouse click at CSS pixel (x, y) of the viewport."""
        self.command("actions", {"actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport"},
                        {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})

    def keys(self, *values, down=True, up=True):
        """Keyboard keys (W3C key values: characters, ENTER, NUMPAD["1"]...)
        pressed in order, then released in reverse: a key with its modifiers."""
        actions = ([{"type": "keyDown", "value": v} for v in values] if down else []) + \
                  ([{"type": "keyUp", "value": v} for v in reversed(values)] if up else [])
        self.command("actions", {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})

    def close(self):
        raise NotImplementedError

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class WebKit(Session):
    """MiniBrowser driven by WebKitWebDriver, on its own Xvfb display."""

    name = "WebKit"

    def __init__(self):
        self.display = Display()
        self.driver = None
        try:
            port = free_port()
            self.driver = subprocess.Popen(
                [WEBKITWEBDRIVER, "--port=%d" % port], env=dict(os.environ, DISPLAY=self.display.name),
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.url = "http://127.0.0.1:%d" % port
            wait_for(self._listening, "WebKitWebDriver's port")
            self.session = self._http("POST", "/session", {"capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": {"binary": MINIBROWSER, "args": ["--automation"]}}}})["sessionId"]
            self._started()
        except BaseException:
            self.close()
            raise

    def _listening(self):
        if self.driver.poll() is not None:
            raise WebDriverError("WebKitWebDriver ended with %s" % self.driver.returncode)
        try:
            with socket.create_connection(("127.0.0.1", int(self.url.rsplit(":", 1)[1])), timeout=1):
                return True
        except OSError:
            return False

    def _http(self, method, path, body=None, timeout=TIMEOUT):
        request = urllib.request.Request(
            self.url + path, method=method, data=None if body is None else json.dumps(body).encode(),
            headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                return json.loads(reply.read())["value"]
        except urllib.error.HTTPError as e:
            value = json.loads(e.read()).get("value", {})
            raise WebDriverError("%s %s: %s: %s" % (method, path, value.get("error"), value.get("message")))

    def command(self, name, params=None, timeout=TIMEOUT):
        method, path, _ = self.COMMANDS[name]
        return self._http(method, "/session/%s/%s" % (self.session, path),
                          None if method in ("GET", "DELETE") else params or {}, timeout)

    def close(self):
        if self.driver:
            try:
                if getattr(self, "session", None):
                    self._http("DELETE", "/session/" + self.session, timeout=10)
            except (OSError, cdp.BrowserError):
                pass
            stop(self.driver)
            self.driver = None
        self.display.close()


class Firefox(Session):
    """Headless firefox-esr with a fresh profile, through Marionette."""

    name = "Firefox"
    _screenshot_params = {"full": False}  # the viewport, as W3C's screenshot

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="velmora-firefox-")
        self.process = self.socket = None
        try:
            with open(os.path.join(self.profile, "user.js"), "w", encoding="utf-8") as f:
                for name, value in FIREFOX_PREFS.items():
                    f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
            self.process = subprocess.Popen(
                [FIREFOX, "--headless", "--marionette", "--no-remote", "--profile", self.profile, "about:blank"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            port = int(wait_for(self._port, "Marionette's port"))
            self.socket = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
            self._buffer = b""
            self._next_id = 0
            hello = self._read(TIMEOUT)
            if hello.get("marionetteProtocol") != 3:
                raise WebDriverError("Marionette says %r" % hello)
            self._send("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {}}})
            self._started()
        except BaseException:
            self.close()
            raise

    def _port(self):
        if self.process.poll() is not None:
            raise WebDriverError("Firefox ended with %s" % self.process.returncode)
        try:
            with open(os.path.join(self.profile, "MarionetteActivePort"), encoding="ascii") as f:
                return f.read().strip()
        except OSError:
            return None

    def _read(self, timeout):
        self.socket.settimeout(timeout)
        while True:
            length, colon, rest = self._buffer.partition(b":")
            if colon and len(rest) >= int(length):
                self._buffer = rest[int(length):]
                return json.loads(rest[:int(length)])
            chunk = self.socket.recv(1 << 20)
            if not chunk:
                raise WebDriverError("Firefox closed Marionette's connection")
            self._buffer += chunk

    def _send(self, name, params=None, timeout=TIMEOUT):
        self._next_id += 1
        data = json.dumps([0, self._next_id, name, params or {}]).encode()
        self.socket.sendall(b"%d:%s" % (len(data), data))
        while True:
            try:
                _, ident, error, result = self._read(timeout)
            except socket.timeout:
                raise WebDriverError("%s: no answer from Firefox in %s s" % (name, timeout)) from None
            if ident == self._next_id:
                break
        if error:
            raise WebDriverError("%s: %s: %s" % (name, error.get("error"), error.get("message")))
        # Most answers come as {"value": ...}, as over HTTP; the window's rect doesn't.
        return result["value"] if isinstance(result, dict) and set(result) == {"value"} else result

    def command(self, name, params=None, timeout=TIMEOUT):
        return self._send(self.COMMANDS[name][2], params, timeout)

    def close(self):
        if self.socket:
            try:
                self._send("Marionette:Quit", {"flags": ["eForceQuit"]}, 10)
            except (OSError, cdp.BrowserError):
                pass
            self.socket.close()
            self.socket = None
        if self.process:
            stop(self.process)
            self.process = None
        shutil.rmtree(self.profile, ignore_errors=True)


ENGINES = {"webkit": WebKit, "firefox": Firefox}
