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

# "?" is heard by the heading of its box, "справка": espeak-ng says nothing for a lone "?".
BUTTONS = ["справка", "задание 1", "задание 2", "задание 3", "выход", "закрыть"]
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
# Task 1's pairs in the order of their expressions on the board, as the board first shows them.
TASK1_PAIRS = {
    "add": [("4,7 + 5,8", "10,5"), ("16 + 4,2", "20,2"), ("5,4 + 13,691", "19,091"), ("6,9 + 3,45", "10,35"),
            ("0,823 + 0, 729", "1,552"), ("38,246 + 56,254", "94,5")],
    "sub": [("5,8 - 4,7", "1,1"), ("16,3 - 4,2", "12,1"), ("13,4 - 8,3", "5,1"), ("6,9 - 3,4", "3,5"),
            ("0,8 - 0,6", "0,2"), ("58,2 - 26,1", "32,1")],
}
# The window's title and the first task panel's caption as a reader is handed them, and what the
# synthesizer would say for the punctuation of the shown ones at Orca's default level.
SPOKEN_TITLE = {"add": "КВАРНИКИ, Сложение десятичных дробей", "sub": "КВАРНИКИ, Вычитание десятичных дробей"}
SPOKEN_CAPTION = {"add": "Сложение десятичных дробей, задание 1", "sub": "Вычитание десятичных дробей, задание 1"}
CREDIT_LINE = "Кварники, дроби на уроке"
SPOKEN_PUNCTUATION = ("двоеточие", "круглая", "точка с запятой", "вопросительный знак")
# Between the words of a cell, so that flat review keeps them one item; speech-dispatcher says it as a space.
JOINER = "\u200b"
# A blank cell on a braille display, as liblouis writes it.
BLANK_CELL = "\u2800"
# The most items flat review may make of the whole window, the first task's board as first shown.
MOST_WINDOW_ITEMS = 40

# Two presses on one spot within the double-click interval (400 ms) are one click and a double-click: review
# clicks on one cell stand further apart, as a pupil's do.
DOUBLE_CLICK_GAP = 0.5
REVIEW_CLICKS = 8


def squeezed(text):
    """Text without its spaces (Orca's flat review spaces some texts its own way), the joiners between a
    cell's words, colons (the counts' headings had them, and the notifications said them) and the comma
    that ends a cell's item."""
    return "".join(text.replace(JOINER, " ").split()).replace(":", "").rstrip(",")


def review_item(text):
    """The one flat review item of a cell that shows text: its words joined, a comma after them."""
    return JOINER.join(spoken_form(text).split()) + ","


