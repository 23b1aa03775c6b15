# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end checks of the states the window refuses: after a request for full screen or to be maximised, as
a taskbar, wmctrl or the window manager's own key sends it, the window is back once at its own size, at the
place it was shown at, or where it was moved once the window manager was done with it, and in front of other
windows, and stays so. Run through scripts/with-x; programs from
KVARN_ADD and KVARN_SUB.

    WITH_X_WM=awesome scripts/with-x /usr/bin/python3 tests/e2e/test_refused.py [add] [sub]
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import kvarn_x  # noqa: E402

ENLARGED = {"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
# The window manager's own key for full screen, where its default settings bind one.
FULL_SCREEN_KEY = {"awesome": "super+f", "xfwm4": "alt+F11"}
# Window managers that keep a window maximised whatever it asks for afterwards (awesome takes no request to
# leave the state, from any program): the window then stays as it is, and the program does not ask again.
KEEP_MAXIMISED = {"awesome"}


def wm_name():
    return os.environ.get("WITH_X_WM", "openbox")


class RefusedChecks:
    def where(self, app):
        """What the window manager shows of the window: client area's place and size, frame extents, and
        whether it is in front (stays-on-top) and in none of the states the window refuses."""
        x, y, w, h, _ = kvarn_x.window_geometry(app.window)
        states = set(kvarn_x.prop_atoms(app.window, "_NET_WM_STATE"))
        return dict(place=(x, y), size=(w, h),
                    extents=tuple(kvarn_x.prop_cardinals(app.window, "_NET_FRAME_EXTENTS") or ()),
                    above="_NET_WM_STATE_ABOVE" in states, enlarged=sorted(states & ENLARGED))

    def check_returns(self, app, first, what):
        """Waits until the window is where it was first shown, then checks that it stays there."""
        kvarn_x.wait_until(lambda: self.where(app) == first, kvarn_x.STEP_TIMEOUT,
                           "the window to be back as first shown after %s" % what,
                           describe=lambda _: "%s, first shown %s" % (self.where(app), first))
        # Back once: the program and the window manager do not take turns.
        for _ in range(10):
            time.sleep(0.1)
            self.assertEqual(self.where(app), first, "after %s" % what)
        app.check_alive()
        print("\n    %s: after %s the window is back at %s, %dx%d, in front"
              % (wm_name(), what, first["place"], *first["size"]), flush=True)

    def check_in_front(self, app, first_view):
        """What the screen shows where another program's active window overlaps the board is the board."""
        owin = kvarn_x.show_other_window(self)
        ox, oy, ow, oh, _ = kvarn_x.window_geometry(owin)
        cx, cy = app.origin
        x0, y0 = max(ox, cx) - cx, max(oy, cy) - cy
        x1, y1 = min(ox + ow, cx + 830) - cx - 1, min(oy + oh, cy + 560) - cy - 1
        self.assertTrue(x1 - x0 > 100 and y1 - y0 > 100, "the other window does not overlap the board")

        def in_front():
            seen = kvarn_x.screenshot().region(x0 + cx, y0 + cy, x1 + cx, y1 + cy)
            return seen == first_view.region(x0, y0, x1, y1)

        try:
            kvarn_x.wait_until(in_front, kvarn_x.STEP_TIMEOUT, "the board in front of the other window")
        except kvarn_x.Timeout:
            shot = os.path.join(self.artifacts(), "%s-%s-screen.png" % (self.edition.key, self._testMethodName))
            kvarn_x.screenshot().save_png(shot)
            raise AssertionError("another window covers the board (screen %s)" % shot)

    def launch_settled(self):
        app, first_view = self.launch()
        first = self.where(app)
        self.assertEqual(first["size"], kvarn_x.CLIENT_SIZE)
        self.assertTrue(first["above"], "not in front when first shown")
        self.assertEqual(first["enlarged"], [])
        return app, first_view, first

    def test_full_screen_request_returns(self):
        # A request for full screen (as wmctrl -b add,fullscreen sends it) ends with the window as it was.
        app, first_view, first = self.launch_settled()
        kvarn_x.request_window_state(app.window, True, "_NET_WM_STATE_FULLSCREEN")
        self.check_returns(app, first, "a request for full screen")
        self.check_in_front(app, first_view)

    def test_maximise_request_returns(self):
        # A request to maximise, as a taskbar sends it, ends with the window as it was; where the window manager
        # insists on the state, with the window at its own size and left alone, not asked for again and again.
        app, first_view, first = self.launch_settled()
        kvarn_x.request_window_state(app.window, True, "_NET_WM_STATE_MAXIMIZED_VERT",
                                     "_NET_WM_STATE_MAXIMIZED_HORZ")
        if wm_name() not in KEEP_MAXIMISED:
            self.check_returns(app, first, "a request to maximise")
            self.check_in_front(app, first_view)
            return
        def maximised():
            now = self.where(app)
            return now if now["enlarged"] and now["size"] == kvarn_x.CLIENT_SIZE and now["above"] else None

        settled = kvarn_x.wait_until(maximised, kvarn_x.STEP_TIMEOUT,
                                     "the window to be maximised at its own size and in front",
                                     describe=lambda _: "%s" % (self.where(app),))
        for _ in range(20):
            time.sleep(0.1)
            self.assertEqual(self.where(app), settled, "the window and %s take turns" % wm_name())
        self.assertEqual(settled["size"], kvarn_x.CLIENT_SIZE)
        self.assertTrue(settled["above"], "no longer in front")
        app.check_alive()
        print("\n    %s keeps the window maximised at %s, %dx%d; the program leaves it so"
              % (wm_name(), settled["place"], *settled["size"]), flush=True)

    def test_full_screen_key_returns(self):
        # The window manager's own key for full screen (Super+F in awesome) ends with the window as it was.
        key = FULL_SCREEN_KEY.get(wm_name())
        if key is None:
            self.skipTest("%s binds no key to full screen" % wm_name())
        app, first_view, first = self.launch_settled()
        app.activate()
        app.key(key)
        self.check_returns(app, first, "the key %s" % key)
        self.check_in_front(app, first_view)

    def test_moved_after_a_refusal_returns_to_its_new_place(self):
        # Moved once the window manager is done with a refused full screen (as by the pupil's drag), the window
        # goes back to where it was moved after the next one, not to where it was first shown.
        app, _, first = self.launch_settled()
        kvarn_x.request_window_state(app.window, True, "_NET_WM_STATE_FULLSCREEN")
        self.check_returns(app, first, "a request for full screen")
        kvarn_x.run(["xdotool", "windowmove", str(app.window), "233", "162"])
        moved = kvarn_x.wait_still(lambda: self.where(app),
                                   lambda now: now["place"] != first["place"] and now["size"] == first["size"],
                                   "the window to move")
        kvarn_x.request_window_state(app.window, True, "_NET_WM_STATE_FULLSCREEN")
        self.check_returns(app, moved, "a request for full screen after the move")

    def test_full_screen_twice_returns_each_time(self):
        # Each new request is refused again once the window is back.
        app, _, first = self.launch_settled()
        for n in (1, 2):
            kvarn_x.request_window_state(app.window, True, "_NET_WM_STATE_FULLSCREEN")
            self.check_returns(app, first, "request %d for full screen" % n)


if __name__ == "__main__":
    kvarn_x.main(RefusedChecks)
