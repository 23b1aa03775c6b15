# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end checks of the ways to close the main window: each ends the program at once, with exit code 0
and no question. Run through scripts/with-x; programs from KVARN_ADD and KVARN_SUB.

    scripts/with-x /usr/bin/python3 tests/e2e/test_close.py [add] [sub]
    WITH_X_WM=icewm scripts/with-x /usr/bin/python3 tests/e2e/test_close.py [add] [sub]
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import kvarn_x  # noqa: E402


def exit_button(app):
    app.click_rect(kvarn_x.BUTTON_EXIT)


def alt_f4(app):
    # openbox binds Alt+F4 to closing the active window; it ignores the key until the window is active.
    # The key goes to the window manager, never to the program, and a window manager busy with its first
    # start on a machine whose caches are still empty may miss it (xfwm4 once did, with the window active):
    # pressed again, as a pupil would, every two seconds until the program has ended. A program that does
    # not end when asked still fails the check below.
    deadline = time.monotonic() + kvarn_x.EXIT_TIMEOUT
    presses = 0
    while True:
        app.activate()
        app.key("alt+F4")
        presses += 1
        try:
            app.wait_exit(2.0)
            break
        except kvarn_x.Timeout:
            if time.monotonic() > deadline:
                break
    if presses > 1:
        print("\n    Alt+F4 pressed %d times before the window manager took it" % presses, flush=True)


def close_box(app):
    # As a hand clicks it: the pointer rests on the box, the button is held a moment. xfwm4 takes no click on
    # its close box that is pressed and released at once.
    x, y = kvarn_x.close_button(app.frame)
    app.check_alive()
    kvarn_x.pointer_input([("move", x, y), ("press", 300), ("release", 200), ("settle",),
                           ("move",) + kvarn_x.PARK])


def window_manager_request(app):
    # What a taskbar or the window menu does: ask openbox, which sends WM_DELETE_WINDOW to the program.
    kvarn_x.close_window_via_wm(app.window)


CLOSE_WAYS = {
    "exit_button": exit_button,
    "alt_f4": alt_f4,
    "close_box": close_box,
    "window_manager_request": window_manager_request,
}


class CloseChecks:
    def check_closes(self, way):
        app, _ = self.launch()
        CLOSE_WAYS[way](app)
        try:
            code = app.wait_exit()
        except kvarn_x.Timeout as e:
            # Say what the screen and openbox showed, to tell a deaf program from a lost gesture.
            name = "%s-%s-screen.png" % (self.edition.key, self._testMethodName)
            shot = os.path.join(self.artifacts(), name)
            kvarn_x.screenshot().save_png(shot)
            self.fail("%s; active window %s, this window %s, managed windows %s; screen %s; program output %s"
                      % (e, kvarn_x.active_window(), app.window, kvarn_x.client_list(), shot, app.log_path))
        self.assertEqual(code, 0, "exit code after closing by %s; output: %s" % (way, app.output() or "none"))
        print("\n    %s: closing by %s ends the program with exit code 0"
              % (os.environ.get("WITH_X_WM", "openbox"), way), flush=True)


def _close_test(way):
    def test(self):
        # Closing the window ("выход", Alt+F4, close box, window manager) ends the program, exit code 0.
        self.check_closes(way)

    test.__name__ = "test_close_by_" + way
    return test


for _way in CLOSE_WAYS:
    setattr(CloseChecks, "test_close_by_" + _way, _close_test(_way))


if __name__ == "__main__":
    kvarn_x.main(CloseChecks)
