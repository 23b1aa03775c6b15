# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader finds in the real programs, read through Qt's AT-SPI bridge with pyatspi.

Runs on a private X display with a window manager and a private session bus, and starts the accessibility
bus on that session bus itself:

    scripts/with-x dbus-run-session -- /usr/bin/python3 tests/a11y/test_atspi.py

The programs are the paths in the environment variables KVARN_ADD and KVARN_SUB; they are started with Qt's
bridge forced on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) and clicked through kvarn_x.App, as a pupil would click
them. Their output lands in $KVARN_E2E_ARTIFACTS.
Exits 77 (skipped) when a tool it needs is missing. Waits by polling against deadlines, never by fixed sleeps.
"""

import os
import shutil
import sys
import unittest
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import kvarn_x  # noqa: E402

from kvarn_x import START_TIMEOUT, STEP_TIMEOUT  # noqa: E402

SKIP = 77

HELP_TEXT = (
    "     При выполнении работы следует нажать на фигуру с выражением задания "
    "и затем на фигуру с ответом. \r\n"
    "     При верном решении прямоугольники поменяются местами. "
)

# Task 1 by board position, written out by hand: the text as the window first shows it in each edition.
EXPRESSION, RESULT = "выражение", "результат"
TASK1 = [
    ((0, 0), EXPRESSION, "4,7 + 5,8", "5,8 - 4,7"),
    ((0, 1), EXPRESSION, "16 + 4,2", "16,3 - 4,2"),
    ((0, 2), EXPRESSION, "5,4 + 13,691", "13,4 - 8,3"),
    ((1, 0), EXPRESSION, "6,9 + 3,45", "6,9 - 3,4"),
    ((1, 1), EXPRESSION, "0,823 + 0, 729", "0,8 - 0,6"),
    ((2, 0), EXPRESSION, "38,246 +56,254", "58,2 - 26,1"),
    ((2, 4), RESULT, "19,091", "5,1"),
    ((3, 3), RESULT, "10,5", "1,1"),
    ((3, 4), RESULT, "1,552", "0,2"),
    ((4, 2), RESULT, "94,5", "32,1"),
    ((4, 3), RESULT, "10,35", "3,5"),
    ((4, 4), RESULT, "20,2", "12,1"),
]
# "?" by the heading of its box: espeak-ng says nothing for a lone "?".
BUTTONS = ["справка", "задание 1", "задание 2", "задание 3", "выход"]
# The window's title as a reader is handed it: the brackets it would speak («левая круглая») a pause.
SPOKEN_TITLE = {"add": "КВАРНИКИ, Сложение десятичных дробей", "sub": "КВАРНИКИ, Вычитание десятичных дробей"}
HELP_BUTTON = kvarn_x.centre(kvarn_x.BUTTON_HELP)

pyatspi = None
Atspi = None
GLib = None


def review_item(text):
    """A cell's name: its spoken form as one item of Orca's flat review, which splits at whitespace (U+200B
    between the words, which speech-dispatcher hands on as a space), and a comma after it, a pause between
    cells."""
    return "\u200b".join(kvarn_x.spoken_form(text).split()) + ","


def wait_for(condition, what, timeout=STEP_TIMEOUT):
    """Waits until condition() is true, delivering the accessibility events that arrive meanwhile."""
    return kvarn_x.wait_until(lambda: pump() or condition(), timeout, what)


def pump():
    """Delivers the accessibility events that have arrived."""
    if GLib is None:
        return
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def fresh(acc):
    acc.clear_cache()
    return acc


def states(acc):
    return fresh(acc).getState()


def showing(acc):
    state = states(acc)
    return state.contains(pyatspi.STATE_SHOWING) and state.contains(pyatspi.STATE_VISIBLE)


def walk(acc):
    yield acc
    for child in acc:
        if child is not None:
            yield from walk(child)


def count_of(acc):
    """A counter's count, read as its text: a counter offers no value."""
    return int(Atspi.Text.get_text(fresh(acc), 0, -1))


class Events:
    """Every AT-SPI event of the kinds the tests look for, as it arrives."""

    KINDS = (
        "object:property-change:accessible-name",
        "object:property-change:accessible-description",
        "object:text-changed:insert",
        "object:state-changed:showing",
    )

    def __init__(self):
        self.seen = []
        pyatspi.Registry.registerEventListener(self._record, *self.KINDS)

    def _record(self, event):
        self.seen.append((event.type, event.source, event.detail1))

    def clear(self):
        pump()
        self.seen.clear()

    def has(self, kind, source, detail1=None):
        return any(
            k == kind and s == source and (detail1 is None or d == detail1) for k, s, d in self.seen
        )


EVENTS = None


