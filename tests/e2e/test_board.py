# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end checks of the board and the side panel: the first view's colours, right and wrong answers,
the counters, switching tasks, the help box and the keyboard. Run through scripts/with-x; programs from
KVARN_ADD and KVARN_SUB.

    scripts/with-x /usr/bin/python3 tests/e2e/test_board.py [add] [sub]

The counters are read by comparing pictures: the first view's "0", and the "1" that a counter shows
after the first answer it counts (both counters are alike, so "1" looks the same in either).
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import kvarn_x  # noqa: E402
from kvarn_x import BLANK, BTN_FACE, INACTIVE_CAPTION, RED, WHITE, role  # noqa: E402

ALL_TEXTS = {cell: role(*cell) != BLANK for cell in kvarn_x.CELLS}
DONE = ("выполнено", kvarn_x.PANEL_DONE)
ERRORS = ("ошибки", kvarn_x.PANEL_ERRORS)


def gap_points():
    """Points between the cells and around the board, all of which show the window's white."""
    pts = []
    for r in range(5):
        y0 = 52 + 102 * r
        for c in range(4):  # the 4 px between columns c and c + 1
            x = 16 + 164 * c + 160
            pts += [(x + dx, y0 + dy) for dx in range(4) for dy in (5, 50, 95)]
    for r in range(4):  # the 2 px between rows r and r + 1
        y = 52 + 102 * r + 100
        for c in range(5):
            x0 = 16 + 164 * c
            pts += [(x0 + dx, y + dy) for dx in (5, 80, 155) for dy in range(2)]
    pts += [(4, y) for y in range(40, 560, 40)]  # left of the task panel
    pts += [(843, y) for y in range(60, 560, 40)]  # between the task panel and the side panel
    return pts


def check_gaps(img):
    wrong = [(p, img.pixel(*p)) for p in gap_points() if img.pixel(*p) != WHITE]
    return "not white between the cells: %s" % wrong[:6] if wrong else None


def check_cell_edges(img):
    """Each cell shows a frame along its designed rectangle, with the white gap just outside it."""
    problems = []
    for r, c in kvarn_x.CELLS:
        x0, y0, x1, y1 = kvarn_x.cell_rect(r, c)
        xm, ym = (x0 + x1) // 2, (y0 + y1) // 2
        edges = {
            "left": ([(x0 + d, ym) for d in range(3)], (x0 - 1, ym)),
            "right": ([(x1 - d, ym) for d in range(3)], (x1 + 1, ym)),
            "top": ([(xm, y0 + d) for d in range(3)], (xm, y0 - 1)),
            "bottom": ([(xm, y1 - d) for d in range(3)], (xm, y1 + 1)),
        }
        fill = kvarn_x.cell_fill(img, r, c)[0]
        for name, (inside, outside) in edges.items():
            if img.pixel(*outside) != WHITE or all(img.pixel(*p) == fill for p in inside):
                problems.append("(%d,%d) %s" % (r, c, name))
    return "no frame at the designed edge of cells %s" % problems[:8] if problems else None


def check_counter_shows_digit(img, counter):
    name, rect = counter
    x0, y0, x1, y1 = kvarn_x.inner(rect, 3)
    white = img.count(x0, y0, x1, y1, lambda p: p == WHITE)
    dark = img.count(x0, y0, x1, y1, kvarn_x.is_dark)
    total = (x1 - x0 + 1) * (y1 - y0 + 1)
    if white < 0.7 * total:
        return "counter \"%s\" is not white inside (%d of %d pixels white)" % (name, white, total)
    if dark == 0:
        return "counter \"%s\" shows no text" % name
    return None


def counter_shows(img, counter, picture, what):
    """None when the counter shows the picture (of what, say "0"); else a complaint."""
    name, rect = counter
    if kvarn_x.counter_image(img, rect) == picture:
        return None
    return "counter \"%s\" does not show %s" % (name, what)


def counter_moved_from(img, counter, picture, what):
    """None when the counter no longer shows the picture (of what); else a complaint."""
    name, rect = counter
    return None if kvarn_x.counter_image(img, rect) != picture else "counter \"%s\" still shows %s" % (name, what)


# Parts of the cells under the help box that lie clear of its texts and its button.
HELP_COVERED = (
    [(x, y) for x in range(110, 171, 10) for y in range(188, 207, 3)]  # cell (1,0), right of the title
    + [(x, y) for x in range(190, 330, 10) for y in range(188, 207, 3)]  # cell (1,1)
    + [(x, y) for x in range(30, 330, 15) for y in range(332, 352, 4)]  # (2,0), (3,0), (3,1) below the text
)


