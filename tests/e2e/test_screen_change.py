# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end checks of the window on a screen whose size changes while the program runs (a projector, a
docking station, a resolution set after the desktop started): shrunk to 800 x 600 and 1024 x 600 and grown
back to 1280 x 1024, the window is built again at the factor that fits, with its frame inside the work area,
clicks where its controls are drawn do what they do, and the exercise goes on where it was: counters, colours,
emptied cells and the selection. A window that was moved goes back to its new place after a refused full
screen, and one that awesome kept maximised while the screen narrowed stands inside it once the pupil has
taken the state away. Run through scripts/with-x on Xephyr, whose screen xrandr resizes; programs from KVARN_ADD and
KVARN_SUB.

    WITH_X_SERVER=xephyr scripts/with-x /usr/bin/python3 tests/e2e/test_screen_change.py [add] [sub]

The counters are read by comparing pictures at one scale: both counters are alike, so where they show the
same number their pictures are the same.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import kvarn_x  # noqa: E402
from kvarn_x import BTN_FACE, INACTIVE_CAPTION, RED, role, BLANK  # noqa: E402
from test_small_screen import ON_SCREEN, ScaledView, changed, scaled  # noqa: E402

FULL = {"_NET_WM_STATE_FULLSCREEN"}
# Window managers without the EWMH move request, under which the place asked for is read by the window's
# gravity: the narrower screen is the case that shows it.
NARROWER_ONLY = {"awesome"}
# Window managers that keep a window maximised whatever it asks for afterwards: the screen may change meanwhile.
KEEP_MAXIMISED = {"awesome"}
ENLARGED = FULL | {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
ALL_TEXTS = {cell: role(*cell) != BLANK for cell in kvarn_x.CELLS}
# Task 1's pairs by tag: (expression cell, answer cell).
PAIR = {tag: (kvarn_x.expression_cell(tag), kvarn_x.answer_cell(1, tag)) for tag in range(1, 7)}


# Worked out by hand for each screen of the steps below (see test_small_screen.ON_SCREEN for the first two):
# the factor, the client area and the place of the frame, each place the nearest to the one before that
# leaves room for the largest frame inside the screen: from (130, 60), (0, 60) on 800 x 600; from there
# (0, 0) on 1024 x 600, whose height the window then fills; and (0, 0) still on 1280 x 1024, where it fits.
STEPS = [
    ((800, 600), ON_SCREEN[(800, 600)]["factor"], ON_SCREEN[(800, 600)]["client"], (0, 60)),
    ((1024, 600), ON_SCREEN[(1024, 600)]["factor"], ON_SCREEN[(1024, 600)]["client"], (0, 0)),
    ((1280, 1024), 1.0, kvarn_x.CLIENT_SIZE, (0, 0)),
]


def inside(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return x >= ax and y >= ay and x + w <= ax + aw and y + h <= ay + ah


def shown_text(view, rect):
    """The pixels of the text a counter shows, cut to the text's own bounds: the same for the same text in
    either counter at one scale, though the window built smaller may place the two a pixel apart."""
    (x0, y0), (x1, y1) = view._at(rect[0] + 4, rect[1] + 4), view._at(rect[0] + rect[2] - 5, rect[1] + rect[3] - 5)
    ink = [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if view.img.pixel(x, y) != kvarn_x.WHITE]
    if not ink:
        return None
    left, right = min(x for x, _ in ink), max(x for x, _ in ink)
    top, bottom = min(y for _, y in ink), max(y for _, y in ink)
    return view.img.region(left, top, right, bottom), right - left


def wm_name():
    return os.environ.get("WITH_X_WM", "openbox")


class ScreenChangeChecks:
    def fitted(self, app, size, client):
        """Waits until the window, on a screen just changed to size, has that client area with its frame inside
        the work area; gives (outer frame, work area)."""
        def settled():
            app.check_alive()
            area = kvarn_x.work_area()
            if kvarn_x.screen_size() != size or not inside(area, (0, 0) + size):
                return None
            _, _, w, h, _ = kvarn_x.window_geometry(app.window)
            outer = kvarn_x.outer_frame(app.frame)
            if (w, h) != client or not inside(outer, area):
                return None
            return outer, area

        def seen(_):
            _, _, w, h, _ = kvarn_x.window_geometry(app.window)
            return "client area %dx%d, frame %s, work area %s, screen %dx%d" % (
                w, h, kvarn_x.outer_frame(app.frame), kvarn_x.work_area(), *kvarn_x.screen_size())

        found = kvarn_x.wait_until(settled, kvarn_x.STEP_TIMEOUT,
                                   "the window to be %dx%d on the %dx%d screen, inside its work area"
                                   % (client + size), describe=seen)
        app.origin = kvarn_x.window_geometry(app.window)[:2]
        return found

    def view(self, app, factor, check, what):
        return ScaledView(app.wait_view(lambda img: check(ScaledView(img, factor)), what), factor)

    def click(self, app, factor, x, y):
        app.click(scaled(x, factor), scaled(y, factor))

    def test_follows_the_screen(self):
        # At 1:1 a wrong answer and a selection; then on each screen the board as it was, the selection kept
        # (its answer alone solves the pair) and the counters going on from where they were.
        if wm_name() in NARROWER_ONLY:
            self.skipTest("under %s only the narrower screen is checked" % wm_name())
        kvarn_x.set_screen_size(1280, 1024)
        app, first = self.launch()
        outer, _ = self.fitted(app, (1280, 1024), kvarn_x.CLIENT_SIZE)
        self.assertEqual(outer[:2], kvarn_x.FRAME_POS, "as first shown")
        zero = kvarn_x.counter_image(first, kvarn_x.PANEL_DONE)

        # Expression 1 with answer 3: wrong, the answer turns red and "ошибки" counts 1.
        wrong = PAIR[3][1]
        self.click(app, 1, *kvarn_x.cell_label_point(*PAIR[1][0]))
        self.click(app, 1, *kvarn_x.cell_bare_point(*wrong))
        fills = changed(kvarn_x.designed_fills(), {wrong: RED})
        texts = dict(ALL_TEXTS)
        seen = app.wait_view(lambda img: kvarn_x.check_cells(img, fills, texts) or (
            None if kvarn_x.counter_image(img, kvarn_x.PANEL_ERRORS) != zero else "\"ошибки\" still shows 0"),
            "after the wrong answer")
        one = shown_text(ScaledView(seen, 1), kvarn_x.PANEL_ERRORS)
        zero = shown_text(ScaledView(first, 1), kvarn_x.PANEL_DONE)

        # Each step: the screen's size, the pair whose expression is selected when the screen changes (its
        # answer is clicked on the new screen), the count of right answers before it.
        # Each step: the screen, and the pair whose expression is selected when the screen changes (its
        # answer is clicked on the new screen), the count of right answers before it.
        for (size, factor, client, place), tag, done in zip(STEPS, (1, 2, 3), (0, 1, 2)):
            kvarn_x.set_screen_size(*size)
            outer, area = self.fitted(app, size, client)
            self.assertEqual(outer[:2], place, "place of the frame on the %dx%d screen" % size)
            print("\n    %s, screen %dx%d, work area %s: client area %dx%d, frame %s"
                  % (wm_name(), *size, area, *client, outer), flush=True)

            def counters(img, done_now):
                shown_done = shown_text(img, kvarn_x.PANEL_DONE)
                shown_errors = shown_text(img, kvarn_x.PANEL_ERRORS)
                if factor == 1:
                    if shown_errors != one:
                        return "\"ошибки\" does not show 1"
                    if shown_done in (zero, one):
                        return "\"выполнено\" shows 0 or 1, not %d" % done_now
                elif (shown_done == shown_errors) != (done_now == 1):
                    return "\"выполнено\" and \"ошибки\" (1) %s, with %d right answers" % (
                        "look alike" if shown_done == shown_errors else "differ", done_now)
                return None

            self.view(app, factor, lambda img: kvarn_x.check_cells(img, fills, texts) or counters(img, done),
                      "the board as it was on the %dx%d screen" % size)

            expression, answer = PAIR[tag]
            self.click(app, factor, *kvarn_x.cell_label_point(*answer))
            fills = changed(fills, {expression: INACTIVE_CAPTION, answer: BTN_FACE})
            texts = changed(texts, {expression: False, answer: False})
            self.view(app, factor, lambda img: kvarn_x.check_cells(img, fills, texts) or counters(img, done + 1),
                      "pair %d solved by its answer alone on the %dx%d screen" % ((tag,) + size))
            # The next pair's expression, selected for the next screen.
            if tag + 1 in PAIR:
                self.click(app, factor, *kvarn_x.cell_bare_point(*PAIR[tag + 1][0]))

    def test_minimised_while_the_screen_changes(self):
        # Minimised on 1280 x 1024 at (130, 60), then the screen shrinks to 800 x 600: shown again, the window
        # is built for that screen (790 x 437) with its frame inside the work area, where the frame at (130, 60)
        # would not be.
        if wm_name() in NARROWER_ONLY:
            self.skipTest("under %s only the narrower screen is checked" % wm_name())
        kvarn_x.set_screen_size(1280, 1024)
        app, _ = self.launch()
        kvarn_x.run(["xdotool", "windowminimize", str(app.window)])
        kvarn_x.wait_until(lambda: "Iconic" in kvarn_x.prop_text(app.window, "WM_STATE"), kvarn_x.STEP_TIMEOUT,
                           "the window to be minimised")
        size, _, client, _ = STEPS[0]
        kvarn_x.set_screen_size(*size)
        app.activate()
        outer, area = self.fitted(app, size, client)
        print("\n    %s: shown again on %dx%d with its frame at %s, work area %s" % (wm_name(), *size, outer, area),
              flush=True)

    def test_narrower_screen_at_the_same_factor(self):
        # 1280 x 1024 to 1100 x 1024: the window still fits at 1:1, so it is not built again, and it moves left
        # just far enough to leave room for the largest frame (1037 + 10 px) inside the screen: its frame at
        # (1100 - 1047, 60) = (53, 60), whatever the window manager's frame, and the client area inside it at
        # that frame's extents.
        kvarn_x.set_screen_size(1280, 1024)
        app, _ = self.launch()
        kvarn_x.set_screen_size(1100, 1024)
        wanted = (53, 60)

        def frame_at():
            app.check_alive()
            x, y, w, h, _ = kvarn_x.window_geometry(app.window)
            extents = kvarn_x.prop_cardinals(app.window, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
            states = set(kvarn_x.prop_atoms(app.window, "_NET_WM_STATE")) & ENLARGED
            return dict(frame=(x - extents[0], y - extents[2]), size=(w, h), states=sorted(states),
                        area=kvarn_x.work_area())

        expected = dict(frame=wanted, size=kvarn_x.CLIENT_SIZE, states=[], area=(0, 0, 1100, 1024))
        kvarn_x.wait_until(lambda: frame_at() == expected, kvarn_x.STEP_TIMEOUT,
                           "the frame at %s on the 1100x1024 screen, at 1:1" % (wanted,),
                           describe=lambda _: "%s" % (frame_at(),))
        outer = kvarn_x.outer_frame(app.frame)
        self.assertTrue(inside(outer, (0, 0, 1100, 1024)), "the frame %s is not inside the screen" % (outer,))
        print("\n    %s: on 1100x1024 the frame is at %s, the client area at %s"
              % (wm_name(), wanted, kvarn_x.window_geometry(app.window)[:2]), flush=True)

    def test_maximised_while_the_screen_narrows(self):
        # awesome keeps a window maximised whatever the program asks; the screen narrows to 1100 x 1024 while
        # it is, and the pupil then takes the state away with awesome's own key (Super+M): the window, where
        # awesome puts it back, has its frame inside the narrower screen.
        if wm_name() not in KEEP_MAXIMISED:
            self.skipTest("%s gives the window its own state back at once" % wm_name())
        kvarn_x.set_screen_size(1280, 1024)
        app, _ = self.launch()
        kvarn_x.request_window_state(app.window, True, "_NET_WM_STATE_MAXIMIZED_VERT",
                                     "_NET_WM_STATE_MAXIMIZED_HORZ")
        states = lambda: set(kvarn_x.prop_atoms(app.window, "_NET_WM_STATE")) & ENLARGED  # noqa: E731
        kvarn_x.wait_until(states, kvarn_x.STEP_TIMEOUT, "the window to be maximised")
        kvarn_x.set_screen_size(1100, 1024)
        app.activate()
        app.key("super+m")

        def framed_inside():
            app.check_alive()
            outer = kvarn_x.outer_frame(app.frame)
            size = tuple(kvarn_x.window_geometry(app.window)[2:4])
            return outer if not states() and size == kvarn_x.CLIENT_SIZE and inside(outer, (0, 0, 1100, 1024)) \
                else None

        outer = kvarn_x.wait_until(framed_inside, kvarn_x.STEP_TIMEOUT,
                                   "the window in no state with its frame inside the 1100x1024 screen",
                                   describe=lambda _: "frame %s, states %s" % (kvarn_x.outer_frame(app.frame),
                                                                               sorted(states())))
        print("\n    %s: maximised while the screen narrowed, then back with its frame at %s"
              % (wm_name(), outer), flush=True)

    def test_back_to_its_new_place_after_full_screen(self):
        # Moved by the window manager (as by the pupil's drag), the window goes back there after a refused full
        # screen, not to where it was first shown.
        if wm_name() in NARROWER_ONLY:
            self.skipTest("under %s only the narrower screen is checked" % wm_name())
        app, _ = self.launch()
        moved = (233, 162)
        kvarn_x.run(["xdotool", "windowmove", str(app.window), str(moved[0]), str(moved[1])])
        # Moved away from where it was first shown.
        before = kvarn_x.wait_still(lambda: kvarn_x.window_geometry(app.window)[:4],
                                    lambda _: kvarn_x.outer_frame(app.frame)[:2] != kvarn_x.FRAME_POS,
                                    "the window to move")
        at = kvarn_x.outer_frame(app.frame)[:2]
        kvarn_x.request_window_state(app.window, True, "_NET_WM_STATE_FULLSCREEN")
        where = lambda: (kvarn_x.window_geometry(app.window)[:4],  # noqa: E731
                         sorted(set(kvarn_x.prop_atoms(app.window, "_NET_WM_STATE")) & FULL))
        back = (before, [])
        kvarn_x.wait_until(lambda: where() == back, kvarn_x.STEP_TIMEOUT,
                           "the window to be back at %s, %dx%d, in no full screen" % (before[:2], *before[2:]),
                           describe=lambda _: "%s" % (where(),))
        # Back once, and left there: nothing takes it to where it was first shown afterwards.
        for _ in range(10):
            time.sleep(0.1)
            self.assertEqual(where(), back, "after the request for full screen")
        print("\n    %s: moved to %s, back there after full screen" % (wm_name(), at), flush=True)


if __name__ == "__main__":
    kvarn_x.main(ScreenChangeChecks)
