// The rules of matching and scoring: what each click does to the cells, the selection and the counters, and
// the order in which the window is told about it.
//
// Cases are written as short scripts, "start 1; select 1; answer 3,3", and checked against the control names
// of the window ("Label7=" is an empty label, "GroupBox19=red" a red box, "GroupBox19:wrong" its status) as
// the match reports them to its observer.

#include "match.h"

#include <map>
#include <optional>
#include <QtTest>
#include <set>
#include <type_traits>

namespace {

// Plays scripted matches on the exercise sets and compares the outcome with expectations written
// as control names. Run turns a script into calls on a TMatch, the match reports each change to a
// TRecorder, and the recorder keeps both an ordered log and the last value told to each control.
// The tests then compare the log, those last values and the match's own state with the row. Tests
// of a single step play a setup first and clear the log before that step, so that only its own
// reports are compared. The match and the recorder must be given the same set, since cells are
// translated to names through it.
const TExerciseSet &SetOf(TEdition edition)
{
    return edition == edAddition ? ExerciseSetOf<edAddition>() : ExerciseSetOf<edSubtraction>();
}

// Copies the characters by length, since a string_view need not be terminated by a zero byte, and
// reads them as UTF-8.
QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Names the three colours the cases expect. Another colour becomes "other", which no case expects,
// so it fails a comparison instead of passing unnoticed.
QString ColorName(TColor color)
{
    switch (color) {
    case clBtnFace:
        return "face";
    case clInactiveCaption:
        return "inactive";
    case clRed:
        return "red";
    default:
        return "other";
    }
}

// Task and Tag both count from 1, as in the scripts and in TCellRef.
const TTaskPair &PairOf(const TExerciseSet &set, TCellRef cell)
{
    return set.Task(cell.Task).Pair(cell.Tag);
}

// Only expression and answer cells can be named this way: a role other than rlExpression is taken
// as the answer.
QString LabelOf(const TExerciseSet &set, TCellRef cell)
{
    const TTaskPair &pair = PairOf(set, cell);
    return Q(cell.Role == rlExpression ? pair.ExpressionLabel : pair.AnswerLabel);
}

QString BoxOf(const TExerciseSet &set, TCellRef cell)
{
    const TTaskPair &pair = PairOf(set, cell);
    return Q(cell.Role == rlExpression ? pair.ExpressionBox : pair.AnswerBox);
}

// A cell named by its label (its caption) or by its box (its colour).
struct TNamedCell
{
    TCellRef Cell;
    // True when the name matched the cell's label, false when it matched its box.
    bool IsLabel = false;
};

// Tries the label and box of every expression and answer cell of the three boards and returns the
// first match. Blank cells are not searched, so their boxes, like a misspelt name, give nothing,
// and rules() fails on that.
std::optional<TNamedCell> FindCell(const TExerciseSet &set, const QString &name)
{
    for (int task = 1; task <= kTaskCount; ++task) {
        for (int tag = 1; tag <= kPairCount; ++tag) {
            for (const TCellRole role : {rlExpression, rlAnswer}) {
                const TCellRef cell{task, role, tag};
                if (LabelOf(set, cell) == name)
                    return TNamedCell{cell, true};
                if (BoxOf(set, cell) == name)
                    return TNamedCell{cell, false};
            }
        }
    }
    return std::nullopt;
}

// The switch has no default, so a compiler that checks enum switches can point out a new status.
// The last return covers a value outside the enum with a text that no case expects.
QString StatusName(TCellStatus status)
{
    switch (status) {
    case csOpen:
        return "open";
    case csSolved:
        return "solved";
    case csWrong:
        return "wrong";
    }
    return "?";
}

// Writes down every report in the form the cases use, and what each control was last told.
class TRecorder : public TMatchObserver
{
public:
    // Keeps only a reference, so the set must outlive the recorder.
    explicit TRecorder(const TExerciseSet &set) : m_set(set) {}

    // Holds the reports in the order they arrived. Tests clear it between setup and step, while
    // the other members keep what they were told.
    QStringList Log;
    // Stays empty until the first counter report, so comparing it with "0" also proves that the
    // counter was reported at all.
    QString DoneText;
    QString ErrorText;
    std::map<QString, QString> Shown;  // label -> caption, box -> colour
    std::map<QString, QString> Status; // box -> status

