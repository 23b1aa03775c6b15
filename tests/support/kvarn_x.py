# SPDX-License-Identifier: GPL-3.0-or-later
"""The X side of the tests that run the real programs (end-to-end, stress, accessibility): the window's
geometry, polling against deadlines, screenshots read from XWD dumps, window properties, pointer input
through XTest, a private Xvfb, and the harness that starts a program and waits until its window is shown.
The programs run on the X display named by DISPLAY (scripts/with-x provides one with openbox) and are
driven like a pupil would drive them, with the pointer and the keyboard.

The test scripts find this module through a path relative to their own file (tests/support).
Programs: the paths in the environment variables KVARN_ADD and KVARN_SUB.
Screenshots of failed checks and the programs' output go to $KVARN_E2E_ARTIFACTS (default /tmp/kvarn-e2e).

Only the Python standard library is used, with the X tools xdotool, xwininfo, xprop and xwd, and
libX11 and libXtst (which come with them) through ctypes.
"""

import collections
import ctypes
import ctypes.util
import os
import re
import select
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

# --- timing ---------------------------------------------------------------------------------------------
# Generous: the CI machine may have two cores and run several of these at once.
START_TIMEOUT = 60.0  # program start until its window is shown and painted
STEP_TIMEOUT = 20.0  # one reaction to a click or key
EXIT_TIMEOUT = 30.0  # closing until the process has ended
POLL = 0.03

# --- the window as designed --------------------------------------------------------------------------------
CLIENT_SIZE = (1037, 573)
FRAME_POS = (130, 60)  # outer top-left corner of the window frame on the screen
# openbox's default theme puts a 1 px border left and a 19 px title bar plus 1 px border above the client.
CLIENT_POS = (131, 80)

WHITE = (255, 255, 255)
BTN_FACE = (240, 240, 240)  # open expression cells, solved answer cells
INACTIVE_CAPTION = (191, 205, 219)  # open answer cells, solved expression cells
RED = (255, 0, 0)  # an answer clicked with the wrong selection

# Where the pointer waits while screenshots are taken: on the screen, outside the window and its frame.
PARK = (1275, 1019)

Edition = collections.namedtuple("Edition", "key env title")
ADD = Edition("add", "KVARN_ADD", "КВАРНИКИ (Сложение десятичных дробей)")
SUB = Edition("sub", "KVARN_SUB", "КВАРНИКИ (Вычитание десятичных дробей)")
EDITIONS = {e.key: e for e in (ADD, SUB)}

EXPRESSION, ANSWER, BLANK = "expression", "answer", "blank"


def role(row, col):
    s = row + col
    return EXPRESSION if s <= 2 else ANSWER if s >= 6 else BLANK


CELLS = [(r, c) for r in range(5) for c in range(5)]
ANSWER_CELLS = [(2, 4), (3, 3), (3, 4), (4, 2), (4, 3), (4, 4)]
# Tags of the expression cells are the same in every task; the answers' order differs per task.
EXPRESSION_TAGS = {(0, 0): 1, (0, 1): 2, (0, 2): 3, (1, 0): 4, (1, 1): 5, (2, 0): 6}
ANSWER_TAGS = {
    1: dict(zip(ANSWER_CELLS, (3, 1, 5, 6, 4, 2))),
    2: dict(zip(ANSWER_CELLS, (5, 3, 2, 4, 1, 6))),
    3: dict(zip(ANSWER_CELLS, (4, 2, 1, 3, 6, 5))),
}



def expression_cell(tag):
    return next(cell for cell, t in EXPRESSION_TAGS.items() if t == tag)


def answer_cell(task, tag):
    return next(cell for cell, t in ANSWER_TAGS[task].items() if t == tag)


DESIGNED_FILL = {EXPRESSION: BTN_FACE, ANSWER: INACTIVE_CAPTION, BLANK: WHITE}


def designed_fills():
    return {cell: DESIGNED_FILL[role(*cell)] for cell in CELLS}


def cell_rect(row, col):
    """Window rectangle (x0, y0, x1, y1), inclusive, of the board cell in row, col."""
    x, y = 16 + 164 * col, 52 + 102 * row
    return (x, y, x + 159, y + 99)


def cell_label_point(row, col):
    """A point within the cell's label (labels stand at Top 39, 22 px high)."""
    x0, y0, _, _ = cell_rect(row, col)
    # Labels start at their Left (12..75) in the addition edition, and the subtraction edition centres its
    # expression labels in the cell; x0 + 80 lies within every label the tests click on, in both.
    return (x0 + 80, y0 + 50)


def cell_bare_point(row, col):
    """A point of the cell away from its label and its frame."""
    x0, y0, _, _ = cell_rect(row, col)
    return (x0 + 20, y0 + 85)


def cell_fill_point(row, col):
    """A point of the cell's fill, in the band above its label and clear of the frame."""
    x0, y0, _, _ = cell_rect(row, col)
    return (x0 + 20, y0 + 12)


# Side panel GroupBox27 at (846, 38); the controls' window rectangles (x, y, w, h).
BUTTON_HELP = (862, 84, 30, 30)  # "?"
BUTTON_TASK = {1: (854, 358, 169, 30), 2: (854, 390, 169, 30), 3: (854, 422, 169, 30)}
BUTTON_EXIT = (854, 526, 169, 30)  # "выход"
BUTTON_HELP_CLOSE = (384, 402, 102, 30)  # "закрыть" in the help box
PANEL_DONE = (909, 194, 60, 41)  # counter under "выполнено"
PANEL_ERRORS = (909, 296, 60, 41)  # counter under "ошибки"
HELP_BOX = (16, 154, 516, 304)  # covers (16, 154) .. (531, 457)
# Caption line of the task panel shown (task panels at (8, 28), caption from 8 px right of the edge).
PANEL_CAPTION = (16, 28, 420, 22)