def is_cell(item, text):
    """Whether a flat review item is that of the cell that shows text, a wrong answer's too."""
    item, own = item.replace(JOINER, " "), review_item(text).replace(JOINER, " ")
    return item == own or item.startswith(own + " ")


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
            greeting = cls.session.wait_spoken(lambda said: said, "Orca's greeting", kvarn_x.START_TIMEOUT)
            # speech-dispatcher starts with Orca's first words, and with it its synthesizer's module: on a
            # machine that has never run them, that is slow, and what Orca says meanwhile waits in its queue.
            cls.session.wait_received(greeting[0], 0, "the speech module to start and say Orca's greeting",
                                      kvarn_x.START_TIMEOUT)
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def setUp(self):
        session = self.session
        session.mark()
        since = session.synth_offset()
        self.app, _ = self.launch()
        self.app.activate()
        # The window's first words: its title as it becomes active, then the cell that has the focus. Orca says
        # the title only for the first of the windows, which all look the same to it.
        said = session.wait_spoken(lambda said: "выражение." in said, "the window and its focused cell")
        if not session.windows_opened:
            self.assertTrue(heard(said, SPOKEN_TITLE[self.edition.key] + " frame"), said)
            self.assertTrue(heard(said, SPOKEN_CAPTION[self.edition.key] + " panel"), said)
        session.wait_received(said[-1], since)
        if not session.windows_opened:
            # Neither the title's brackets nor the caption's reach the synthesizer as words.
            received = session.synthesized(since)
            print("\n  the title and caption reach the synthesizer as %s" % received[:2], flush=True)
            self.assertTrue(any(SPOKEN_TITLE[self.edition.key] in text for text in received), received)
            for punctuation in SPOKEN_PUNCTUATION:
                self.assertFalse(any(punctuation in text for text in received), received)
        session.windows_opened += 1
        print("\n  opening: %s" % said, flush=True)

    def say(self, action, what, check, timeout=kvarn_x.STEP_TIMEOUT):
        """Does action and waits until what Orca says after it passes check and the last of it has reached
        the synthesizer; returns what it said."""
        self.session.mark()
        since = self.session.synth_offset()
        action()
        said = self.session.wait_spoken(check, what, timeout)
        # A mouse click's press may reach Orca only after the program has answered the click, and Orca stops
        # its speech for every press: then what it said for the click never reaches the synthesizer, as it
        # would not for the pupil. Orca has handed it on, which is what a click's check here is about; what
        # reaches the synthesizer is checked where no click can stop it.
        stopped = self.session.wait_received(said[-1], since, click_may_stop=True)
        late = " (stopped by Orca's late handling of the click's press)" if stopped else ""
        print("  %s: %s%s" % (what, said, late), flush=True)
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

        since = self.session.synth_offset()
        said = self.session.wait_spoken(reached, "the button Tab reached")
        self.session.wait_received(said[-1], since)
        return said

    def tab_cycle(self):
        """One press of Tab for every stop; what Orca said for each."""
        spoken = []
        for _ in range(TAB_STOPS):
            spoken.append(self.say(lambda: self.app.key("Tab"), "Orca to speak the button Tab reached",
                                   lambda said: any("push button" in p for p in said)))
        return spoken

    def review_key(self, key):
        """One flat review command; what Orca said for it once it has handled the key and the last of that
        has reached the synthesizer, which the next key could otherwise cancel on its way there."""
        session = self.session
        session.mark()
        since = session.synth_offset()
        self.app.key(key)
        name = key.split("+")[-1]
        session.wait(lambda: session.keys_handled(name) >= 1, "Orca to handle " + key)
        said = session.spoken()
        if said:
            session.wait_received(said[-1], since)
        return said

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
        """Moves flat review onto the item of that accessible name, line by line from the top and then item
        by item; returns the line."""
        line = self.review_key("Insert+KP_Home")
        for _ in range(40):
            if heard(line, name):
                break
            line = self.review_key("KP_Page_Up")
        self.assertTrue(heard(line, name), "no line with %r in flat review" % name)
        item = line[0].split()[0] if line else ""
        for _ in range(40):
            if squeezed(item) == squeezed(name):
                return line
            said = self.review_key("KP_Right")
            item = said[0] if said else ""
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
        self.assertTrue(said[-1] == "справка push button.", said)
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
                # The side panel's task buttons keep lines of their own: the fourth row, level with
                # "задание 1" and "задание 2", stays a line of its own after a start by the keyboard.
                for line in lines:
                    if "задание" in line:
                        self.assertRegex(line, r"^задание \d$", lines)

    def test_help_box_reads_its_text(self):
        # Opening the help box speaks the help text once, though the focus stays where it was; the
        # synthesizer receives its sentences as sentences, no punctuation said as a word. In braille its
        # words stand apart.
        self.session.mark()
        self.session.mark_synthesized()
        self.app.click_rect(kvarn_x.BUTTON_HELP)
        self.session.wait_spoken(self.notification(HELP_TEXT), "the help text")
        received = self.session.wait_synthesized(lambda texts: any(HELP_TEXT in t for t in texts),
                                                 "the help text's words with their punctuation")
        line = next(t for t in received if HELP_TEXT in t)
        print("  the help text reaches the synthesizer as %r, espeak-ng says [%s]" % (line, phonemes(line)),
              flush=True)
        for punctuation in ("точка",) + SPOKEN_PUNCTUATION:
            self.assertNotIn(punctuation, line)
        # The help box's text, its runs of spaces as the box shows them.
        dots = self.session.contracted(HELP_TEXT)
        self.session.wait(
            lambda: any(re.sub(BLANK_CELL + "+", BLANK_CELL, b).strip(BLANK_CELL) == dots
                        for b in self.session.braille()), "the help text in braille")
        said = self.then_tab()
        print("  the help text, then Tab: %s" % said, flush=True)
        self.assertEqual(len(self.notifications(said)), 1, said)

    def test_help_closed_is_heard(self):
        # Closing the help box with its "закрыть" says that it closed.
        self.say(lambda: self.app.click_rect(kvarn_x.BUTTON_HELP), "the help text", self.notification(HELP_TEXT))
        self.say(lambda: self.app.click_rect(kvarn_x.BUTTON_HELP_CLOSE), "the help closed",
                 self.notification("справка закрыта"))

    def test_selection_is_heard(self):
        # Clicking an expression says which one is now selected, its numbers as numbers; the notification
        # shows on a braille display with its digits. Flat review brought up to date returns to that cell,
        # which has the focus, and Orca's "current object" command says that it is the chosen one.
        text = FIRST_EXPRESSION[self.edition.key][1]
        self.say(lambda: self.click_cell(kvarn_x.expression_cell(1)), "the selection",
                 self.notification("выбрано " + spoken_form(text)))
        braille = self.session.wait_braille("выбрано " + text)
        print("  the selection in braille: %s" % braille, flush=True)
        self.refresh_review()
        said = self.review_key("Insert+KP_Begin")
        print("  the chosen cell: %s" % said, flush=True)
        self.assertTrue(heard(said, spoken_form(text)), said)
        self.assertIn("выражение, выбрано.", said)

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
                # A cell's words, the comma after it apart.
                line = next((r for r in received if " %s " % words in " %s " % r.replace(",", " , ")), None)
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
        # A right answer's counts reach the synthesizer as words and numbers, with no colon read out. The cells
        # are pressed through their Press action, which Orca does not answer: a mouse click's press, handled
        # by Orca after the program's answer, would stop the notice on its way (see say()).
        self.reader_press(kvarn_x.expression_cell(1))
        notice = "верно, выполнено 1, ошибки 0"
        self.session.mark_synthesized()
        said = self.say(lambda: self.reader_press(kvarn_x.answer_cell(1, 1)), "the right answer",
                        self.notification(notice))
        received = self.session.wait_synthesized(
            lambda texts: any(squeezed(notice) in squeezed(t) for t in texts), "the notification's text")
        line = next(t for t in received if squeezed(notice) in squeezed(t))
        print("  %r: Orca hands on %r, the synthesizer receives %r, espeak-ng says [%s]"
              % (notice, self.notifications(said)[0], line, phonemes(line)), flush=True)
        self.assertIn(notice, line)
        self.assertNotIn("двоеточие", line)
        self.session.wait_braille(notice)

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

    def test_window_item_by_item(self):
        # From the top, KP_Right reaches every item of the window: each cell is one item, spoken whole, and
        # a line read is heard cell by cell, with a pause after each cell where espeak-ng ends a clause.
        session = self.session
        since = session.synth_offset()
        items = self.review_key("Insert+KP_Home")[:1]
        top = session.synthesized(since)
        for _ in range(2 * MOST_WINDOW_ITEMS):
            said = self.review_key("KP_Right")
            if not said:
                break
            items.extend(said)
        print("  %d items from the top by KP_Right: %s" % (len(items), items), flush=True)
        self.assertLessEqual(len(items), MOST_WINDOW_ITEMS, items)
        self.assertEqual(top, [CREDIT_LINE], top)
        for expression, result in TASK1_PAIRS[self.edition.key]:
            for text in (expression, result):
                with self.subTest(text=text):
                    self.assertEqual(items.count(review_item(text)), 1, items)
        # The first row: Insert+KP_Home, then the next line, read again with KP_Up.
        self.review_key("Insert+KP_Home")
        row = self.review_key("KP_Page_Up")
        since = session.synth_offset()
        session.mark()
        self.app.key("KP_Up")
        session.wait(lambda: session.keys_handled("KP_Up") >= 1, "Orca to handle KP_Up")
        line = session.spoken()
        braille = session.braille()
        session.wait_received(line[-1], since)
        received = session.synthesized(since)[-1]
        # The first row of cells, and level with it the help button, named by its box's heading.
        cells = [spoken_form(expression) for expression, _ in TASK1_PAIRS[self.edition.key][:3]]
        clauses = kvarn_x.run(["espeak-ng", "-v", "ru", "-q", "-x", received]).split("\n")
        clauses = [c.strip() for c in clauses if c.strip()]
        print("  a line read: Orca hands on %r, the synthesizer receives %r, braille shows %r, espeak-ng says "
              "%s" % (line, received, braille, clauses), flush=True)
        self.assertEqual(line, row)
        self.assertEqual(received, ", ".join(cells) + ", справка")
        self.assertEqual(clauses, [phonemes(cell) for cell in cells + ["справка"]])
        # On a braille display, contracted with the table Orca names, the cells stand apart by a blank cell
        # each, and a cell's words run together: liblouis drops the joiner, and nothing that gives a blank
        # leaves the words heard as they are (review_form_atspi.cpp).
        table = session.braille_table()
        self.assertTrue(table and table.endswith("ru-ru-g1.ctb"), table)
        # Three cells, "справка" and Orca's mark of a button after it: one blank between each two.
        shown = braille[-1]
        self.assertEqual(shown.count(BLANK_CELL), len(cells) + 1, (shown, table))

    def test_pupil_plays_task_1(self):
        # A blind pupil plays task 1 to its end by ear: reads the window line by line from the top, goes to
        # each cell line by line and item by item (hearing each), clicks it with KP_Divide, answers the
        # first expression wrongly once, and brings flat review up to date after each answer. Every step is
        # heard as the pupil expects; the presses are counted.
        pupil = Pupil(self)
        pupil.read_window()
        pairs = TASK1_PAIRS[self.edition.key]
        done = errors = 0
        for tag, (expression, result) in enumerate(pairs, 1):
            pupil.go_to(expression)
            pupil.click("выбрано " + spoken_form(expression))
            if tag == 1:
                errors += 1
                pupil.go_to(pairs[1][1])
                pupil.click("ошибка, выполнено %d, ошибки %d" % (done, errors))
                pupil.refresh()
            done += 1
            pupil.go_to(result)
            pupil.click("верно, выполнено %d, ошибки %d" % (done, errors))
            pupil.refresh()
        print("  task 1 played by ear in %d key presses: %s" % (pupil.presses, " ".join(pupil.keys)), flush=True)
        self.assertEqual(done, len(pairs))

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