    void TaskShown(int task) override { Log << QString("task %1").arg(task); }
    void CounterChanged(TCounter counter, const std::string &text) override
    {
        (counter == ctDone ? DoneText : ErrorText) = QString::fromStdString(text);
        // The done counter is written as Panel1, the error counter as Panel2.
        Log << QString(counter == ctDone ? "Panel1=" : "Panel2=") + QString::fromStdString(text);
    }
    // The caption is copied into a QString, so nothing depends on the view after the call. An
    // emptied label is logged as "Label7=".
    void CellCaptionChanged(TCellRef cell, std::string_view caption) override
    {
        Shown[LabelOf(m_set, cell)] = Q(caption);
        Log << LabelOf(m_set, cell) + "=" + Q(caption);
    }
    void CellColorChanged(TCellRef cell, TColor color) override
    {
        Shown[BoxOf(m_set, cell)] = ColorName(color);
        Log << BoxOf(m_set, cell) + "=" + ColorName(color);
    }
    // A colon separates the name from a status and an equals sign from a colour, because both are
    // reported under the same box name.
    void CellStatusChanged(TCellRef cell, TCellStatus status) override
    {
        Status[BoxOf(m_set, cell)] = StatusName(status);
        Log << BoxOf(m_set, cell) + ":" + StatusName(status);
    }

    // What the control was last told, or nothing if it never was.
    std::optional<QString> ShownOn(const QString &name) const
    {
        // A label told to be empty gives an empty string, and one never told anything gives
        // nullopt; rules() relies on the difference. find is used because operator[] would add an
        // entry.
        const auto found = Shown.find(name);
        return found == Shown.end() ? std::nullopt : std::optional<QString>(found->second);
    }

private:
    const TExerciseSet &m_set;
};

// Runs "start N", "select T", "answer R,C" (on the shown task, or "answer R,C in T"), "clear", each
// optionally repeated by a trailing "xN". Records the tasks started; fails on a command it does not know.
bool Run(TMatch &match, const QString &script, std::set<int> *started = nullptr)
{
    // The groups are 1 the verb, 2 and 3 the numbers, 4 the task after "in" and 5 the repeat
    // count. "answer 3,3 x2" yields "answer", 3, 3, nothing and 2. A minus sign is allowed so that
    // cases can aim off the board.
    static const QRegularExpression command(
        R"(^(start|select|clear|answer)(?: (-?\d+)(?:,(-?\d+))?)?(?: in (-?\d+))?(?: x(\d+))?$)");
    // Empty parts are skipped, so a trailing semicolon does no harm.
    for (const QString &step : script.split(';', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = command.match(step.trimmed());
        if (!m.hasMatch()) {
            qWarning("unknown step \"%s\"", qPrintable(step));
            // Steps before the unknown one have already been played, so the match must not be
            // judged after a false result; callers wrap Run in QVERIFY.
            return false;
        }
        const QString verb = m.captured(1);
        // A missing number reads as 0, which is harmless for "clear" as it uses none.
        const int first = m.captured(2).toInt();
        const int second = m.captured(3).toInt();
        // A step without "xN" runs once.
        const int repeat = m.captured(5).isEmpty() ? 1 : m.captured(5).toInt();
        for (int i = 0; i < repeat; ++i) {
            if (verb == "start") {
                match.StartTask(first);
                // The number is noted whether or not the match accepted it.
                if (started)
                    started->insert(first);
            } else if (verb == "select") {
                match.SelectExpression(first);
            } else if (verb == "clear") {
                match.ClearScore();
            } else {
                // The shown task is asked for at the moment of the click, so an answer after
                // "start 2" goes to board 2 without naming it.
                const int task = m.captured(4).isEmpty() ? match.State().CurrentTask : m.captured(4).toInt();
                match.TryAnswer(task, {first, second});
            }
        }
    }
    return true;
}

// Compares the selection, the counters and the answers of all the tasks, so a change on a hidden
// board is noticed too.
bool SameState(const TMatchState &a, const TMatchState &b)
{
    return a.CurrentTask == b.CurrentTask && a.SelectedTag == b.SelectedTag && a.DoneCount == b.DoneCount &&
           a.ErrorCount == b.ErrorCount && a.Answers == b.Answers;
}

// The caption and colour StartTask gives a cell.
std::pair<QString, QString> OpenLook(const TExerciseSet &set, TCellRef cell)
{
    // Uses the edition's written text, not the designed caption, because that is what StartTask
    // puts on the board.
    const TTaskPair &pair = PairOf(set, cell);
    // Solving a pair exchanges these two colours: the expression box then gets the inactive colour
    // and the answer box the face colour.
    if (cell.Role == rlExpression)
        return {Q(pair.ExpressionText), ColorName(clBtnFace)};
    return {Q(pair.AnswerText), ColorName(clInactiveCaption)};
}

// A match refers to its set, so it takes no temporary one.
static_assert(std::is_constructible_v<TMatch, const TExerciseSet &>);
// A plain TExerciseSet as the argument type stands for a temporary, which would be gone before the
// match is used.
static_assert(!std::is_constructible_v<TMatch, TExerciseSet>);
// A const temporary would otherwise still bind to a const reference, so it is ruled out
// separately, here together with an observer.
static_assert(!std::is_constructible_v<TMatch, const TExerciseSet &&, TMatchObserver *>);

} // namespace

// rules() covers the outcome of whole scripts, the write-order tests cover the sequence of
// reports, and the last two cover ignored calls and the untouched match.
class TestMatchRules : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void startTaskWriteOrder_data();
    void startTaskWriteOrder();
    void answerWriteOrder_data();
    void answerWriteOrder();
    void callsOutsideTheBoardChangeNothing_data();
    void callsOutsideTheBoardChangeNothing();
    void newMatchIsOpen_data();
    void newMatchIsOpen();
};

