// SPDX-License-Identifier: GPL-3.0-or-later
// The behaviour of the main window as a pupil meets it: real presses, releases and key strokes sent where the
// window system would send them, and the window read back by what it shows: captions, box colours, counters,
// panel widths and the keyboard focus. The texts, names and places of the cells are the exercise core's
// (whose own tests pin them); where the window puts them is written out here.

#include "group_box.h"
#include "label.h"
#include "panel.h"
#include "rules_scenarios.h"
#include "test_support.h"
#include "unit1.h"

#include <algorithm>
#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QMap>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Both tables are indexed by task - 1: task 2 has the panel GB2 and the button BitBtn4.
const char *const kTaskPanels[kTaskCount] = {"GB1", "GB2", "GB3"};
const char *const kTaskButtons[kTaskCount] = {"BitBtn3", "BitBtn4", "BitBtn5"};
constexpr int kShownPanelWidth = 832;
// The help box is told open or closed by its width alone: 516 when open, 0 when closed. Starting
// at x 16, the open box reaches x 531.
constexpr int kOpenHelpWidth = 516;

// A spot of a cell's box above its label, where nothing else lies.
QPoint BarePoint(int row, int col)
{
    // Six pixels in is left of every label, the leftmost of which starts 12 px into its cell. For
    // cell (3,3) the point is (514, 370) in the window, which lies under the help box while that
    // is open.
    return CellPoint(row, col, 6, 12);
}

// Searches the whole tree of children by object name and type; null when no control of that type
// has the name.
template <typename T> T *Find(const TForm1 &form, const QString &name)
{
    return form.findChild<T *>(name);
}

// Names the colour so that a failed comparison reads "clRed" instead of a bare number. A value
// outside the listed ones comes out as "?".
QString ColorName(TColor color)
{
    switch (color) {
    case clBtnFace:
        return QStringLiteral("clBtnFace");
    case clInactiveCaption:
        return QStringLiteral("clInactiveCaption");
    case clRed:
        return QStringLiteral("clRed");
    case clWhite:
        return QStringLiteral("clWhite");
    case clWindowText:
        return QStringLiteral("clWindowText");
    case clMaroon:
        return QStringLiteral("clMaroon");
    }
    return QStringLiteral("?");
}

// The focus is the application's, not the form's: with no active window there is none and the
// result is "(none)". That is why the tests activate the window before they look at it.
QString FocusName()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus != nullptr ? focus->objectName() : QStringLiteral("(none)");
}

// A missing label yields a text naming it, so the comparison in the caller fails with a readable
// message instead of crashing.
QString Caption(const TForm1 &form, const QString &label)
{
    const TLabel *control = Find<TLabel>(form, label);
    return control != nullptr ? control->Caption() : QStringLiteral("(no %1)").arg(label);
}

QString Counter(const TForm1 &form, const char *panel)
{
    return Find<TPanel>(form, QString::fromUtf8(panel))->Caption();
}

int WidthOf(const TForm1 &form, const char *control)
{
    return Find<QWidget>(form, QString::fromUtf8(control))->width();
}

// What the pupil can see or reach, control by control: place and size, the colour and caption of boxes, the
// texts of labels, counters and buttons; and where the focus is and whether the window is shown.
using TSnapshot = QMap<QString, QString>;

// The picture of the window that the "nothing changed" checks compare. The selected expression is
// not in it, as no control shows it, so tests that care about the selection must probe it with an
// answer afterwards.
TSnapshot Snapshot(const TForm1 &form)
{
    TSnapshot snapshot;
    const QList<QWidget *> controls = form.findChildren<QWidget *>();
    for (const QWidget *control : controls) {
        // The object name is the key of the map, so a control without one cannot be told from the
        // others and is left out.
        if (control->objectName().isEmpty())
            continue;
        // The geometry is relative to the control's parent. A closed panel therefore shows up as
        // one change, its own width, and not as a change of every cell in it.
        const QRect g = control->geometry();
        QString look = QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
        if (const auto *box = qobject_cast<const TGroupBox *>(control))
            look += QStringLiteral(" %1 '%2'").arg(ColorName(box->Color()), box->Caption());
        else if (const auto *label = qobject_cast<const TLabel *>(control))
            look += QStringLiteral(" '%1'").arg(label->Caption());
        else if (const auto *panel = qobject_cast<const TPanel *>(control))
            look += QStringLiteral(" '%1'").arg(panel->Caption());
        else if (const auto *button = qobject_cast<const QAbstractButton *>(control))
            look += QStringLiteral(" '%1'%2").arg(button->text(), button->isDown() ? " down" : "");
        snapshot.insert(control->objectName(), look);
    }
    // The brackets keep these two entries apart from the controls' names and let a test take the
    // focus out or put it back when a focus change is expected. They also sort before names that
    // begin with a letter.
    snapshot.insert(QStringLiteral("(focus)"), FocusName());
    snapshot.insert(QStringLiteral("(window)"),
                    form.isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
    return snapshot;
}

// The names whose look differs between two snapshots, each with both looks, for a readable failure.
QStringList Changes(const TSnapshot &before, const TSnapshot &after)
{
    // A name missing from before counts as changed, since value() gives an empty string for it.
    // QMap iterates in key order, so the list comes out sorted by name.
    QStringList changes;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            changes << QStringLiteral("%1: [%2] -> [%3]").arg(it.key(), before.value(it.key()), it.value());
    return changes;
}

// Fails, listing every change, unless the window shows all it showed before.
#define EXPECT_UNCHANGED(before, after)                                                                      \
    do {                                                                                                     \
        const QStringList changes = Changes(before, after);                                                  \
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join('\n')));                                         \
    } while (false)

QStringList ChangedNames(const TSnapshot &before, const TSnapshot &after)
{
    // The same comparison as in Changes, but with bare names, in key order. Tests compare the
    // result with a written-out list, which must therefore be sorted too or be sorted before the
    // comparison.
    QStringList names;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            names << it.key();
    return names;
}

// The task whose panel is 832 wide; 0 unless exactly one is.
int ShownTask(const TForm1 &form)
{
    // Widths 832, 0, 0 give 1. Widths 832, 832, 0 set shown to 1 and then to -1, which becomes 0
    // at the end; a third shown panel leaves it at -1. A panel of some width in between ends the
    // search with 0 at once.
    int shown = 0;
    for (int task = 1; task <= kTaskCount; ++task) {
        const int width = WidthOf(form, kTaskPanels[task - 1]);
        if (width == kShownPanelWidth)
            shown = shown == 0 ? task : -1;
        else if (width != 0)
            return 0;
    }
    return shown > 0 ? shown : 0;
}

bool HelpOpen(const TForm1 &form)
{
    // Any width but 516 counts as not open, so a test that needs the box fully closed also
    // compares the width with 0.
    return WidthOf(form, "GroupBox29") == kOpenHelpWidth;
}

// One cell's expected look, from the lifecycle of its state: "open", "solved" or "wrong". A task never
// started shows the captions the window was designed with.
void ExpectCell(const TForm1 &form, TEdition edition, int task, TCellRole role, int tag, const QString &state,
                bool started = true)
{
    // The checks below leave only this function when they fail. A caller that goes on afterwards
    // has to ask QTest::currentTestFailed() itself, as ExpectBoard does.
    const TBoardCell cell = CellOf(task, role, tag);
    const bool answer = role == rlAnswer;
    QString caption = started ? TextOf(edition, task, role, tag) : cell.DesignedCaption;
    TColor color = answer ? clInactiveCaption : clBtnFace;
    // Solving swaps the designed colours: the answer takes clBtnFace and the expression
    // clInactiveCaption, and both lose their text. A wrong cell changes its colour only, so the
    // caption set above still holds.
    if (state == QLatin1String("solved")) {
        caption.clear();
        color = answer ? clBtnFace : clInactiveCaption;
    } else if (state == QLatin1String("wrong")) {
        color = clRed;
    } else {
        // Any other word must be "open". Without this check a misspelt state in a table would
        // quietly be tested as an open cell.
        QVERIFY2(state == QLatin1String("open"), qPrintable(QStringLiteral("unknown cell state ") + state));
    }
    const TGroupBox *box = Find<TGroupBox>(form, cell.Box);
    QVERIFY(box != nullptr);
    const QString where = QStringLiteral("task %1, %2 %3 (%4 / %5) should be %6")
                              .arg(task)
                              .arg(answer ? "answer" : "expression")
                              .arg(tag)
                              .arg(cell.Box, cell.Label, state);
    QVERIFY2(Caption(form, cell.Label) == caption,
             qPrintable(QStringLiteral("%1: caption '%2', expected '%3'")
                            .arg(where, Caption(form, cell.Label), caption)));
    QVERIFY2(box->Color() == color, qPrintable(QStringLiteral("%1: colour %2, expected %3")
                                                   .arg(where, ColorName(box->Color()), ColorName(color))));
}

