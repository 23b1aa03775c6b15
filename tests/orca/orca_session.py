"""A private desktop session with the Orca screen reader, for tests that check what Orca speaks.

Everything lives in one temporary folder: HOME, the XDG folders, XDG_RUNTIME_DIR, a session bus of its own
with the accessibility bus on it, speech-dispatcher writing its sound to libao's null driver (without a
sound card it would hang Orca after the first phrase), and Orca's debug log, written line by line. What
Orca speaks is read from that log's "SPEECH OUTPUT" lines.

Orca refuses to start while another process named orca runs for this user, and its --replace would kill
every such process on the machine: this session never replaces, and ends its own Orca by its pid.

Waits, the accessibility bus and the ending of processes come from tests/support/kvarn_x.py, which the
test script puts on the module path.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import kvarn_x
from kvarn_x import POLL, START_TIMEOUT, stop_process

TOOLS = ("orca", "dbus-daemon", "dbus-send", "gsettings", "speech-dispatcher", "pgrep")

# Loaded by Orca from its preferences folder before it starts: makes its debug log line-buffered, so that
# each spoken phrase can be read while Orca still runs.
CUSTOMIZATIONS = """\
from orca import debug, settings
settings.enableBraille = False
if debug.debugFile is not None:
    debug.debugFile.reconfigure(line_buffering=True)
