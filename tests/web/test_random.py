"""The desktop's random key sequences through the page: for a seed, the same
sequences the desktop's random test clicks, each in a freshly loaded page,
checked key by key against the same model of the keypad: the status line,
which cells show and what they say, and the colour of the line drawn.

The seed is printed with every failure; replay one with
    VELMORA_SEED=<seed> python3 test_random.py --web ... --expect ... --version ...
"""
import json
import os
import random
import subprocess

import cdp
import webtest
from webtest import PageTest

SEQUENCES = 20
KEYS_PER_SEQUENCE = 5000

# Clicks the keys and reads, after each, what a pupil sees: the status line,
# the six cells, the colour at the origin and, after a line, at a point of it.
RUN_JS = """(function (keys, origin) {
    var buttons = [], cells = [];
    for (var k = 1; k <= 15; ++k) buttons[k] = document.getElementById('Command' + k);
    for (var i = 1; i <= 6; ++i) cells.push(document.getElementById('Label' + i));
    var status = document.getElementById('Label11');
    var context = document.getElementById('Picture1').getContext('2d');
    function colour(x, y) {
        var d = context.getImageData(x, y, 1, 1).data;
        return ('00000' + ((d[0] << 16) | (d[1] << 8) | d[2]).toString(16)).slice(-6);
    }
    return keys.map(function (press) {
        buttons[press[0]].click();
        var shown = cells.map(function (c) {
            return getComputedStyle(c).display === 'none' ? '(' + c.textContent + ')' : c.textContent;
        });
        return status.textContent + '|' + shown.join('|') + '|' + colour(origin, origin) + '|' +
            (press.length > 1 ? colour(press[1], press[2]) : '');
    });
})(%s, %d)"""


class TestRandom(PageTest):
    def test_random_key_sequences_against_the_model(self):
        seed = int(os.environ.get("VELMORA_SEED", random.randrange(1 << 32)))
        model = json.loads(subprocess.run(
            [webtest.options.expect, "random", str(seed), str(SEQUENCES), str(KEYS_PER_SEQUENCE)],
            capture_output=True, check=True).stdout)
        lines = {}
        with cdp.SiteServer(webtest.SITE) as server:
            page = self.open(server.url + "index.html")
            for number, sequence in enumerate(model["sequences"]):
                if number:
                    page.navigate(server.url + "index.html")
                seen = page.evaluate(RUN_JS % (json.dumps(sequence["keys"]), model["origin"]), timeout=120)
                for i, (got, want) in enumerate(zip(seen, sequence["expect"])):
                    if got != want:
                        self.fail("seed %d, sequence %d, key %d (Command%d): the page shows\n  %s\nthe model says\n  %s"
                                  % (seed, number, i, sequence["keys"][i][0], got, want))
                    if len(sequence["keys"][i]) > 1:
                        lines[want.rsplit("|", 1)[1]] = True
        # The sequences reached every kind of line.
        self.assertEqual(sorted(lines), ["000000", "0000ff", "ff0000"],
                         "seed %d" % seed)


if __name__ == "__main__":
    webtest.main()