// The counters and all twelve cells of the shown task; cells not named in states ("answer 1 wrong") must be
// open.
void ExpectBoard(const TForm1 &form, TEdition edition, int done, int errors, const QStringList &states)
{
    // The task is read from the window, not passed in, so the caller need not know it; a caller
    // that expects a certain task must compare ShownTask itself.
    const int task = ShownTask(form);
    QVERIFY2(task != 0, "exactly one task panel should be 832 wide and the others 0");
    QCOMPARE(Counter(form, "Panel1"), QString::number(done));
    QCOMPARE(Counter(form, "Panel2"), QString::number(errors));
    for (const TCellRole role : {rlExpression, rlAnswer}) {
        for (int tag = 1; tag <= kPairCount; ++tag) {
            // The prefix ends in a space, so for "answer 1 wrong" the prefix "answer 1 " matches
            // and the rest, "wrong", is the state. If a cell is named twice, the later entry wins.
            const QString prefix =
                QStringLiteral("%1 %2 ").arg(role == rlAnswer ? "answer" : "expr").arg(tag);
            QString state = QStringLiteral("open");
            for (const QString &named : states)
                if (named.startsWith(prefix))
                    state = named.mid(prefix.size());
            ExpectCell(form, edition, task, role, tag, state);
            // A failed check in ExpectCell returns from that function alone. Stopping here keeps
            // one wrong cell from being followed by failures of the cells after it.
            if (QTest::currentTestFailed())
                return;
        }
    }
}

// Waits until the window system has made the window active, and returns false if that does not
// happen in time. Focus and key strokes depend on it, so callers wrap it in QVERIFY.
bool ShowAndActivate(TForm1 &form)
{
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

// The frontmost control at a window point, which is where the window system delivers a press there.
QWidget *WidgetAt(TForm1 &form, QPoint pos)
{
    // childAt finds nothing where the form's own surface lies bare or the point is outside the
    // window; the press then belongs to the form itself.
    QWidget *widget = form.childAt(pos);
    return widget != nullptr ? widget : &form;
}

QString NameAt(TForm1 &form, QPoint pos)
{
    return WidgetAt(form, pos)->objectName();
}

void Click(TForm1 &form, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    // QTest sends the events straight to the widget it is given, whatever may lie over it. Looking
    // up the frontmost control first is what makes a covered cell out of reach here, as it is for
    // the pupil. The position has to be in the target's own coordinates.
    QWidget *target = WidgetAt(form, pos);
    QTest::mouseClick(target, button, Qt::NoModifier, target->mapFrom(&form, pos));
}

// A press at one point and a release at another: the release goes to the control that took the press, as
// the window system's implicit grab sends it.
void PressAndRelease(TForm1 &form, QPoint pressAt, QPoint releaseAt)
{
    // The grabber is looked up once, at the press. The later points are mapped into its
    // coordinates too and may fall outside its rectangle, which is how the control can tell that
    // the release happened elsewhere.
    QWidget *grabber = WidgetAt(form, pressAt);
    QTest::mousePress(grabber, Qt::LeftButton, Qt::NoModifier, grabber->mapFrom(&form, pressAt));
    QTest::mouseMove(grabber, grabber->mapFrom(&form, releaseAt));
    QTest::mouseRelease(grabber, Qt::LeftButton, Qt::NoModifier, grabber->mapFrom(&form, releaseAt));
}

// A double-click as the toolkit delivers it to a control: press, release, double-click in place of the
// second press, release.
void DoubleClickAsDelivered(TForm1 &form, QPoint pos)
{
    // The target is looked up once, so the four events reach the same control even if the first
    // click changes the window.
    QWidget *target = WidgetAt(form, pos);
    const QPoint local = target->mapFrom(&form, pos);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local);
    // Sent to a control, this is the double-click event alone.
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, local);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local);
}

// Two presses in quick succession given to the window itself, which finds the double-click and the control.
void DoubleClickThroughWindow(TForm1 &form, QPoint pos)
{
    // The native window exists only once the form has been shown, so call this after
    // ShowAndActivate. The point needs no mapping: the form's coordinates are the window's.
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
}

// The point is worked out whether or not the control can be seen there; ClickButton checks that
// before it clicks.
QPoint CentreOf(TForm1 &form, const QString &name)
{
    const QWidget *control = Find<QWidget>(form, name);
    return control->mapTo(&form, control->rect().center());
}

void ClickButton(TForm1 &form, const QString &name)
{
    const QPoint pos = CentreOf(form, name);
    // Makes sure that the button can really be hit at its centre. A button inside the closed help
    // box, or one covered by another control, fails here with the name of what lies there, instead
    // of the click landing on something else.
    QVERIFY2(NameAt(form, pos) == name,
             qPrintable(QStringLiteral("%1 is covered by %2").arg(name, NameAt(form, pos))));
    Click(form, pos);
}

// Where a click on a cell lands: the bare part of its box, or the middle of its label.
QPoint CellClickPoint(TForm1 &form, int task, TCellRole role, int tag, bool onLabel)
{
    // Bare points follow from the cell's place alone, while a label's middle is read from the live
    // window, because the label's width depends on the caption it shows at the moment.
    const TBoardCell cell = CellOf(task, role, tag);
    if (!onLabel)
        return BarePoint(cell.Row, cell.Col);
    const TLabel *label = Find<TLabel>(form, cell.Label);
    return label->mapTo(&form, label->rect().center());
}

void ClickCell(TForm1 &form, TCellRole role, int tag, bool onLabel)
{
    const int task = ShownTask(form);
    QVERIFY2(task != 0, "exactly one task panel should be 832 wide and the others 0");
    const TBoardCell cell = CellOf(task, role, tag);
    const QString expected = onLabel ? cell.Label : cell.Box;
    // A label that has shrunk to width 0 has no middle to click. Checking this first gives a
    // clearer failure than the lookup of the point below.
    if (onLabel)
        QVERIFY2(Find<QWidget>(form, expected)->width() > 0, qPrintable(expected + " is empty"));
    const QPoint pos = CellClickPoint(form, task, role, tag, onLabel);
    // The click must land on the very control that is meant. With the help box open, for instance,
    // the bare point of cell (3,3) at (514, 370) belongs to the help box, and the step fails here
    // instead of passing as a click without effect.
    QVERIFY2(NameAt(form, pos) == expected,
             qPrintable(QStringLiteral("a click meant for %1 lands on %2").arg(expected, NameAt(form, pos))));
    Click(form, pos);
}

// Keys go to the focused widget, as the window system would send them; the form takes them when
// nothing has the focus.
void PressKey(TForm1 &form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &form, key, modifiers);
}

struct TKeyStroke
{
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
};

// Maps the names used in "key NAME" steps. An unlisted name gives Key_unknown, which Run reports
// as a failure instead of sending it.
TKeyStroke KeyNamed(const QString &name)
{
    if (name == QLatin1String("Tab"))
        return {Qt::Key_Tab, Qt::NoModifier};
    if (name == QLatin1String("Backtab")) // Shift+Tab, as the keyboard reports it
        return {Qt::Key_Backtab, Qt::ShiftModifier};
    if (name == QLatin1String("Space"))
        return {Qt::Key_Space, Qt::NoModifier};
    if (name == QLatin1String("Return"))
        return {Qt::Key_Return, Qt::NoModifier};
    if (name == QLatin1String("Enter")) // the keypad's
        return {Qt::Key_Enter, Qt::KeypadModifier};
    if (name == QLatin1String("Escape"))
        return {Qt::Key_Escape, Qt::NoModifier};
    if (name == QLatin1String("F1"))
        return {Qt::Key_F1, Qt::NoModifier};
    if (name == QLatin1String("Left"))
        return {Qt::Key_Left, Qt::NoModifier};
    if (name == QLatin1String("Down"))
        return {Qt::Key_Down, Qt::NoModifier};
    if (name == QLatin1String("A"))
        return {Qt::Key_A, Qt::NoModifier};
    return {Qt::Key_unknown, Qt::NoModifier};
}

// Runs the pupil's actions one by one:
//   "task N"              clicks the button of task N
//   "expr T" / "answer T" clicks the bare part of that cell of the shown task; "... label" clicks its label
//   "button NAME"         clicks a push button
//   "key NAME"            presses a key on whatever has the focus
void Run(TForm1 &form, const QStringList &steps)
{
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString &verb = words.first();
        if (verb == QLatin1String("task")) {
            // The number after "task" picks the button: "task 2" reads index 1, BitBtn4. It must
            // be 1 to 3, as the table is read without a check.
            ClickButton(form, QString::fromUtf8(kTaskButtons[words.at(1).toInt() - 1]));
        } else if (verb == QLatin1String("expr") || verb == QLatin1String("answer")) {
            // The third word counts only if it is "label"; a step of two words clicks the bare
            // box.
            ClickCell(form, verb == QLatin1String("answer") ? rlAnswer : rlExpression, words.at(1).toInt(),
                      words.size() > 2 && words.at(2) == QLatin1String("label"));
        } else if (verb == QLatin1String("button")) {
            ClickButton(form, words.at(1));
        } else if (verb == QLatin1String("key")) {
            const TKeyStroke stroke = KeyNamed(words.at(1));
            QVERIFY2(stroke.Key != Qt::Key_unknown, qPrintable(step));
            PressKey(form, stroke.Key, stroke.Modifiers);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
        }
        // The helpers' failed checks return only from the helpers. Without this stop the remaining
        // steps would run on a window in an unexpected state, and the message tells which step
        // broke. Run itself returns normally, so its callers may need the same question before
        // they go on.
        if (QTest::currentTestFailed()) {
            qWarning("failed at step '%s'", qPrintable(step));
            return;
        }
    }
}

