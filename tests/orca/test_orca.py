# SPDX-License-Identifier: GPL-3.0-or-later
"""What the Orca screen reader speaks for a blind pupil playing the real programs: the window opening, a Tab
cycle, a right and a wrong answer, a task switch and back read in flat review, the help box opening and
closing, a selection, numbers heard as numbers down to what the synthesizer receives, one count for one act
of the pupil however Orca delivers it, and flat review brought up to date by its own keys after an answer.

Runs on a private X display with openbox (scripts/with-x) and sets up the rest itself (orca_session.py):

    scripts/with-x /usr/bin/python3 tests/orca/test_orca.py [add] [sub]

Programs from KVARN_ADD and KVARN_SUB. One Orca serves all checks of an edition, each with a fresh program.
What Orca handed on is read from its debug log's "SPEECH OUTPUT" lines, what the synthesizer received from
speech-dispatcher's espeak-ng module log, and every wait is for what is expected to be said or for Orca to
have handled a key, never for a silence. The logs and the programs' output land in $KVARN_E2E_ARTIFACTS.
Exits 77 (skipped) when a tool is missing, or when another Orca runs for this user and no process namespace
can be made for this one (Orca would refuse to start).
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import kvarn_x  # noqa: E402
import orca_session  # noqa: E402
from kvarn_x import spoken_form  # noqa: E402

SKIP = 77

BUTTONS = ["?", "задание 1", "задание 2", "задание 3", "выход", "закрыть"]
TAB_STOPS = 7  # five buttons of the side panel and the two "закрыть"
HELP_TEXT = ("При выполнении работы следует нажать на фигуру с выражением задания и затем на фигуру с ответом. "
             "При верном решении прямоугольники поменяются местами.")

# The first expression of task 1 and task 3 in each edition, as the board shows it.
FIRST_EXPRESSION = {
    "add": {1: "4,7 + 5,8", 3: "14,93 + 4,2"},
    "sub": {1: "5,8 - 4,7", 3: "14,930 - 4,220"},
}
# Task 1's results of pair 1 (the right answer to the first expression) and pair 2.
RESULT = {"add": {1: "10,5", 2: "20,2"}, "sub": {1: "1,1", 2: "12,1"}}

# Two presses on one spot within the double-click interval (400 ms) are one click and a double-click: review
# clicks on one cell stand further apart, as a pupil's do.
DOUBLE_CLICK_GAP = 0.5
REVIEW_CLICKS = 8


def squeezed(text):
    """Text without its spaces (Orca's flat review spaces some texts its own way) and colons (the counts'
    headings had them, and the notifications said them)."""
    return "".join(text.split()).replace(":", "")


def heard(phrases, text):
    return any(squeezed(text) in squeezed(p) for p in phrases)


def phonemes(text):
    """What espeak-ng's Russian voice says for text, as its phoneme mnemonics."""
    return " ".join(kvarn_x.run(["espeak-ng", "-v", "ru", "-q", "-x", text]).split())