def centre(rect):
    x, y, w, h = rect
    return (x + w // 2, y + h // 2)


def inner(rect, margin=2):
    """Inclusive (x0, y0, x1, y1) of a control's rectangle without its frame."""
    x, y, w, h = rect
    return (x + margin, y + margin, x + w - 1 - margin, y + h - 1 - margin)


# --- running commands ------------------------------------------------------------------------------------


def run(args, timeout=STEP_TIMEOUT, check=True, binary=False):
    """Runs a tool and gives its standard output."""
    p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    if check and p.returncode != 0:
        err = p.stderr.decode(errors="replace").strip()
        raise RuntimeError("%s failed with %d: %s" % (" ".join(args), p.returncode, err))
    return p.stdout if binary else p.stdout.decode("utf-8", errors="replace")


class Timeout(AssertionError):
    pass


def wait_until(probe, timeout, what, describe=repr, alive=None):
    """Calls probe() until it gives a true value, which it returns; fails after timeout seconds, or at once
    when the process alive (a Popen) has ended.

    probe may raise RuntimeError or a subprocess error; the failure message then tells the last one. Other
    exceptions end the wait. describe turns the last value into text for the failure message.
    """
    end = time.monotonic() + timeout
    last, error = None, None
    while True:
        if alive is not None and alive.poll() is not None:
            raise AssertionError("%s ended with %s while waiting for %s" % (alive.args[0], alive.returncode, what))
        try:
            last = probe()
            error = None
            if last:
                return last
        except (RuntimeError, subprocess.SubprocessError) as e:
            error = e
        if time.monotonic() >= end:
            seen = "error: %s" % error if error else "last seen: %s" % describe(last)
            raise Timeout("timed out after %.0f s waiting for %s (%s)" % (timeout, what, seen))
        time.sleep(POLL)


# --- screenshots -------------------------------------------------------------------------------------------


class Image:
    """An RGB picture read from an XWD dump (the format of xwd)."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb  # rgb: 3 bytes per pixel, rows top-down

    @classmethod
    def from_xwd(cls, data):
        fields = struct.unpack(">25I", data[:100])
        (header_size, version, pixmap_format, depth, width, height, _xoff, byte_order, _unit, _bit_order,
         _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask, _bits_rgb,
         _cmap_entries, ncolors) = fields[:20]
        if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32) or depth != 24:
            raise RuntimeError("unexpected XWD dump: version %d, format %d, %d bpp, depth %d"
                               % (version, pixmap_format, bits_per_pixel, depth))
        pixels = data[header_size + 12 * ncolors:]
        if len(pixels) < bytes_per_line * height:
            raise RuntimeError("XWD dump is short: %d of %d bytes" % (len(pixels), bytes_per_line * height))

        step = bits_per_pixel // 8

        def byte_index(mask):
            shift = {0xFF: 0, 0xFF00: 1, 0xFF0000: 2, 0xFF000000: 3}[mask]
            return shift if byte_order == 0 else step - 1 - shift  # 0: least significant byte first

        ri, gi, bi = byte_index(red_mask), byte_index(green_mask), byte_index(blue_mask)
        rgb = bytearray(3 * width * height)
        for y in range(height):
            row = pixels[y * bytes_per_line:y * bytes_per_line + step * width]
            base = 3 * width * y
            rgb[base:base + 3 * width:3] = row[ri::step]
            rgb[base + 1:base + 3 * width:3] = row[gi::step]
            rgb[base + 2:base + 3 * width:3] = row[bi::step]
        return cls(width, height, bytes(rgb))

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("pixel (%d, %d) outside the %dx%d picture" % (x, y, self.width, self.height))
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def region(self, x0, y0, x1, y1):
        """The bytes of an inclusive rectangle, row by row; equal regions give equal bytes."""
        w = self.width
        return b"".join(self.rgb[3 * (y * w + x0):3 * (y * w + x1 + 1)] for y in range(y0, y1 + 1))

    def pixels(self, x0, y0, x1, y1, step=1):
        for y in range(y0, y1 + 1, step):
            for x in range(x0, x1 + 1, step):
                yield self.pixel(x, y)

    def count(self, x0, y0, x1, y1, test, step=1):
        return sum(1 for p in self.pixels(x0, y0, x1, y1, step) if test(p))

    def contains(self, colour):
        """Whether any pixel has the colour (3 bytes)."""
        i = self.rgb.find(colour)
        while i >= 0:
            if i % 3 == 0:
                return True
            i = self.rgb.find(colour, i + 1)
        return False

    def is_uniform(self):
        return self.rgb == self.rgb[:3] * (len(self.rgb) // 3)

    def save_png(self, path):
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        stride = 3 * self.width
        raw = b"".join(b"\0" + self.rgb[y * stride:(y + 1) * stride] for y in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)  # 8-bit RGB
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6))
               + chunk(b"IEND", b""))
        with open(path, "wb") as f:
            f.write(png)


def wait_still(look, moved, what):
    """Waits until look() gives the same value in two looks in a row, one for which moved(value) holds (a window
    that the window manager has done moving), and gives that value."""
    last = [None]

    def still():
        now = look()
        same = now == last[0] and moved(now)
        last[0] = now
        return now if same else None

    return wait_until(still, STEP_TIMEOUT, what, describe=lambda _: "%s" % (last[0],))


def screenshot(window=None):
    """The client area of a window (or the whole screen) as it is on the screen now."""
    args = ["xwd", "-silent"] + (["-id", str(window)] if window is not None else ["-root"])
    return Image.from_xwd(run(args, binary=True))


def is_dark(p):
    return max(p) < 110


def majority(img, points):
    """The most frequent colour among the points and its share."""
    counts = collections.Counter(img.pixel(x, y) for x, y in points)
    colour, n = counts.most_common(1)[0]
    return colour, n / len(points)


def fill_points(rect):
    """Points of a cell that show its fill: two bands above and below the label line, clear of the frame."""
    x0, y0, _, _ = rect
    pts = []
    for dy in list(range(8, 31, 4)) + list(range(70, 93, 4)):
        for dx in range(8, 153, 8):
            pts.append((x0 + dx, y0 + dy))
    return pts


def label_band(rect):
    """The inclusive rectangle of a cell in which its label's text stands."""
    x0, y0, x1, _ = rect
    return (x0 + 3, y0 + 36, x1 - 3, y0 + 64)


# --- X windows -------------------------------------------------------------------------------------------


def xwininfo(window, *extra):
    return run(["xwininfo", "-id", str(window)] + list(extra))


def window_geometry(window):
    """(x, y, width, height, border) with x, y the absolute screen position inside the border."""
    out = xwininfo(window)

    def num(label):
        m = re.search(r"^\s*%s:\s*(-?\d+)" % re.escape(label), out, re.M)
        if not m:
            raise RuntimeError("xwininfo gave no %s for %s" % (label, window))
        return int(m.group(1))

    return (num("Absolute upper-left X"), num("Absolute upper-left Y"), num("Width"), num("Height"),
            num("Border width"))


def is_viewable(window):
    return "IsViewable" in xwininfo(window)


def parent_and_root(window):
    out = xwininfo(window, "-tree")
    root = int(re.search(r"Root window id:\s*(0x[0-9a-f]+)", out).group(1), 16)
    parent = int(re.search(r"Parent window id:\s*(0x[0-9a-f]+)", out).group(1), 16)
    return parent, root


def frame_of(window):
    """The top-level ancestor of a client window: the window manager's frame."""
    w = int(window)
    for _ in range(10):
        parent, root = parent_and_root(w)
        if parent == root:
            return w
        w = parent
    raise RuntimeError("no frame found above window %s" % window)


def descendants(window):
    """(id, x, y, width, height) in absolute coordinates of all windows below window."""
    out = xwininfo(window, "-tree")
    # e.g. "     0x2002f3 (has no name): ()  12x12+989+3  +1120+64"
    line = re.compile(r"^\s*(0x[0-9a-f]+) .*?\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+"  # id, size, place in parent
                      r"\s+\+?(-?\d+)\+?(-?\d+)\s*$", re.M)  # absolute place
    return [(int(wid, 16), int(x), int(y), int(w), int(h)) for wid, w, h, x, y in line.findall(out)]


# Window managers that draw their title-bar buttons on the frame itself, with no window of their own: the
# centre of the close box from the frame's outer top-right corner, under their default themes.
DRAWN_CLOSE_BOX = {"jwm": (-16, 15), "metacity": (-23, 23)}


def close_button(frame):
    """Screen centre of the close box in the title bar of a frame: the rightmost shown (nearly) square button."""
    fx, fy, fw, _, _ = window_geometry(frame)
    drawn = DRAWN_CLOSE_BOX.get(os.environ.get("WITH_X_WM", "openbox"))
    if drawn is not None:
        return (fx + fw + drawn[0], fy + drawn[1])
    # Square under openbox, icewm and fluxbox; xfwm4's default theme makes them 21 x 29.
    buttons = [d for d in descendants(frame)
               if 8 <= d[3] <= 30 and 8 <= d[4] <= 32 and abs(d[3] - d[4]) <= 10 and d[2] < fy + 30
               and is_viewable(d[0])]
    if not buttons:
        raise RuntimeError("no title-bar buttons found in frame %s" % frame)
    _, x, y, w, h = max(buttons, key=lambda d: d[1])
    if x + w < fx + fw - 15:
        raise RuntimeError("the rightmost title-bar button ends at x %d, far from the frame's right edge %d"
                           % (x + w, fx + fw))
    return (x + w // 2, y + h // 2)


def prop_bytes(window, name):
    """Raw 8-bit data of a text property, or None when it is not set."""
    out = run(["xprop", "-id", str(window), "-f", name, "8x", " $0+", name])
    if "not found" in out or "no such atom" in out:
        return None
    values = re.findall(r"0x([0-9a-f]{1,2})", out.split(")", 1)[-1])
    return bytes(int(v, 16) for v in values)


def prop_text(window, name):
    return run(["xprop", "-id", str(window), name]).strip()


def prop_cardinals(window, name):
    """Numbers of a 32-bit property, or None when it is not set."""
    out = prop_text(window, name)
    if "=" not in out:
        return None
    return [int(v, 0) for v in re.findall(r"0x[0-9a-f]+|\d+", out.split("=", 1)[1])]


def prop_atoms(window, name):
    out = prop_text(window, name)
    if "=" not in out:
        return []
    return [a.strip() for a in out.split("=", 1)[1].split(",") if a.strip()]


def root_window_prop(name):
    return run(["xprop", "-root", name]).strip()


def active_window():
    m = re.search(r"window id # (0x[0-9a-f]+)", root_window_prop("_NET_ACTIVE_WINDOW"))
    return int(m.group(1), 16) if m else None


def client_list():
    """Managed client windows, as openbox reports them."""
    out = root_window_prop("_NET_CLIENT_LIST")
    return [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", out)]


def wait_unmanaged(window, timeout=STEP_TIMEOUT):
    """Waits until openbox has let go of a window that closed, and so removed its frame from the screen."""
    wait_until(lambda: int(window) not in client_list(), timeout, "openbox to remove window %s" % window)


def stacking_order():
    """Managed client windows from bottom to top, as openbox reports them."""
    out = root_window_prop("_NET_CLIENT_LIST_STACKING")
    return [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", out)]


def work_area():
    """The work area the window manager announces for the current desktop, as (x, y, width, height); the
    root window's size where it announces none."""
    values = None
    out = root_window_prop("_NET_WORKAREA")
    if "=" in out:
        values = [int(v) for v in re.findall(r"\d+", out.split("=", 1)[1])]
    if values and len(values) >= 4:
        return tuple(values[:4])
    return (0, 0) + screen_size()


def screen_size():
    """The root window's size now, as the X server reports it."""
    with _Xlib() as xl:
        return (xl.x.XDisplayWidth(xl.display, 0), xl.x.XDisplayHeight(xl.display, 0))


def outer_frame(frame):
    """(x, y, width, height) of a frame on the screen, its border included."""
    x, y, w, h, border = window_geometry(frame)
    return (x - border, y - border, w + 2 * border, h + 2 * border)


def set_screen_size(width, height):
    """Changes the size of the screen while programs run, through RandR (on Xephyr -resizeable, as
    scripts/with-x starts it with WITH_X_SERVER=xephyr), and waits until the server reports it. A size
    the server does not list among its modes, such as 1024x600, is added to them first."""
    name = "%dx%d" % (width, height)
    run(["xrandr", "-s", name], check=False)
    if screen_size() != (width, height):
        out = run(["xrandr"])
        output = re.search(r"^(\S+) connected", out, re.M)
        if not output:
            raise RuntimeError("xrandr names no connected output: %s" % out)
        if not re.search(r"^\s+%s\s" % re.escape(name), out, re.M):
            run(["xrandr", "--newmode", name, "0", str(width), "0", "0", "0", str(height), "0", "0", "0"])
            run(["xrandr", "--addmode", output.group(1), name])
        run(["xrandr", "--output", output.group(1), "--mode", name])
    wait_until(lambda: screen_size() == (width, height), STEP_TIMEOUT, "the screen to be %s" % name,
               describe=lambda _: "%dx%d" % screen_size())


def park_pointer():
    pointer_input([("move",) + PARK])


def click_screen(x, y):
    """A left click at screen coordinates that has arrived when this returns; the pointer is parked after."""
    pointer_input([("move", x, y), ("press", 0), ("release", 0), ("settle",), ("move",) + PARK])


def click_in_window(window, x, y):
    """click_screen() at the coordinates x, y of a window's client area, wherever the window is now."""
    left, top = window_geometry(window)[:2]
    click_screen(left + x, top + y)


def windows_of(pid):
    """The shown windows of a process."""
    return [int(v) for v in run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], check=False).split()]


def compound_text_latin_cyrillic(data):
    """Decodes COMPOUND_TEXT that uses only ASCII and the ISO 8859-5 right half (as Qt writes it)."""
    out, charset = [], "latin-1"
    i = 0
    while i < len(data):
        if data[i] == 0x1B:  # ESC - L: ISO 8859-5 in the right half; ESC - A: ISO 8859-1
            final = data[i + 2:i + 3]
            charset = {b"L": "iso8859-5", b"A": "latin-1"}.get(final, None)
            if charset is None:
                raise ValueError("unsupported COMPOUND_TEXT escape %r" % data[i:i + 3])
            i += 3
            continue
        b = data[i]
        out.append(chr(b) if b < 0x80 else bytes([b]).decode(charset))
        i += 1
    return "".join(out)


class _Xlib:
    """The few Xlib calls that no command-line tool offers, through ctypes."""

    _lib = None

    def __init__(self):
        if _Xlib._lib is None:
            lib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
            c = ctypes
            for name, res, args in (
                ("XOpenDisplay", c.c_void_p, [c.c_char_p]),
                ("XCloseDisplay", c.c_int, [c.c_void_p]),
                ("XInternAtom", c.c_ulong, [c.c_void_p, c.c_char_p, c.c_int]),
                ("XDefaultRootWindow", c.c_ulong, [c.c_void_p]),
                ("XDisplayWidth", c.c_int, [c.c_void_p, c.c_int]),
                ("XDisplayHeight", c.c_int, [c.c_void_p, c.c_int]),
                ("XSendEvent", c.c_int, [c.c_void_p, c.c_ulong, c.c_int, c.c_long, c.c_void_p]),
                ("XCreateWindow", c.c_ulong, [c.c_void_p, c.c_ulong, c.c_int, c.c_int, c.c_uint, c.c_uint,
                                              c.c_uint, c.c_int, c.c_uint, c.c_void_p, c.c_ulong,
                                              c.c_void_p]),
                ("XMapRaised", c.c_int, [c.c_void_p, c.c_ulong]),
                ("XDestroyWindow", c.c_int, [c.c_void_p, c.c_ulong]),
                ("XSync", c.c_int, [c.c_void_p, c.c_int]),
                ("XGrabPointer", c.c_int, [c.c_void_p, c.c_ulong, c.c_int, c.c_uint, c.c_int, c.c_int,
                                           c.c_ulong, c.c_ulong, c.c_ulong]),
                ("XUngrabPointer", c.c_int, [c.c_void_p, c.c_ulong]),
            ):
                f = getattr(lib, name)
                f.restype, f.argtypes = res, args
            _Xlib._lib = lib
            # libXtst comes with xdotool.
            tst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
            for name, args in (
                ("XTestFakeMotionEvent", [c.c_void_p, c.c_int, c.c_int, c.c_int, c.c_ulong]),
                ("XTestFakeButtonEvent", [c.c_void_p, c.c_uint, c.c_int, c.c_ulong]),
            ):
                f = getattr(tst, name)
                f.restype, f.argtypes = c.c_int, args
            _Xlib._tst = tst
        self.x = _Xlib._lib
        self.tst = _Xlib._tst

    def __enter__(self):
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open display %s" % os.environ.get("DISPLAY"))
        return self

    def __exit__(self, *exc):
        self.x.XCloseDisplay(self.display)


def pointer_input(actions):
    """Feeds pointer actions to the X server (XTest) and returns once the server has delivered them all.

    actions: ("move", x, y) in screen coordinates, ("press", delay_ms) and ("release", delay_ms) of the left
    button, and ("settle",), which waits until the server has delivered every press and release before it.
    The wait matters: openbox holds a press on a client window (it may focus and raise it first),
    and the server keeps the press and everything after it until openbox lets them go, but it moves the
    pointer at once. Moving on before then would put the release somewhere else, and it would be no click.
    """
    with _Xlib() as xl:
        x, tst, d = xl.x, xl.tst, xl.display
        root = x.XDefaultRootWindow(d)
        for action in actions:
            if action[0] == "settle":
                # While the press is held, or a button is down, the pointer is grabbed (by openbox, or by the
                # window that took the press): a grab of our own succeeds only when all has been delivered.
                def delivered():
                    status = x.XGrabPointer(d, root, 0, 0, 1, 1, 0, 0, 0)  # GrabModeAsync, CurrentTime
                    if status == 0:  # GrabSuccess
                        x.XUngrabPointer(d, 0)
                        x.XSync(d, 0)
                        return True
                    return False

                wait_until(delivered, STEP_TIMEOUT, "the X server to deliver a click")
                continue
            if action[0] == "move":
                ok = tst.XTestFakeMotionEvent(d, -1, action[1], action[2], 0)
            else:
                ok = tst.XTestFakeButtonEvent(d, 1, action[0] == "press", action[1])
            if not ok:
                raise RuntimeError("XTest refused %s" % (action,))
        x.XSync(d, 0)


def _message_to_window_manager(window, message_type, data):
    """Sends a client message about a window to the root window, where the window manager takes it, as a
    taskbar or wmctrl sends it. data: up to five longs, the source indication among them."""

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class XEvent(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    with _Xlib() as xl:
        x, d = xl.x, xl.display
        ev = XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = int(window)
        ev.xclient.message_type = x.XInternAtom(d, message_type.encode(), 0)
        ev.xclient.format = 32
        for i, value in enumerate(data(lambda name: x.XInternAtom(d, name.encode(), 0))):
            ev.xclient.data[i] = value
        mask = (1 << 19) | (1 << 20)  # SubstructureNotifyMask | SubstructureRedirectMask
        if not x.XSendEvent(d, x.XDefaultRootWindow(d), 0, mask, ctypes.byref(ev)):
            raise RuntimeError("XSendEvent failed")
        x.XSync(d, 0)


PAGER_SOURCE = 2  # the source indication of a pager or taskbar


def close_window_via_wm(window):
    """Asks the window manager to close a window, as a taskbar or the window menu does (_NET_CLOSE_WINDOW)."""
    # Timestamp 0: the current time.
    _message_to_window_manager(window, "_NET_CLOSE_WINDOW", lambda atom: (0, PAGER_SOURCE))


def request_window_state(window, add, *states):
    """Asks the window manager to add (or remove) _NET_WM_STATE atoms of a window (at most two)."""
    if len(states) > 2:
        raise ValueError("a _NET_WM_STATE request names at most two states")

    def data(atom):
        names = [atom(state) for state in states] + [0] * (2 - len(states))
        return [1 if add else 0] + names + [PAGER_SOURCE]  # _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE

    _message_to_window_manager(window, "_NET_WM_STATE", data)


# The colour left on the screen before a program starts; the programs never show it.
STALE = (255, 0, 255)


def cover_screen():
    """Paints the whole screen in STALE, by mapping and destroying a window of that background.

    A new window shows what the screen held at its place until its program first paints it. If that was
    an earlier run's window, in the same place and with the same picture, a test could take the old
    picture for the new one; after this, it shows STALE instead.
    """

    class Attributes(ctypes.Structure):  # XSetWindowAttributes
        _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                    ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                    ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                    ("backing_store", ctypes.c_int),
                    ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                    ("save_under", ctypes.c_int), ("event_mask", ctypes.c_long),
                    ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                    ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong)]

    CWBackPixel, CWOverrideRedirect = 1 << 1, 1 << 9
    with _Xlib() as xl:
        x, d = xl.x, xl.display
        attrs = Attributes()
        attrs.background_pixel = (STALE[0] << 16) | (STALE[1] << 8) | STALE[2]  # 24-bit TrueColor
        attrs.override_redirect = 1  # not for the window manager
        # Border 0, depth and visual of the parent, class InputOutput.
        w = x.XCreateWindow(d, x.XDefaultRootWindow(d), 0, 0, x.XDisplayWidth(d, 0), x.XDisplayHeight(d, 0),
                            0, 0, 1, None, CWBackPixel | CWOverrideRedirect, ctypes.byref(attrs))
        x.XMapRaised(d, w)
        x.XSync(d, 0)
        x.XDestroyWindow(d, w)
        x.XSync(d, 0)


def start_xvfb(log_path, timeout=START_TIMEOUT):
    """Starts a private Xvfb on a free display (1280x1024x24, no TCP); returns (process, display name)."""
    read_end, write_end = os.pipe()
    with open(log_path, "wb") as log:
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=log)
    os.close(write_end)
    number = b""
    end = time.monotonic() + timeout
    # Xvfb writes the display number once it accepts clients, or closes the pipe when it dies.
    while not number.endswith(b"\n"):
        left = end - time.monotonic()
        if left <= 0 or not select.select([read_end], [], [], left)[0]:
            break
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        server.kill()
        server.wait()
        raise RuntimeError("Xvfb did not start (its output: %s)" % log_path)
    return server, ":" + number.decode().strip()