// Each row gives the edition, a script and the expected end: the shown task, the selected Tag with
// 0 for none, both counters as text, and the cells that differ. Cells of the shown task left out
// of the list are checked too, so a row must name every difference.
void TestMatchRules::rules_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("errors");
    // What the shown task's cells were last told where it differs from their open look and status (or, if
    // the task was never started, wherever they were told anything), and any cells of hidden tasks worth a
    // look: "Label7=" a caption, "GroupBox19=red" a colour, "GroupBox19:wrong" a status.
    QTest::addColumn<QStringList>("cells");

    const int add = edAddition;
    const int sub = edSubtraction;
    // Task 1's pairs, solved.
    const auto solved = [](std::initializer_list<int> tags) {
        // Row tag - 1 holds the expression's label and box, then the answer's label and box. The
        // names belong to board 1 and serve both editions.
        static const std::array<std::array<const char *, 4>, kPairCount> names = {{
            {"Label1", "GroupBox1", "Label7", "GroupBox19"},
            {"Label4", "GroupBox5", "Label12", "GroupBox24"},
            {"Label5", "GroupBox6", "Label9", "GroupBox21"},
            {"Label2", "GroupBox3", "Label10", "GroupBox22"},
            {"Label6", "GroupBox7", "Label8", "GroupBox20"},
            {"Label3", "GroupBox4", "Label11", "GroupBox23"},
        }};
        QStringList cells;
        for (const int tag : tags) {
            const auto &[expressionLabel, expressionBox, answerLabel, answerBox] =
                names[static_cast<std::size_t>(tag - 1)];
            // Each solved pair adds six entries. solved({1}) gives "Label1=",
            // "GroupBox1=inactive", "GroupBox1:solved", "Label7=", "GroupBox19=face" and
            // "GroupBox19:solved".
            cells << QString("%1=").arg(expressionLabel) << QString("%1=inactive").arg(expressionBox)
                  << QString("%1:solved").arg(expressionBox) << QString("%1=").arg(answerLabel)
                  << QString("%1=face").arg(answerBox) << QString("%1:solved").arg(answerBox);
        }
        return cells;
    };
    const QStringList pair1Solved = solved({1});
    const QStringList allSolved = solved({1, 2, 3, 4, 5, 6});
    // Has no start of its own, so a row can append it twice to click through a board that is
    // already solved.
    const QString solveAll = "select 1; answer 3,3; select 2; answer 4,4; select 3; answer 2,4; select 4; "
                             "answer 4,3; select 5; answer 3,4; select 6; answer 4,2";

    QTest::newRow("add start writes the texts, not the designed spacing")
        << add << "start 1" << 1 << 0 << "0"
        << "0"
        << QStringList{"Label5=5,4 +13,691", "Label6=0,823 + 0,729", "Label3=38,246 + 56,254", "Label7=10,5"};
    // With no selection the selected Tag is 0, which belongs to no pair, so the click counts as an
    // error and the cell turns red but keeps its text.
    QTest::newRow("add answer before any selection is wrong")
        << add << "start 1; answer 3,3" << 1 << 0 << "0"
        << "1" << QStringList{"GroupBox19=red", "GroupBox19:wrong", "Label7=10,5"};
    QTest::newRow("add right answer empties and swaps both cells")
        << add << "start 1; select 1; answer 3,3" << 1 << 1 << "1"
        << "0" << pair1Solved;
    QTest::newRow("add same answer twice counts once")
        << add << "start 1; select 1; answer 3,3 x2" << 1 << 1 << "1"
        << "0" << pair1Solved;
    // The selection stays on pair 1 after it is solved. The cell (4,4) holds the answer of pair 2,
    // so clicking it is one error.
    QTest::newRow("add after a right answer another open answer is wrong")
        << add << "start 1; select 1; answer 3,3; answer 4,4" << 1 << 1 << "1"
        << "1" << pair1Solved + QStringList{"GroupBox24=red", "GroupBox24:wrong", "Label12=20,2"};
    // Clicking a solved expression is ignored, so the selection stays on 2, and the click on the
    // solved answer (3,3) counts neither way.
    QTest::newRow("add solved expression then its answer changes nothing")
        << add << "start 1; select 1; answer 3,3; select 2; select 1; answer 3,3" << 1 << 2 << "1"
        << "0" << pair1Solved;
    // Because "select 1" is ignored, pair 2 is still selected when its answer (4,4) is clicked,
    // and the done counter reaches 2.
    QTest::newRow("add solved expression keeps the selection before it")
        << add << "start 1; select 1; answer 3,3; select 2; select 1; answer 4,4" << 1 << 2 << "2"
        << "0" << solved({1, 2});
    QTest::newRow("add solved answer under another selection changes nothing")
        << add << "start 1; select 1; answer 3,3; select 2; answer 3,3 x3" << 1 << 2 << "1"
        << "0" << pair1Solved;
    // The red cell remains open to a match: with pair 1 selected it is solved and loses its red,
    // but the error already counted stays.
    QTest::newRow("add red answer later matched")
        << add << "start 1; select 2; answer 3,3; select 1; answer 3,3" << 1 << 1 << "1"
        << "1" << pair1Solved;
    // Clicking the same red cell again counts each time, so eleven clicks give "11".
    QTest::newRow("add counter past nine shows two digits")
        << add << "start 1; select 2; answer 3,3 x11" << 1 << 2 << "0"
        << "11" << QStringList{"GroupBox19=red", "GroupBox19:wrong", "Label7=10,5"};
    QTest::newRow("add red answer clicked again stays red")
        << add << "start 1; select 2; answer 3,3 x3" << 1 << 2 << "0"
        << "3" << QStringList{"GroupBox19=red", "GroupBox19:wrong", "Label7=10,5"};
    QTest::newRow("add second of two selections counts")
        << add << "start 1; select 1; select 2; answer 4,4" << 1 << 2 << "1"
        << "0" << solved({2});
    QTest::newRow("add first of two selections is forgotten")
        << add << "start 1; select 1; select 2; answer 3,3" << 1 << 2 << "0"
        << "1" << QStringList{"GroupBox19=red", "GroupBox19:wrong", "Label7=10,5"};
    // Starting task 2 resets the counters, but board 1 is told nothing more. Its solved pair and
    // red cell are listed although task 2 is shown.
    QTest::newRow("add switching tasks resets the score and leaves the hidden board")
        << add << "start 1; select 1; answer 3,3; answer 4,4; start 2" << 2 << 0 << "0"
        << "0" << pair1Solved + QStringList{"GroupBox24=red", "GroupBox24:wrong", "Label12=20,2"};
    // The cell (4,3) is the answer of pair 1 on board 2. Had the selection of Tag 1 survived the
    // switch, this click would score instead of counting as an error.
    QTest::newRow("add selection never carries over to another task")
        << add << "start 1; select 1; start 2; answer 4,3" << 2 << 0 << "0"
        << "1" << QStringList{"GroupBox52=red", "GroupBox52:wrong", "Label27=1"};
    // Task 1 goes back to its open look and needs no entries. The entries listed are those of
    // board 2, where pair 1 stays solved while the counters read 0.
    QTest::newRow("add starting task 1 again restores it")
        << add
        << "start 1; select 1; answer 3,3; select 2; answer 3,3; answer 4,3; start 2; select 1; answer 4,3; "
           "start 1"
        << 1 << 0 << "0"
        << "0" << QStringList{"Label18=", "GroupBox32=inactive", "GroupBox32:solved",
                              "Label27=", "GroupBox52=face",     "GroupBox52:solved"};
    QTest::newRow("add restarting the shown task resets it")
        << add << "start 1; select 3; answer 2,4; answer 3,3; start 1" << 1 << 0 << "0"
        << "0" << QStringList{};
    QTest::newRow("add all six solved") << add << "start 1; " + solveAll << 1 << 6 << "6"
                                        << "0" << allSolved;
    // In the second round the expressions and answers are solved already, so every click is
    // ignored: the selection stays at 6 and no error is added.
    QTest::newRow("add all six solved then clicked again stays six")
        << add << "start 1; " + solveAll + "; " + solveAll + "; answer 3,3; answer 2,4" << 1 << 6 << "6"
        << "0" << allSolved;
    QTest::newRow("add restart makes the solved pairs playable again, once each")
        << add << "start 1; " + solveAll + "; start 2; start 1; select 1; answer 3,3 x2" << 1 << 1 << "1"
        << "0" << pair1Solved;
    // The board is played without a start, so cells outside pair 3 must never have been reported.
    // The "clear" makes the match report both counters; otherwise the recorded error text would be
    // empty instead of "0".
    QTest::newRow("add designed board counts a solved pair once too")
        << add << "clear; select 3; answer 2,4 x2; select 3; answer 2,4" << 1 << 3 << "1"
        << "0" << solved({3});
    QTest::newRow("sub start writes the subtraction texts")
        << sub << "start 1" << 1 << 0 << "0"
        << "0" << QStringList{"Label1=5,8 - 4,7", "Label5=13,4 - 8,3", "Label3=58,2 - 26,1", "Label7=1,1"};
    QTest::newRow("sub right answer empties and swaps both cells")
        << sub << "start 1; select 1; answer 3,3" << 1 << 1 << "1"
        << "0" << pair1Solved;
    QTest::newRow("sub wrong answer keeps its text")
        << sub << "start 1; select 5; answer 3,3" << 1 << 5 << "0"
        << "1" << QStringList{"GroupBox19=red", "GroupBox19:wrong", "Label7=1,1"};
    // The cell (3,4) holds the answer of pair 1 on board 3, so with pair 2 selected it turns red
    // and keeps "10,710" as it was stored.
    QTest::newRow("sub task 3 result keeps its trailing zero when red")
        << sub << "start 3; select 2; answer 3,4" << 3 << 2 << "0"
        << "1" << QStringList{"GroupBox76=red", "GroupBox76:wrong", "Label39=10,710"};
    QTest::newRow("sub task 3 pair 1 solved twice counts once")
        << sub << "start 3; select 1; answer 3,4; select 1; answer 3,4" << 3 << 1 << "1"
        << "0" << QStringList{"Label32=", "GroupBox58=inactive", "GroupBox58:solved",
                              "Label39=", "GroupBox76=face",     "GroupBox76:solved"};
}