class Program:
    """The accessible side of a program started by kvarn_x.App, whose window is shown."""

    def __init__(self, app):
        self.app = app
        self.name = os.path.basename(app.path)
        self.accessible = wait_for(self._find_app, self.name + " on the accessibility bus", START_TIMEOUT)
        self.frame = wait_for(self._find_frame, "the window in the tree", START_TIMEOUT)
        self.board = wait_for(self._find_board, "the shown board", START_TIMEOUT)
        # The window is active and ready for clicks once the first cell holds the focus.
        wait_for(lambda: states(self.board[0]).contains(pyatspi.STATE_FOCUSED),
                 "the focus on the first cell", START_TIMEOUT)

    def _find_app(self):
        self.app.check_alive()
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == self.name and app.childCount > 0:
                return app
        return None

    def _find_frame(self):
        for child in fresh(self.accessible):
            if child is not None and child.getRole() == pyatspi.ROLE_FRAME:
                return child
        return None

    def _find_board(self):
        for child in fresh(self.frame):
            if child.getRole() == pyatspi.ROLE_PANEL and showing(child) and child.childCount == len(TASK1):
                return child
        return None

    def cell(self, row, col):
        for index, (place, _, _, _) in enumerate(TASK1):
            if place == (row, col):
                return self.board[index]
        raise KeyError((row, col))

    def counter(self, heading):
        # The heading is a label of that name too; only the counter has a text.
        for acc in walk(self.frame):
            if acc.name == heading and "Text" in pyatspi.listInterfaces(acc):
                return acc
        raise AssertionError("no counter headed " + heading)

    def help_text(self):
        # The help box lies right in the window; its never-shown copy lies inside a task panel.
        for box in fresh(self.frame):
            for child in fresh(box):
                if child.getRole() == pyatspi.ROLE_LABEL and child.name == HELP_TEXT:
                    return child
        raise AssertionError("no help text in the help box")

    def shown_help_text(self):
        try:
            found = self.help_text()
        except AssertionError:
            return None
        return found if showing(found) else None

    def click(self, x, y):
        self.app.click(x, y)

    def click_cell(self, row, col):
        # The bare box above the cell's text: a click there is a click on the cell.
        self.click(*kvarn_x.cell_fill_point(row, col))