// Used mostly for runs of Tab: from the first view, four of them pass BitBtn1, BitBtn3 and BitBtn4
// and end on BitBtn5.
QStringList Repeat(const QString &step, int times)
{
    QStringList steps;
    for (int i = 0; i < times; ++i)
        steps << step;
    return steps;
}

// Clicks a script of the rules scenarios (rules_scenarios.h) as a pupil would: the task buttons, and the
// cells of the shown task by the bare part of their box or by their label.
void PlayRules(TForm1 &form, TEdition edition, const std::string &script)
{
    // The whole script is parsed before the first click, so an unknown step fails the test without
    // leaving it half played.
    const auto steps = ParseRulesScript(script);
    QVERIFY2(steps, qPrintable(QStringLiteral("unknown step in \"%1\"").arg(QString::fromStdString(script))));
    for (const TRulesStep &step : *steps) {
        // Each repetition is a full click with its own checks. The shown task is looked up anew
        // every time, because a start step changes which cells the later steps mean.
        for (int i = 0; i < step.Repeat; ++i) {
            switch (step.Verb) {
            case rvStart:
                QVERIFY2(step.Number >= 1 && step.Number <= kTaskCount, "no such task button");
                ClickButton(form, QString::fromUtf8(kTaskButtons[step.Number - 1]));
                break;
            case rvSelect:
                QVERIFY2(step.Number >= 1 && step.Number <= kPairCount, "no expression cell has that Tag");
                ClickCell(form, rlExpression, step.Number, step.OnLabel);
                break;
            case rvAnswer: {
                const int task = ShownTask(form);
                // Scripts name answers by row and column, but ClickCell wants a Tag, so the pair
                // is looked up in the shown task. The role is checked first, and an answer that
                // names its task is turned down, since a click can reach the shown board only.
                const TTaskPair *pair = RoleAt(step.Pos) == rlAnswer && !step.InTask
                                            ? PairAt(SetOf(edition), task, step.Pos)
                                            : nullptr;
                QVERIFY2(pair != nullptr, "only an answer cell of the shown task can be clicked");
                ClickCell(form, rlAnswer, pair->Tag, step.OnLabel);
                break;
            }
            // Clearing the score by itself is a step of the core's tests. In a script meant for
            // the window it is a mistake in the script and has to fail loudly.
            case rvClear:
                QFAIL("no click clears the score");
            }
            if (QTest::currentTestFailed()) {
                qWarning("failed at a step of '%s'", script.c_str());
                return;
            }
        }
    }
}

// Types of the mouse events a control receives.
class TMouseLog : public QObject
{
public:
    // In order of arrival, so that a test can compare the whole sequence and not just the number
    // of events.
    QList<QEvent::Type> Events;

protected:
    // Only listens: the base class returns false, so the watched control still handles the event.
    // Moves and other events are left out, as they would make the sequence depend on more than the
    // clicks.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            Events << event->type();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Qt Test runs each slot once per row of the table that its _data partner fills, and helpButtons,
// which has none, just once. Every run builds its own form, so no selection, score or focus passes
// from one row to the next.
class TstFormBehaviour : public QObject
{
    Q_OBJECT

private slots:
    void firstView_data();
    void firstView();
    void firstPressOfTaskOne_data();
    void firstPressOfTaskOne();
    void answerByLabelOrBox_data();
    void answerByLabelOrBox();
    void matchingRules_data();
    void matchingRules();
    void doubleClickOnCell_data();
    void doubleClickOnCell();
    void doubleClickOnTaskButton_data();
    void doubleClickOnTaskButton();
    void pressReleasedElsewhere_data();
    void pressReleasedElsewhere();
    void inertPlaces_data();
    void inertPlaces();
    void taskButtonsAndHelpBox_data();
    void taskButtonsAndHelpBox();
    void helpButtons();
    void helpBoxCoversBoard_data();
    void helpBoxCoversBoard();
    void tabCycle_data();
    void tabCycle();
    void keyboardPressesFocusedButton_data();
    void keyboardPressesFocusedButton();
    void otherKeysDoNothing_data();
    void otherKeysDoNothing();
    void reactivationKeepsFocus_data();
    void reactivationKeepsFocus();
    void exitClosesWindow_data();
    void exitClosesWindow();
};

void TstFormBehaviour::firstView_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::addColumn<QString>("title");
    QTest::newRow("kvarn_add") << edAddition << QStringLiteral("КВАРНИКИ (Сложение десятичных дробей)");
    QTest::newRow("kvarn_sub") << edSubtraction << QStringLiteral("КВАРНИКИ (Вычитание десятичных дробей)");
}

void TstFormBehaviour::firstView()
{
    // Start-up: at (130, 60), task 1 in its first texts, help closed, counters "0", focus on GroupBox1.
    QFETCH(TEdition, edition);
    QFETCH(QString, title);

    TForm1 form(SetOf(edition));
    // The place is checked before showing, as the form sets it, and again afterwards with the
    // frame, as the window system leaves it.
    QCOMPARE(form.pos(), QPoint(130, 60));
    QVERIFY(ShowAndActivate(form));
    QCOMPARE(form.frameGeometry().topLeft(), QPoint(130, 60));
    QCOMPARE(form.windowTitle(), title);

    QCOMPARE(WidthOf(form, "GB1"), 832);
    QCOMPARE(WidthOf(form, "GB2"), 0);
    QCOMPARE(WidthOf(form, "GB3"), 0);
    QCOMPARE(WidthOf(form, "GroupBox29"), 0);
    QCOMPARE(WidthOf(form, "GroupBox57"), 0);
    QCOMPARE(Counter(form, "Panel1"), QStringLiteral("0"));
    QCOMPARE(Counter(form, "Panel2"), QStringLiteral("0"));

    for (int tag = 1; tag <= kPairCount; ++tag) {
        // Both roles of each tag are checked, twelve cells in all, each with its caption and its
        // box colour. The edition decides where the expected caption comes from.
        for (const TCellRole role : {rlExpression, rlAnswer}) {
            const TBoardCell cell = CellOf(1, role, tag);
            // kvarn_add shows what the window is built with; kvarn_sub has started task 1.
            const QString caption =
                edition == edAddition ? cell.DesignedCaption : TextOf(edition, 1, role, tag);
            QCOMPARE(Caption(form, cell.Label), caption);
            const TColor designedColor = role == rlAnswer ? clInactiveCaption : clBtnFace;
            QCOMPARE(ColorName(Find<TGroupBox>(form, cell.Box)->Color()), ColorName(designedColor));
        }
    }
    // The cells between the two corners are white, found where the pupil would point at them.
    for (int row = 0; row < kBoardSize; ++row) {
        for (int col = 0; col < kBoardSize; ++col) {
            // Skips the corners: sums of 0 to 2 are expressions and 6 to 8 answers. The thirteen
            // cells left are tested at (80, 50), the middle of a 160 x 100 cell.
            if (row + col < 3 || row + col > 5)
                continue;
            const auto *blank = qobject_cast<const TGroupBox *>(WidgetAt(form, CellPoint(row, col, 80, 50)));
            QVERIFY2(blank != nullptr, qPrintable(QStringLiteral("no box at cell %1,%2").arg(row).arg(col)));
            QCOMPARE(ColorName(blank->Color()), ColorName(clWhite));
        }
    }

    QCOMPARE(FocusName(), QStringLiteral("GroupBox1"));
    // The focus starts on a box and not on a button, which is why Space and Return do nothing in
    // the first view; otherKeysDoNothing relies on this.
    const QList<QAbstractButton *> buttons = form.findChildren<QAbstractButton *>();
    for (const QAbstractButton *button : buttons)
        QVERIFY2(!button->hasFocus(), qPrintable(button->objectName()));
}

void TstFormBehaviour::firstPressOfTaskOne_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::addColumn<QStringList>("changed");
    // The names are in the order of the snapshot's keys, because the test compares the lists
    // without sorting them.
    QTest::newRow("kvarn_add: three captions change their spacing")
        << edAddition << QStringList{"Label3", "Label5", "Label6"};
    QTest::newRow("kvarn_sub: task 1 is started already, nothing changes") << edSubtraction << QStringList{};
}

void TstFormBehaviour::firstPressOfTaskOne()
{
    // The first "задание 1" respaces three kvarn_add captions, nothing else; kvarn_sub shows no change.
    QFETCH(TEdition, edition);
    QFETCH(QStringList, changed);

    TForm1 form(SetOf(edition));
    QVERIFY(ShowAndActivate(form));
    const TSnapshot before = Snapshot(form);
    Run(form, {"task 1"});
    TSnapshot after = Snapshot(form);
    // The click moves the focus to the button, which is expected. take() removes that entry as it
    // is checked, and the old value is put back below so that the comparison covers everything
    // else.
    QCOMPARE(after.take("(focus)"), QStringLiteral("BitBtn3"));
    after.insert("(focus)", before.value("(focus)"));
    QVERIFY2(ChangedNames(before, after) == changed, qPrintable(Changes(before, after).join('\n')));
    ExpectBoard(form, edition, 0, 0, {});
}

