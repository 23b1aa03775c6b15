# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end checks of the window on a screen too small for it (a 1024 x 600 netbook, an 800 x 600 screen):
built smaller, it lies with its frame inside the screen, and the pupil's clicks where its controls are drawn
do what they do at 1:1. Run through scripts/with-x with the screen's size in WITH_X_SCREEN; programs from
KVARN_ADD and KVARN_SUB.

    WITH_X_SCREEN=1024x600 scripts/with-x /usr/bin/python3 tests/e2e/test_small_screen.py [add] [sub]

The board's checks of the other tests are made in the window's designed coordinates; here they look at the
screenshot through ScaledView, which finds each designed point where the window built smaller shows it.
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import kvarn_x  # noqa: E402
from kvarn_x import BTN_FACE, INACTIVE_CAPTION, role, BLANK  # noqa: E402

ALL_TEXTS = {cell: role(*cell) != BLANK for cell in kvarn_x.CELLS}


def screen_size():
    w, h = os.environ.get("WITH_X_SCREEN", "1280x1024").split("x")[:2]
    return int(w), int(h)


def scaled(length, factor):
    """Where a designed edge lands in the window built at the factor."""
    return int(math.floor(length * factor + 0.5))


# Worked out by hand for the screens tested, with room for the largest frame (10 x 47 px) around the client
# area of 1037 x 573: the largest factor is bound by the height on 1024 x 600 ((600 - 47) / 573, a client
# area of 1001 x 553, which leaves the frame 13 px from the right edge, so it stands at (13, 0)) and by the
# width on 800 x 600 ((800 - 10) / 1037, 790 x 437, at (0, 60)).
ON_SCREEN = {
    (1024, 600): dict(factor=553 / 573, client=(1001, 553), frame=(13, 0)),
    (800, 600): dict(factor=790 / 1037, client=(790, 437), frame=(0, 60)),
}


class ScaledView:
    """A screenshot of the window built at a factor, read in the window's designed coordinates."""

    def __init__(self, img, factor):
        self.img, self.factor = img, factor

    def _at(self, x, y):
        return (min(scaled(x, self.factor), self.img.width - 1), min(scaled(y, self.factor), self.img.height - 1))

    def pixel(self, x, y):
        return self.img.pixel(*self._at(x, y))

    def region(self, x0, y0, x1, y1):
        return self.img.region(*self._at(x0, y0), *self._at(x1, y1))

    def count(self, x0, y0, x1, y1, test, step=1):
        return self.img.count(*self._at(x0, y0), *self._at(x1, y1), test, step)


def changed(base, updates):
    out = dict(base)
    out.update(updates)
    return out


class SmallScreenChecks:
    def launch_scaled(self):
        app, first = self.launch()
        self.factor = ON_SCREEN[screen_size()]["factor"]
        return app, ScaledView(first, self.factor)

    def click(self, app, x, y):
        """A click at a designed point of the window, where the window built smaller shows it."""
        app.click(scaled(x, self.factor), scaled(y, self.factor))

    def view(self, app, check, what):
        return ScaledView(app.wait_view(lambda img: check(ScaledView(img, self.factor)), what), self.factor)

    def test_frame_inside_the_screen(self):
        # The window is the designed one scaled to fit, at (130, 60) where it fits there, otherwise as near
        # as the screen allows; its frame lies inside the screen.
        app, _ = self.launch_scaled()
        sw, sh = screen_size()
        cw, ch = kvarn_x.CLIENT_SIZE
        _, _, w, h, _ = kvarn_x.window_geometry(app.window)
        fx, fy, fw, fh, border = kvarn_x.window_geometry(app.frame)
        outer = (fx - border, fy - border, fw + 2 * border, fh + 2 * border)
        print("\n    screen %dx%d, factor %.4f, client area %dx%d, frame %s"
              % (sw, sh, self.factor, w, h, outer))
        self.assertTrue(outer[0] >= 0 and outer[1] >= 0 and outer[0] + outer[2] <= sw and outer[1] + outer[3] <= sh,
                        "the frame %s is not inside the %dx%d screen" % (outer, sw, sh))
        self.assertEqual((w, h), ON_SCREEN[(sw, sh)]["client"], "client area size")
        self.assertEqual(outer[:2], ON_SCREEN[(sw, sh)]["frame"], "place of the frame")

    def test_cells_and_task_2(self):
        # On the window built smaller: the first view as designed, a pair solved by its expression's label
        # and its answer's bare cell, "задание 2" starting task 2 fresh, and a pair of task 2 solved.
        app, first = self.launch_scaled()
        self.view(app, lambda img: kvarn_x.check_cells(img, kvarn_x.designed_fills(), ALL_TEXTS), "first view")
        zero = kvarn_x.counter_image(first, kvarn_x.PANEL_DONE)
        caption1 = first.region(*kvarn_x.inner(kvarn_x.PANEL_CAPTION, 0))

        self.click(app, *kvarn_x.cell_label_point(0, 0))
        self.click(app, *kvarn_x.cell_bare_point(3, 3))
        solved = changed(kvarn_x.designed_fills(), {(0, 0): INACTIVE_CAPTION, (3, 3): BTN_FACE})
        emptied = changed(ALL_TEXTS, {(0, 0): False, (3, 3): False})

        def counted(img):
            moved = kvarn_x.counter_image(img, kvarn_x.PANEL_DONE) != zero
            return (kvarn_x.check_cells(img, solved, emptied)
                    or (None if moved else "\"выполнено\" still shows 0"))

        self.view(app, counted, "after the right answer")

        self.click(app, *kvarn_x.centre(kvarn_x.BUTTON_TASK[2]))

        def task2_fresh(img):
            fresh = kvarn_x.counter_image(img, kvarn_x.PANEL_DONE) == zero
            other_caption = img.region(*kvarn_x.inner(kvarn_x.PANEL_CAPTION, 0)) != caption1
            return (kvarn_x.check_cells(img, kvarn_x.designed_fills(), ALL_TEXTS)
                    or (None if fresh else "\"выполнено\" does not show 0")
                    or (None if other_caption else "the panel caption is still task 1's"))

        self.view(app, task2_fresh, "task 2 after задание 2")

        answer = kvarn_x.answer_cell(2, 1)
        self.click(app, *kvarn_x.cell_bare_point(0, 0))
        self.click(app, *kvarn_x.cell_label_point(*answer))
        solved2 = changed(kvarn_x.designed_fills(), {(0, 0): INACTIVE_CAPTION, answer: BTN_FACE})
        emptied2 = changed(ALL_TEXTS, {(0, 0): False, answer: False})
        self.view(app, lambda img: kvarn_x.check_cells(img, solved2, emptied2), "task 2 after its right answer")


if __name__ == "__main__":
    kvarn_x.main(SmallScreenChecks)