// Plays the script, compares state and reported counters with the row, checks the listed cells,
// then goes over the shown task to show that the remaining ones were left in their open look.
void TestMatchRules::rules()
{
    // Each click changes exactly the cells, selection and counters the rules name, and nothing else; the
    // status a cell is told agrees with the match's state.
    QFETCH(int, edition);
    QFETCH(QString, script);
    QFETCH(int, task);
    QFETCH(int, selected);
    QFETCH(QString, done);
    QFETCH(QString, errors);
    QFETCH(QStringList, cells);
    const TExerciseSet &set = SetOf(TEdition(edition));

    TRecorder recorder(set);
    TMatch match(set, &recorder);
    std::set<int> started;
    QVERIFY(Run(match, script, &started));
    const TMatchState &state = match.State();

    // Plays the same script without an observer; both matches must end in the same state, so
    // reporting can have no influence on play.
    TMatch silent(set);
    QVERIFY(Run(silent, script));
    QVERIFY2(SameState(silent.State(), state), "a match without observer plays differently");

    QCOMPARE(state.CurrentTask, task);
    QCOMPARE(state.SelectedTag, selected);
    QCOMPARE(Q(CounterText(state.DoneCount)), done);
    QCOMPARE(Q(CounterText(state.ErrorCount)), errors);
    // The counters are checked twice, once in the state and once as last reported, so a change
    // that was not reported fails here.
    QCOMPARE(recorder.DoneText, done);
    QCOMPARE(recorder.ErrorText, errors);

    std::set<QString> named;
    for (const QString &expected : cells) {
        const bool isStatus = expected.contains(':');
        // Field 0 is the name, and field 1 to the end is the value. "Label7=" gives "Label7" and
        // an empty value, which means an emptied caption.
        const QString name = expected.section(isStatus ? ':' : '=', 0, 0);
        const QString value = expected.section(isStatus ? ':' : '=', 1);
        const auto found = FindCell(set, name);
        QVERIFY2(found, qPrintable("no cell " + name));
        if (isStatus) {
            // A box that never received a status yields an empty string here, which equals no
            // status name.
            QCOMPARE(recorder.Status[name], value);
            QCOMPARE(StatusName(state.Status(found->Cell)), value);
            // The colon keeps a box's status apart from its colour in the set. A row that names
            // only "GroupBox19=red" would still have the status checked as open below.
            named.insert(name + ":");
        } else {
            QCOMPARE(recorder.ShownOn(name), std::optional<QString>(value));
            named.insert(name);
        }
    }

    const bool wasStarted = started.count(task) > 0;
    // Covers the cells of the shown task that the row did not list. Hidden boards are checked only
    // where the row names their cells.
    for (int tag = 1; tag <= kPairCount; ++tag) {
        for (const TCellRole role : {rlExpression, rlAnswer}) {
            const TCellRef ref{task, role, tag};
            const QString label = LabelOf(set, ref);
            const QString box = BoxOf(set, ref);
            const auto [caption, color] = OpenLook(set, ref);
            // A task never started keeps its designed look, which is the window's and never reported.
            if (!named.count(label))
                QCOMPARE(recorder.ShownOn(label), wasStarted ? std::optional(caption) : std::nullopt);
            if (!named.count(box))
                QCOMPARE(recorder.ShownOn(box), wasStarted ? std::optional(color) : std::nullopt);
            if (!named.count(box + ":")) {
                // The state counts a cell as open even on a board that was never started; only the
                // report to the observer is missing then.
                QCOMPARE(StatusName(state.Status(ref)), QString("open"));
                if (wasStarted)
                    QCOMPARE(recorder.Status[box], QString("open"));
                else
                    QVERIFY(!recorder.Status.count(box));
            }
        }
    }
}

