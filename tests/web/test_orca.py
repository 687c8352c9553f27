"""The page as a pupil with a screen reader meets it: Orca (Debian's) on a
private desktop (screenreader.py), Chromium with a window on it and its
accessibility on (headless Chromium offers none to screen readers), the
equation typed on the keyboard through Orca, and what Orca says after each
"グラフ" and "消す", read from its log.
"""
import gettext
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import screenreader  # noqa: E402
import webtest  # noqa: E402
from announcements import CLEARED, SAID  # noqa: E402

# What Orca says when it passes typed keys to the page, in the pupils' language.
FOCUS_MODE = gettext.translation("orca", "/usr/share/locale", ["ja"], fallback=True).gettext("Focus mode")

# Keys typed, with the status line they lead to, then with what Orca says.
EQUATION = (["y", "minus", "2", "slash", "3", "x"], "step:6  flag:1  bunshi:3  bunbo:2")
SENTENCES = [
    (["Return"], SAID["falling fraction"]),
    (["Return"], SAID["falling fraction"]),  # the same line again: said again
    (["Delete"], CLEARED),
    (["Delete"], CLEARED),  # cleared again: said again
]


class OrcaReadsThePage(webtest.PageTest):
    """One desktop, one Orca and one browser window for the class."""

    @classmethod
    def setUpClass(cls):
        cls.pages = []
        cls.desktop = screenreader.Desktop()
        try:
            cls.server = cdp.SiteServer(webtest.SITE)
            # The page opened as a pupil opens it, on its own: Orca reads it
            # as it loads.
            cls.browser = cdp.Browser(["--force-renderer-accessibility", "--window-position=0,0",
                                       "--window-size=1024,768"],
                                      headless=False, env=cls.desktop.env, url=cls.server.url)
        except BaseException:
            cls.desktop.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()
        cls.desktop.close()

    @staticmethod
    def ready(page):
        """Whether the page says it is ready; not yet while it is still on
        its way (the window opened on a blank page first)."""
        try:
            return page.evaluate("window.velmoraReady === true")
        except cdp.BrowserError:
            return False

    def type(self, keys):
        """Typed on the X server's keyboard, as a pupil types: through Orca."""
        self.desktop.tool("xdotool", "key", *keys)

    def wait_for_status(self, page, status):
        """The status line once it reads `status`, or as it reads at the deadline."""
        return page.evaluate("""new Promise(function (resolve) {
            var end = Date.now() + %d;
            (function check() {
                var now = document.getElementById('Label11').textContent;
                if (now === %s || Date.now() > end) resolve(now);
                else setTimeout(check, 20);
            })();
        })""" % (screenreader.DEADLINE * 1000, json.dumps(status)), timeout=screenreader.DEADLINE * 2)

    def assertSays(self, sentence, mark):
        said = self.desktop.wait_to_say(sentence, mark)
        self.assertEqual(said.count(sentence), 1, "Orca said %r" % said)

    def test_typed_keys_reach_the_page_and_every_sentence_is_said(self):
        page = self.browser.first_page()
        self.pages.append(page)
        screenreader.wait_for(lambda: self.ready(page), screenreader.START_DEADLINE, "the page")
        window = self.desktop.tool("xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                   str(self.browser.process.pid)).split()
        self.assertTrue(window, "no browser window")
        self.desktop.tool("xdotool", "windowfocus", "--sync", window[-1])
        # Orca has read the page and passes keys on: the window is an application.
        self.desktop.wait_to_say(FOCUS_MODE, 0)

        keys, status = EQUATION
        self.type(keys)
        self.assertEqual(self.wait_for_status(page, status), status, "after typing %s" % " ".join(keys))
        for keys, sentence in SENTENCES:
            with self.subTest(keys=keys):
                mark = len(self.desktop.said())
                self.type(keys)
                self.assertSays(sentence, mark)

        # A key clicked takes the focus; typing still reaches the page.
        page.click_key("Command%d" % webtest.KEYS["ｙ="])
        mark = len(self.desktop.said())
        self.type(["3", "x", "Return"])
        self.assertSays(SAID["rising"], mark)


if __name__ == "__main__":
    webtest.main()