class OrcaChecks:
    session = None

    @classmethod
    def setUpClass(cls):
        # One Orca for all checks of an edition; each check has a program of its own.
        artifacts = os.environ.get("KVARN_E2E_ARTIFACTS", "/tmp/kvarn-e2e")
        cls.session = orca_session.OrcaSession(os.path.join(artifacts, "orca-" + cls.edition.key))
        try:
            cls.session.wait_spoken(lambda said: said, "Orca's greeting", kvarn_x.START_TIMEOUT)
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def setUp(self):
        session = self.session
        session.mark()
        self.app, _ = self.launch()
        self.app.activate()
        # The window's first words: its title as it becomes active, then the cell that has the focus. Orca says
        # the title only for the first of the windows, which all look the same to it.
        said = session.wait_spoken(lambda said: "выражение." in said, "the window and its focused cell")
        if not session.windows_opened:
            self.assertTrue(heard(said, self.edition.title + " frame"), said)
        session.windows_opened += 1
        print("\n  opening: %s" % said, flush=True)

    def say(self, action, what, check, timeout=kvarn_x.STEP_TIMEOUT):
        """Does action and waits until what Orca says after it passes check; returns what it said."""
        self.session.mark()
        action()
        said = self.session.wait_spoken(check, what, timeout)
        print("  %s: %s" % (what, said), flush=True)
        return said

    def notification(self, text):
        return lambda said: any(p.startswith("notification") and squeezed(text) in squeezed(p) for p in said)

    @staticmethod
    def notifications(said):
        return [p for p in said if p.startswith("notification")]

    def then_tab(self):
        """Presses Tab and returns all said since the last mark() up to the button it reaches: the program
        reports that focus after everything it did before, so nothing said for earlier acts comes later."""
        self.app.key("Tab")

        def reached(said):
            after_tab = said[said.index("tab"):] if "tab" in said else []
            return any(p.endswith("push button.") for p in after_tab)

        return self.session.wait_spoken(reached, "the button Tab reached")

    def tab_cycle(self):
        """One press of Tab for every stop; what Orca said for each."""
        spoken = []
        for _ in range(TAB_STOPS):
            spoken.append(self.say(lambda: self.app.key("Tab"), "Orca to speak the button Tab reached",
                                   lambda said: any("push button" in p for p in said)))
        return spoken

    def review_key(self, key):
        """One flat review command; what Orca said for it once it has handled the key."""
        session = self.session
        session.mark()
        self.app.key(key)
        name = key.split("+")[-1]
        session.wait(lambda: session.keys_handled(name) >= 1, "Orca to handle " + key)
        return session.spoken()

    def review(self, *keys):
        """Flat review: the lines Orca speaks for presses of keys (KP_Home previous, KP_Page_Up next line)."""
        lines = []
        for key in keys:
            lines.extend(self.review_key(key))
        print("  review %s: %s" % (" ".join(keys), lines), flush=True)
        return lines

    def review_window(self):
        """Every line of the window in flat review: the top line (Orca's Insert+KP_Home), then each next line
        until there is none (the command then says nothing)."""
        lines = self.review_key("Insert+KP_Home")
        for _ in range(40):
            said = self.review_key("KP_Page_Up")
            if not said:
                break
            lines.extend(said)
        print("  review of the window: %s" % lines, flush=True)
        return lines

    def review_to(self, name):
        """Moves flat review onto the item of that accessible name, line by line from the top and then word
        by word; returns the line."""
        line = self.review_key("Insert+KP_Home")
        for _ in range(40):
            if heard(line, name):
                break
            line = self.review_key("KP_Page_Up")
        self.assertTrue(heard(line, name), "no line with %r in flat review" % name)
        first_word = name.split()[0]
        word = line[0].split()[0] if line else ""
        for _ in range(40):
            if word == first_word:
                return line
            said = self.review_key("KP_Right")
            word = said[0] if said else ""
        self.fail("flat review did not reach %r on its line %s" % (name, line))

    def refresh_review(self):
        """What a pupil presses for flat review to show the window as it is now: KP_Subtract leaves it,
        KP_Subtract again enters it anew."""
        self.review_key("KP_Subtract")
        self.review_key("KP_Subtract")

    def click_cell(self, cell):
        self.app.click(*kvarn_x.cell_bare_point(*cell))

    def make_wrong(self):
        """Selects task 1's first expression and answers it wrongly; the red cell's accessible name."""
        self.click_cell(kvarn_x.expression_cell(1))
        self.say(lambda: self.click_cell(kvarn_x.answer_cell(1, 2)), "the wrong answer",
                 self.notification("ошибка, выполнено 0, ошибки 1"))
        return spoken_form(RESULT[self.edition.key][2] + ", ошибка")

    # -- the checks --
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
        # A right answer and a wrong one are each heard once with both counts, and review reads the counts.
        self.click_cell(kvarn_x.expression_cell(1))
        self.session.mark()
        self.click_cell(kvarn_x.answer_cell(1, 1))
        self.session.wait_spoken(self.notification("верно, выполнено 1, ошибки 0"), "the right answer")
        self.click_cell(kvarn_x.answer_cell(1, 2))
        self.session.wait_spoken(self.notification("ошибка, выполнено 1, ошибки 1"), "the wrong answer")
        said = self.then_tab()
        print("  both answers, then Tab: %s" % said, flush=True)
        answers = [p for p in self.notifications(said) if not p.startswith("notification выбрано")]
        self.assertEqual(len(answers), 2, said)
        self.assertTrue(said[-1] == "? push button.", said)
        # From "?" down the side panel: each heading, then its count on a line of its own.
        lines = self.review(*["KP_Page_Up"] * 6)
        for heading in ("выполнено", "ошибки"):
            self.assertIn(heading, lines)
        self.assertEqual(lines.count("1"), 2, lines)

    def test_task_switch_and_back_in_flat_review(self):
        # Task 3 and back to task 1 with the keyboard, as a blind pupil does: flat review reads the board
        # shown, not the one before it, and each start is announced with both counts. (With a mouse click
        # Orca takes the new focus silently and keeps reviewing what it had gathered before the click.)
        first = {task: spoken_form(text) for task, text in FIRST_EXPRESSION[self.edition.key].items()}
        # Reviewed once before, so that Orca has met the hidden boards too.
        self.assertTrue(heard(self.review_window(), first[1]))
        for task, other, keys in ((3, 1, ["Tab"] * 4), (1, 3, ["shift+Tab"] * 2)):
            for key in keys:
                self.say(lambda: self.app.key(key), "the button Tab reached",
                         lambda said: any("push button" in p for p in said))
            self.say(lambda: self.app.key("space"), "task %d's start" % task,
                     self.notification("задание %d, выполнено 0, ошибки 0" % task))
            lines = self.review_window()
            with self.subTest(task=task):
                self.assertTrue(heard(lines, first[task]), lines)
                self.assertFalse(heard(lines, first[other]), lines)

    def test_help_box_reads_its_text(self):
        # Opening the help box speaks the help text once, though the focus stays where it was.
        self.session.mark()
        self.app.click_rect(kvarn_x.BUTTON_HELP)
        self.session.wait_spoken(self.notification(HELP_TEXT), "the help text")
        said = self.then_tab()
        print("  the help text, then Tab: %s" % said, flush=True)
        self.assertEqual(len(self.notifications(said)), 1, said)

    def test_help_closed_is_heard(self):
        # Closing the help box with its "закрыть" says that it closed.
        self.say(lambda: self.app.click_rect(kvarn_x.BUTTON_HELP), "the help text", self.notification(HELP_TEXT))
        self.say(lambda: self.app.click_rect(kvarn_x.BUTTON_HELP_CLOSE), "the help closed",
                 self.notification("справка закрыта"))

    def test_selection_is_heard(self):
        # Clicking an expression says which one is now selected, its numbers as numbers.
        text = FIRST_EXPRESSION[self.edition.key][1]
        self.say(lambda: self.click_cell(kvarn_x.expression_cell(1)), "the selection",
                 self.notification("выбрано " + spoken_form(text)))

    def test_numbers_reach_the_synthesizer_as_numbers(self):
        # Flat review reads an expression and a result as their numbers and signs: Orca hands on words, the
        # synthesizer receives them unchanged, and espeak-ng says the decimals' whole and fractional parts.
        self.session.mark_synthesized()
        lines = self.review_window()
        received = self.session.synthesized()
        # The words of a decimal's whole part and of its denominator, as espeak-ng says them.
        whole_words = [phonemes(word) for word in ("целая", "целых")]
        denominators = [phonemes(word) for word in ("десятая", "десятых", "сотая", "сотых", "тысячная",
                                                     "тысячных")]
        hyphen = phonemes("дефис")
        for text in (FIRST_EXPRESSION[self.edition.key][1], RESULT[self.edition.key][1]):
            words = spoken_form(text)
            with self.subTest(text=text):
                self.assertTrue(heard(lines, words), lines)
                line = next((r for r in received if " %s " % words in " %s " % r), None)
                self.assertIsNotNone(line, "the synthesizer never received %r: %s" % (words, received))
                said = phonemes(words)
                print("  %r: Orca hands on %r, the synthesizer receives %r, espeak-ng says [%s]"
                      % (text, next(p for p in lines if squeezed(words) in squeezed(p)), line, said),
                      flush=True)
                self.assertTrue(any(word in said for word in whole_words), said)
                self.assertTrue(any(word in said for word in denominators), said)
                self.assertNotIn(hyphen, said)
        # Nothing the synthesizer received has a decimal broken in two or a sign read as a hyphen.
        for line in received:
            self.assertIsNone(re.search(r"\d ,\d|\d, \d|дефис", line), line)

    def test_counts_reach_the_synthesizer_without_colons(self):
        # A right answer's counts reach the synthesizer as words and numbers, with no colon read out.
        self.click_cell(kvarn_x.expression_cell(1))
        notice = "верно, выполнено 1, ошибки 0"
        self.session.mark_synthesized()
        said = self.say(lambda: self.click_cell(kvarn_x.answer_cell(1, 1)), "the right answer",
                        self.notification(notice))
        received = self.session.wait_synthesized(
            lambda texts: any(squeezed(notice) in squeezed(t) for t in texts), "the notification's text")
        line = next(t for t in received if squeezed(notice) in squeezed(t))
        print("  %r: Orca hands on %r, the synthesizer receives %r, espeak-ng says [%s]"
              % (notice, self.notifications(said)[0], line, phonemes(line)), flush=True)
        self.assertIn(notice, line)
        self.assertNotIn("двоеточие", line)

    def test_review_clicks_count_once_each(self):
        # Flat review's click (KP_Divide) on a red result, eight times: "ошибки" rises by exactly eight,
        # whether or not Orca follows a click with the cell's Press action.
        name = self.make_wrong()
        counted = time.monotonic()
        self.review_to(name)
        session = self.session
        said_per_click = []
        for click in range(REVIEW_CLICKS):
            # The pointer stays where Orca's last click left it, as it does for the pupil. (Parked elsewhere
            # before each click, it makes Orca's pointer check lose its race more often, and then at-spi's
            # registry may hold Orca's second click for 3 s, past the double-click interval: that click the
            # program cannot tell from a second click of the pupil.)
            time.sleep(max(0.0, counted + DOUBLE_CLICK_GAP - time.monotonic()))
            session.mark()
            self.app.key("KP_Divide")
            said = session.wait_spoken(self.notification("ошибки %d" % (click + 2)), "click %d" % (click + 1))
            counted = time.monotonic()
            session.wait(lambda: session.keys_handled("KP_Divide") >= 1, "Orca to handle KP_Divide")
            said_per_click.append((session.spoken(), session.log()))
        session.mark()
        after = self.then_tab()
        fallbacks = [log.count("Mouse event possible failure") for _, log in said_per_click]
        presses = [log.count("EVENT SYNTHESIZER: press on") for _, log in said_per_click]
        print("  %d review clicks: Orca saw the pointer not move %s times and pressed %s times; then %s"
              % (REVIEW_CLICKS, fallbacks, presses, after), flush=True)
        for click, (said, _) in enumerate(said_per_click):
            with self.subTest(click=click + 1):
                self.assertEqual([squeezed(p) for p in self.notifications(said)],
                                 [squeezed("notification ошибка, выполнено 0, ошибки %d." % (click + 2))], said)
        self.assertEqual(self.notifications(after), [], after)

    def reader_press(self, cell):
        """Runs the Press action of the board cell at cell (row, col) as another assistive technology would,
        finding it by its place on the screen."""
        import pyatspi  # only now: it finds the accessibility bus through this session's bus

        app = kvarn_x.wait_until(lambda: next((a for a in pyatspi.Registry.getDesktop(0)
                                               if a is not None and a.get_process_id() == self.app.proc.pid),
                                              None), kvarn_x.STEP_TIMEOUT, "the program on the bus")
        x0, y0, x1, y1 = kvarn_x.cell_rect(*cell)
        x, y = self.app.origin[0] + (x0 + x1) // 2, self.app.origin[1] + (y0 + y1) // 2

        def there(acc):
            if acc.getRole() != pyatspi.ROLE_PUSH_BUTTON or not acc.getState().contains(pyatspi.STATE_SHOWING):
                return False
            return acc.queryComponent().contains(x, y, pyatspi.DESKTOP_COORDS)

        found = pyatspi.findDescendant(app, there)
        self.assertIsNotNone(found, "no cell at %s" % (cell,))
        action = found.queryAction()
        index = next(i for i in range(action.nActions) if action.getName(i).lower() == "press")
        self.assertTrue(action.doAction(index))

    def test_press_alone_counts(self):
        # Another reader's Press on an expression and then on a wrong result, twice: each is an answer.
        self.reader_press(kvarn_x.expression_cell(1))
        wrong = kvarn_x.answer_cell(1, 2)
        self.say(lambda: self.reader_press(wrong), "the pressed wrong answer", self.notification("ошибки 1"))
        self.say(lambda: self.reader_press(wrong), "the wrong answer pressed again", self.notification("ошибки 2"))

    def test_click_and_press_together_count_once(self):
        # What Orca's review click sends when its pointer check loses the race, made sure of: a mouse click on
        # the red result and at once its Press, eight times. "ошибки" rises by exactly eight.
        self.make_wrong()
        said_per_click, counted = [], time.monotonic()
        for click in range(REVIEW_CLICKS):
            time.sleep(max(0.0, counted + DOUBLE_CLICK_GAP - time.monotonic()))
            self.session.mark()
            self.click_cell(kvarn_x.answer_cell(1, 2))
            self.reader_press(kvarn_x.answer_cell(1, 2))
            said_per_click.append(self.session.wait_spoken(self.notification("ошибки %d" % (click + 2)),
                                                           "click and press %d" % (click + 1)))
            counted = time.monotonic()
        self.session.mark()
        after = self.then_tab()
        print("  %d clicks, each with a press: %s; then %s" % (REVIEW_CLICKS, said_per_click, after), flush=True)
        for click, said in enumerate(said_per_click):
            with self.subTest(click=click + 1):
                self.assertEqual([squeezed(p) for p in self.notifications(said)],
                                 [squeezed("notification ошибка, выполнено 0, ошибки %d." % (click + 2))], said)
        self.assertEqual(self.notifications(after), [], after)

    def test_review_brought_up_to_date_by_its_keys(self):
        # After an answer flat review still has the cells' old texts; leaving it and entering it again
        # (KP_Subtract twice) reads the board as it is: the solved pair is gone, the others are there.
        first = spoken_form(FIRST_EXPRESSION[self.edition.key][1])
        self.review_key("KP_Subtract")
        self.click_cell(kvarn_x.expression_cell(1))
        self.say(lambda: self.click_cell(kvarn_x.answer_cell(1, 1)), "the right answer",
                 self.notification("верно, выполнено 1, ошибки 0"))
        self.refresh_review()
        lines = self.review_window()
        self.assertFalse(heard(lines, first), lines)
        self.assertFalse(heard(lines, spoken_form(RESULT[self.edition.key][1])), lines)
        self.assertTrue(heard(lines, spoken_form(RESULT[self.edition.key][2])), lines)


def main():
    missing = orca_session.missing_tools()
    if missing:
        print("missing: %s (run scripts/setup)" % ", ".join(missing))
        sys.exit(SKIP)
    if orca_session.other_orcas():
        print("another Orca runs for this user (pids %s) and no process namespace can be made; Orca would "
              "refuse to start" % orca_session.other_orcas())
        sys.exit(SKIP)
    kvarn_x.main(OrcaChecks)


if __name__ == "__main__":
    main()
