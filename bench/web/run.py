#!/usr/bin/env python3
"""Figures of the browser edition: bench/web/run.py BUILD-WEB

- page weight: bytes and gzip of the site (what a first visit loads, and the
  whole folder the service worker keeps) and of the single file;
- navigation to the window on screen with its picture in headless Chromium,
  each load in a fresh browser context (a first visit: no cache, no service
  worker), as the median of per-round ratios against the floor page
  (floor.html: the same window, its grid, panel, keys at their captions'
  sizes and axis labels in their own font, drawn by a few lines of plain
  JavaScript, no WebAssembly), loaded one after the other in every round,
  in alternating order; and, beside it, navigation to the core's own
  picture on the canvas;
- the same on a low-end device: Chromium's CPU slowed four times (a school
  Chromebook's Celeron), and the site's first visit on that device over a
  slow shared link (SLOW_LINK);
- click to updated canvas inside the page, per key, at ratio 1 and 2.
"""
import gzip
import os
import shutil
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
import cdp  # noqa: E402

ROUNDS = 40
# On the slowed CPU one load's time varies by half from round to round on a
# shared machine, the floor's as much as the page's: twice the rounds.
SLOW_ROUNDS = 40
SITE_TARGET_GZIP = 40 * 1024
SINGLE_TARGET = 120 * 1024
FIRST_PAINT_TARGET = 1.5
CLICK_TARGET_MS = 2.0
# A low-end device: the window and the core's picture against the floor.
SLOW_CPU = 4
SLOW_WINDOW_TARGET = 1.5
SLOW_PICTURE_TARGET = 2.0
# A classroom's share of a school's 3G-like link: 1.6 Mbit/s down, 750 kbit/s
# up, 300 ms before each answer begins.
SLOW_LINK = {"offline": False, "latency": 300, "downloadThroughput": 1600 * 1000 / 8,
             "uploadThroughput": 750 * 1000 / 8, "connectionType": "cellular3g"}

FIRST_VISIT = ["index.html", "velmora.js", "velmora.wasm", "manifest.webmanifest", "icon-192.png"]


def sizes(path):
    with open(path, "rb") as f:
        data = f.read()
    return len(data), len(gzip.compress(data, 9))


def verdict(ok):
    return "met" if ok else "NOT met"


def weight(web):
    site = os.path.join(web, "site")
    print("== page weight (bytes / gzip -9)")
    total = [0, 0]
    visit = [0, 0]
    for name in sorted(os.listdir(site)):
        raw, packed = sizes(os.path.join(site, name))
        total[0] += raw
        total[1] += packed
        if name in FIRST_VISIT:
            visit[0] += raw
            visit[1] += packed
        print("  site/%-22s %7d / %6d" % (name, raw, packed))
    print("  first visit (page, script, wasm, manifest, icon)  %7d / %6d" % tuple(visit))
    print("  the whole site                                     %7d / %6d   target <= %d gzip: %s"
          % (total[0], total[1], SITE_TARGET_GZIP, verdict(total[1] <= SITE_TARGET_GZIP)))
    raw, packed = sizes(os.path.join(web, "velmora.html"))
    print("  velmora.html (single file)                         %7d / %6d   target <= %d: %s"
          % (raw, packed, SINGLE_TARGET, verdict(raw <= SINGLE_TARGET)))


# When the window is first on screen, picture and all: the browser's own
# first contentful paint (on both pages the canvas, keys and panel appear in
# one frame). And, beside it, when the canvas first shows a picture put there
# by putImageData (the page's core) or, on the floor page, drawn by fillRect:
# the end of the frame after that drawing, once the browser has laid it out,
# painted it and handed it on, timed the same way on both pages. (The start
# of that frame would time the floor's grid before its window is laid out:
# on a slow CPU, before anything of it is on screen.)
# Both are taken as they happen and handed over in one promise: nothing of
# the bench's runs in the page's frames while it loads. (A poll on every
# frame adds work to each of them, and more of it to the page that takes
# longer.)
WATCH_JS = """(function () {
    var paint = null, canvas = null, done;
    window.benchTimes = new Promise(function (resolve) { done = resolve; });
    function check() {
        if (paint !== null && canvas !== null) done({window: paint, canvas: canvas});
    }
    new PerformanceObserver(function (list) {
        list.getEntries().forEach(function (e) {
            if (e.name === 'first-contentful-paint') {
                paint = e.startTime;
                check();
            }
        });
    }).observe({type: 'paint', buffered: true});
    function watch(name) {
        var drawing = CanvasRenderingContext2D.prototype[name], drawn = false;
        CanvasRenderingContext2D.prototype[name] = function () {
            if (!drawn) {
                drawn = true;
                requestAnimationFrame(function () {
                    var after = new MessageChannel();
                    after.port1.onmessage = function () {
                        canvas = performance.now();
                        check();
                    };
                    after.port2.postMessage(0);
                });
            }
            return drawing.apply(this, arguments);
        };
    }
    watch(/floor\\.html$/.test(location.pathname) ? 'fillRect' : 'putImageData');
})();"""


def first_paint(browser, url, cpu=1, link=None):
    """(window with its picture, canvas drawn by script) in ms after
    navigation, with the CPU slowed `cpu` times and over `link` (network
    conditions) when given."""
    context = browser.send("Target.createBrowserContext")["browserContextId"]
    try:
        page = browser.new_page(context=context)
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH_JS})
        if cpu != 1:
            page.send("Emulation.setCPUThrottlingRate", {"rate": cpu})
        if link:
            page.send("Network.emulateNetworkConditions", link)
        # Page.navigate answers once the new page is there, with its promise.
        page.send("Page.navigate", {"url": url})
        times = page.evaluate("window.benchTimes")
        return times["window"], times["canvas"]
    finally:
        browser.send("Target.disposeBrowserContext", {"browserContextId": context})