def stop_process(process, timeout=EXIT_TIMEOUT):
    """Ends a process this test started, by its pid: asked first, killed when it does not go in time."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


# --- the accessibility bus ------------------------------------------------------------------------------------

AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def session_bus_name_owned(name):
    # Asking whether a name has an owner starts nothing, unlike a call to it, which would let the session bus
    # start a service of its own for the name.
    ask = ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
           "org.freedesktop.DBus.NameHasOwner", "string:" + name]
    return "boolean true" in subprocess.run(ask, capture_output=True, text=True, timeout=STEP_TIMEOUT).stdout


def start_accessibility_bus(timeout=START_TIMEOUT):
    """The accessibility bus on the session bus of DBUS_SESSION_BUS_ADDRESS, answering when this returns (a
    reader or a program that looks for it earlier would start one of its own); returns its launcher."""
    launcher = subprocess.Popen([AT_SPI_BUS_LAUNCHER, "--launch-immediately"], stdin=subprocess.DEVNULL)
    try:
        wait_until(lambda: session_bus_name_owned("org.a11y.Bus"), timeout, "the accessibility bus",
                   alive=launcher)
    except BaseException:
        stop_process(launcher)
        raise
    return launcher


# --- what a screen reader is handed ------------------------------------------------------------------------

_ONES = "ноль один два три четыре пять шесть семь восемь девять".split()
_TEENS = ("десять одиннадцать двенадцать тринадцать четырнадцать пятнадцать шестнадцать семнадцать "
          "восемнадцать девятнадцать").split()
_TENS = ["", ""] + "двадцать тридцать сорок пятьдесят шестьдесят семьдесят восемьдесят девяносто".split()
_HUNDREDS = [""] + "сто двести триста четыреста пятьсот шестьсот семьсот восемьсот девятьсот".split()
_FRACTION_STEMS = ["десят", "сот", "тысячн", "десятитысячн", "стотысячн", "миллионн"]
_NUMBER = re.compile(r"(\d+),[ ]?(\d+)|[+\-\u2212](?=\s*\d)")


def _plural(n, one, few, many):
    if 11 <= n % 100 <= 14:
        return many
    return one if n % 10 == 1 else few if 2 <= n % 10 <= 4 else many


def _feminine_count(n):
    """0 to 999 999 in words, feminine (as «целых», «десятых» and «тысяч» count)."""
    if n == 0:
        return ["ноль"]

    def hundreds(m):
        words = [_HUNDREDS[m // 100]] if m >= 100 else []
        rest = m % 100
        if 10 <= rest < 20:
            return words + [_TEENS[rest - 10]]
        if rest >= 20:
            words.append(_TENS[rest // 10])
        if rest % 10:
            words.append({1: "одна", 2: "две"}.get(rest % 10, _ONES[rest % 10]))
        return words

    words = []
    if n >= 1000:
        words += hundreds(n // 1000) + [_plural(n // 1000, "тысяча", "тысячи", "тысяч")]
    if n % 1000:
        words += hundreds(n % 1000)
    return words


def spoken_form(text):
    """What the programs hand a screen reader for a text they show: each decimal in words ("0, 729" too),
    "+" and "-" before a number as «плюс» and «минус», all else as it stands (ui/a11y/spoken_form.cpp does it, and
    its test pins every case; this is what the tests of the real programs expect)."""
    def words(m):
        if m.group(1) is None:
            return " %s " % ("плюс" if m.group(0) == "+" else "минус")
        whole, fraction = int(m.group(1)), m.group(2)
        said = _feminine_count(whole) + [_plural(whole, "целая", "целых", "целых")]
        said += _feminine_count(int(fraction))
        said.append(_FRACTION_STEMS[len(fraction) - 1] + _plural(int(fraction), "ая", "ых", "ых"))
        return " ".join(said)

    return re.sub(r" {2,}", " ", _NUMBER.sub(words, text)).strip()


# --- the program under test ------------------------------------------------------------------------------


class App:
    """One run of a program: started, waited for until its window is shown, driven, and ended."""

    def __init__(self, edition, artifacts, name):
        path = os.environ.get(edition.env)
        if not path:
            raise RuntimeError("%s is not set: it must name the %s program" % (edition.env, edition.key))
        if not os.access(path, os.X_OK):
            raise RuntimeError("%s=%s is no executable program" % (edition.env, path))
        self.start(edition, path, artifacts, name, [path],
                   lambda runtime_dir: dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime_dir))

    def start(self, edition, path, artifacts, name, command, environment):
        """Starts command (the program at path) on a screen covered afresh, its output in artifacts/name.log,
        with the environment that environment(a private runtime folder) gives."""
        if not os.environ.get("DISPLAY"):
            raise RuntimeError("DISPLAY is not set: run the tests through scripts/with-x")
        self.edition, self.path, self.artifacts, self.name = edition, path, artifacts, name
        os.makedirs(artifacts, exist_ok=True)
        self.log_path = os.path.join(artifacts, name + ".log")
        self.log = open(self.log_path, "wb")
        self.runtime_dir = tempfile.TemporaryDirectory(prefix="kvarn-run-")
        cover_screen()
        self.proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, env=environment(self.runtime_dir.name))
        self.window = None
        self.frame = None
        self.shots = 0

    # -- life cycle --
    def output(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", errors="replace").strip()[-3000:]

    def check_alive(self):
        code = self.proc.poll()
        if code is not None:
            raise AssertionError("%s ended with exit code %d; its output: %s"
                                 % (self.path, code, self.output() or "none"))

    def wait_shown(self):
        """Waits until the window is mapped, framed by openbox and painted; returns the first screenshot."""

        def find():
            self.check_alive()
            ids = windows_of(self.proc.pid)
            return ids[0] if len(ids) == 1 else None

        self.window = wait_until(find, START_TIMEOUT, "the window of %s to be shown" % self.path)

        def framed():
            self.check_alive()
            extents = prop_cardinals(self.window, "_NET_FRAME_EXTENTS")
            state = prop_text(self.window, "WM_STATE")
            return extents is not None and "Normal" in state

        wait_until(framed, START_TIMEOUT, "openbox to frame the window")

        # Windows that closed before may still have their frames on the screen for a moment, in front of this
        # one: they would take its clicks and show in its screenshots.
        wait_until(lambda: client_list() == [self.window], START_TIMEOUT,
                   "this window to be the only one on the screen",
                   describe=lambda _: "windows %s" % client_list())
        self.frame = frame_of(self.window)
        self.origin = window_geometry(self.window)[:2]  # the client area's top-left on the screen
        park_pointer()
        previous = [None]
        stale = bytes(STALE)

        def painted():
            # Painted: nothing left of what the screen showed before, not one flat colour, and the same in
            # two screenshots in a row.
            self.check_alive()
            img = screenshot(self.window)
            same = previous[0] is not None and img.rgb == previous[0].rgb
            previous[0] = img
            return img if same and not img.is_uniform() and not img.contains(stale) else None

        return wait_until(painted, START_TIMEOUT, "the window to be painted",
                          describe=lambda _: "no stable picture")

    def wait_exit(self, timeout=EXIT_TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Timeout("%s still runs %.0f s after it was asked to close" % (self.path, timeout))

    def stop(self):
        """Ends the program if it still runs, and waits until its window has gone from the screen."""
        try:
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait(EXIT_TIMEOUT)
            if self.window is not None:
                wait_unmanaged(self.window)
        finally:
            self.log.close()
            self.runtime_dir.cleanup()

    # -- input --
    def click(self, x, y):
        """A left click at window coordinates; the pointer is parked off the window afterwards."""
        self.click_screen(self.origin[0] + x, self.origin[1] + y)

    def click_rect(self, rect):
        self.click(*centre(rect))

    def double_click(self, x, y):
        """Two left clicks 30 ms apart at window coordinates, well within any double-click interval."""
        self.check_alive()
        pointer_input([("move", self.origin[0] + x, self.origin[1] + y), ("press", 0), ("release", 0),
                       ("press", 30), ("release", 0), ("settle",), ("move",) + PARK])

    def click_screen(self, x, y):
        """A left click at screen coordinates (also for the window frame)."""
        self.check_alive()
        click_screen(x, y)

    def activate(self):
        """Makes the window the active one (openbox takes window keys such as Alt+F4 only then)."""
        def active():
            if active_window() == self.window:
                return True
            run(["xdotool", "windowactivate", str(self.window)], check=False)
            return False

        wait_until(active, STEP_TIMEOUT, "the window to become active")

    def key(self, *keys):
        """Key presses through the X server, to whatever has the keyboard focus (activate first)."""
        self.check_alive()
        run(["xdotool", "key", "--delay", "20"] + list(keys))

    # -- looking --
    def shot(self):
        self.check_alive()
        return screenshot(self.window)

    def save(self, img, label):
        os.makedirs(self.artifacts, exist_ok=True)
        self.shots += 1
        path = os.path.join(self.artifacts, "%s-%02d-%s.png" % (self.name, self.shots, label))
        img.save_png(path)
        return path

    def wait_view(self, check, what, timeout=STEP_TIMEOUT):
        """Takes screenshots until check(img) gives no complaint (None); returns that screenshot.

        check returns None when the picture is as expected, or a text that says what is wrong. On timeout
        the last screenshot is saved and the failure names it.
        """
        end = time.monotonic() + timeout
        while True:
            img = self.shot()
            problem = check(img)
            if problem is None:
                return img
            if time.monotonic() >= end:
                path = self.save(img, re.sub(r"[^a-z0-9]+", "-", what.lower()).strip("-")[:40])
                raise AssertionError("%s: %s (screenshot %s, program output %s)"
                                     % (what, problem, path, self.log_path))
            time.sleep(POLL)


# --- what the board shows ----------------------------------------------------------------------------------


def cell_fill(img, row, col):
    return majority(img, fill_points(cell_rect(row, col)))


def cell_has_text(img, row, col):
    return img.count(*label_band(cell_rect(row, col)), is_dark) > 0


def check_cells(img, fills, texts=None, min_share=0.9):
    """None when each cell given has its fill and, where given, shows its text or not; else what differs."""
    problems = []
    for cell, want in sorted(fills.items()):
        colour, share = cell_fill(img, *cell)
        if colour != want or share < min_share:
            problems.append("cell %s fill %s (%.0f%% of samples), expected %s"
                            % (cell, colour, 100 * share, want))
    for cell, want in sorted((texts or {}).items()):
        if cell_has_text(img, *cell) != want:
            problems.append("cell %s %s" % (cell, "shows no text" if want else "still shows text"))
    return "; ".join(problems) or None


def counter_image(img, rect):
    return img.region(*inner(rect))


# --- other windows -------------------------------------------------------------------------------------------


def show_other_window(case):
    """Another program's window (xlogo) over the middle of the board, made the active one, ended when the test
    case ends; its id."""
    title = "kvarn-e2e-other-%d" % os.getpid()
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    other = subprocess.Popen(["xlogo", "-geometry", "400x300+300+200", "-title", title], **quiet)
    others = []

    def end_other():
        other.kill()
        other.wait(EXIT_TIMEOUT)
        for w in others:
            wait_unmanaged(w)

    case.addCleanup(end_other)

    def other_window():
        out = run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title], check=False)
        out = out.split()
        if out and prop_cardinals(int(out[0]), "_NET_FRAME_EXTENTS") is not None:
            return int(out[0])
        return None

    owin = wait_until(other_window, START_TIMEOUT, "the other window to be shown")
    others.append(owin)
    # awesome places a new window where it covers no other; there it goes where it asked to be once shown.
    run(["xdotool", "windowmove", str(owin), "300", "200"], check=False)

    def other_active():
        if active_window() == owin:
            return True
        run(["xdotool", "windowactivate", str(owin)], check=False)
        return False

    wait_until(other_active, STEP_TIMEOUT, "the other window to become active")
    return owin


# --- running the tests -------------------------------------------------------------------------------------


class AppCase(unittest.TestCase):
    """A test case that runs one edition's program; subclasses set edition."""

    edition = None

    def artifacts(self):
        return os.environ.get("KVARN_E2E_ARTIFACTS", "/tmp/kvarn-e2e")

    def launch(self):
        """Starts the program and waits for its first view; returns (app, first screenshot)."""
        name = "%s-%s" % (self.edition.key, self._testMethodName)
        app = App(self.edition, self.artifacts(), name)
        self.addCleanup(app.stop)
        first = app.wait_shown()
        return app, first