void TstFormBehaviour::answerByLabelOrBox_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("selectByLabel");
    QTest::addColumn<int>("answered");
    QTest::addColumn<bool>("answerByLabel");
    QTest::addColumn<bool>("right");

    // In the rows marked right the selected and the answered tag are the same, in the others they
    // differ. The test relies on this when it looks up the expression of a solved pair by the
    // answered tag.
    QTest::newRow("add, task 1, tag 1: label 4,7 + 5,8 then label 10,5 is right")
        << edAddition << 1 << 1 << true << 1 << true << true;
    QTest::newRow("add, task 1, tag 1: bare box of 4,7 + 5,8 then bare box of 10,5 is right")
        << edAddition << 1 << 1 << false << 1 << false << true;
    QTest::newRow("add, task 2, tag 4: label 0,8 + 0,6 then bare box of 1,4 is right")
        << edAddition << 2 << 4 << true << 4 << false << true;
    QTest::newRow("add, task 3, tag 6: bare box of 9,5 + 5,78 then label 15,28 is right")
        << edAddition << 3 << 6 << false << 6 << true << true;
    QTest::newRow("add, task 2, tag 1 selected: label 6,69 (tag 2) is wrong")
        << edAddition << 2 << 1 << true << 2 << true << false;
    QTest::newRow("add, task 3, tag 2 selected: bare box of 38,221 (tag 3) is wrong")
        << edAddition << 3 << 2 << false << 3 << false << false;
    // Task 2 keeps its tag 3 answer at (3,3), the place of task 1's tag 1 answer. With tag 1
    // selected, a match made on task 1's board would call this click right, so the row shows that
    // the shown task decides.
    QTest::newRow("add, task 2, tag 1 selected: 6,59 where task 1 keeps tag 1's answer is wrong")
        << edAddition << 2 << 1 << false << 3 << true << false;
    QTest::newRow("sub, task 1, tag 6: bare box of 58,2 - 26,1 then label 32,1 is right")
        << edSubtraction << 1 << 6 << false << 6 << true << true;
    QTest::newRow("sub, task 2, tag 5: label 0,35 - 0,12 then label 0,23 is right")
        << edSubtraction << 2 << 5 << true << 5 << true << true;
    QTest::newRow("sub, task 3, tag 1: label 14,930 - 4,220 then bare box of 10,710 is right")
        << edSubtraction << 3 << 1 << true << 1 << false << true;
    QTest::newRow("sub, task 1, tag 4 selected: label 1,1 (tag 1) is wrong")
        << edSubtraction << 1 << 4 << true << 1 << true << false;
    QTest::newRow("sub, task 3, tag 5 selected: bare box of 4,053 (tag 6) is wrong")
        << edSubtraction << 3 << 5 << false << 6 << false << false;
}

void TstFormBehaviour::answerByLabelOrBox()
{
    // Right empties and swaps the pair, wrong reds the answer; by label or bare box, and nothing else.
    QFETCH(TEdition, edition);
    QFETCH(int, task);
    QFETCH(int, selected);
    QFETCH(bool, selectByLabel);
    QFETCH(int, answered);
    QFETCH(bool, answerByLabel);
    QFETCH(bool, right);

    TForm1 form(SetOf(edition));
    QVERIFY(ShowAndActivate(form));
    // The task button is pressed even for task 1, so the texts are those a start writes, in either
    // edition.
    Run(form, {QStringLiteral("task %1").arg(task)});
    const TSnapshot beforeSelection = Snapshot(form);
    ClickCell(form, rlExpression, selected, selectByLabel);
    QVERIFY2(Changes(beforeSelection, Snapshot(form)).isEmpty(), "a selection shows nothing");

    // Taken after the selection, so that the changes found later are the work of the answer alone.
    const TSnapshot before = Snapshot(form);
    ClickCell(form, rlAnswer, answered, answerByLabel);
    const TBoardCell expression = CellOf(task, rlExpression, answered);
    const TBoardCell answer = CellOf(task, rlAnswer, answered);
    QStringList expected;
    if (right) {
        // A right answer may change five things: box and label of both cells and the counter
        // Panel1. A wrong one changes two, the answer's box and Panel2, while its label keeps the
        // text. The focus is in neither list, so a cell click that moved it would fail here.
        expected = {expression.Box, expression.Label, answer.Box, answer.Label, "Panel1"};
        ExpectBoard(form, edition, 1, 0,
                    {QStringLiteral("expr %1 solved").arg(answered),
                     QStringLiteral("answer %1 solved").arg(answered)});
    } else {
        expected = {answer.Box, "Panel2"};
        ExpectBoard(form, edition, 0, 1, {QStringLiteral("answer %1 wrong").arg(answered)});
    }
    if (QTest::currentTestFailed())
        return;
    QStringList changed = ChangedNames(before, Snapshot(form));
    // The expected names are written in the order of reading, not of the alphabet, so both lists
    // are sorted before they are compared.
    changed.sort();
    expected.sort();
    QVERIFY2(changed == expected, qPrintable(Changes(before, Snapshot(form)).join('\n')));
}

void TstFormBehaviour::matchingRules_data()
{
    // A row carries only the scenario's index, and the test fetches the scenario again from the
    // same table. An int needs no registration as a test data type, which the structure would.
    QTest::addColumn<int>("scenario");
    const std::vector<TRulesScenario> &scenarios = RulesScenarios();
    for (std::size_t i = 0; i < scenarios.size(); ++i)
        QTest::newRow(scenarios[i].Name) << static_cast<int>(i);
}

