# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop session with the Orca screen reader, for tests that check what Orca speaks.

Everything lives in one temporary folder: HOME, the XDG folders, XDG_RUNTIME_DIR, a session bus of its own
with the accessibility bus on it, speech-dispatcher writing its sound to libao's null driver (without a
sound card it would hang Orca after the first phrase), Orca's debug log, written line by line, and
speech-dispatcher's espeak-ng module log. What Orca hands on is read from its log's "SPEECH OUTPUT" lines;
what the synthesizer receives, from the module log's "Requested data" lines.

Orca refuses to start while another process named orca runs for this user (it asks pgrep), and its
--replace would kill every such process on the machine. So Orca runs in a process namespace of its own, where
it sees only itself and the speech-dispatcher it starts: sessions run side by side, whatever else runs on
the machine, and ending Orca ends everything in its namespace. Where no namespace can be made (not root, and
no user namespaces), the session runs as before and gives way to another Orca.

Waits, the accessibility bus and the ending of processes come from tests/support/kvarn_x.py, which the
test script puts on the module path.
"""

import html
import os
import re
import shutil
import signal
import subprocess
import tempfile

import kvarn_x
from kvarn_x import START_TIMEOUT, STEP_TIMEOUT, stop_process

TOOLS = ("orca", "dbus-daemon", "dbus-send", "gsettings", "speech-dispatcher", "pgrep", "espeak-ng")

# Loaded by Orca from its preferences folder before it starts: makes its debug log line-buffered, so that
# each spoken phrase can be read while Orca still runs, and speaks Russian, as in a pupil's Russian locale
# (speech-dispatcher then reads the text with its Russian symbol table), while Orca's own words stay English.
# Braille is on, so that Orca logs each line it would show ("BRAILLE LINE"); no display is connected, and
# BrlAPI finds no local braille daemon to talk to. Contracted through liblouis with the table Orca takes for a
# Russian locale: Orca then logs each line as the dots it hands the display, and names the table.
CUSTOMIZATIONS = """\
from orca import acss, debug, settings
settings.enableBraille = True
settings.enableContractedBraille = True
settings.brailleContractionTable = "/usr/share/liblouis/tables/ru-ru-g1.ctb"
for voice in settings.voices.values():
    voice[acss.ACSS.FAMILY] = {"lang": "ru", "dialect": None, "name": None}
if debug.debugFile is not None:
    debug.debugFile.reconfigure(line_buffering=True)
"""

# A phrase ends at the quote before the voice Orca logs with it; a phrase of several lines goes on, indented,
# on the next lines of the log.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(?:voice=\S+\s*)?\[?\{", re.S)
# What espeak-ng's module of speech-dispatcher was asked to say: SSML, with Orca's word marks.
SYNTHESIZED = re.compile(r"Requested data: \|(.*?)\| \d+ \d+\n", re.S)
# Orca handling a mouse press and, in it, stopping what it was saying (default.py's onMouseButton).
CLICK_INTERRUPTION = re.compile(r"vvvvv PROCESS OBJECT EVENT mouse:button:\dp vvvvv"
                                r"(?:(?!\^\^\^\^\^ PROCESS OBJECT EVENT).)*?DEFAULT: Interrupting presentation", re.S)
MARKUP = re.compile(r"<[^>]*>")
# What Orca would show on a braille display, and the liblouis table it contracts a line with.
BRAILLE = re.compile(r"BRAILLE LINE:  '(.*)'")
BRAILLE_TABLE = re.compile(r"BRAILLE: Contracting '.*' with table (\S+)")
ORCA_TABLE = "/usr/share/liblouis/tables/ru-ru-g1.ctb"
# The words of a phrase, as far as the synthesizer is sure to receive them: speech-dispatcher may put words
# in for symbols ("двоеточие") and turns U+200B into a space, but leaves the words themselves.
WORD = re.compile(r"\w+")
# How Orca's log names the keys that type a character.
EVENT_STRINGS = {"KP_Divide": "/", "KP_Subtract": "-", "KP_Multiply": "*", "KP_Add": "+"}

_NAMESPACE = None


class Unavailable(Exception):
    """Something the session needs is not installed, or another Orca runs where no namespace can be made."""


def missing_tools():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if not os.access(kvarn_x.AT_SPI_BUS_LAUNCHER, os.X_OK):
        missing.append(kvarn_x.AT_SPI_BUS_LAUNCHER)
    return missing


def namespace_prefix():
    """The command that starts a program in a process namespace of its own, with a /proc that shows only it
    and what it starts; [] where none can be made. Its first process ending ends them all."""
    global _NAMESPACE
    if _NAMESPACE is None:
        _NAMESPACE = []
        if shutil.which("unshare"):
            base = ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child=SIGTERM"]
            for prefix in (base,) if os.geteuid() == 0 else (base[:1] + ["--user", "--map-root-user"] + base[1:],):
                probe = subprocess.run(prefix + ["true"], capture_output=True, timeout=STEP_TIMEOUT)
                if probe.returncode == 0:
                    _NAMESPACE = prefix
                    break
    return _NAMESPACE


def other_orcas():
    """Other Orcas of this user that would keep this session's Orca from starting: none with a namespace."""
    if namespace_prefix():
        return []
    out = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True)
    return [int(pid) for pid in out.stdout.split()]