class Pupil:
    """A blind pupil in flat review, desktop layout: KP_Page_Up and KP_Home go to the first item of the next
    and the previous line, Insert+KP_Home to the top line, Insert+KP_Page_Up to the end of the last line,
    KP_Right and KP_Left from item to item across lines, KP_Divide clicks, KP_Subtract twice brings the
    review up to date (and back to the focused first cell). The pupil knows the lines from reading them once
    and finds a cell on its line by listening, item after item. Every press is counted."""

    def __init__(self, checks):
        self.checks = checks
        self.presses = 0
        self.keys = []
        self.lines = []
        self.line = 0  # where the review is: its line, and its item among all items of the window
        self.position = 0
        self.item = ""  # what the last press said of the item the review is on

    def press(self, key):
        self.presses += 1
        self.keys.append(key)
        return self.checks.review_key(key)

    def read_window(self):
        self.lines = self.press("Insert+KP_Home")
        self.item = self.lines[0].split(" ")[0]
        while True:
            said = self.press("KP_Page_Up")
            if not said:
                break
            self.lines.extend(said)
            self.item = said[0].split(" ")[0]
        self.line = len(self.lines) - 1
        self.position = len(self.tokens()) - len(self.lines[-1].split(" "))

    def tokens(self):
        """The items of the window as the pupil read them: (line, text) in order."""
        return [(i, token) for i, line in enumerate(self.lines) for token in line.split(" ")]

    def position_of(self, text):
        found = [i for i, (_, token) in enumerate(self.tokens()) if is_cell(token, text)]
        self.checks.assertEqual(len(found), 1, "%r at %s of %s" % (text, found, self.lines))
        return found[0]

    def line_of(self, text):
        return self.tokens()[self.position_of(text)][0]

    def go_to(self, text):
        """Onto the item of the cell that shows text, by the way that the window as first read makes
        shortest: item by item from here, to its line and along it (from here, from the top or from the
        end), or leftwards from the end; then item by item until the cell is heard."""
        tokens = self.tokens()
        goal, last = self.position_of(text), len(self.lines) - 1
        line = tokens[goal][0]
        index = goal - next(i for i, (l, _) in enumerate(tokens) if l == line)
        if self.position == goal:
            return
        plans = [
            (abs(goal - self.position), [], "KP_Right" if goal > self.position else "KP_Left"),
            (abs(line - self.line) + index, [("KP_Page_Up" if line > self.line else "KP_Home")] * abs(line - self.line),
             "KP_Right"),
            (1 + line + index, ["Insert+KP_Home"] + ["KP_Page_Up"] * line, "KP_Right"),
            (1 + len(tokens) - 1 - goal, ["Insert+KP_Page_Up"], "KP_Left"),
            (1 + last - line + index, ["Insert+KP_Page_Up"] + ["KP_Home"] * (last - line), "KP_Right"),
        ]
        _, keys, step = min(plans, key=lambda plan: plan[0])
        said = None
        for key in keys:
            said = self.press(key)
        if said:
            # A line command speaks the whole line; the review is on its first item, or after
            # Insert+KP_Page_Up on its last.
            heard_items = said[0].split(" ")
            heard_now = heard_items[-1] if keys[-1] == "Insert+KP_Page_Up" else heard_items[0]
        else:
            heard_now = self.item
        for _ in range(16):
            if is_cell(heard_now, text):
                self.item, self.position, self.line = heard_now, goal, line
                return
            said = self.press(step)
            heard_now = said[0] if said else ""
        self.checks.fail("flat review did not reach %r on line %d: %s" % (text, line, self.lines[line]))

    def click(self, notice):
        session = self.checks.session
        since = session.synth_offset()
        session.mark()
        self.presses += 1
        self.keys.append("KP_Divide")
        self.checks.app.key("KP_Divide")
        said = session.wait_spoken(self.checks.notification(notice), "the click's %r" % notice)
        session.wait(lambda: session.keys_handled("KP_Divide") >= 1, "Orca to handle KP_Divide")
        session.wait_received(self.checks.notifications(said)[-1], since)

    def refresh(self):
        self.press("KP_Subtract")
        said = self.press("KP_Subtract")
        # Back on the first cell, which has the focus: its text, or once solved its description.
        first = TASK1_PAIRS[self.checks.edition.key][0][0]
        self.item = said[-1] if said else ""
        self.checks.assertTrue(is_cell(self.item, first) or self.item == "выражение,", said)
        self.position = self.position_of(first)
        self.line = self.line_of(first)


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