"""

# A phrase ends at the quote before the voice Orca logs with it; a phrase of several lines goes on, indented,
# on the next lines of the log.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(?:voice=\S+\s*)?\[?\{", re.S)


class Unavailable(Exception):
    """Something the session needs is not installed, or another Orca runs."""


def missing_tools():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if not os.access(kvarn_x.AT_SPI_BUS_LAUNCHER, os.X_OK):
        missing.append(kvarn_x.AT_SPI_BUS_LAUNCHER)
    return missing


def other_orcas():
    out = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True)
    return [int(pid) for pid in out.stdout.split()]


class OrcaSession:
    """Sets up the private session in os.environ (so that programs started later belong to it), starts
    Orca, and takes everything down again on close()."""

    def __init__(self, artifacts):
        missing = missing_tools()
        if missing:
            raise Unavailable("missing: " + ", ".join(missing))
        if other_orcas():
            raise Unavailable("another Orca runs for this user (pids %s); Orca would refuse to start"
                              % other_orcas())
        self.artifacts = artifacts
        os.makedirs(artifacts, exist_ok=True)
        self.root = tempfile.mkdtemp(prefix="kvarn-orca-")
        self.saved_env = dict(os.environ)
        self.bus = self.launcher = self.orca = None
        self.log_path = os.path.join(artifacts, "orca-debug.log")
        self.read_upto = 0
        try:
            self._make_home()
            self._start_session_bus()
            self._start_accessibility_bus()
            self._set_gsettings()
            self._start_orca()
        except BaseException:
            self.close()
            raise

    # -- set-up --
    def _make_home(self):
        dirs = {name: os.path.join(self.root, sub) for name, sub in (
            ("HOME", "home"), ("XDG_CONFIG_HOME", "home/.config"), ("XDG_DATA_HOME", "home/.local/share"),
            ("XDG_CACHE_HOME", "home/.cache"), ("XDG_STATE_HOME", "home/.local/state"),
            ("XDG_RUNTIME_DIR", "runtime"))}
        for path in dirs.values():
            os.makedirs(path, mode=0o700, exist_ok=True)
        os.environ.update(dirs)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "QT_ACCESSIBILITY", "SPEECHD_ADDRESS",
                     "SESSION_MANAGER", "GSETTINGS_BACKEND"):
            os.environ.pop(name, None)
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        os.environ["NO_AT_BRIDGE"] = "0"

        # speech-dispatcher's system configuration, with the sound going to libao and from there nowhere.
        speechd = os.path.join(dirs["XDG_CONFIG_HOME"], "speech-dispatcher")
        shutil.copytree("/etc/speech-dispatcher", speechd)
        conf = os.path.join(speechd, "speechd.conf")
        with open(conf, encoding="utf-8") as f:
            text = f.read()
        text = re.sub(r"(?m)^\s*#?\s*AudioOutputMethod\b.*$", "", text)
        with open(conf, "w", encoding="utf-8") as f:
            f.write(text + '\nAudioOutputMethod "libao"\n')
        with open(os.path.join(dirs["HOME"], ".libao"), "w", encoding="utf-8") as f:
            f.write("default_driver=null\n")

        prefs = os.path.join(dirs["XDG_DATA_HOME"], "orca")
        os.makedirs(prefs)
        with open(os.path.join(prefs, "orca-customizations.py"), "w", encoding="utf-8") as f:
            f.write(CUSTOMIZATIONS)

    def _start_session_bus(self):
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        address = self.bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("the session bus did not start")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_accessibility_bus(self):
        self.launcher = kvarn_x.start_accessibility_bus()

    def _set_gsettings(self):
        for schema, key in (("org.gnome.desktop.interface", "toolkit-accessibility"),
                            ("org.gnome.desktop.a11y.applications", "screen-reader-enabled")):
            subprocess.run(["gsettings", "set", schema, key, "true"], check=True, timeout=30)

    def _start_orca(self):
        open(self.log_path, "w").close()
        self.orca_out = open(os.path.join(self.artifacts, "orca-output.log"), "wb")
        self.orca = subprocess.Popen(["orca", "--debug-file", self.log_path], stdin=subprocess.DEVNULL,
                                     stdout=self.orca_out, stderr=subprocess.STDOUT)
        kvarn_x.wait_until(lambda: "ORCA: Starting registry" in self._log_text(0), START_TIMEOUT,
                           "Orca to be ready", alive=self.orca)

    # -- what Orca says --
    def _log_text(self, start):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            f.seek(start)
            return f.read()

    def mark(self):
        """Forgets what was spoken so far: spoken() and wait_spoken() look only at what comes after."""
        with open(self.log_path, "rb") as f:
            f.seek(0, os.SEEK_END)
            self.read_upto = f.tell()

    def spoken(self):
        """Every phrase spoken since the last mark(), in order."""
        with open(self.log_path, "rb") as f:
            f.seek(self.read_upto)
            text = f.read().decode("utf-8", errors="replace")
        return [" ".join(phrase.split()) for phrase in SPEECH.findall(text)]

    def wait_spoken(self, check, what, timeout=20.0):
        """Waits until check(phrases) is true for the phrases spoken since the last mark(); returns them."""
        try:
            kvarn_x.wait_until(lambda: check(self.spoken()), timeout, what, alive=self.orca)
        except AssertionError as error:
            raise AssertionError("%s; Orca said: %s" % (error, self.spoken())) from None
        return self.spoken()

    def settle(self, quiet=0.7, timeout=20.0):
        """Waits until Orca has said nothing new for quiet seconds; returns what it said since mark()."""
        end = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < end:
            now = self.spoken()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                break
            time.sleep(POLL)
        return last

    # -- take-down --
    def close(self):
        stop_process(self.orca, 10.0)
        if getattr(self, "orca_out", None):
            self.orca_out.close()
        # speech-dispatcher was started by Orca's client library; it belongs to this session's folder.
        self._stop_speech_dispatcher()
        stop_process(self.launcher, 10.0)
        stop_process(self.bus, 10.0)
        os.environ.clear()
        os.environ.update(self.saved_env)
        shutil.rmtree(self.root, ignore_errors=True)

    def _stop_speech_dispatcher(self):
        pidfile = os.path.join(self.root, "runtime", "speech-dispatcher", "pid", "speech-dispatcher.pid")
        try:
            with open(pidfile) as f:
                pid = int(f.read().strip())
            os.kill(pid, signal.SIGTERM)
        except (OSError, ValueError):
            pass