def _plain(ssml):
    """The text of the SSML Orca sends, as the synthesizer reads it."""
    return " ".join(html.unescape(MARKUP.sub("", ssml)).split())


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
        self.synth_path = os.path.join(self.root, "runtime", "speech-dispatcher", "log", "espeak-ng.log")
        self.read_upto = self.synth_upto = 0
        self.windows_opened = 0  # programs' windows Orca has met, for the tests to count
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

        # speech-dispatcher's system configuration, with the sound going to libao and from there nowhere, and
        # the espeak-ng module logging what it is asked to say (its log is written at once).
        speechd = os.path.join(dirs["XDG_CONFIG_HOME"], "speech-dispatcher")
        shutil.copytree("/etc/speech-dispatcher", speechd)
        conf = os.path.join(speechd, "speechd.conf")
        with open(conf, encoding="utf-8") as f:
            text = f.read()
        text = re.sub(r"(?m)^\s*#?\s*AudioOutputMethod\b.*$", "", text)
        with open(conf, "w", encoding="utf-8") as f:
            f.write(text + '\nAudioOutputMethod "libao"\n')
        module = os.path.join(speechd, "modules", "espeak-ng.conf")
        with open(module, encoding="utf-8") as f:
            text = f.read()
        with open(module, "w", encoding="utf-8") as f:
            f.write(re.sub(r"(?m)^\s*Debug\s+\d+\s*$", "", text) + "\nDebug 1\n")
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
        self.orca = subprocess.Popen(namespace_prefix() + ["orca", "--debug-file", self.log_path],
                                     stdin=subprocess.DEVNULL, stdout=self.orca_out, stderr=subprocess.STDOUT)
        kvarn_x.wait_until(lambda: "ORCA: Starting registry" in self._read(self.log_path, 0), START_TIMEOUT,
                           "Orca to be ready", alive=self.orca)

    # -- what Orca says --
    @staticmethod
    def _read(path, start):
        try:
            with open(path, "rb") as f:
                f.seek(start)
                return f.read().decode("utf-8", errors="replace")
        except FileNotFoundError:
            return ""

    @staticmethod
    def _size(path):
        try:
            return os.path.getsize(path)
        except FileNotFoundError:
            return 0

    def mark(self):
        """Forgets what Orca said so far: spoken() and what waits on it look only at what comes after."""
        self.read_upto = self._size(self.log_path)

    def mark_synthesized(self):
        """Forgets what the synthesizer received so far: synthesized() looks only at what comes after."""
        self.synth_upto = self._size(self.synth_path)

    def log(self):
        """Orca's debug log since the last mark()."""
        return self._read(self.log_path, self.read_upto)

    def spoken(self):
        """Every phrase Orca handed on since the last mark(), in order."""
        return [" ".join(phrase.split()) for phrase in SPEECH.findall(self.log())]

    def synthesized(self, since=None):
        """Every text the synthesizer was asked to say since the last mark_synthesized() (or since the offset
        synth_offset() gave), its markup taken out."""
        start = self.synth_upto if since is None else since
        return [_plain(ssml) for ssml in SYNTHESIZED.findall(self._read(self.synth_path, start))]

    def synth_offset(self):
        """Where the synthesizer's log ends now, for synthesized(since=...)."""
        return self._size(self.synth_path)

    def braille(self):
        """Every line Orca would have shown on a braille display since the last mark()."""
        return BRAILLE.findall(self.log())

    def braille_table(self):
        """The liblouis table Orca contracted its last braille line with since the last mark(), or None."""
        tables = BRAILLE_TABLE.findall(self.log())
        return tables[-1] if tables else None

    def contracted(self, text):
        """text in braille dots as Orca contracts a line (braille.py's contractLine), with its table."""
        import louis  # python3-louis, which Orca contracts braille with

        return louis.translate([self.braille_table() or ORCA_TABLE], text, mode=0)[0]

    def wait_braille(self, line, what="Orca to show it in braille"):
        """Waits until Orca has shown line on the braille display since the last mark(), which it does after
        speaking; returns every line it showed, in dots."""
        try:
            kvarn_x.wait_until(lambda: self.contracted(line) in self.braille(), STEP_TIMEOUT,
                               "%s: %r" % (what, line), alive=self.orca)
        except AssertionError as error:
            raise AssertionError("%s; braille showed: %s" % (error, self.braille())) from None
        return self.braille()

    def interrupted_by_click(self, phrase):
        """Whether Orca, after it handed phrase on (the last time since the last mark()), handled a mouse press
        and stopped its speech for it, as it does for every press: then the phrase may never reach the
        synthesizer. Orca takes a click's press from at-spi's registry, which may hand it on after the
        program has answered the click, so the press of the very click that made the phrase can stop it."""
        log = self.log()
        ends = [m.end() for m in SPEECH.finditer(log) if " ".join(m.group(1).split()) == phrase]
        return bool(ends) and CLICK_INTERRUPTION.search(log, ends[-1]) is not None

    def wait_received(self, phrase, since, what="the synthesizer to receive it", timeout=STEP_TIMEOUT,
                      click_may_stop=False):
        """Waits until the synthesizer has received phrase (one Orca handed on) since the offset since: its
        words in their order in one text. Before that, speech-dispatcher may still drop it for whatever Orca
        says next, so a test that presses the next key first may never see it arrive. click_may_stop: also
        done when a mouse press Orca handled after handing the phrase on stopped it (interrupted_by_click);
        returns whether it did."""
        words = WORD.findall(phrase)
        if not words:
            return False

        def received():
            for text in self.synthesized(since):
                rest = iter(WORD.findall(text))
                if all(word in rest for word in words):
                    return True
            return False

        def arrived():
            return received() or (click_may_stop and self.interrupted_by_click(phrase))

        try:
            kvarn_x.wait_until(arrived, timeout, "%s: %r" % (what, phrase), alive=self.orca)
        except AssertionError as error:
            raise AssertionError("%s; the synthesizer received: %s" % (error, self.synthesized(since))) from None
        return not received()

    def wait(self, probe, what, timeout=STEP_TIMEOUT):
        try:
            return kvarn_x.wait_until(probe, timeout, what, alive=self.orca)
        except AssertionError as error:
            raise AssertionError("%s; Orca said: %s" % (error, self.spoken())) from None

    def wait_spoken(self, check, what, timeout=STEP_TIMEOUT):
        """Waits until check(phrases) is true for the phrases spoken since the last mark(); returns them."""
        self.wait(lambda: check(self.spoken()), what, timeout)
        return self.spoken()

    def wait_synthesized(self, check, what, timeout=STEP_TIMEOUT):
        """Waits until check(texts) is true for what the synthesizer received since the last mark()."""
        try:
            kvarn_x.wait_until(lambda: check(self.synthesized()), timeout, what, alive=self.orca)
        except AssertionError as error:
            raise AssertionError("%s; the synthesizer received: %s" % (error, self.synthesized())) from None
        return self.synthesized()

    def keys_handled(self, key):
        """How many presses of key (an X key name) Orca has finished handling since the last mark(): its
        command (speech, review, a click with all its fallbacks) has run to its end."""
        return self.log().count("^^^^^ CONSUME ATSPI_KEY_PRESSED_EVENT: '%s'" % EVENT_STRINGS.get(key, key))

    # -- take-down --
    def close(self):
        # Ending Orca ends its namespace, and with it the speech-dispatcher that Orca's client library started.
        if namespace_prefix():
            self._stop_orca_in_namespace()
        stop_process(self.orca, 10.0)
        if getattr(self, "orca_out", None):
            self.orca_out.close()
        if not namespace_prefix():
            self._stop_speech_dispatcher()
        stop_process(self.launcher, 10.0)
        stop_process(self.bus, 10.0)
        os.environ.clear()
        os.environ.update(self.saved_env)
        shutil.rmtree(self.root, ignore_errors=True)

    def _stop_orca_in_namespace(self):
        """Ends Orca, the first process of its namespace, by its pid as seen from here: unshare, which this
        session started, ignores SIGTERM while Orca runs and forwards nothing, and Orca runs its handler for
        SIGTERM only once its main loop wakes, which may take many seconds. Orca is asked, then killed; its
        log is written line by line, and the rest of its namespace ends with it."""
        if self.orca is None or self.orca.poll() is not None:
            return
        try:
            with open("/proc/%d/task/%d/children" % (self.orca.pid, self.orca.pid)) as f:
                children = [int(pid) for pid in f.read().split()]
        except OSError:
            return
        for sig in (signal.SIGTERM, signal.SIGKILL):
            for pid in children:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            try:
                self.orca.wait(1.0)
                return
            except subprocess.TimeoutExpired:
                pass

    def _stop_speech_dispatcher(self):
        pidfile = os.path.join(self.root, "runtime", "speech-dispatcher", "pid", "speech-dispatcher.pid")
        try:
            with open(pidfile) as f:
                pid = int(f.read().strip())
            os.kill(pid, signal.SIGTERM)
        except (OSError, ValueError):
            pass