void TstFormBehaviour::matchingRules()
{
    // The scenarios the core's test plays on the match, clicked: the shown task, both counters and every cell
    // of the shown task as the scenario ends, the cells of hidden tasks it names as their controls hold them,
    // and the selection.
    QFETCH(int, scenario);
    const TRulesScenario &played = RulesScenarios().at(static_cast<std::size_t>(scenario));

    TForm1 form(SetOf(played.Edition));
    QVERIFY(ShowAndActivate(form));
    // The script starts from a window just shown. The subtraction edition has then already started
    // task 1, while the addition edition still shows its designed captions until the script starts
    // a task.
    PlayRules(form, played.Edition, played.Script);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(ShownTask(form), played.End.Task);
    QCOMPARE(Counter(form, "Panel1"), QString::number(played.End.Done));
    QCOMPARE(Counter(form, "Panel2"), QString::number(played.End.Errors));

    const auto lookName = [](TCellLook look) {
        return look == lkSolved  ? QStringLiteral("solved")
               : look == lkWrong ? QStringLiteral("wrong")
                                 : QStringLiteral("open");
    };
    // The cells the scenario names come first. They may belong to hidden tasks: ExpectCell reads
    // the controls directly, so a panel of width 0 is no obstacle.
    for (const TCellCheck &check : played.Cells) {
        ExpectCell(form, played.Edition, check.Task, check.Role, check.Tag, lookName(check.Look),
                   StartsTask(played, check.Task));
        // The written-out caption is compared on top of the exercise data, so a mistake in the
        // data itself cannot hide behind a comparison with the same data.
        if (!check.Text.empty())
            QCOMPARE(Caption(form, CellOf(check.Task, check.Role, check.Tag).Label), Q(check.Text));
        if (QTest::currentTestFailed())
            return;
    }
    const bool started = StartsTask(played, played.End.Task);
    for (const TCellRole role : {rlExpression, rlAnswer}) {
        for (int tag = 1; tag <= kPairCount; ++tag) {
            const auto named = [&](const TCellCheck &check) {
                return check.Task == played.End.Task && check.Role == role && check.Tag == tag;
            };
            // The cells of the shown task that the scenario does not name must be open. Thus a
            // scenario has to list each solved or wrong cell there, and a stray change anywhere on
            // the board fails.
            if (std::none_of(played.Cells.begin(), played.Cells.end(), named))
                ExpectCell(form, played.Edition, played.End.Task, role, tag, QStringLiteral("open"), started);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The selection shows nowhere, so answers tell it: the selected pair's answer is right, and with nothing
    // selected every open answer is wrong. A solved pair's answer takes no clicks and tells nothing.
    const auto solved = [&](int tag) {
        // Looks only at answers of the task shown at the end; solved cells of other tasks do not
        // matter for the clicks below.
        return std::any_of(played.Cells.begin(), played.Cells.end(), [&](const TCellCheck &check) {
            return check.Task == played.End.Task && check.Role == rlAnswer && check.Tag == tag &&
                   check.Look == lkSolved;
        });
    };
    // The probe clicks change the board and the score, so they come after the other checks. The
    // expected counts start from the scenario's end and grow with each click.
    int done = played.End.Done;
    int errors = played.End.Errors;
    // With nothing selected, each unsolved answer adds one error, those already red included. If a
    // scenario ends at 1 done and 2 errors with one pair solved, the five other answers bring the
    // errors to 7 and leave done at 1.
    if (played.End.Selected == 0) {
        for (int tag = 1; tag <= kPairCount; ++tag) {
            if (!solved(tag)) {
                ClickCell(form, rlAnswer, tag, false);
                ++errors;
            }
        }
    } else if (!solved(played.End.Selected)) {
        // One click is enough for a selected pair: it is right only if that tag is really the
        // selected one. If the pair is already solved, no click is made and the counts must simply
        // be the same as before.
        ClickCell(form, rlAnswer, played.End.Selected, false);
        ++done;
    }
    QCOMPARE(Counter(form, "Panel1"), QString::number(done));
    QCOMPARE(Counter(form, "Panel2"), QString::number(errors));
}

void TstFormBehaviour::doubleClickOnCell_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("answered");
    QTest::addColumn<bool>("onLabel");
    QTest::addColumn<bool>("throughWindow");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("errors");

    // Each kind of delivery is used on a wrong answer, by box and by label, because a wrong answer
    // stays open and a second click would count as a second error.
    QTest::newRow("add, task 1: QTest::mouseDClick on the bare box of 10,5 with tag 2 selected, one error")
        << edAddition << 1 << 2 << 1 << false << true << 0 << 1;
    QTest::newRow("add, task 1: press, release, double-click, release on the bare box of 10,5, one error")
        << edAddition << 1 << 2 << 1 << false << false << 0 << 1;
    QTest::newRow("sub, task 2: QTest::mouseDClick on label 11,32 with tag 6 selected, one error")
        << edSubtraction << 2 << 6 << 4 << true << true << 0 << 1;
    QTest::newRow("sub, task 2: press, release, double-click, release on label 11,32, one error")
        << edSubtraction << 2 << 6 << 4 << true << false << 0 << 1;
    // Here the first press solves the pair, so the rest of the double-click meets a solved cell
    // and must add neither a second success nor an error.
    QTest::newRow("sub, task 3: QTest::mouseDClick on the bare box of 10,710 with tag 1 selected, one right")
        << edSubtraction << 3 << 1 << 1 << false << true << 1 << 0;
}

void TstFormBehaviour::doubleClickOnCell()
{
    // The second press of a double-click on a cell is no click: a double-click answers once.
    QFETCH(TEdition, edition);
    QFETCH(int, task);
    QFETCH(int, selected);
    QFETCH(int, answered);
    QFETCH(bool, onLabel);
    QFETCH(bool, throughWindow);
    QFETCH(int, done);
    QFETCH(int, errors);

    TForm1 form(SetOf(edition));
    QVERIFY(ShowAndActivate(form));
    Run(form, {QStringLiteral("task %1").arg(task), QStringLiteral("expr %1").arg(selected)});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(ShownTask(form), task);
    const QPoint pos = CellClickPoint(form, task, rlAnswer, answered, onLabel);
    const TBoardCell cell = CellOf(task, rlAnswer, answered);
    // Confirms that the point belongs to the control meant, since the event filter below is
    // installed on whatever lies there.
    QCOMPARE(NameAt(form, pos), onLabel ? cell.Label : cell.Box);

    TMouseLog log;
    WidgetAt(form, pos)->installEventFilter(&log);
    if (throughWindow)
        DoubleClickThroughWindow(form, pos);
    else
        DoubleClickAsDelivered(form, pos);
    const QList<QEvent::Type> delivered = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                           QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    // Checks that the control really got a double-click as its third event. Two plain clicks or a
    // single one would make the counters below say nothing about double-clicks.
    QCOMPARE(log.Events, delivered);

    QCOMPARE(Counter(form, "Panel1"), QString::number(done));
    QCOMPARE(Counter(form, "Panel2"), QString::number(errors));
}

void TstFormBehaviour::doubleClickOnTaskButton_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::addColumn<bool>("throughWindow");
    QTest::newRow("add: QTest::mouseDClick on задание 2") << edAddition << true;
    QTest::newRow("sub: press, release, double-click, release on задание 2") << edSubtraction << false;
}

void TstFormBehaviour::doubleClickOnTaskButton()
{
    // Each press of a double-click on a button clicks it: two starts, ending as one start leaves it.
    QFETCH(TEdition, edition);
    QFETCH(bool, throughWindow);

    TForm1 form(SetOf(edition));
    QVERIFY(ShowAndActivate(form));
    // Leaves marks that a restart has to remove: the first answer is wrong because nothing is
    // selected, and the second one solves pair 2. On a fresh board, a lost restart could not be
    // seen.
    Run(form, {"task 2", "answer 1", "expr 2", "answer 2"});
    QCOMPARE(Counter(form, "Panel1"), QStringLiteral("1"));

    auto *button = Find<QAbstractButton>(form, "BitBtn4");
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    if (throughWindow)
        DoubleClickThroughWindow(form, CentreOf(form, "BitBtn4"));
    else
        DoubleClickAsDelivered(form, CentreOf(form, "BitBtn4"));
    // Unlike a cell, the button answers both presses, so two starts run one after the other.
    QCOMPARE(clicks.count(), 2);
    ExpectBoard(form, edition, 0, 0, {});
    QCOMPARE(ShownTask(form), 2);

    // One more single start must change nothing, focus included, which shows that two starts leave
    // the same window as one.
    const TSnapshot twice = Snapshot(form);
    Run(form, {"task 2"});
    EXPECT_UNCHANGED(twice, Snapshot(form));
}

void TstFormBehaviour::pressReleasedElsewhere_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::addColumn<QPoint>("pressAt");
    QTest::addColumn<QPoint>("releaseAt");

    // Task 1: 4,7 + 5,8 at (0,0) with its label from x 40; 10,5 at (3,3) and 20,2 at (4,4), labels from x 55
    // and 65 of their cells; (2,2) is blank.
    QTest::newRow("press the bare box of 10,5, release over answer 20,2")
        << edAddition << BarePoint(3, 3) << BarePoint(4, 4);
    QTest::newRow("press the bare box of 10,5, release over its own label")
        << edAddition << BarePoint(3, 3) << CellPoint(3, 3, 74, 50);
    // Points on labels are near their middles: 10,5 starts 55 px into its cell and is 38 wide, so
    // x 74 lies in its centre, while 4,7 + 5,8 spans 40 to 114 and is pressed at 77.
    QTest::newRow("press label 10,5, release on the bare part of its box")
        << edAddition << CellPoint(3, 3, 74, 50) << BarePoint(3, 3);
    QTest::newRow("press the bare box of 10,5, release over a blank cell")
        << edAddition << BarePoint(3, 3) << CellPoint(2, 2, 80, 50);
    QTest::newRow("press the bare box of 10,5, release outside the window")
        << edAddition << BarePoint(3, 3) << QPoint(-20, 300);
    QTest::newRow("press label 10,5, release over label 20,2")
        << edAddition << CellPoint(3, 3, 74, 50) << CellPoint(4, 4, 84, 50);
    QTest::newRow("sub: press the bare box of 1,1, release over the counter ошибки")
        << edSubtraction << BarePoint(3, 3) << QPoint(939, 316);
    // These last two rows press the expression of tag 1. If the press alone selected it, the
    // snapshot would show nothing, but the closing answer to tag 1 would then be right instead of
    // wrong.
    QTest::newRow("press the bare box of 4,7 + 5,8, release over its own label")
        << edAddition << BarePoint(0, 0) << CellPoint(0, 0, 77, 50);
    QTest::newRow("sub: press label 5,8 - 4,7, release over the answer 1,1")
        << edSubtraction << CellPoint(0, 0, 77, 50) << BarePoint(3, 3);
}

void TstFormBehaviour::pressReleasedElsewhere()
{
    // A click is press and release on one control; released elsewhere it neither selects nor answers.
    QFETCH(TEdition, edition);
    QFETCH(QPoint, pressAt);
    QFETCH(QPoint, releaseAt);

    TForm1 form(SetOf(edition));
    QVERIFY(ShowAndActivate(form));
    // Tag 2 is selected because the presses are on cells of tag 1: an answer that counted would
    // turn red and raise the errors at once, and a selection that moved to tag 1 is found out by
    // the last answer.
    Run(form, {"task 1", "expr 2"});
    const TSnapshot before = Snapshot(form);
    PressAndRelease(form, pressAt, releaseAt);
    EXPECT_UNCHANGED(before, Snapshot(form));

    // Still tag 2 selected, so tag 1's answer is wrong.
    Run(form, {"answer 1 label"});
    ExpectBoard(form, edition, 0, 1, {"answer 1 wrong"});
}

