# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows programs under Wine, on Xvfb with openbox: the window as Windows and the X server see it, and a
short game played on it, each state compared with the Linux build's window in the same state. Run through
scripts/with-x (wine_x.py names the environment):

    scripts/with-x /usr/bin/python3 tests/windows/test_wine_program.py [add] [sub]

The Linux build's programs come from KVARN_ADD and KVARN_SUB, as for the other end-to-end tests. The pictures may differ from the Linux build's only where text is drawn (Windows' font rasterizer against
FreeType's on Linux), in the system colours, which the Windows programs take from Windows (here from
Wine's defaults), and at the frames and push buttons, which the desktop's visual style draws on Windows
(here Wine's): every other fill, gap and the owl are the same pixels. Screenshots of both builds and a
picture of their differences are saved for each state in $KVARN_E2E_ARTIFACTS.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
sys.path.insert(0, os.path.join(HERE, os.pardir, "e2e"))
import kvarn_x  # noqa: E402
import test_board as board  # noqa: E402
import wine_x  # noqa: E402
from kvarn_x import INACTIVE_CAPTION, BTN_FACE, RED  # noqa: E402

# The window's title as the programs hand it to a screen reader (tests/a11y pins it on Linux).
SPOKEN_TITLES = {"add": "КВАРНИКИ, Сложение десятичных дробей", "sub": "КВАРНИКИ, Вычитание десятичных дробей"}
FRAME_POS = (130, 60)  # the window's frame on the screen, as Windows reckons it
# How far from a pixel of text a difference from the Linux build may lie: the edge of a glyph's smoothing.
TEXT_REACH = 2


def programs():
    return {"add": os.environ.get("KVARN_ADD_EXE"), "sub": os.environ.get("KVARN_SUB_EXE")}


def game(zero, caption_task1, colours):
    """The states of the game both builds play, in order: (name, action, check); action(app) leads from the
    state before to this one. zero: the picture of a counter showing 0, caption_task1: of task 1's panel
    caption, both as the build draws them; colours: {designed colour: the one the build shows}."""

    def shown(fills):
        return {cell: colours.get(fill, fill) for cell, fill in fills.items()}

    designed = shown(kvarn_x.designed_fills())
    solved = shown(board.changed(kvarn_x.designed_fills(), board.SOLVED_PAIR_1))
    texts = board.changed(board.ALL_TEXTS, board.EMPTIED_PAIR_1)
    wrong = board.changed(solved, {(4, 4): RED})
    return [
        ("first view", None,
         board.board_shows(designed, board.ALL_TEXTS, board.check_gaps, board.check_cell_edges,
                           lambda img: board.check_counter_shows_digit(img, board.DONE),
                           board.shows(board.ERRORS, zero[0], "0"))),
        # Two clicks solve pair 1: both cells emptied, their colours swapped, "выполнено" 1.
        ("right answer", lambda app: (app.click(*kvarn_x.cell_label_point(0, 0)),
                                      app.click(*kvarn_x.cell_bare_point(3, 3))),
         board.board_shows(solved, texts, board.check_gaps, board.moved_from(board.DONE, zero[0], "0"),
                           lambda img: board.check_counter_shows_digit(img, board.DONE),
                           board.shows(board.ERRORS, zero[0], "0"))),
        # Another result under the same selection: red, and "ошибки" 1 (drawn as "выполнено" draws its 1).
        ("wrong answer", lambda app: app.click(*kvarn_x.cell_label_point(4, 4)),
         board.board_shows(wrong, texts, lambda img: board.counter_shows(
             img, board.ERRORS, kvarn_x.counter_image(img, kvarn_x.PANEL_DONE), "what \"выполнено\" does"),
             board.moved_from(board.ERRORS, zero[0], "0"))),
        ("help open", lambda app: app.click_rect(kvarn_x.BUTTON_HELP),
         lambda img: board.combine(board.check_help_open(img),
                                   kvarn_x.check_cells(img, {(4, 4): RED, (0, 4): kvarn_x.WHITE}))),
        ("help closed", lambda app: app.click_rect(kvarn_x.BUTTON_HELP_CLOSE),
         board.board_shows(wrong, texts)),
        ("task 2", lambda app: app.click_rect(kvarn_x.BUTTON_TASK[2]),
         board.board_shows(designed, board.ALL_TEXTS, board.shows(board.DONE, zero[0], "0"),
                           board.shows(board.ERRORS, zero[0], "0"),
                           lambda img: None if img.region(*kvarn_x.inner(kvarn_x.PANEL_CAPTION, 0)) != caption_task1[0]
                           else "the panel caption is still task 1's")),
    ]


def recoloured(img, colours):
    """A copy of a picture with each pixel of a colour in colours painted in the colour it maps to."""
    if not colours:
        return img
    rgb = bytearray(img.rgb)
    for old, new in colours.items():
        old, new = bytes(old), bytes(new)
        i = img.rgb.find(old)
        while i >= 0:
            if i % 3 == 0:
                rgb[i:i + 3] = new
            i = img.rgb.find(old, i + 1)
    return kvarn_x.Image(img.width, img.height, bytes(rgb))


# The Linux build's frame of a box, in Windows 10's colour: under Wine the visual style draws the frames there.
LINUX_FRAME = (220, 220, 220)
# The push buttons, which the visual style draws whole.
BUTTONS = [kvarn_x.BUTTON_HELP, kvarn_x.BUTTON_EXIT, kvarn_x.BUTTON_HELP_CLOSE, *kvarn_x.BUTTON_TASK.values()]
# How far from the Linux build's frame line the style's frame may lie: its two-pixel or rounded corners.
FRAME_REACH = 2


def near_frame(img, x, y):
    """Whether a pixel lies within FRAME_REACH of a box's frame in the Linux build's picture."""
    for yy in range(max(0, y - FRAME_REACH), min(img.height, y + FRAME_REACH + 1)):
        for xx in range(max(0, x - FRAME_REACH), min(img.width, x + FRAME_REACH + 1)):
            if img.pixel(xx, yy) == LINUX_FRAME:
                return True
    return False


def in_button(x, y):
    return any(bx <= x < bx + w and by <= y < by + h for bx, by, w, h in BUTTONS)


def away_from_text(shot, other):
    """The positions where two pictures differ away from any text in either and from the frames and buttons,
    which the desktop's visual style draws on Windows (other: the Linux build's picture), and how many differ
    at all."""
    differ = wine_x.differences(shot, other)
    away = [p for p in differ
            if not wine_x.near_text(shot, *p, TEXT_REACH) and not wine_x.near_text(other, *p, TEXT_REACH)
            and not in_button(*p) and not near_frame(other, *p)]
    return away, len(differ)


def play(app, first, colours=None, against=None):
    """Plays the game on a started program; returns {state: screenshot}. colours: {designed colour: shown}
    of the build. With against ({state: screenshot} of the Linux build, its design colours painted over as
    colours says), each state is waited for until its picture also differs from that only at text, frames and
    buttons."""
    zero = [kvarn_x.counter_image(first, kvarn_x.PANEL_DONE)]
    caption_task1 = [first.region(*kvarn_x.inner(kvarn_x.PANEL_CAPTION, 0))]
    shots = {}
    for name, action, check in game(zero, caption_task1, colours or {}):
        if action:
            action(app)

        def full_check(img, check=check, name=name):
            problem = check(img)
            if problem or against is None:
                return problem
            away, _ = away_from_text(img, against[name])
            return ("differs from the Linux build's picture away from any text, frame or button at %s" % away[:8]) if away else None

        shots[name] = app.wait_view(full_check, "%s, %s" % (os.path.basename(app.path), name))
    return shots


class WineProgramChecks:
    def wine_app(self, label):
        """The edition's program started under Wine in a prefix of this case's own; (app, first view,
        prefix)."""
        prefix = wine_x.private_prefix(self)
        name = "%s-%s-%s" % (self.edition.key, self._testMethodName, label)
        app = wine_x.WineApp(self.edition, self.artifacts(), name, programs()[self.edition.key], prefix)
        self.addCleanup(app.stop)
        return app, app.wait_shown(), prefix

    def test_window(self):
        # The caption exactly, the frame at its place with a 1037 x 573 client area, as Windows says, and the
        # X window that shows that client area at the same place and size.
        app, _, prefix = self.wine_app("window")
        x_title = kvarn_x.prop_text(app.window, "_NET_WM_NAME")
        self.assertEqual(x_title, '_NET_WM_NAME(UTF8_STRING) = "%s"' % self.edition.title)
        info = kvarn_x.wait_until(lambda: wine_x.window_info(self.edition.title, prefix), kvarn_x.STEP_TIMEOUT,
                                  "Windows to know the window by its caption")
        frame = wine_x.numbers(info["frame"])
        client = wine_x.numbers(info["client"])
        self.assertEqual(client[2:], kvarn_x.CLIENT_SIZE, "the client area's size, as Windows says")
        # The frame at its place: its top at 60, its left edge at 130 as the toolkit reckons a frame on
        # Windows 10, which leaves out the borders Windows draws invisibly at its sides. The toolkit allows 4 px
        # for them; Wine's dialog frame is 3 px wide and visible, so Windows' rectangle starts 4 px left of 130
        # and the client area 1 px left of where a 4 px border would put it.
        side = (frame[2] - client[2]) // 2
        self.assertEqual(frame[1], FRAME_POS[1], "the frame's top, as Windows says: %s" % (info,))
        self.assertTrue(0 <= FRAME_POS[0] - frame[0] <= side + 1, "the frame's left edge, as Windows says: %s"
                        % (info,))
        self.assertEqual((client[0] - frame[0], frame[0] + frame[2] - client[0] - client[2]), (side, side),
                         "the client area in the middle of the frame: %s" % (info,))
        x, y, w, h, _ = kvarn_x.window_geometry(app.window)
        self.assertEqual((x, y, w, h), client, "the X window shows the client area where Windows has it")
        # A fixed dialog frame in front of other windows, without minimise or maximise box.
        self.assertEqual((info["minimize"], info["maximize"], info["sizable"], info["topmost"]),
                         ("0", "0", "0", "1"), "window styles: %s" % (info,))

    def test_ui_automation(self):
        # Windows' UI Automation reaches the toolkit's bridge: the window's name is the title as the programs
        # hand it to a screen reader, without the punctuation it would speak. Wine 8 goes no further: it finds
        # no element below the window (UiaNavigate gives none, UiaNodeFromPoint is not implemented), so the
        # cells' names cannot be read here; the count is printed so that a later Wine that finds them shows.
        app, _, prefix = self.wine_app("uia")
        code, out = wine_x.wine(wine_x.env_path("KVARN_WININFO"), "--uia", self.edition.title, prefix=prefix)
        info = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        self.assertEqual(info.get("name"), SPOKEN_TITLES[self.edition.key])
        print("UI Automation finds %s elements below the window" % info.get("children"))

    def test_game_against_linux(self):
        # The same game on the Linux build and under Wine: each state as designed in both, and the pictures
        # differing only at text, frames and buttons.
        linux = kvarn_x.App(self.edition, self.artifacts(), "%s-linux" % self.edition.key)
        self.addCleanup(linux.stop)
        linux_shots = play(linux, linux.wait_shown())
        linux.stop()

        app, first, prefix = self.wine_app("game")
        # The system colours are Windows' own, here Wine's: the Linux pictures with the design's values of
        # them painted over in the prefix's are what the Wine pictures must show, but for the text.
        colours = wine_x.system_colours(prefix)
        expected = {name: recoloured(shot, colours) for name, shot in linux_shots.items()}
        wine_shots = play(app, first, colours, against=expected)
        print("system colours under Wine: %s" % ", ".join("%s for %s" % (new, old) for old, new in colours.items()))

        report = []
        for name, shot in wine_shots.items():
            other = expected[name]
            _, differ = away_from_text(shot, other)
            label = name.replace(" ", "-")
            app.save(shot, "wine-" + label)
            app.save(linux_shots[name], "linux-" + label)
            wine_x.save_difference(shot, other, os.path.join(self.artifacts(), "%s-%s-differences.png"
                                                             % (self.edition.key, label)))
            report.append("%s %d pixels (%.1f%%)" % (name, differ, 100.0 * differ / (shot.width * shot.height)))
        print("differing from the Linux build, all at text, frames and buttons: " + "; ".join(report))

        # "выход" ends the program with exit code 0.
        app.click_rect(kvarn_x.BUTTON_EXIT)
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    missing = [k for k, v in programs().items() if not v]
    if missing:
        sys.exit("KVARN_ADD_EXE and KVARN_SUB_EXE must name the Windows programs")
    kvarn_x.main(WineProgramChecks)
