"""What the Orca screen reader speaks for a blind pupil playing the real programs: the window opening, a Tab
cycle, a right and a wrong answer, a task switch and back read in flat review, and the help box.

Runs on a private X display with openbox (scripts/with-x) and sets up the rest itself (orca_session.py):

    scripts/with-x /usr/bin/python3 tests/orca/test_orca.py [add] [sub]

Programs from KVARN_ADD and KVARN_SUB. What Orca spoke is read from its debug log's "SPEECH OUTPUT" lines;
the log and the programs' output land in $KVARN_E2E_ARTIFACTS. Exits 77 (skipped) when a tool is missing or
another Orca runs for this user (Orca would refuse to start). Only one of these may run at a time.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import kvarn_x  # noqa: E402
import orca_session  # noqa: E402

SKIP = 77
SESSION = None

BUTTONS = ["?", "задание 1", "задание 2", "задание 3", "выход", "закрыть"]
TAB_STOPS = 7  # five buttons of the side panel and the two "закрыть"
HELP_TEXT = ("При выполнении работы следует нажать на фигуру с выражением задания и затем на фигуру с ответом. "
             "При верном решении прямоугольники поменяются местами.")

# The first expression of task 1 and task 3 in each edition, as the board shows it.
FIRST_EXPRESSION = {
    "add": {1: "4,7 + 5,8", 3: "14,93 + 4,2"},
    "sub": {1: "5,8 - 4,7", 3: "14,930 - 4,220"},
}


def squeezed(text):
    """Text without its spaces: Orca's flat review spaces some expressions its own way."""
    return "".join(text.split())


def heard(phrases, text):
    return any(squeezed(text) in squeezed(p) for p in phrases)


