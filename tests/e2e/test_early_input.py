# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end checks of input that comes the moment the window is mapped, before its first frame may have been
painted: a click or keys then act exactly as they do on a window that has settled, whatever the program still
builds after its first frame. Run through scripts/with-x; programs from KVARN_ADD and KVARN_SUB.

    scripts/with-x /usr/bin/python3 tests/e2e/test_early_input.py [add] [sub]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import kvarn_x  # noqa: E402
from kvarn_x import WHITE  # noqa: E402

# Inside the help box when it is open; cells of the board when it is closed.
HELP_COVERED = [(60, 200), (200, 250), (350, 300), (300, 440)]
HELP_TEXT_AREA = (32, 210, 500, 320)


def help_open(img):
    shown = [p for p in HELP_COVERED if img.pixel(*p) != WHITE]
    if shown:
        return "help box not open: the board still shows at %s" % shown
    if img.count(*HELP_TEXT_AREA, kvarn_x.is_dark) < 200:
        return "the help box shows no help text"
    close = kvarn_x.inner(kvarn_x.BUTTON_HELP_CLOSE)
    if img.count(*close, kvarn_x.is_dark) == 0:
        return "the help box shows no \"закрыть\""
    return None


def help_closed(img):
    covered = [p for p in HELP_COVERED if img.pixel(*p) == WHITE]
    return "help box still open at %s" % covered if len(covered) == len(HELP_COVERED) else None


def fast(args):
    """A command run without the checks of kvarn_x.run: this path is raced against the program."""
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=kvarn_x.STEP_TIMEOUT,
                          check=False).stdout.decode(errors="replace")


class EarlyInputChecks:
    def launch_until_mapped(self, focused=False):
        """Starts the program and returns as soon as its window is viewable (and, with focused, has the
        keyboard focus), without waiting for it to be painted."""
        name = "%s-%s" % (self.edition.key, self._testMethodName)
        app = kvarn_x.App(self.edition, self.artifacts(), name)
        self.addCleanup(app.stop)

        def mapped():
            app.check_alive()
            ids = fast(["xdotool", "search", "--onlyvisible", "--pid", str(app.proc.pid)]).split()
            if len(ids) != 1:
                return None
            if focused and fast(["xdotool", "getwindowfocus"]).strip() != ids[0]:
                return None
            return int(ids[0])

        app.window = kvarn_x.wait_until(mapped, kvarn_x.START_TIMEOUT, "the window to be mapped",
                                        describe=lambda _: "")
        app.origin = kvarn_x.window_geometry(app.window)[:2]
        return app

    def test_click_at_map(self):
        # "?" clicked the moment the window maps opens the whole help box (text and "закрыть"), and its
        # "закрыть" then closes it.
        app = self.launch_until_mapped()
        app.click_rect(kvarn_x.BUTTON_HELP)
        app.wait_view(help_open, "help box opened by a click at the map", kvarn_x.START_TIMEOUT)
        app.click_rect(kvarn_x.BUTTON_HELP_CLOSE)
        app.wait_view(help_closed, "help box closed by its \"закрыть\"")

    def test_tab_at_map(self):
        # Keys typed the moment the window maps and takes the focus go round the whole Tab order: "?", the
        # three tasks, "выход", both "закрыть" and "?" again, so the eighth Tab and Space open the help box.
        app = self.launch_until_mapped(focused=True)
        app.key(*(["Tab"] * 8 + ["space"]))
        app.wait_view(help_open, "help box opened by the eighth Tab and Space", kvarn_x.START_TIMEOUT)
        # Back from "?" to the "закрыть" of the help box, which closes it.
        app.key("shift+Tab", "space")
        app.wait_view(help_closed, "help box closed by Shift+Tab and Space")


if __name__ == "__main__":
    kvarn_x.main(EarlyInputChecks)