void TstFormBehaviour::inertPlaces_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::addColumn<int>("task");
    QTest::addColumn<bool>("helpOpen");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("button");

    // The button goes through the table as an int and is cast back at the click.
    const int left = Qt::LeftButton;
    QTest::newRow("add, task 1: blank cell (2,2)")
        << edAddition << 1 << false << CellPoint(2, 2, 80, 50) << left;
    // Task 0 stands for the first view: no task button is pressed before the click.
    QTest::newRow("add, first view: blank cell (0,3) beside the expressions")
        << edAddition << 0 << false << CellPoint(0, 3, 80, 50) << left;
    QTest::newRow("sub, task 2: blank cell (1,2)")
        << edSubtraction << 2 << false << CellPoint(1, 2, 80, 50) << left;
    QTest::newRow("add, task 3: blank cell (4,1)")
        << edAddition << 3 << false << CellPoint(4, 1, 80, 50) << left;
    QTest::newRow("sub, task 1: blank cell (3,2)")
        << edSubtraction << 1 << false << CellPoint(3, 2, 6, 12) << left;
    QTest::newRow("add, task 1: task panel's caption") << edAddition << 1 << false << QPoint(120, 36) << left;
    QTest::newRow("sub, task 3: task panel's left frame")
        << edSubtraction << 3 << false << QPoint(11, 300) << left;
    // Column 0 covers x 16 to 175 and column 1 starts at 180, so x 177 falls into the 4 px between
    // them; y 100 is within row 0, which covers 52 to 151.
    QTest::newRow("add, task 2: gap between two cells")
        << edAddition << 2 << false << QPoint(177, 100) << left;
    // The last row ends at y 559 and the panel at 567, so y 564 hits the panel's own strip below
    // the cells.
    QTest::newRow("sub, task 1: task panel below the last row")
        << edSubtraction << 1 << false << QPoint(400, 564) << left;
    QTest::newRow("add: bare side panel") << edAddition << 1 << false << QPoint(850, 300) << left;
    QTest::newRow("add: gap between two task buttons")
        << edAddition << 1 << false << QPoint(900, 388) << left;
    QTest::newRow("add: bare help group") << edAddition << 1 << false << QPoint(870, 140) << left;
    QTest::newRow("add: label справка") << edAddition << 1 << false << QPoint(880, 70) << left;
    QTest::newRow("sub: owl picture") << edSubtraction << 1 << false << QPoint(980, 100) << left;
    QTest::newRow("add: label выполнено") << edAddition << 1 << false << QPoint(880, 172) << left;
    QTest::newRow("add: counter выполнено") << edAddition << 1 << false << QPoint(939, 214) << left;
    QTest::newRow("sub: label ошибки") << edSubtraction << 1 << false << QPoint(880, 274) << left;
    QTest::newRow("sub: counter ошибки") << edSubtraction << 1 << false << QPoint(939, 316) << left;
    QTest::newRow("add: credit line") << edAddition << 1 << false << QPoint(800, 18) << left;
    QTest::newRow("add: window's own margin") << edAddition << 1 << false << QPoint(1034, 300) << left;
    QTest::newRow("add, task 1, help open: help text") << edAddition << 1 << true << QPoint(100, 230) << left;
    QTest::newRow("sub, task 2, help open: help title")
        << edSubtraction << 2 << true << QPoint(40, 170) << left;
    // Cell (1,0) starts at (16, 154), so this point is over an expression. The help box in front
    // of it has to swallow the click and keep the selection.
    QTest::newRow("add, task 3, help open: bare help box over expression (1,0)")
        << edAddition << 3 << true << QPoint(30, 200) << left;
    // The other buttons are tried on cells that a left click would change: here an answer, in the
    // next row an expression, where a moved selection would show in the closing answer.
    QTest::newRow("add, task 1: right button on the answer 10,5")
        << edAddition << 1 << false << BarePoint(3, 3) << int(Qt::RightButton);
    QTest::newRow("sub, task 1: middle button on the expression 5,8 - 4,7")
        << edSubtraction << 1 << false << CellPoint(0, 0, 77, 50) << int(Qt::MiddleButton);
}

void TstFormBehaviour::inertPlaces()
{
    // Only cells and buttons react, only to the left button: other clicks change nothing, selection kept.
    QFETCH(TEdition, edition);
    QFETCH(int, task);
    QFETCH(bool, helpOpen);
    QFETCH(QPoint, pos);
    QFETCH(int, button);

    TForm1 form(SetOf(edition));
    QVERIFY(ShowAndActivate(form));
    if (task != 0)
        Run(form, {QStringLiteral("task %1").arg(task)});
    if (helpOpen)
        Run(form, {"button BitBtn1"});
    // The selection is made after the help box opens, so in the rows with open help both cells of
    // tag 2 must lie clear of the box; otherwise ClickCell fails instead of clicking through it.
    Run(form, {"expr 2"});
    if (QTest::currentTestFailed())
        return;

    const TSnapshot before = Snapshot(form);
    Click(form, pos, static_cast<Qt::MouseButton>(button));
    EXPECT_UNCHANGED(before, Snapshot(form));

    // Tag 2 is still selected: its answer is right.
    Run(form, {"answer 2 label"});
    QCOMPARE(Counter(form, "Panel1"), QStringLiteral("1"));
    QCOMPARE(Counter(form, "Panel2"), QStringLiteral("0"));
}

void TstFormBehaviour::taskButtonsAndHelpBox_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("helpOpen");

    QTest::newRow("add: task 1 to task 2, help box closed") << edAddition << 1 << 2 << false;
    QTest::newRow("add: task 2 to task 3, help box open") << edAddition << 2 << 3 << true;
    QTest::newRow("sub: task 3 to task 1, help box open") << edSubtraction << 3 << 1 << true;
    // Pressing the button of the task already shown has to restart it just like a change of task,
    // with the solved and red cells open again.
    QTest::newRow("sub: task 1 restarted, help box open") << edSubtraction << 1 << 1 << true;
    QTest::newRow("add: task 3 to task 2, help box closed") << edAddition << 3 << 2 << false;
}

void TstFormBehaviour::taskButtonsAndHelpBox()
{
    // A task button shows and starts its board alone and leaves the help box as it was, in front if open.
    QFETCH(TEdition, edition);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, helpOpen);

    TForm1 form(SetOf(edition));
    QVERIFY(ShowAndActivate(form));
    // Answer 2 comes with nothing selected and is an error, then pair 3 is solved. Both counters
    // stand at 1 and cells of the old board are marked when the next button is pressed. The help
    // box opens only afterwards, so it cannot cover these cells.
    Run(form, {QStringLiteral("task %1").arg(from), "answer 2", "expr 3", "answer 3"});
    if (helpOpen)
        Run(form, {"button BitBtn1"});
    Run(form, {QStringLiteral("task %1").arg(to)});
    if (QTest::currentTestFailed())
        return;

    for (int task = 1; task <= kTaskCount; ++task)
        QCOMPARE(WidthOf(form, kTaskPanels[task - 1]), task == to ? 832 : 0);
    QCOMPARE(WidthOf(form, "GroupBox29"), helpOpen ? 516 : 0);
    ExpectBoard(form, edition, 0, 0, {});

    // Over cell (1,0) lies the help box if it is open, the new board's cell otherwise.
    const QWidget *atCell = WidgetAt(form, CellPoint(1, 0, 80, 20));
    // The point (80, 20) of cell (1,0) is (96, 174) in the window, inside the open box at x 16 to
    // 531, y 154 to 457. Row 0 ends at y 151, just above the box, and so belongs to the board
    // either way.
    const QWidget *helpBox = Find<QWidget>(form, "GroupBox29");
    const QWidget *board = Find<QWidget>(form, kTaskPanels[to - 1]);
    QVERIFY2((helpOpen ? helpBox : board)->isAncestorOf(atCell), qPrintable(atCell->objectName()));
    // Row 0 stays the new board's.
    QVERIFY(board->isAncestorOf(WidgetAt(form, BarePoint(0, 1))));
}

void TstFormBehaviour::helpButtons()
{
    // "?" opens the help box, "?" again changes nothing, "закрыть" closes it; the selection survives both.
    TForm1 form(SetOf(edAddition));
    QVERIFY(ShowAndActivate(form));
    Run(form, {"task 2", "expr 6"});

    const TSnapshot closed = Snapshot(form);
    Run(form, {"button BitBtn1"});
    const TSnapshot open = Snapshot(form);
    QCOMPARE(WidthOf(form, "GroupBox29"), 516);
    // Opening the box may change only its own width and the focus, which the click gives to the
    // button. The board behind keeps its looks, and "(focus)" comes first as it sorts before
    // letters.
    QCOMPARE(ChangedNames(closed, open), (QStringList{"(focus)", "GroupBox29"}));

    // The button has the focus already, so not even that may differ after the second press.
    Run(form, {"button BitBtn1"});
    EXPECT_UNCHANGED(open, Snapshot(form));

    Run(form, {"button BitBtn2"});
    QCOMPARE(WidthOf(form, "GroupBox29"), 0);
    // The button that was clicked goes out of sight with its box yet keeps the focus, so the
    // keyboard can still press it; keyboardPressesFocusedButton builds on that.
    QCOMPARE(FocusName(), QStringLiteral("BitBtn2"));
    QCOMPARE(ChangedNames(open, Snapshot(form)), (QStringList{"(focus)", "GroupBox29"}));

    // The selection was made before the box was opened and closed. Solving pair 6 without a new
    // selection proves that it was kept.
    Run(form, {"answer 6"});
    ExpectBoard(form, edAddition, 1, 0, {"expr 6 solved", "answer 6 solved"});
}