// The cells are listed row by row, not by Tag: on board 2 the first answer written is "1,8" at
// (2,4), which belongs to Tag 5. The three blocks are the task with its counters, then twelve
// captions, then twelve colours.
void TestMatchRules::startTaskWriteOrder_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("task");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("add task 2") << int(edAddition) << 2
                                << QStringList{"task 2",
                                               "Panel1=0",
                                               "Panel2=0",
                                               "Label18=0,6 + 0,4",
                                               "Label21=1,23 + 5,46",
                                               "Label22=4,1 + 2,49",
                                               "Label19=0,8 + 0,6",
                                               "Label23=1,3 + 0,5",
                                               "Label20=0,3 + 0,4",
                                               "Label26=1,8",
                                               "Label24=6,59",
                                               "Label25=6,69",
                                               "Label28=1,4",
                                               "Label27=1",
                                               "Label29=0,7",
                                               "GroupBox32=face",
                                               "GroupBox35=face",
                                               "GroupBox36=face",
                                               "GroupBox33=face",
                                               "GroupBox37=face",
                                               "GroupBox34=face",
                                               "GroupBox51=inactive",
                                               "GroupBox49=inactive",
                                               "GroupBox50=inactive",
                                               "GroupBox53=inactive",
                                               "GroupBox52=inactive",
                                               "GroupBox54=inactive"};
    QTest::newRow("sub task 3") << int(edSubtraction) << 3
                                << QStringList{"task 3",
                                               "Panel1=0",
                                               "Panel2=0",
                                               "Label32=14,930 - 4,220",
                                               "Label35=52,386 - 9,324",
                                               "Label36=24,574 - 13,451",
                                               "Label33=26,385 - 16,222",
                                               "Label37=3,976 - 1,054",
                                               "Label34=9,834 - 5,781",
                                               "Label40=10,163",
                                               "Label38=43,062",
                                               "Label39=10,710",
                                               "Label42=11,123",
                                               "Label41=4,053",
                                               "Label43=2,922",
                                               "GroupBox58=face",
                                               "GroupBox61=face",
                                               "GroupBox62=face",
                                               "GroupBox59=face",
                                               "GroupBox63=face",
                                               "GroupBox60=face",
                                               "GroupBox77=inactive",
                                               "GroupBox75=inactive",
                                               "GroupBox76=inactive",
                                               "GroupBox79=inactive",
                                               "GroupBox78=inactive",
                                               "GroupBox80=inactive"};
}