class _CountingResult(unittest.TextTestResult):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.passed = 0

    def addSuccess(self, test):
        super().addSuccess(test)
        self.passed += 1


def main(checks):
    """Runs the tests of the class checks (a mix-in of test_ methods that use self.launch()) against each
    edition named on the command line (add, sub), or both. Prints "N passed, N failed" last and exits
    non-zero on any failure."""
    wanted = set(sys.argv[1:]) or set(EDITIONS)
    unknown = wanted - set(EDITIONS)
    if unknown:
        sys.exit("unknown edition(s) %s; use %s" % (", ".join(sorted(unknown)), " ".join(sorted(EDITIONS))))
    missing = ["%s (%s edition)" % (EDITIONS[k].env, k)
               for k in sorted(wanted) if not os.environ.get(EDITIONS[k].env)]
    if missing:
        print("not set: %s; it must hold the path of the program" % ", ".join(missing))
        print("0 passed, 1 failed")
        sys.exit(1)
    loader = unittest.TestLoader()
    suite = unittest.TestSuite()
    for key in sorted(wanted):
        edition = EDITIONS[key]
        # AddBoard, SubBoard, ... for BoardChecks: the edition's own test case.
        name = key.capitalize() + checks.__name__.removesuffix("Checks")
        case = type(name, (checks, AppCase), {"edition": edition, "__module__": checks.__module__})
        suite.addTests(loader.loadTestsFromTestCase(case))
    started = time.monotonic()
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=_CountingResult).run(suite)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    if result.testsRun == 0:
        failed += 1
        print("no tests ran")
    print("took %.1f s" % (time.monotonic() - started))
    print("%d passed, %d failed" % (result.passed, failed))
    sys.stdout.flush()
    sys.exit(1 if failed else 0)
