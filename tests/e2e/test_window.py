# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end checks of the main window as the window manager sees it: caption, icon, icon name, class, place,
size, size hints, decorations, stacking and the focus mark. Run through scripts/with-x; programs from KVARN_ADD
and KVARN_SUB.

    scripts/with-x /usr/bin/python3 tests/e2e/test_window.py [add] [sub]
    WITH_X_WM=xfwm4 scripts/with-x /usr/bin/python3 tests/e2e/test_window.py [add] [sub]

Window managers differ in what of the window's wishes they honour; each check says what the one in WITH_X_WM
(scripts/with-x) does, and fails when that is not what HONOURS records for it.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import kvarn_x  # noqa: E402

# _MOTIF_WM_HINTS: flags, functions, decorations
MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 1, 2
MWM_FUNC_ALL, MWM_FUNC_RESIZE, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 1, 2, 8, 16, 32
MWM_DECOR_ALL, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 1, 32, 64


# What each window manager, with its default settings, does with the window's wishes:
#   fixed_size    offers no resizing or maximising, and shows the client area at its one size
#   position      puts the frame's outer top-left corner at (130, 60)
#   on_top        keeps the window in front of another program's active window
#   close_box     its close box ends the program with exit code 0 (tests/e2e/test_close.py)
#   no_minimise   offers no minimising (_NET_WM_ACTION_MINIMIZE), as the window asks for no such box
HONOURS = {
    "openbox": dict(fixed_size=True, position=True, on_top=True, close_box=True, no_minimise=False),
    "xfwm4": dict(fixed_size=True, position=True, on_top=True, close_box=True, no_minimise=True),
    "icewm": dict(fixed_size=False, position=True, on_top=True, close_box=True, no_minimise=True),
    "fluxbox": dict(fixed_size=True, position=False, on_top=True, close_box=True, no_minimise=True),
    "jwm": dict(fixed_size=True, position=True, on_top=True, close_box=True, no_minimise=True),
    "metacity": dict(fixed_size=True, position=True, on_top=True, close_box=True, no_minimise=True),
}
DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                             "io.github.kvarniki.kvarn_%s.desktop")
# The sizes of the owl in packaging/icons, up to 128 px, which the window publishes as its icon.
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128]


def wm_name():
    return os.environ.get("WITH_X_WM", "openbox")


def report(case, what, honoured):
    """Says whether the window manager honours a wish, and fails when HONOURS records otherwise."""
    wm = wm_name()
    print("\n    %s %s %s" % (wm, "honours" if honoured else "does not honour", what), flush=True)
    expected = HONOURS[wm][what]
    case.assertEqual(honoured, expected, "%s %s %s, which HONOURS does not record"
                     % (wm, "honours" if honoured else "does not honour", what))


def motif_allows(bits, all_bit, bit):
    # With the "all" bit set the other bits list what is taken away.
    return (not bits & bit) if bits & all_bit else bool(bits & bit)