// The list of status reports is derived from the colour entries of the row, so both share one
// order.
void TestMatchRules::startTaskWriteOrder()
{
    // StartTask shows the task, zeroes the counters, writes texts then colours in their fixed order, and
    // reports every write again on a second start, leaving the other boards alone.
    QFETCH(int, edition);
    QFETCH(int, task);
    QFETCH(QStringList, log);
    const TExerciseSet &set = SetOf(TEdition(edition));
    TRecorder recorder(set);
    TMatch match(set, &recorder);
    // Leaves a score of one right and one wrong, a selection and a changed board 1, so that the
    // start has something to reset and something it must leave alone.
    QVERIFY(Run(match, "start 1; select 1; answer 3,3; select 2; answer 3,4"));
    // Takes a copy, because State() gives access to the live state, which the next start changes.
    const TMatchState before = match.State();

    // After the colours, every cell is told it is open, in the same order.
    QStringList full = log;
    // Reads from log and appends to its copy: 27 entries grow by the twelve boxes to 39.
    for (const QString &entry : log)
        if (entry.startsWith("GroupBox"))
            full << entry.section('=', 0, 0) + ":open";
    recorder.Log.clear();
    match.StartTask(task);
    QCOMPARE(recorder.Log, full);
    recorder.Log.clear();
    // The state is already reset, yet the same 39 reports are expected, so the match must not skip
    // values that have not changed.
    match.StartTask(task);
    QCOMPARE(recorder.Log, full);

    // Boards other than the started one must keep their answers exactly as they were before the
    // first start, including the solved pair on board 1.
    for (int other = 1; other <= kTaskCount; ++other) {
        const auto t = static_cast<std::size_t>(other - 1);
        if (other != task)
            QVERIFY(match.State().Answers[t] == before.Answers[t]);
        else
            for (int tag = 1; tag <= kPairCount; ++tag)
                QVERIFY(!match.State().Solved(task, tag));
    }
}