class TreeTest(kvarn_x.AppCase):
    edition_text = None  # index into a TASK1 row: 2 addition, 3 subtraction

    def setUp(self):
        if not os.environ.get(self.edition.env):
            self.skipTest(self.edition.env + " does not name a program")
        self.program = Program(self.launch()[0])

    def check_board(self):
        for index, (place, kind, add_text, sub_text) in enumerate(TASK1):
            cell = fresh(self.program.board[index])
            with self.subTest(cell=place):
                self.assertEqual(cell.getRole(), pyatspi.ROLE_PUSH_BUTTON)
                shown = add_text if self.edition_text == 2 else sub_text
                self.assertEqual(cell.name, review_item(shown))
                self.assertEqual(cell.description, kind)
                self.assertTrue(showing(cell))
                self.assertEqual(cell.childCount, 0)

    def check_side_panel(self):
        for heading in ("выполнено", "ошибки"):
            counter = self.program.counter(heading)
            with self.subTest(counter=heading):
                self.assertEqual(count_of(counter), 0)
                self.assertTrue(showing(counter))
                # Read-only: nothing offered that would set the count, such as a value or its
                # Increase and Decrease actions.
                self.assertEqual(fresh(counter).getRole(), pyatspi.ROLE_LABEL)
                interfaces = pyatspi.listInterfaces(counter)
                self.assertNotIn("Value", interfaces)
                self.assertNotIn("EditableText", interfaces)
                if "Action" in interfaces:
                    self.assertEqual(Atspi.Action.get_n_actions(counter), 0)
                self.assertTrue(states(counter).contains(pyatspi.STATE_READ_ONLY))
        names = {acc.name for acc in walk(self.program.frame) if acc.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        for caption in BUTTONS:
            self.assertIn(caption, names)
        help_text = self.program.help_text()
        self.assertFalse(showing(help_text))


class AdditionTest(TreeTest):
    edition = kvarn_x.ADD
    edition_text = 2

    def test_board_cells_tell_text_and_kind(self):
        # The shown board offers its twelve cells with their texts and kinds, and no blank cell.
        self.assertEqual(fresh(self.program.frame).name, SPOKEN_TITLE[self.edition.key])
        self.assertEqual(self.program.board.childCount, len(TASK1))
        self.check_board()

    def test_side_panel_and_closed_help(self):
        # Counters start at 0 under their headings, buttons carry their captions, the closed help is hidden.
        self.check_side_panel()

    def test_answers_are_reported_and_announced(self):
        # Right pair: both cells solved, "выполнено" 1; wrong answer: "ошибка", "ошибки" 1; each an event.
        program = self.program
        expression, answer, other = program.cell(0, 0), program.cell(3, 3), program.cell(4, 4)
        done, errors = program.counter("выполнено"), program.counter("ошибки")
        EVENTS.clear()
        program.click_cell(0, 0)
        program.click_cell(3, 3)
        wait_for(lambda: count_of(done) == 1, "выполнено to count 1")
        self.assertEqual((fresh(expression).name, expression.description), ("", "выражение, решено"))
        self.assertEqual((fresh(answer).name, answer.description), ("", "результат, решено"))
        self.assertEqual((fresh(other).name, other.description), (review_item("20,2"), "результат"))
        self.assertEqual(count_of(errors), 0)
        wait_for(lambda: EVENTS.has("object:text-changed:insert", done), "the count's event")
        wait_for(lambda: EVENTS.has("object:property-change:accessible-description", answer),
                 "the solved cell's event")
        wait_for(lambda: EVENTS.has("object:property-change:accessible-name", expression),
                 "the emptied cell's event")

        EVENTS.clear()
        program.click_cell(4, 4)
        wait_for(lambda: count_of(errors) == 1, "ошибки to count 1")
        self.assertEqual((fresh(other).name, other.description),
                         (review_item("20,2, ошибка"), "результат, ошибка"))
        self.assertEqual(count_of(done), 1)
        wait_for(lambda: EVENTS.has("object:text-changed:insert", errors), "the count's event")
        wait_for(lambda: EVENTS.has("object:property-change:accessible-description", other),
                 "the wrong cell's event")
        self.assertFalse(EVENTS.has("object:text-changed:insert", done))

    def test_help_text_shows_when_the_help_box_opens(self):
        # Opening the help box shows its text, with an event, and the cells under it stop showing. What comes
        # into sight is made anew, so that a reader's cache holds nothing of it from while it was hidden.
        program = self.program
        hidden = program.help_text()
        covered, beside = program.cell(1, 0), program.cell(3, 3)
        EVENTS.clear()
        program.click(*HELP_BUTTON)
        help_text = wait_for(program.shown_help_text, "the help text to show")
        self.assertNotEqual(help_text, hidden)
        self.assertEqual(fresh(help_text).name, HELP_TEXT)
        wait_for(lambda: EVENTS.has("object:state-changed:showing", help_text, 1), "the help text's event")
        self.assertFalse(showing(covered))
        wait_for(lambda: EVENTS.has("object:state-changed:showing", covered, 0), "the covered cell's event")
        self.assertTrue(showing(beside))


class SubtractionTest(TreeTest):
    edition = kvarn_x.SUB
    edition_text = 3

    def test_board_and_side_panel(self):
        # The subtraction window shows its own texts of task 1 from the start, with the same kinds and panel.
        self.assertEqual(fresh(self.program.frame).name, SPOKEN_TITLE[self.edition.key])
        self.check_board()
        self.check_side_panel()


def main():
    global pyatspi, Atspi, GLib, EVENTS
    for tool in ("xdotool", "dbus-send"):
        if shutil.which(tool) is None:
            print(tool + " is missing", file=sys.stderr)
            return SKIP
    if not os.access(kvarn_x.AT_SPI_BUS_LAUNCHER, os.X_OK):
        print(kvarn_x.AT_SPI_BUS_LAUNCHER + " is missing", file=sys.stderr)
        return SKIP
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("needs an X display and a session bus: scripts/with-x dbus-run-session -- ...", file=sys.stderr)
        return 2
    launcher = kvarn_x.start_accessibility_bus()
    try:
        try:
            import gi

            gi.require_version("Atspi", "2.0")
            from gi.repository import Atspi as atspi_gi
            from gi.repository import GLib as glib
            import pyatspi as atspi
        except (ImportError, ValueError) as error:
            print("pyatspi is missing: " + str(error), file=sys.stderr)
            return SKIP
        pyatspi, Atspi, GLib = atspi, atspi_gi, glib
        # The programs kvarn_x.App starts take the bridge from this environment.
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        os.environ.pop("QT_ACCESSIBILITY", None)
        # pyatspi's own calls of libatspi's renamed functions, nothing this test could change.
        warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
        # Listening before any program starts, so that each one knows from its start what to send.
        EVENTS = Events()
        result = unittest.main(exit=False, verbosity=2).result
        return 0 if result.wasSuccessful() else 1
    finally:
        kvarn_x.stop_process(launcher)


if __name__ == "__main__":
    sys.exit(main())