void TstFormBehaviour::helpBoxCoversBoard_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("thenAnswer");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("errors");

    // The open help box covers x 16..531, y 154..457: rows 1-3 of columns 0-2 and the left 24 px of column 3.
    QTest::newRow("add, task 1: answer 10,5 in the covered left strip of (3,3) takes no click")
        << edAddition << 1 << 1 << CellPoint(3, 3, 12, 20) << 0 << 0 << 0;
    // Cell (3,3) starts at x 508 and the box ends at 531. An offset of 26 gives 534, free of the
    // box, while the 12 of the row before gives 520, still under it.
    QTest::newRow("add, task 1: answer 10,5 just right of the help box counts")
        << edAddition << 1 << 1 << CellPoint(3, 3, 26, 20) << 0 << 1 << 0;
    QTest::newRow("sub, task 1: answer (2,4) counts")
        << edSubtraction << 1 << 3 << BarePoint(2, 4) << 0 << 1 << 0;
    // The offset (2, 90) is the point (510, 448), close to the lower left corner of the cell and
    // still above the box's last line at 457.
    QTest::newRow("add, task 2: answer 6,59 in the covered left strip of (3,3) takes no click")
        << edAddition << 2 << 3 << CellPoint(3, 3, 2, 90) << 0 << 0 << 0;
    QTest::newRow("add, task 2: answer (3,4) counts")
        << edAddition << 2 << 2 << BarePoint(3, 4) << 0 << 1 << 0;
    QTest::newRow("sub, task 2: answer (4,3) in row 4 counts")
        << edSubtraction << 2 << 1 << BarePoint(4, 3) << 0 << 1 << 0;
    // Row 4 starts at y 460, so three pixels into the cell is 463, below the box's last line at
    // 457.
    QTest::newRow("sub, task 3: answer (4,2) just below the help box counts")
        << edSubtraction << 3 << 3 << CellPoint(4, 2, 6, 3) << 0 << 1 << 0;
    // A click on a covered expression leaves no trace of its own, so tag 1 is answered afterwards.
    // It is right only if the click on (1,1) did not move the selection.
    QTest::newRow("add, task 1: covered expression (1,1) is not selected")
        << edAddition << 1 << 1 << CellPoint(1, 1, 80, 50) << 1 << 1 << 0;
    QTest::newRow("sub, task 2: covered expression (2,0) is not selected")
        << edSubtraction << 2 << 1 << CellPoint(2, 0, 80, 50) << 1 << 1 << 0;
    // The opposite case: the click on (0,2) must move the selection from tag 1 to tag 3, and the
    // answer to tag 3 tells that it did.
    QTest::newRow("sub, task 3: expression (0,2) in row 0 is selected")
        << edSubtraction << 3 << 1 << CellPoint(0, 2, 80, 50) << 3 << 1 << 0;
}

void TstFormBehaviour::helpBoxCoversBoard()
{
    // While the help box is open the cells under it take no clicks; those beside and below it still work.
    QFETCH(TEdition, edition);
    QFETCH(int, task);
    QFETCH(int, selected);
    QFETCH(QPoint, pos);
    QFETCH(int, thenAnswer);
    QFETCH(int, done);
    QFETCH(int, errors);

    TForm1 form(SetOf(edition));
    QVERIFY(ShowAndActivate(form));
    Run(form,
        {QStringLiteral("task %1").arg(task), "button BitBtn1", QStringLiteral("expr %1").arg(selected)});
    if (QTest::currentTestFailed())
        return;
    Click(form, pos);
    // The follow-up uses the label because the bare point of cell (3,3), at x 514, is under the
    // open box, while the label of 10,5 starts at 508 + 55 = 563, clear of it. A value of 0 means
    // that the click under test was itself the answer.
    if (thenAnswer != 0)
        Run(form, {QStringLiteral("answer %1 label").arg(thenAnswer)});
    QCOMPARE(Counter(form, "Panel1"), QString::number(done));
    QCOMPARE(Counter(form, "Panel2"), QString::number(errors));
    QCOMPARE(WidthOf(form, "GroupBox29"), 516);
}

void TstFormBehaviour::tabCycle_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("stops");

    // Eight stops for seven buttons: the last one shows that the cycle closes and that the box
    // which had the focus at first is not part of it.
    QTest::newRow("Tab from the first view, help box closed")
        << QStringList{} << "Tab" << QStringList{"BitBtn1", "BitBtn3", "BitBtn4", "BitBtn5",
                                                 "BitBtn6", "BitBtn7", "BitBtn2", "BitBtn1"};
    // The single Tab in the setup brings the focus to BitBtn1, where the way back starts.
    QTest::newRow("Shift+Tab from ?, help box closed")
        << QStringList{"key Tab"} << "Backtab"
        << QStringList{"BitBtn2", "BitBtn7", "BitBtn6", "BitBtn5", "BitBtn4", "BitBtn3", "BitBtn1"};
    QTest::newRow("Tab from ?, help box open")
        << QStringList{"button BitBtn1"} << "Tab"
        << QStringList{"BitBtn3", "BitBtn4", "BitBtn5", "BitBtn6", "BitBtn7", "BitBtn2", "BitBtn1"};
    QTest::newRow("Shift+Tab from ?, help box open")
        << QStringList{"button BitBtn1"} << "Backtab"
        << QStringList{"BitBtn2", "BitBtn7", "BitBtn6", "BitBtn5", "BitBtn4", "BitBtn3", "BitBtn1"};
    QTest::newRow("Tab from задание 3 with task 3 shown")
        << QStringList{"task 3"} << "Tab"
        << QStringList{"BitBtn6", "BitBtn7", "BitBtn2", "BitBtn1", "BitBtn3", "BitBtn4", "BitBtn5"};
}

void TstFormBehaviour::tabCycle()
{
    // Tab visits only the buttons, ?, задание 1-3, выход, both закрыть, hidden or not; Shift+Tab goes back.
    QFETCH(QStringList, setup);
    QFETCH(QString, key);
    QFETCH(QStringList, stops);

    TForm1 form(SetOf(edSubtraction));
    QVERIFY(ShowAndActivate(form));
    Run(form, setup);
    const TSnapshot before = Snapshot(form);
    QStringList visited;
    // Each stop is recorded and the lists are compared as a whole, so a failure tells the first
    // place where the order differs.
    for (int i = 0; i < stops.size(); ++i) {
        Run(form, {"key " + key});
        visited << FocusName();
    }
    QCOMPARE(visited, stops);
    TSnapshot after = Snapshot(form);
    // The focus was meant to move. With its old value put back, the snapshots must agree: passing
    // over a button may not press it.
    after.insert("(focus)", before.value("(focus)"));
    EXPECT_UNCHANGED(before, after);
}

void TstFormBehaviour::keyboardPressesFocusedButton_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("task");
    QTest::addColumn<bool>("helpOpen");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QStringList>("cells");

    // With nothing selected answer 1 is an error. Pair 2 is then solved, which ends the selection,
    // so answer 3 is an error too: 1 done and 2 errors, the counts expected where no key follows.
    // The rows that press a key must end at 0 and 0.
    const QStringList task2Played = {"task 2", "answer 1", "expr 2", "answer 2 label", "answer 3"};
    QTest::newRow("add: задание 2 clicked, cells clicked, Return restarts task 2")
        << edAddition << (task2Played + QStringList{"key Return"}) << 2 << false << "BitBtn4" << 0 << 0
        << QStringList{};
    QTest::newRow("sub: задание 2 clicked, cells clicked, Space restarts task 2")
        << edSubtraction << (task2Played + QStringList{"key Space"}) << 2 << false << "BitBtn4" << 0 << 0
        << QStringList{};
    QTest::newRow("add: задание 2 clicked, cells clicked, keypad Enter restarts task 2")
        << edAddition << (task2Played + QStringList{"key Enter"}) << 2 << false << "BitBtn4" << 0 << 0
        << QStringList{};
    QTest::newRow("sub: cells clicked keep the focus on задание 2")
        << edSubtraction << task2Played << 2 << false << "BitBtn4" << 1 << 2
        << QStringList{"expr 2 solved", "answer 2 solved", "answer 1 wrong", "answer 3 wrong"};
    // Four Tabs from the first view stop at BitBtn1, BitBtn3, BitBtn4 and BitBtn5, so Space
    // presses the button of task 3.
    QTest::newRow("add: Tab to задание 3, Space starts task 3")
        << edAddition << (Repeat("key Tab", 4) + QStringList{"key Space"}) << 3 << false << "BitBtn5" << 0
        << 0 << QStringList{};
    QTest::newRow("sub: Tab to ?, Return opens the help box, task 1 played on")
        << edSubtraction << QStringList{"expr 4", "key Tab", "key Return", "answer 2"} << 1 << true
        << "BitBtn1" << 0 << 1 << QStringList{"answer 2 wrong"};
    // The first Tab reaches BitBtn1 and Space opens the box; five more lead to BitBtn7, and Space
    // closes it. The last step clicks the bare part of cell (3,3), which the open box would cover,
    // so it works only if the box is really closed.
    QTest::newRow("sub: help opened by keyboard, hidden закрыть of the second help box closes it")
        << edSubtraction
        << (QStringList{"expr 1", "key Tab", "key Space"} + Repeat("key Tab", 5) +
            QStringList{"key Space", "answer 1"})
        << 1 << false << "BitBtn7" << 1 << 0 << QStringList{"expr 1 solved", "answer 1 solved"};
    QTest::newRow("sub: hidden закрыть of the second help box does nothing while help is closed")
        << edSubtraction
        << (QStringList{"expr 1", "answer 1"} + Repeat("key Tab", 6) + QStringList{"key Return"}) << 1
        << false << "BitBtn7" << 1 << 0 << QStringList{"expr 1 solved", "answer 1 solved"};
    // Six Tabs from the clicked BitBtn1 end on BitBtn2. Space closes the box and Return presses
    // the same button again, now out of sight. Answer 5 is wrong because nothing has been selected
    // since the start of task 3.
    QTest::newRow("add: закрыть reached by Tab closes the open help box, then pressed hidden does nothing")
        << edAddition
        << (QStringList{"task 3", "button BitBtn1"} + Repeat("key Tab", 6) +
            QStringList{"key Space", "key Return", "answer 5"})
        << 3 << false << "BitBtn2" << 0 << 1 << QStringList{"answer 5 wrong"};
    QTest::newRow("sub: hidden закрыть pressed while help is closed, after clicking it")
        << edSubtraction << QStringList{"button BitBtn1", "button BitBtn2", "key Space"} << 1 << false
        << "BitBtn2" << 0 << 0 << QStringList{};
    // The error made by answer 6 is there to be cleared: the Return that follows starts task 1, so
    // the expected counts are 0 and the board is open.
    QTest::newRow("add: Return on задание 1 after Tab from the first view starts task 1")
        << edAddition << QStringList{"key Tab", "key Tab", "answer 6", "key Return"} << 1 << false
        << "BitBtn3" << 0 << 0 << QStringList{};
}