// Each row separates the setup from the one step whose reports are listed, and an empty list means
// that the step reports nothing.
void TestMatchRules::answerWriteOrder_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("right answer") << "start 1; select 1"
                                  << "answer 3,3"
                                  << QStringList{"Label1=", "GroupBox1=inactive", "GroupBox1:solved",
                                                 "Label7=", "GroupBox19=face",    "GroupBox19:solved",
                                                 "Panel1=1"};
    QTest::newRow("a solved pair's answer reports nothing") << "start 1; select 1; answer 3,3"
                                                            << "answer 3,3" << QStringList{};
    QTest::newRow("a solved pair's answer under another selection reports nothing")
        << "start 1; select 1; answer 3,3; select 2"
        << "answer 3,3" << QStringList{};
    // No caption is reported, because a wrong answer keeps its text.
    QTest::newRow("wrong answer") << "start 1; select 2"
                                  << "answer 3,3"
                                  << QStringList{"GroupBox19=red", "GroupBox19:wrong", "Panel2=1"};
    // The colour and status are reported again although the cell is red already, and the error
    // counter moves on to 2.
    QTest::newRow("wrong answer on a red cell")
        << "start 1; answer 3,3"
        << "answer 3,3" << QStringList{"GroupBox19=red", "GroupBox19:wrong", "Panel2=2"};
    QTest::newRow("selection is not shown") << "start 1"
                                            << "select 4" << QStringList{};
    // Only the counters are written. The solved and red cells of the setup get no report.
    QTest::newRow("clearing the score writes both counters")
        << "start 1; select 1; answer 3,3; answer 4,4"
        << "clear" << QStringList{"Panel1=0", "Panel2=0"};
}