def first_paints(browser, name, url, floor_url, rounds=ROUNDS, cpu=1, link=None,
                 targets=(FIRST_PAINT_TARGET, None)):
    """Both pages in every round, in alternating order; the window's and the
    canvas's medians and median per-round ratios, against their targets."""
    ratios, canvas_ratios, ours, floors = [], [], [], []
    for round_ in range(rounds + 1):
        pair = [url, floor_url]
        if round_ % 2:
            pair.reverse()
        times = {u: first_paint(browser, u, cpu, link) for u in pair}
        if round_ == 0:
            continue  # warm-up: the browser's own first start of a renderer
        ours.append(times[url])
        floors.append(times[floor_url])
        ratios.append(times[url][0] / times[floor_url][0])
        canvas_ratios.append(times[url][1] / times[floor_url][1])
    for n, (what, found) in enumerate((("window on screen      ", ratios),
                                       ("the core's own canvas", canvas_ratios))):
        ratio = statistics.median(found)
        target = targets[n]
        print("  %-12s %s  %7.1f ms, floor %7.1f ms (medians); median of per-round ratios %.2f%s"
              % (name if n == 0 else "", what, statistics.median(t[n] for t in ours),
                 statistics.median(t[n] for t in floors), ratio,
                 "   target <= %.1f: %s" % (target, verdict(ratio <= target)) if target else ""))


# Milliseconds per click, as medians over batches: the click handler runs to
# its end, the canvas's changed pixels put, the labels updated.
CLICK_JS = """(function () {
    function button(k) { return document.getElementById('Command' + k); }
    function clicks(setup, key, count) {
        setup.forEach(function (k) { button(k).click(); });
        var b = button(key), t = performance.now();
        for (var i = 0; i < count; ++i) b.click();
        return (performance.now() - t) / count;
    }
    function median(list) { list.sort(function (a, b) { return a - b; }); return list[list.length >> 1]; }
    var cases = {
        'digit (nothing to draw)': [[13, 10, 2], 2],
        'グラフ (one line)': [[13, 10, 14], 15],
        '消す (grid drawn again)': [[], 13]
    };
    var out = {};
    Object.keys(cases).forEach(function (name) {
        var batches = [];
        for (var n = 0; n < 15; ++n) batches.push(clicks(cases[name][0], cases[name][1], 40));
        out[name] = median(batches);
    });
    return out;
})()"""


def clicks(browser, url):
    for width, height, ratio in ((735, 485, 1), (735, 485, 2), (1920, 1080, 1)):
        page = browser.new_page(width, height, ratio)
        page.navigate(url)
        figures = page.evaluate(CLICK_JS)
        shown = ", ".join("%s %.3f ms" % (k, v) for k, v in figures.items())
        worst = max(figures.values())
        print("  %4dx%-4d @%g (plot ratio %.2f): %s   target <= %.0f ms: %s"
              % (width, height, ratio, min(width / 735, height / 485) * ratio, shown, CLICK_TARGET_MS,
                 verdict(worst <= CLICK_TARGET_MS)))
        browser.send("Target.closeTarget", {"targetId": page.target})


def main():
    web = sys.argv[1] if len(sys.argv) > 1 else "build-web"
    weight(web)
    folder = tempfile.mkdtemp(prefix="velmora-bench-")
    try:
        site = os.path.join(folder, "site")
        shutil.copytree(os.path.join(web, "site"), site)
        shutil.copy(os.path.join(HERE, "floor.html"), site)
        shutil.copy(os.path.join(web, "velmora.html"), folder)
        shutil.copy(os.path.join(HERE, "floor.html"), folder)
        with cdp.SiteServer(site) as server, cdp.Browser() as browser:
            print("\n== navigation to the first painted window and canvas, %d rounds, first visits" % ROUNDS)
            first_paints(browser, "site", server.url + "index.html", server.url + "floor.html")
            first_paints(browser, "single file", "file://" + os.path.join(folder, "velmora.html"),
                         "file://" + os.path.join(folder, "floor.html"))
            slow = {"rounds": SLOW_ROUNDS, "cpu": SLOW_CPU, "targets": (SLOW_WINDOW_TARGET, SLOW_PICTURE_TARGET)}
            print("\n== the same with the CPU slowed %d times (a school Chromebook), %d rounds" % (SLOW_CPU, SLOW_ROUNDS))
            first_paints(browser, "site", server.url + "index.html", server.url + "floor.html", **slow)
            first_paints(browser, "single file", "file://" + os.path.join(folder, "velmora.html"),
                         "file://" + os.path.join(folder, "floor.html"), **slow)
            # No target over the link: the floor is one small file, the site
            # a page, a program and its WebAssembly, served uncompressed here.
            print("\n== the site's first visit on that device over a slow shared link (%g Mbit/s down, %g kbit/s up,"
                  " %d ms before each answer), %d rounds"
                  % (SLOW_LINK["downloadThroughput"] * 8 / 1e6, SLOW_LINK["uploadThroughput"] * 8 / 1e3,
                     SLOW_LINK["latency"], SLOW_ROUNDS))
            first_paints(browser, "site", server.url + "index.html", server.url + "floor.html", SLOW_ROUNDS,
                         SLOW_CPU, SLOW_LINK, (None, None))
            print("\n== click to updated canvas, in the page (median of 15 batches of 40 clicks)")
            clicks(browser, server.url + "index.html")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