def check_help_open(img):
    """None when the help box hides the cells beneath it."""
    shown = [(p, img.pixel(*p)) for p in HELP_COVERED if img.pixel(*p) != WHITE]
    return "help box not open: covered cells still show at %s" % shown[:4] if shown else None


def changed(base, updates):
    """A copy of a cell table with some cells changed."""
    out = dict(base)
    out.update(updates)
    return out


def combine(*problems):
    found = [p for p in problems if p]
    return "; ".join(found) or None


def shows(counter, picture, what):
    return lambda img: counter_shows(img, counter, picture, what)


def moved_from(counter, picture, what):
    return lambda img: counter_moved_from(img, counter, picture, what)


def board_shows(fills, texts, *checks):
    """A check of the cells' fills and (where given) texts, and of whatever else checks(img) complain about."""
    return lambda img: combine(kvarn_x.check_cells(img, fills, texts), *(check(img) for check in checks))


# Task 1's pair 1 solved: "4,7 + 5,8" (or "5,8 - 4,7") at (0,0) and its result at (3,3).
SOLVED_PAIR_1 = {(0, 0): INACTIVE_CAPTION, (3, 3): BTN_FACE}
EMPTIED_PAIR_1 = {(0, 0): False, (3, 3): False}


class BoardChecks:
    def first_view(self):
        """Starts the program; returns it, its first view and the picture of a counter showing "0"."""
        app, first = self.launch()
        return app, first, kvarn_x.counter_image(first, kvarn_x.PANEL_DONE)

    def test_first_view(self):
        # The first view is task 1 as designed: cell colours, frames, gaps, texts and both counters alike.
        app, _ = self.launch()

        def check(img):
            return combine(
                kvarn_x.check_cells(img, kvarn_x.designed_fills(), ALL_TEXTS),
                check_gaps(img),
                check_cell_edges(img),
                check_counter_shows_digit(img, DONE),
                check_counter_shows_digit(img, ERRORS),
                counter_shows(img, ERRORS, kvarn_x.counter_image(img, kvarn_x.PANEL_DONE),
                              "what \"выполнено\" does"),
            )

        app.wait_view(check, "first view")

    def test_right_then_wrong_answer(self):
        # A right answer empties and swaps the pair and counts; the selection stays, so the next is wrong.
        app, first, zero = self.first_view()
        app.click(*kvarn_x.cell_label_point(0, 0))  # the label of the expression
        # Clicks on a blank cell and on a counter select nothing.
        app.click(*kvarn_x.cell_bare_point(2, 2))
        app.click_rect(kvarn_x.PANEL_DONE)
        app.click(*kvarn_x.cell_bare_point(3, 3))  # its result, the bare part of the cell

        solved = changed(kvarn_x.designed_fills(), SOLVED_PAIR_1)
        texts = changed(ALL_TEXTS, EMPTIED_PAIR_1)

        after_right = app.wait_view(board_shows(solved, texts, moved_from(DONE, zero, "0"),
                                                lambda img: check_counter_shows_digit(img, DONE),
                                                shows(ERRORS, zero, "0")),
                                    "after the right answer")
        one = kvarn_x.counter_image(after_right, kvarn_x.PANEL_DONE)

        app.click(*kvarn_x.cell_label_point(4, 4))  # another result while pair 1 stays selected
        wrong = changed(solved, {(4, 4): RED})

        app.wait_view(board_shows(wrong, texts, shows(DONE, one, "1 any more"),
                                  shows(ERRORS, one, "1 as \"выполнено\" does")),
                      "after the wrong answer")

    def test_solved_pair_clicked_again(self):
        # A solved pair takes no further part: its answer clicked again, alone or under another selection,
        # changes nothing on screen and counts nothing. A later click that does show is the mark that the
        # clicks before it have been handled.
        app, first, zero = self.first_view()
        app.click(*kvarn_x.cell_label_point(0, 0))
        app.click(*kvarn_x.cell_bare_point(3, 3))
        solved = changed(kvarn_x.designed_fills(), SOLVED_PAIR_1)
        texts = changed(ALL_TEXTS, EMPTIED_PAIR_1)
        after = app.wait_view(board_shows(solved, texts, moved_from(DONE, zero, "0")), "after the right answer")
        one = kvarn_x.counter_image(after, kvarn_x.PANEL_DONE)

        # A blank cell between, so that the same answer again is a click of its own, not a double-click.
        app.click(*kvarn_x.cell_bare_point(2, 2))
        app.click(*kvarn_x.cell_bare_point(3, 3))  # the same answer again, pair 1 still selected
        app.click(*kvarn_x.cell_label_point(4, 4))  # the mark: another result, wrong
        marked = changed(solved, {(4, 4): RED})

        app.wait_view(board_shows(marked, texts, shows(DONE, one, "1 any more"), shows(ERRORS, one, "1")),
                      "after the solved answer clicked again")

        app.click(*kvarn_x.cell_bare_point(0, 1))  # pair 2
        app.click(*kvarn_x.cell_bare_point(3, 3))  # pair 1's solved answer under it
        app.click(*kvarn_x.cell_bare_point(4, 4))  # the mark: pair 2's own result
        both = changed(solved, {(0, 1): INACTIVE_CAPTION, (4, 4): BTN_FACE})

        app.wait_view(board_shows(both, changed(texts, {(0, 1): False, (4, 4): False}),
                                  moved_from(DONE, one, "1"), shows(ERRORS, one, "1 any more")),
                      "after the solved answer clicked under another selection")

    def test_answer_before_selection(self):
        # An answer clicked before any expression is wrong (red, text kept); matched later, it is solved.
        app, first, zero = self.first_view()
        app.click(*kvarn_x.cell_bare_point(3, 3))
        red = changed(kvarn_x.designed_fills(), {(3, 3): RED})

        after = app.wait_view(board_shows(red, ALL_TEXTS, moved_from(ERRORS, zero, "0"), shows(DONE, zero, "0")),
                              "after an answer without selection")
        one = kvarn_x.counter_image(after, kvarn_x.PANEL_ERRORS)

        app.click(*kvarn_x.cell_bare_point(0, 0))
        app.click(*kvarn_x.cell_label_point(3, 3))
        solved = changed(kvarn_x.designed_fills(), SOLVED_PAIR_1)

        app.wait_view(board_shows(solved, changed(ALL_TEXTS, EMPTIED_PAIR_1), shows(DONE, one, "1"),
                                  shows(ERRORS, one, "1")),
                      "after matching the red answer")

    def test_double_click_counts_once(self):
        # A double-click on an answer with the wrong selection is one wrong answer, not two.
        app, first, zero = self.first_view()
        app.click(*kvarn_x.cell_label_point(0, 0))
        app.click(*kvarn_x.cell_bare_point(3, 3))
        after = app.wait_view(lambda img: counter_moved_from(img, DONE, zero, "0"), "after the right answer")
        one = kvarn_x.counter_image(after, kvarn_x.PANEL_DONE)

        app.double_click(*kvarn_x.cell_bare_point(4, 4))
        # Opening the help box afterwards is a mark in the event stream: once it shows, the double-click has
        # been handled completely.
        app.click_rect(kvarn_x.BUTTON_HELP)

        app.wait_view(board_shows({(4, 4): RED}, None, check_help_open, shows(ERRORS, one, "1")),
                      "after a double-click on a wrong answer")

    def test_task_switch(self):
        # A task button shows its own task fresh, no selection carried over; "задание 1" restores task 1.
        app, first, zero = self.first_view()

        def caption(img):
            return img.region(*kvarn_x.inner(kvarn_x.PANEL_CAPTION, 0))

        check_fresh = board_shows(kvarn_x.designed_fills(), ALL_TEXTS, shows(DONE, zero, "0"),
                                  shows(ERRORS, zero, "0"))

        captions = [caption(first)]
        # Play task 1 a little: one pair solved, one answer red.
        app.click(*kvarn_x.cell_label_point(0, 0))
        app.click(*kvarn_x.cell_bare_point(3, 3))
        app.click(*kvarn_x.cell_bare_point(4, 4))
        played = changed(kvarn_x.designed_fills(), changed(SOLVED_PAIR_1, {(4, 4): RED}))
        app.wait_view(lambda img: kvarn_x.check_cells(img, played), "task 1 after two answers")

        for task in (2, 3):
            # Leave a selection behind: pair 2 of the task before.
            app.click(*kvarn_x.cell_bare_point(*kvarn_x.expression_cell(2)))
            app.click_rect(kvarn_x.BUTTON_TASK[task])

            def check_new_task(img):
                known = caption(img) in captions
                return combine(check_fresh(img), "the panel caption is an earlier task's" if known else None)

            shown = app.wait_view(check_new_task, "task %d fresh" % task)
            captions.append(caption(shown))

            # The selection left behind does not count: pair 2's answer of this task is wrong.
            stale_answer = kvarn_x.answer_cell(task, 2)
            app.click(*kvarn_x.cell_bare_point(*stale_answer))
            # (3,3) is task 1's answer to (0,0), but not this task's; its own is elsewhere.
            own_answer = kvarn_x.answer_cell(task, 1)
            app.click(*kvarn_x.cell_bare_point(0, 0))
            app.click(*kvarn_x.cell_bare_point(3, 3))
            app.click(*kvarn_x.cell_bare_point(*own_answer))
            after = changed(kvarn_x.designed_fills(),
                            {stale_answer: RED, (3, 3): RED, (0, 0): INACTIVE_CAPTION, own_answer: BTN_FACE})
            texts = changed(ALL_TEXTS, {(0, 0): False, own_answer: False})

            app.wait_view(board_shows(after, texts, moved_from(DONE, zero, "0")),
                          "task %d after its answers" % task)

        app.click_rect(kvarn_x.BUTTON_TASK[1])

        def check_task1(img):
            own = caption(img) == captions[0]
            return combine(check_fresh(img), None if own else "the panel caption is not task 1's")

        app.wait_view(check_task1, "task 1 restarted")

    def test_help_box(self):
        # "?" opens a box that hides and blocks only the cells beneath; "закрыть" closes it; selection stays.
        app, first, zero = self.first_view()
        app.click(*kvarn_x.cell_label_point(0, 0))  # select pair 1
        app.click_rect(kvarn_x.BUTTON_HELP)

        hx, hy, hw, hh = kvarn_x.HELP_BOX
        # Rows 0 and 4 and column 4 lie outside the box.
        outside = {cell: fill for cell, fill in kvarn_x.designed_fills().items()
                   if cell[0] in (0, 4) or cell[1] == 4}
        outside_texts = {cell: True for cell in outside if role(*cell) != BLANK}
        right_of_box = [(x, y) for x in range(545, 660, 8) for y in (370, 380, 440, 450)]  # in cell (3,3)

        def check_open(img):
            frame_x = [x for x in range(hx + hw - 4, hx + hw) if img.pixel(x, hy + 150) != WHITE]
            colour = kvarn_x.majority(img, right_of_box)[0]
            return combine(
                check_help_open(img),
                kvarn_x.check_cells(img, outside, outside_texts),
                None if colour == INACTIVE_CAPTION else "the uncovered part of (3,3) is %s" % (colour,),
                None if img.count(32, 210, 500, 320, kvarn_x.is_dark) > 200 else "no help text in the box",
                None if frame_x else "no frame at the right edge of the help box (x %d)" % (hx + hw - 1),
                None if img.pixel(hx + hw + 2, 400) == INACTIVE_CAPTION else "the help box is too wide",
            )

        app.wait_view(check_open, "help box open")

        # Covered cell (1,0) (pair 4) cannot be clicked through the box; the uncovered answer (2,4) can.
        app.click(40, 240)
        app.click(*kvarn_x.cell_bare_point(2, 4))
        app.wait_view(lambda img: kvarn_x.check_cells(img, {(2, 4): RED}), "uncovered answer clicked, help open")

        app.click_rect(kvarn_x.BUTTON_HELP_CLOSE)
        closed = changed(kvarn_x.designed_fills(), {(2, 4): RED})
        app.wait_view(lambda img: kvarn_x.check_cells(img, closed, ALL_TEXTS), "help box closed")

        app.click(*kvarn_x.cell_bare_point(3, 3))  # pair 1 is still selected
        solved = changed(closed, SOLVED_PAIR_1)
        texts = changed(ALL_TEXTS, EMPTIED_PAIR_1)
        app.wait_view(lambda img: kvarn_x.check_cells(img, solved, texts), "answer after closing the help box")

    def test_keys_at_start(self):
        # At start no button has the focus (Space and Enter press nothing); the first Tab reaches "?".
        app, first, zero = self.first_view()
        app.activate()
        app.key("space", "Return", "KP_Enter")
        # The clicks come after the keys in the event stream: once they show, the keys have been handled.
        app.click(*kvarn_x.cell_bare_point(0, 0))
        app.click(*kvarn_x.cell_bare_point(3, 3))
        solved = changed(kvarn_x.designed_fills(), SOLVED_PAIR_1)
        app.wait_view(lambda img: kvarn_x.check_cells(img, solved), "keys then a right answer")

        app.activate()
        app.key("Tab", "space")
        app.wait_view(check_help_open, "help box opened by Tab and Space")


if __name__ == "__main__":
    kvarn_x.main(BoardChecks)
