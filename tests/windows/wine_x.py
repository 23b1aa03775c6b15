# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows programs under Wine on the X server of scripts/with-x, for the tests in this folder: started
by Wine in a copy of the build's Wine prefix, seen and driven as tests/support/kvarn_x.py sees
and drives the Linux programs (Wine shows each Windows window as an X window, which openbox frames), and
asked what Windows itself says of the window (kvarn_wininfo.exe).

Environment: KVARN_WINE_RUN (scripts/windows/wine-run, which makes a prefix), KVARN_WINE_PREFIX, KVARN_WININFO (kvarn_wininfo.exe),
KVARN_ADD_EXE and KVARN_SUB_EXE (the Windows programs), KVARN_E2E_ARTIFACTS.
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import kvarn_x  # noqa: E402

# Shortcuts made in a prefix get no menu entries on this machine: winemenubuilder would write them to $HOME.
WINE_DLL_OVERRIDES = "winemenubuilder.exe=d"


def env_path(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError("%s is not set" % name)
    return value


def wine_env(prefix):
    env = dict(os.environ)
    # The Windows Qt knows no platform plugin but its own; a QT_QPA_PLATFORM meant for Linux would stop it.
    env.pop("QT_QPA_PLATFORM", None)
    env["WINEDLLOVERRIDES"] = WINE_DLL_OVERRIDES
    env["WINEDEBUG"] = "-all"
    env["WINEPREFIX"] = prefix
    return env


def wine_command(program, *args):
    # Wine's loader itself, not a script around it: its process is the program's, whose pid the window's
    # _NET_WM_PID names and whose exit code is the program's.
    return ["wine", program, *args]


def wine(program, *args, prefix, timeout=kvarn_x.EXIT_TIMEOUT, check=True):
    """Runs a Windows program to its end; returns (exit code, standard output)."""
    done = subprocess.run(wine_command(program, *args), env=wine_env(prefix), stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=timeout)
    out = done.stdout.decode("utf-8", errors="replace")
    if check and done.returncode != 0:
        raise RuntimeError("%s %s ended with %d: %s %s" % (program, " ".join(args), done.returncode, out,
                                                          done.stderr.decode(errors="replace")))
    return done.returncode, out


def boot_prefix(prefix):
    """Makes a Wine prefix (wine-run --boot), and waits until its Wine server has ended."""
    subprocess.run([env_path("KVARN_WINE_RUN"), prefix, "--boot"], env=wine_env(prefix), check=True,
                   timeout=300, stdin=subprocess.DEVNULL)


def end_wine_server(prefix):
    """Ends a prefix's Wine server and every program of it, and waits until it has gone."""
    subprocess.run(["wineserver", "-k"], env=wine_env(prefix), check=False, timeout=kvarn_x.EXIT_TIMEOUT)
    subprocess.run(["wineserver", "-w"], env=wine_env(prefix), check=False, timeout=kvarn_x.EXIT_TIMEOUT)


def private_prefix(case):
    """A copy of the build's prefix for one test case, with a Wine session of its own, removed when the case
    ends: the programs of one prefix share a session, whose desktop takes the X display of the first of them,
    and every test here has a display of its own. Hard links, as scripts/windows/wine-run --private makes
    them (Wine saves no file of a prefix in place), beside the prefix, on its file system."""
    base = env_path("KVARN_WINE_PREFIX")
    work = tempfile.mkdtemp(prefix="wine-prefix-%s-" % case.id().rsplit(".", 1)[-1], dir=os.path.dirname(base))
    prefix = os.path.join(work, "prefix")
    subprocess.run(["cp", "-a", "--link", base, prefix], check=True)

    def remove():
        end_wine_server(prefix)
        subprocess.run(["rm", "-rf", work], check=False)

    case.addCleanup(remove)
    return prefix


def window_info(title, prefix):
    """What Windows says of the shown top-level window with that caption: {key: text}, or None."""
    code, out = wine(env_path("KVARN_WININFO"), title, prefix=prefix, check=False)
    if code != 0:
        return None
    return dict(item.split("=", 1) for item in out.split())


def numbers(text):
    return tuple(int(v) for v in text.split(","))


def system_colours(prefix):
    """The Windows system colours the design's colours stand for, in the prefix: {designed: shown}. The
    programs paint with the system's own where the design names a system colour (clBtnFace,
    clInactiveCaption); the tests of the Linux build know them by the values of a default Windows desktop."""
    code, out = wine(env_path("KVARN_WININFO"), "--colours", prefix=prefix)
    info = dict(item.split("=", 1) for item in out.split())
    return {kvarn_x.BTN_FACE: numbers(info["btnface"]), kvarn_x.INACTIVE_CAPTION: numbers(info["inactivecaption"])}


class WineApp(kvarn_x.App):
    """One run of a Windows program under Wine, seen and driven as kvarn_x.App does a Linux one."""

    def __init__(self, edition, artifacts, name, program, prefix):
        # kvarn_x.App's start, with the program run by Wine: the process is Wine's loader, which stays the
        # program's process (its pid is the window's _NET_WM_PID and its exit code the program's).
        # program: a path on this machine, or a Windows one (C:\\...) inside the prefix.
        if not (os.path.isfile(program) or re.match(r"[A-Za-z]:\\", program)):
            raise RuntimeError("%s is no file" % program)
        self.start(edition, program, artifacts, name, wine_command(program), lambda _: wine_env(prefix))


def differences(a, b):
    """Positions (x, y) where two pictures of the same size differ."""
    if (a.width, a.height) != (b.width, b.height):
        raise AssertionError("pictures of %dx%d and %dx%d" % (a.width, a.height, b.width, b.height))
    out = []
    w = a.width
    ra, rb = a.rgb, b.rgb
    for y in range(a.height):
        row = slice(3 * w * y, 3 * w * (y + 1))
        if ra[row] == rb[row]:
            continue
        for x in range(w):
            i = 3 * (w * y + x)
            if ra[i:i + 3] != rb[i:i + 3]:
                out.append((x, y))
    return out


def near_text(img, x, y, reach):
    """Whether a pixel lies within reach of a pixel of drawn text (anything darker than the fills)."""
    for yy in range(max(0, y - reach), min(img.height, y + reach + 1)):
        for xx in range(max(0, x - reach), min(img.width, x + reach + 1)):
            if max(img.pixel(xx, yy)) < 170:
                return True
    return False


def save_difference(a, b, path):
    """A picture of where a and b differ: the differing pixels red on a faded copy of a."""
    rgb = bytearray(255 - (255 - v) // 4 for v in a.rgb)
    for x, y in differences(a, b):
        i = 3 * (a.width * y + x)
        rgb[i:i + 3] = b"\xff\x00\x00"
    kvarn_x.Image(a.width, a.height, bytes(rgb)).save_png(path)