void TestMatchRules::answerWriteOrder()
{
    // A click reports its writes in the order they happen: caption, colour, then status; expression before
    // answer; the counter last.
    QFETCH(QString, setup);
    QFETCH(QString, step);
    QFETCH(QStringList, log);
    const TExerciseSet &set = ExerciseSetOf<edAddition>();
    TRecorder recorder(set);
    TMatch match(set, &recorder);
    QVERIFY(Run(match, setup));
    // Drops the reports of the setup, so the comparison below sees those of the step alone.
    recorder.Log.clear();
    QVERIFY(Run(match, step));
    QCOMPARE(recorder.Log, log);
}

// The rows go just past each limit: tasks 0 and 4, Tags 0 and 7, and positions off the board or on
// a cell that holds no answer.
void TestMatchRules::callsOutsideTheBoardChangeNothing_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("answer on an expression cell") << "answer 0,0";
    QTest::newRow("answer on a blank cell") << "answer 2,2";
    QTest::newRow("answer below the board") << "answer 5,5";
    QTest::newRow("answer left of the board") << "answer 3,-1";
    // The cell (3,3) is the answer to the selected pair 1 on the shown board, so if the match
    // overlooked the task number, this click would score.
    QTest::newRow("answer in task 0") << "answer 3,3 in 0";
    QTest::newRow("answer in task 4") << "answer 3,3 in 4";
    QTest::newRow("start task 0") << "start 0";
    QTest::newRow("start task 4") << "start 4";
    QTest::newRow("select tag 0") << "select 0";
    QTest::newRow("select tag 7") << "select 7";
}

void TestMatchRules::callsOutsideTheBoardChangeNothing()
{
    // The window never makes these calls; if it did, they must neither change nor report anything.
    QFETCH(QString, step);
    const TExerciseSet &set = ExerciseSetOf<edAddition>();
    TRecorder recorder(set);
    TMatch match(set, &recorder);
    // The selection of pair 1 gives a wrongly accepted call something to change.
    QVERIFY(Run(match, "start 1; select 1"));
    const TMatchState before = match.State();
    recorder.Log.clear();
    QVERIFY(Run(match, step));
    QCOMPARE(recorder.Log, QStringList{});
    // An empty log alone would not reveal a silent change, so the state is compared as well.
    QVERIFY(SameState(match.State(), before));
}

void TestMatchRules::newMatchIsOpen_data()
{
    QTest::addColumn<int>("edition");
    QTest::newRow("add") << int(edAddition);
    QTest::newRow("sub") << int(edSubtraction);
}

void TestMatchRules::newMatchIsOpen()
{
    // A new match shows task 1 with nothing selected, no score and every cell of every task in play, and
    // tells the window nothing: the board as created is the window's own.
    QFETCH(int, edition);
    const TExerciseSet &set = SetOf(TEdition(edition));
    TRecorder recorder(set);
    // Being const, the match can only be read here, so what is checked is the work of the
    // constructor alone.
    const TMatch match(set, &recorder);
    const TMatchState &state = match.State();
    QCOMPARE(state.CurrentTask, 1);
    QCOMPARE(state.SelectedTag, 0);
    QCOMPARE(state.DoneCount, 0);
    QCOMPARE(state.ErrorCount, 0);
    // Asks for each cell on its own, including those of tasks 2 and 3, which are not shown.
    for (int task = 1; task <= kTaskCount; ++task)
        for (int tag = 1; tag <= kPairCount; ++tag)
            for (const TCellRole role : {rlExpression, rlAnswer})
                QCOMPARE(StatusName(state.Status({task, role, tag})), QString("open"));
    QCOMPARE(recorder.Log, QStringList{});
}

// The match talks to an observer instead of a window, so a core application is enough to run these
// tests.
QTEST_GUILESS_MAIN(TestMatchRules)
#include "tst_match_rules.moc"
