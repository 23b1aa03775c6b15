"""End-to-end checks of the main window as the window manager sees it: caption, place, size, size hints,
decorations and stacking. Run through scripts/with-x; programs from KVARN_ADD and KVARN_SUB.

    scripts/with-x /usr/bin/python3 tests/e2e/test_window.py [add] [sub]
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

# _MOTIF_WM_HINTS: flags, functions, decorations
MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 1, 2
MWM_FUNC_ALL, MWM_FUNC_RESIZE, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 1, 2, 8, 16, 32
MWM_DECOR_ALL, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 1, 32, 64


def motif_allows(bits, all_bit, bit):
    # With the "all" bit set the other bits list what is taken away.
    return (not bits & bit) if bits & all_bit else bool(bits & bit)


class WindowChecks:
    def test_caption(self):
        # The title bar shows the edition's caption, in both the EWMH and the ICCCM name.
        app, _ = self.launch()
        net_name = e2e.prop_bytes(app.window, "_NET_WM_NAME")
        self.assertIsNotNone(net_name, "_NET_WM_NAME is not set")
        self.assertEqual(net_name.decode("utf-8"), self.edition.title)

        kind = e2e.prop_text(app.window, "WM_NAME").split("(", 1)[-1].split(")", 1)[0]
        raw = e2e.prop_bytes(app.window, "WM_NAME")
        self.assertIsNotNone(raw, "WM_NAME is not set")
        if kind == "UTF8_STRING":
            name = raw.decode("utf-8")
        elif kind == "COMPOUND_TEXT":
            name = e2e.compound_text_latin_cyrillic(raw)
        else:
            self.fail("WM_NAME has type %s, which cannot carry the Cyrillic caption" % kind)
        self.assertEqual(name, self.edition.title)

    def test_place_and_size(self):
        # The frame's outer top-left corner is first shown at (130, 60); the client area is 1037 x 573.
        app, first = self.launch()
        x, y, w, h, _ = e2e.window_geometry(app.window)
        self.assertEqual((w, h), e2e.CLIENT_SIZE, "client area size")
        self.assertEqual((first.width, first.height), e2e.CLIENT_SIZE, "screenshot size")

        fx, fy, _, _, border = e2e.window_geometry(app.frame)
        self.assertEqual((fx - border, fy - border), e2e.FRAME_POS, "outer top-left corner of the frame")
        left, right, top, bottom = e2e.prop_cardinals(app.window, "_NET_FRAME_EXTENTS")
        self.assertEqual((x - left, y - top), e2e.FRAME_POS, "client position minus the frame extents")
        # Under openbox's default theme, which scripts/with-x uses.
        self.assertEqual((x, y), e2e.CLIENT_POS, "client area on the screen")

    def test_not_resizable(self):
        # The window has one fixed size: min and max size hints 1037 x 573, so openbox offers no resizing.
        app, _ = self.launch()
        hints = e2e.prop_text(app.window, "WM_NORMAL_HINTS")

        def size(label):
            m = re.search(r"program \w+ %s size: (\d+) by (\d+)" % label, hints)  # as xprop prints it
            self.assertIsNotNone(m, "WM_NORMAL_HINTS has no %s size: %s" % (label, hints))
            return (int(m.group(1)), int(m.group(2)))

        self.assertEqual(size("minimum"), e2e.CLIENT_SIZE, "minimum size hint")
        self.assertEqual(size("maximum"), e2e.CLIENT_SIZE, "maximum size hint")

        actions = e2e.prop_atoms(app.window, "_NET_WM_ALLOWED_ACTIONS")
        for action in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                       "_NET_WM_ACTION_MAXIMIZE_VERT"):
            self.assertNotIn(action, actions, "openbox allows %s" % action)
        self.assertIn("_NET_WM_ACTION_CLOSE", actions)

    def test_no_minimise_or_maximise_box(self):
        # The window asks for a close box and no minimise or maximise box or function (Motif hints).
        app, _ = self.launch()
        values = e2e.prop_cardinals(app.window, "_MOTIF_WM_HINTS")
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

    def test_stays_on_top(self):
        # The window stays in front of another program's window, also while that one is active.
        app, first = self.launch()
        self.assertIn("_NET_WM_STATE_ABOVE", e2e.prop_atoms(app.window, "_NET_WM_STATE"))

        # Another program's window over the middle of the board, made the active one.
        title = "kvarn-e2e-other-%d" % os.getpid()
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        other = subprocess.Popen(["xlogo", "-geometry", "400x300+300+200", "-title", title], **quiet)
        others = []

        def end_other():
            other.kill()
            other.wait(e2e.EXIT_TIMEOUT)
            for w in others:
                e2e.wait_unmanaged(w)

        self.addCleanup(end_other)

        def other_window():
            out = e2e.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title], check=False)
            out = out.split()
            if out and e2e.prop_cardinals(int(out[0]), "_NET_FRAME_EXTENTS") is not None:
                return int(out[0])
            return None

        owin = e2e.wait_until(other_window, e2e.START_TIMEOUT, "the other window to be shown")
        others.append(owin)

        def other_active():
            if e2e.active_window() == owin:
                return True
            e2e.run(["xdotool", "windowactivate", str(owin)], check=False)
            return False

        e2e.wait_until(other_active, e2e.STEP_TIMEOUT, "the other window to become active")
        ox, oy, ow, oh, _ = e2e.window_geometry(owin)
        cx, cy = e2e.CLIENT_POS
        # The overlap, in client coordinates, clipped to the board.
        x0, y0 = max(ox, cx) - cx, max(oy, cy) - cy
        x1, y1 = min(ox + ow, cx + 830) - cx - 1, min(oy + oh, cy + 560) - cy - 1
        self.assertTrue(x1 - x0 > 100 and y1 - y0 > 100, "the other window does not overlap the board")

        order = e2e.stacking_order()
        self.assertIn(app.window, order)
        self.assertIn(owin, order)
        self.assertGreater(order.index(app.window), order.index(owin),
                           "openbox stacks the window below the active other window")
        screen = e2e.screenshot()
        seen = screen.region(x0 + cx, y0 + cy, x1 + cx, y1 + cy)
        if seen != first.region(x0, y0, x1, y1):
            name = "%s-%s-screen.png" % (self.edition.key, self._testMethodName)
            path = os.path.join(self.artifacts(), name)
            screen.save_png(path)
            self.fail("the board does not show through where the other window lies (screenshot %s)" % path)


class AddWindow(WindowChecks, e2e.AppCase):
    edition = e2e.ADD


class SubWindow(WindowChecks, e2e.AppCase):
    edition = e2e.SUB


if __name__ == "__main__":
    e2e.main()