void TstFormBehaviour::keyboardPressesFocusedButton()
{
    // Space, Return and Enter press the focused button, seen or hidden; cell clicks never take its focus.
    QFETCH(TEdition, edition);
    QFETCH(QStringList, steps);
    QFETCH(int, task);
    QFETCH(bool, helpOpen);
    QFETCH(QString, focus);
    QFETCH(int, done);
    QFETCH(int, errors);
    QFETCH(QStringList, cells);

    TForm1 form(SetOf(edition));
    QVERIFY(ShowAndActivate(form));
    Run(form, steps);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(ShownTask(form), task);
    // HelpOpen tells 516 from any other width. The line after it also demands exactly 0 for a
    // closed box.
    QCOMPARE(HelpOpen(form), helpOpen);
    QCOMPARE(WidthOf(form, "GroupBox29"), helpOpen ? 516 : 0);
    QCOMPARE(FocusName(), focus);
    // The exit button is one of the stops on the way, so this makes sure that no Tab or key press
    // has closed the window.
    QVERIFY(form.isVisible());
    ExpectBoard(form, edition, done, errors, cells);
}

void TstFormBehaviour::otherKeysDoNothing_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("key");

    QTest::newRow("first view: Space") << edAddition << QStringList{} << "Space";
    QTest::newRow("first view: Return") << edSubtraction << QStringList{} << "Return";
    QTest::newRow("first view: keypad Enter") << edAddition << QStringList{} << "Enter";
    // Clicks on cells do not take the focus, so it is still on the box of the first view and Space
    // has no button to press.
    QTest::newRow("first view after cell clicks: Space")
        << edSubtraction << QStringList{"expr 1", "answer 2"} << "Space";
    QTest::newRow("first view: Escape") << edAddition << QStringList{} << "Escape";
    QTest::newRow("first view: F1") << edSubtraction << QStringList{} << "F1";
    QTest::newRow("задание 2 focused: Escape") << edAddition << QStringList{"task 2", "answer 1"} << "Escape";
    QTest::newRow("задание 2 focused: Down arrow")
        << edSubtraction << QStringList{"task 2", "answer 1"} << "Down";
    QTest::newRow("задание 2 focused: Left arrow") << edAddition << QStringList{"task 2", "expr 3"} << "Left";
    QTest::newRow("задание 2 focused: letter A") << edAddition << QStringList{"task 2", "answer 1"} << "A";
    QTest::newRow("задание 2 focused: F1") << edSubtraction << QStringList{"task 2", "answer 1"} << "F1";
    QTest::newRow("help open, ? focused: Escape") << edAddition << QStringList{"button BitBtn1"} << "Escape";
    // Six Tabs from the clicked BitBtn1 reach BitBtn2 inside the open box. Even there Escape may
    // not close the box.
    QTest::newRow("help open, закрыть reached by Tab: Escape")
        << edSubtraction << (QStringList{"button BitBtn1"} + Repeat("key Tab", 6)) << "Escape";
}

void TstFormBehaviour::otherKeysDoNothing()
{
    // Keys act only on a focused button: Space, Return, Enter do nothing before one has it; other keys never.
    QFETCH(TEdition, edition);
    QFETCH(QStringList, setup);
    QFETCH(QString, key);

    TForm1 form(SetOf(edition));
    QVERIFY(ShowAndActivate(form));
    Run(form, setup);
    // The snapshot holds the focus as well, so an arrow key that moved it to a neighbouring button
    // would fail the comparison.
    const TSnapshot before = Snapshot(form);
    Run(form, {"key " + key});
    EXPECT_UNCHANGED(before, Snapshot(form));
}

void TstFormBehaviour::reactivationKeepsFocus_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("focus");

    QTest::newRow("first view: GroupBox1") << QStringList{} << "GroupBox1";
    QTest::newRow("задание 3 clicked, task 3 shown") << QStringList{"task 3", "expr 1"} << "BitBtn5";
    QTest::newRow("Tab to the hidden закрыть of the second help box") << Repeat("key Tab", 6) << "BitBtn7";
    QTest::newRow("help box opened and closed: the hidden закрыть")
        << QStringList{"button BitBtn1", "button BitBtn2"} << "BitBtn2";
}

void TstFormBehaviour::reactivationKeepsFocus()
{
    // Coming back to the window from another one leaves the focus where it was and changes nothing else.
    QFETCH(QStringList, setup);
    QFETCH(QString, focus);

    TForm1 form(SetOf(edAddition));
    QVERIFY(ShowAndActivate(form));
    Run(form, setup);
    // Checks the starting point before the window is left, so that a focus lost later is not
    // mistaken for a setup that never reached it.
    QCOMPARE(FocusName(), focus);
    const TSnapshot before = Snapshot(form);

    // A second top-level window of the same program takes the activation away, as changing to
    // another window does.
    QWidget other;
    other.setObjectName("other");
    other.setGeometry(300, 300, 200, 100);
    other.show();
    other.activateWindow();
    // Both checks are needed: unless the form has really lost the activation, coming back to it
    // would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!form.isActiveWindow());

    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(FocusName(), focus);
    EXPECT_UNCHANGED(before, Snapshot(form));
}

void TstFormBehaviour::exitClosesWindow_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("add: выход clicked") << edAddition << QStringList{"task 2", "expr 1", "button BitBtn6"};
    // Five Tabs from the first view pass BitBtn1, BitBtn3, BitBtn4 and BitBtn5 and stop at
    // BitBtn6, the exit button.
    QTest::newRow("sub: выход reached by Tab, pressed with Space")
        << edSubtraction << (Repeat("key Tab", 5) + QStringList{"key Space"});
    // No steps means that the test calls close() itself in place of the window system.
    QTest::newRow("sub: window closed by the system") << edSubtraction << QStringList{};
}

void TstFormBehaviour::exitClosesWindow()
{
    // "выход" or the system's close shuts the window at once, asks nothing, ends the loop, deletes nothing.
    QFETCH(TEdition, edition);
    QFETCH(QStringList, steps);

    auto form = std::make_unique<TForm1>(SetOf(edition));
    // Turns null by itself if the form is deleted, so it can be asked safely whether closing
    // destroyed the window.
    const QPointer<TForm1> alive(form.get());
    QVERIFY(ShowAndActivate(*form));
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);

    bool closed = false;
    QStringList shown;
    // Runs as soon as the event loop started by exec() below is going. Closing the window before
    // that would be no test of the loop's end, since there would be no running loop to quit.
    QTimer::singleShot(0, form.get(), [&] {
        if (steps.isEmpty())
            closed = form->close();
        else
            Run(*form, steps);
        // A click or key leaves no return value, so there the hidden form is the proof. The
        // windows still visible are collected at the same moment, which catches a question put up
        // on the way out.
        closed = closed || !form->isVisible();
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (const QWidget *window : windows)
            if (window->isVisible())
                shown << window->objectName();
    });
    // Only a window that failed to close leaves the loop running: end it then, as a failure.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    // Blocks until the loop ends: with 0 when closing the last window quits the program, or with 1
    // after ten seconds from the watchdog. The exit code checked below tells the two apart.
    const int exitCode = QApplication::exec();
    watchdog.stop();

    QVERIFY(closed);
    QVERIFY2(shown.isEmpty(), qPrintable("still shown: " + shown.join(", ")));
    QCOMPARE(exitCode, 0);
    QCOMPARE(lastWindowClosed.count(), 1);
    // A deleteLater() is carried out only when its event is delivered. Delivering such events now
    // makes a deletion still waiting show in the pointer checked next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive.isNull());
}

// Supplies main() with the application object that the widgets need. The class is declared in a
// .cpp, so its moc output has to be included after the declaration, as the next line does.
QTEST_MAIN(TstFormBehaviour)
#include "tst_form_behaviour.moc"