class WindowChecks:
    def test_caption(self):
        # The title bar shows the edition's caption, in both the EWMH and the ICCCM name.
        app, _ = self.launch()
        net_name = kvarn_x.prop_bytes(app.window, "_NET_WM_NAME")
        self.assertIsNotNone(net_name, "_NET_WM_NAME is not set")
        self.assertEqual(net_name.decode("utf-8"), self.edition.title)

        kind = kvarn_x.prop_text(app.window, "WM_NAME").split("(", 1)[-1].split(")", 1)[0]
        raw = kvarn_x.prop_bytes(app.window, "WM_NAME")
        self.assertIsNotNone(raw, "WM_NAME is not set")
        if kind == "UTF8_STRING":
            name = raw.decode("utf-8")
        elif kind == "COMPOUND_TEXT":
            name = kvarn_x.compound_text_latin_cyrillic(raw)
        else:
            self.fail("WM_NAME has type %s, which cannot carry the Cyrillic caption" % kind)
        self.assertEqual(name, self.edition.title)

    def test_icon_is_the_owl(self):
        # The window's icon is the owl at every size of the menu entries' icons, not the toolkit's pictogram.
        app, _ = self.launch()
        out = kvarn_x.run(["xprop", "-len", "100000000", "-id", str(app.window), "-notype",
                       "-f", "_NET_WM_ICON", "32c", " = $0+", "_NET_WM_ICON"])
        self.assertIn("=", out, "_NET_WM_ICON is not set")
        values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
        sizes, i = [], 0
        while i + 2 <= len(values):
            w, h = values[i], values[i + 1]
            pixels = values[i + 2:i + 2 + w * h]
            self.assertEqual(len(pixels), w * h, "icon %dx%d is cut short" % (w, h))
            self.assertGreater(len(set(pixels)), 8, "icon %dx%d is nearly one colour" % (w, h))
            sizes.append((w, h))
            i += 2 + w * h
        self.assertEqual(sorted(sizes), [(n, n) for n in ICON_SIZES], "sizes of _NET_WM_ICON")

    def test_icon_name_and_class(self):
        # A taskbar that shows icon names shows the program's file name; the title bar keeps the caption. The
        # class names the program, as the menu entry's StartupWMClass expects, so desktops match the two.
        app, _ = self.launch()
        program = "kvarn_" + self.edition.key
        self.assertEqual(kvarn_x.prop_text(app.window, "WM_ICON_NAME"), 'WM_ICON_NAME(STRING) = "%s"' % program)
        net_icon_name = kvarn_x.prop_bytes(app.window, "_NET_WM_ICON_NAME")
        self.assertIsNotNone(net_icon_name, "_NET_WM_ICON_NAME is not set")
        self.assertEqual(net_icon_name.decode("utf-8"), program)
        self.assertEqual(kvarn_x.prop_bytes(app.window, "_NET_WM_NAME").decode("utf-8"), self.edition.title)

        self.assertEqual(kvarn_x.prop_text(app.window, "WM_CLASS"),
                         'WM_CLASS(STRING) = "%s", "%s"' % (program, program))
        with open(DESKTOP_ENTRY % self.edition.key, encoding="utf-8") as f:
            self.assertIn("StartupWMClass=%s\n" % program, f.read())

    def test_place_and_size(self):
        # The frame's outer top-left corner is first shown at (130, 60); the client area is 1037 x 573.
        app, first = self.launch()
        x, y, w, h, _ = kvarn_x.window_geometry(app.window)
        self.assertEqual((w, h), kvarn_x.CLIENT_SIZE, "client area size")
        self.assertEqual((first.width, first.height), kvarn_x.CLIENT_SIZE, "screenshot size")

        fx, fy, _, _, border = kvarn_x.window_geometry(app.frame)
        left, right, top, bottom = kvarn_x.prop_cardinals(app.window, "_NET_FRAME_EXTENTS")
        outer, by_extents = (fx - border, fy - border), (x - left, y - top)
        # fluxbox puts the frame inside its border at (130, 60), one pixel off, and leaves the border out of
        # its frame extents.
        print("\n    outer corner of the frame %s, client area %s minus frame extents %s"
              % (outer, (x, y), by_extents))
        report(self, "position", outer == kvarn_x.FRAME_POS and by_extents == kvarn_x.FRAME_POS)
        if wm_name() == "openbox":
            # Under openbox's default theme, which scripts/with-x uses.
            self.assertEqual((x, y), kvarn_x.CLIENT_POS, "client area on the screen")

    def test_listed_as_a_main_window(self):
        # Taskbars list the window as a program's main window: of the normal type alone, transient for no other
        # window (JWM's taskbar leaves transient windows out), managed, and asking no taskbar or pager to skip
        # it.
        app, _ = self.launch()
        self.assertEqual(kvarn_x.prop_atoms(app.window, "_NET_WM_WINDOW_TYPE"), ["_NET_WM_WINDOW_TYPE_NORMAL"],
                         "_NET_WM_WINDOW_TYPE")
        transient = kvarn_x.prop_text(app.window, "WM_TRANSIENT_FOR")
        self.assertNotIn("window id", transient, "the window is transient for another: %s" % transient)
        self.assertIn(app.window, kvarn_x.client_list(), "_NET_CLIENT_LIST")
        states = kvarn_x.prop_atoms(app.window, "_NET_WM_STATE")
        for skip in ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"):
            self.assertNotIn(skip, states, "_NET_WM_STATE")

    def test_not_resizable(self):
        # The window has one fixed size: min and max size hints 1037 x 573, so openbox offers no resizing.
        app, _ = self.launch()
        hints = kvarn_x.prop_text(app.window, "WM_NORMAL_HINTS")

        def size(label):
            m = re.search(r"program \w+ %s size: (\d+) by (\d+)" % label, hints)  # as xprop prints it
            self.assertIsNotNone(m, "WM_NORMAL_HINTS has no %s size: %s" % (label, hints))
            return (int(m.group(1)), int(m.group(2)))

        self.assertEqual(size("minimum"), kvarn_x.CLIENT_SIZE, "minimum size hint")
        self.assertEqual(size("maximum"), kvarn_x.CLIENT_SIZE, "maximum size hint")

        actions = kvarn_x.prop_atoms(app.window, "_NET_WM_ALLOWED_ACTIONS")
        self.assertIn("_NET_WM_ACTION_CLOSE", actions)
        resizable = {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}
        report(self, "fixed_size", not resizable & set(actions)
               and kvarn_x.window_geometry(app.window)[2:4] == kvarn_x.CLIENT_SIZE)
        report(self, "no_minimise", "_NET_WM_ACTION_MINIMIZE" not in actions)

    def check_returns_to_its_size(self, app, what):
        def size():
            return tuple(kvarn_x.window_geometry(app.window)[2:4])

        kvarn_x.wait_until(lambda: size() == kvarn_x.CLIENT_SIZE, kvarn_x.STEP_TIMEOUT,
                       "the window to be %dx%d again after %s" % (kvarn_x.CLIENT_SIZE + (what,)),
                       describe=lambda _: "size %s" % (size(),))
        # Once back it stays: the program and the window manager do not take turns.
        for _ in range(10):
            time.sleep(0.1)
            self.assertEqual(size(), kvarn_x.CLIENT_SIZE, "size after %s" % what)
        app.check_alive()

    def test_resized_by_request_returns(self):
        # A programmatic resize that the window manager grants anyway (icewm does) is undone once by the
        # program; where the window manager refuses it, nothing changes.
        app, _ = self.launch()
        kvarn_x.run(["xdotool", "windowsize", str(app.window), "600", "400"])
        self.check_returns_to_its_size(app, "a request for 600x400")

    def test_maximised_by_request_returns(self):
        # A request to maximise, as a taskbar sends it (fluxbox grants it), ends with the window at its size.
        app, _ = self.launch()
        kvarn_x.request_window_state(app.window, True, "_NET_WM_STATE_MAXIMIZED_VERT",
                                     "_NET_WM_STATE_MAXIMIZED_HORZ")
        self.check_returns_to_its_size(app, "a request to maximise")

    def test_no_minimise_or_maximise_box(self):
        # The window asks for a close box and no minimise or maximise box or function (Motif hints).
        app, _ = self.launch()
        values = kvarn_x.prop_cardinals(app.window, "_MOTIF_WM_HINTS")
        self.assertIsNotNone(values, "_MOTIF_WM_HINTS is not set")
        flags, functions, decorations = values[:3]
        self.assertTrue(flags & MWM_HINTS_FUNCTIONS, "no functions in _MOTIF_WM_HINTS %s" % values)
        self.assertTrue(flags & MWM_HINTS_DECORATIONS, "no decorations in _MOTIF_WM_HINTS %s" % values)
        for bits, all_bit, bit, want, what in (
            (functions, MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, False, "minimise function"),
            (functions, MWM_FUNC_ALL, MWM_FUNC_MAXIMIZE, False, "maximise function"),
            (functions, MWM_FUNC_ALL, MWM_FUNC_CLOSE, True, "close function"),
            (decorations, MWM_DECOR_ALL, MWM_DECOR_MINIMIZE, False, "minimise box"),
            (decorations, MWM_DECOR_ALL, MWM_DECOR_MAXIMIZE, False, "maximise box"),
        ):
            self.assertEqual(motif_allows(bits, all_bit, bit), want,
                             "%s in _MOTIF_WM_HINTS %s" % (what, values))

    def show_other_window(self):
        """Another program's window over the middle of the board, made the active one; its id."""
        return kvarn_x.show_other_window(self)

    def test_stays_on_top(self):
        # The window stays in front of another program's window, also while that one is active.
        app, first = self.launch()
        self.assertIn("_NET_WM_STATE_ABOVE", kvarn_x.prop_atoms(app.window, "_NET_WM_STATE"))
        owin = self.show_other_window()
        ox, oy, ow, oh, _ = kvarn_x.window_geometry(owin)
        cx, cy = app.origin
        # The overlap, in client coordinates, clipped to the board.
        x0, y0 = max(ox, cx) - cx, max(oy, cy) - cy
        x1, y1 = min(ox + ow, cx + 830) - cx - 1, min(oy + oh, cy + 560) - cy - 1
        self.assertTrue(x1 - x0 > 100 and y1 - y0 > 100, "the other window does not overlap the board")

        order = kvarn_x.stacking_order()
        self.assertIn(app.window, order)
        self.assertIn(owin, order)
        screen = kvarn_x.screenshot()
        seen = screen.region(x0 + cx, y0 + cy, x1 + cx, y1 + cy)
        # What the screen shows decides: fluxbox keeps the window in front in a layer of its own, which its
        # _NET_CLIENT_LIST_STACKING does not tell.
        in_front = seen == first.region(x0, y0, x1, y1)
        if not in_front:
            name = "%s-%s-screen.png" % (self.edition.key, self._testMethodName)
            print("    the board where the other window lies: %s" % os.path.join(self.artifacts(), name))
            screen.save_png(os.path.join(self.artifacts(), name))
        report(self, "on_top", in_front)

    def test_focus_mark_comes_back_with_the_window(self):
        # A button reached with Tab shows the dotted focus mark; after the pupil has been in another program
        # and comes back, it still has the focus and shows the mark as before.
        app, _ = self.launch()
        app.activate()
        app.key("Tab", "Tab")  # "?", then "задание 1"
        x, y, w, h = kvarn_x.BUTTON_TASK[1]
        # The mark is a dotted rectangle 3 px inside the button's edge; its top line, clear of the caption.
        line = (x + 3, y + 3, x + w - 4, y + 3)

        def marked(img):
            dark = img.count(*line, kvarn_x.is_dark)
            return None if dark > (w - 7) // 3 else "%d dark pixels on the mark's top line" % dark

        app.wait_view(marked, "the focus mark on задание 1 after Tab")
        self.show_other_window()
        app.activate()
        app.wait_view(marked, "the focus mark on задание 1 after coming back to the window")


if __name__ == "__main__":
    kvarn_x.main(WindowChecks)
