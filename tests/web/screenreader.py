"""A desktop with a screen reader, for the page's tests, Python standard
library only: a private X server (Xvfb), a private session bus, the
accessibility bus with its registry (at-spi-bus-launcher), and Orca, Debian's
screen reader, in Japanese, speaking into a Speech Dispatcher that speaks into
nothing (tests/orca/speechd.conf). What Orca would say is read from its debug
log, one "SPEECH OUTPUT: '...'" line per utterance, written line by line
(tests/orca/orca-customizations.py). As the desktop's test_screenreader does.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONFIG = os.path.join(TESTS, "orca")
FONTSETS = os.path.join(TESTS, "desktop", "fontsets.sh")
LAUNCHERS = ["/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"]

START_DEADLINE = 30  # seconds for the desktop and Orca to start, longer on a busy machine
DEADLINE = 10        # seconds for Orca to say what it is told, or for a page to change

UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)? ?\{")


class DesktopError(Exception):
    pass


def wait_for(condition, timeout, what):
    """Polls a condition until it holds, or fails naming what it waited for."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise DesktopError("%s: not within %s s" % (what, timeout))
        time.sleep(0.02)


class Desktop:
    """The session; close() ends everything it started, last first."""

    def __init__(self, screen="1024x768x24"):
        self.folder = tempfile.mkdtemp(prefix="velmora-orca-")
        self._processes = []
        self.log = os.path.join(self.folder, "orca.log")
        self._log = None
        self._pending = b""
        self._said = []
        try:
            self._start(screen)
        except BaseException:
            self.close()
            raise

    def _spawn(self, command, env, **options):
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, **options)
        self._processes.append(process)
        return process

    def _start(self, screen):
        quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        env = dict(os.environ, XDG_RUNTIME_DIR=self.folder, XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                   XDG_DATA_HOME=os.path.join(self.folder, "data"), XDG_CACHE_HOME=os.path.join(self.folder, "cache"))
        x = self._spawn(["Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"], env,
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        env["DISPLAY"] = ":" + x.stdout.readline().decode().strip()
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        if env["DISPLAY"] == ":" or not env["DBUS_SESSION_BUS_ADDRESS"]:
            raise DesktopError("Xvfb or dbus-daemon did not start")
        self.env = env

        launcher = next((path for path in LAUNCHERS if os.access(path, os.X_OK)), None)
        if not launcher:
            raise DesktopError("no at-spi-bus-launcher (package at-spi2-core)")
        self._spawn([launcher], env, **quiet)
        wait_for(lambda: self._has_owner("org.a11y.Bus"), START_DEADLINE, "the accessibility bus")

        # Orca would start a speech server of its own if it came first.
        self._spawn(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", CONFIG], env, **quiet)
        socket = os.path.join(self.folder, "speech-dispatcher", "speechd.sock")
        wait_for(lambda: os.path.exists(socket), START_DEADLINE, "speech-dispatcher")

        prefs = os.path.join(self.folder, "orca")
        os.makedirs(prefs)
        shutil.copy(os.path.join(CONFIG, "orca-customizations.py"), prefs)
        # In the pupils' locale, also where the system lacks it.
        self._spawn([FONTSETS, "--dir", os.path.join(self.folder, "fontsets"), "ja_JP.UTF-8", "both",
                     "orca", "--user-prefs", prefs, "--debug-file", self.log], env, **quiet)
        wait_for(self.said, START_DEADLINE, "Orca's first words")

    def _has_owner(self, name):
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:" + name],
            env=self.env, capture_output=True, text=True)
        return "boolean true" in reply.stdout

    def tool(self, *command):
        """Runs an X tool (xdotool) on the display; its output, trimmed."""
        return subprocess.run(command, env=dict(self.env, LC_ALL="C"), capture_output=True, text=True,
                              timeout=DEADLINE * 2).stdout.strip()

    def said(self):
        """Everything Orca said so far, in order."""
        if self._log is None:
            if not os.path.exists(self.log):
                return []
            self._log = open(self.log, "rb")
        self._pending += self._log.read()
        *lines, self._pending = self._pending.split(b"\n")
        for line in lines:
            match = UTTERANCE.search(line.decode("utf-8", "replace"))
            if match:
                self._said.append(match.group(1))
        return list(self._said)

    def wait_to_say(self, text, mark):
        """Waits until Orca says `text` after its first `mark` utterances;
        what it said since then."""
        try:
            return wait_for(lambda: text in self.said()[mark:] and self.said()[mark:], DEADLINE,
                            "Orca to say %r" % text)
        except DesktopError:
            self.keep = True
            raise DesktopError("Orca said %r instead of %r (its log: %s)" % (self.said()[mark:], text, self.log))

    keep = False  # the folder stays for a look when Orca did not say what it should

    def close(self):
        if self._log:
            self._log.close()
        for process in reversed(self._processes):
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        for process in self._processes:
            for stream in (process.stdout, process.stderr):
                if stream:
                    stream.close()
        if not self.keep:
            shutil.rmtree(self.folder, ignore_errors=True)