class OrcaChecks:
    def setUp(self):
        # An Orca of its own for each test, so that nothing one test left in Orca's caches helps another.
        global SESSION
        SESSION = orca_session.OrcaSession(os.path.join(self.artifacts(), "orca-%s-%s" % (
            self.edition.key, self._testMethodName)))
        self.addCleanup(SESSION.close)
        SESSION.wait_spoken(lambda said: said, "Orca's greeting")
        SESSION.settle()
        SESSION.mark()
        self.app, _ = self.launch()
        self.app.activate()
        # The window's first words: its title as it becomes active, then the cell that has the focus.
        said = SESSION.wait_spoken(lambda said: "выражение." in said, "the window and its focused cell")
        self.assertTrue(heard(said, self.edition.title + " frame"), said)
        print("\n  opening: %s" % SESSION.settle(), flush=True)

    def say(self, action, what, check, timeout=20.0):
        """Does action and waits until what Orca says after it passes check; returns what it said."""
        SESSION.mark()
        action()
        SESSION.wait_spoken(check, what, timeout)
        said = SESSION.settle()
        print("  %s: %s" % (what, said), flush=True)
        return said

    def notification(self, text):
        return lambda said: any(p.startswith("notification") and squeezed(text) in squeezed(p) for p in said)

    def tab_cycle(self):
        """One press of Tab for every stop; what Orca said for each."""
        spoken = []
        for _ in range(TAB_STOPS):
            spoken.append(self.say(lambda: self.app.key("Tab"), "Orca to speak the button Tab reached",
                                   lambda said: any("push button" in p for p in said)))
        return spoken

    def review(self, *keys):
        """Flat review: the lines Orca speaks for presses of keys (KP_Home previous, KP_Page_Up next line)."""
        lines = []
        for key in keys:
            SESSION.mark()
            self.app.key(key)
            lines.extend(SESSION.settle(quiet=0.4, timeout=5.0))
        print("  review %s: %s" % (" ".join(keys), lines), flush=True)
        return lines

    def review_window(self):
        """Every line of the window in flat review, wherever review stood: up to the top, then down."""
        return self.review(*(["KP_Home"] * 16 + ["KP_Page_Up"] * 16))

    def click_cell(self, cell):
        self.app.click(*kvarn_x.cell_bare_point(*cell))

    def test_tab_cycle_heard_button_by_button(self):
        # Tab says each button once; with the help box open, its own "закрыть" is heard besides the hidden one.
        for help_open in (False, True):
            if help_open:
                self.say(lambda: self.app.click_rect(kvarn_x.BUTTON_HELP), "the help text",
                         self.notification(HELP_TEXT))
            spoken = self.tab_cycle()
            with self.subTest(help_open=help_open):
                buttons = [p for phrases in spoken for p in phrases if p.endswith("push button.")]
                for caption in BUTTONS:
                    self.assertIn(caption + " push button.", buttons, spoken)
                self.assertEqual(buttons.count("закрыть push button."), 2, spoken)
                self.assertEqual(len(buttons), TAB_STOPS, spoken)

    def test_answers_announced_with_both_counts(self):
        # A right answer and a wrong one are each heard with both counts, and review reads the counts.
        self.say(lambda: self.click_cell(kvarn_x.expression_cell(1)), "the selection",
                 self.notification("выбрано " + FIRST_EXPRESSION[self.edition.key][1]))
        right = self.say(lambda: self.click_cell(kvarn_x.answer_cell(1, 1)), "the right answer",
                         self.notification("верно, выполнено 1, ошибки 0"))
        self.assertEqual(len([p for p in right if p.startswith("notification")]), 1, right)
        self.say(lambda: self.click_cell(kvarn_x.answer_cell(1, 2)), "the wrong answer",
                 self.notification("ошибка, выполнено 1, ошибки 1"))
        # From "?" down the side panel: each heading, then its count on a line of its own.
        self.say(lambda: self.app.key("Tab"), "the first Tab stop", lambda said: "? push button." in said)
        lines = self.review(*["KP_Page_Up"] * 6)
        for heading in ("выполнено", "ошибки"):
            self.assertIn(heading, lines)
        self.assertEqual(lines.count("1"), 2, lines)

    def test_task_switch_and_back_in_flat_review(self):
        # Task 3 and back to task 1 with the keyboard, as a blind pupil does: flat review reads the board
        # shown, not the one before it, and each start is announced with both counts. (With a mouse click
        # Orca takes the new focus silently and keeps reviewing what it had gathered before the click.)
        first = FIRST_EXPRESSION[self.edition.key]
        said = {}
        # Reviewed once before, so that Orca has met the hidden boards too.
        self.assertTrue(heard(self.review_window(), first[1]))
        for task, other, keys in ((3, 1, ["Tab"] * 4), (1, 3, ["shift+Tab"] * 2)):
            for key in keys:
                self.say(lambda: self.app.key(key), "the button Tab reached",
                         lambda said: any("push button" in p for p in said))
            SESSION.mark()
            self.app.key("space")
            announced = self.notification("задание %d, выполнено 0, ошибки 0" % task)
            try:
                # Review once the start has been announced; what was said is checked after the review.
                SESSION.wait_spoken(announced, "task %d's start" % task, timeout=10.0)
            except AssertionError:
                pass
            said[task] = SESSION.settle()
            print("  task %d's start: %s" % (task, said[task]), flush=True)
            lines = self.review_window()
            with self.subTest(task=task):
                self.assertTrue(heard(lines, first[task]), lines)
                self.assertFalse(heard(lines, first[other]), lines)
        for task in (3, 1):
            with self.subTest(task=task):
                self.assertTrue(self.notification("задание %d, выполнено 0, ошибки 0" % task)(said[task]),
                                said[task])

    def test_help_box_reads_its_text(self):
        # Opening the help box speaks the help text, though the focus stays where it was.
        said = self.say(lambda: self.app.click_rect(kvarn_x.BUTTON_HELP), "the help text",
                        self.notification(HELP_TEXT))
        self.assertEqual(len([p for p in said if p.startswith("notification")]), 1, said)


def main():
    missing = orca_session.missing_tools()
    if missing:
        print("missing: %s (run scripts/setup)" % ", ".join(missing))
        sys.exit(SKIP)
    if orca_session.other_orcas():
        print("another Orca runs for this user (pids %s); Orca would refuse to start"
              % orca_session.other_orcas())
        sys.exit(SKIP)
    kvarn_x.main(OrcaChecks)


if __name__ == "__main__":
    main()
