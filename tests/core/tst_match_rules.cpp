// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of matching and scoring: what each click does to the cells, the selection and the counters, and
// the order in which the window is told about it.
//
// Cases are written as short scripts, "start 1; select 1; answer 3,3" (rules_scenarios.h), played on the
// match itself. The scenarios of the rules are shared with the window's test, which clicks the same scripts;
// the order of the reports is checked against the control names of the window ("Label7=" is an empty label,
// "GroupBox19=red" a red box, "GroupBox19:wrong" its status).

#include "match.h"
#include "rules_scenarios.h"

#include <algorithm>
#include <map>
#include <optional>
#include <QtTest>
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

// Plays a script on the match; fails on a step it does not know.
bool Run(TMatch &match, const QString &script)
{
    const auto steps = ParseRulesScript(script.toStdString());
    if (!steps) {
        qWarning("unknown step in \"%s\"", qPrintable(script));
        return false;
    }
    for (const TRulesStep &step : *steps) {
        for (int i = 0; i < step.Repeat; ++i) {
            switch (step.Verb) {
            case rvStart:
                match.StartTask(step.Number);
                break;
            case rvSelect:
                match.SelectExpression(step.Number);
                break;
            case rvClear:
                match.ClearScore();
                break;
            case rvAnswer:
                match.TryAnswer(step.InTask.value_or(match.State().CurrentTask), step.Pos);
                break;
            }
        }
    }
    return true;
}

// What the window's start-up does to its match before the pupil's first click.
void StartAsTheWindowDoes(TMatch &match)
{
    match.ClearScore();
    if (match.Set().Edition == edSubtraction)
        match.StartTask(1);
}

// Compares the selection, the counters and the answers of all the tasks, so a change on a hidden
// board is noticed too.
bool SameState(const TMatchState &a, const TMatchState &b)
{
    return a.CurrentTask == b.CurrentTask && a.SelectedTag == b.SelectedTag && a.DoneCount == b.DoneCount &&
           a.ErrorCount == b.ErrorCount && a.Answers == b.Answers;
}

// What the match has last told the window about a cell of that look: its caption, its colour and its status.
// A task never started keeps the window's designed look, and the window was never told anything of an open
// cell in it.
struct TTold
{
    std::optional<QString> Caption;
    std::optional<QString> Color;
    std::optional<QString> Status;
};

TTold ToldFor(const TExerciseSet &set, TCellRef cell, TCellLook look, bool started)
{
    const TTaskPair &pair = PairOf(set, cell);
    const bool answer = cell.Role == rlAnswer;
    const QString text = Q(answer ? pair.AnswerText : pair.ExpressionText);
    switch (look) {
    case lkOpen:
        if (!started)
            return {};
        return {text, ColorName(answer ? clInactiveCaption : clBtnFace), StatusName(csOpen)};
    case lkSolved:
        return {QString(), ColorName(answer ? clBtnFace : clInactiveCaption), StatusName(csSolved)};
    case lkWrong:
        return {started ? std::optional(text) : std::nullopt, ColorName(clRed), StatusName(csWrong)};
    }
    return {};
}

TCellStatus StatusOf(TCellLook look)
{
    return look == lkSolved ? csSolved : look == lkWrong ? csWrong : csOpen;
}

// The scenarios shared with the window's test, then those only the match itself can be given.
const std::vector<TRulesScenario> &Scenarios()
{
    static const std::vector<TRulesScenario> all = [] {
        std::vector<TRulesScenario> scenarios = RulesScenarios();
        const std::vector<TRulesScenario> &coreOnly = CoreOnlyRulesScenarios();
        scenarios.insert(scenarios.end(), coreOnly.begin(), coreOnly.end());
        return scenarios;
    }();
    return all;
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

void TestMatchRules::rules_data()
{
    QTest::addColumn<int>("scenario");
    const std::vector<TRulesScenario> &scenarios = Scenarios();
    for (std::size_t i = 0; i < scenarios.size(); ++i)
        QTest::newRow(scenarios[i].Name) << static_cast<int>(i);
}

void TestMatchRules::rules()
{
    // Each click changes exactly the cells, selection and counters the rules name, and nothing else; the
    // status a cell is told agrees with the match's state.
    QFETCH(int, scenario);
    const TRulesScenario &played = Scenarios().at(static_cast<std::size_t>(scenario));
    const QString script = QString::fromStdString(played.Script);
    const TExerciseSet &set = SetOf(played.Edition);

    TRecorder recorder(set);
    TMatch match(set, &recorder);
    StartAsTheWindowDoes(match);
    QVERIFY(Run(match, script));
    const TMatchState &state = match.State();

    TMatch silent(set);
    StartAsTheWindowDoes(silent);
    QVERIFY(Run(silent, script));
    QVERIFY2(SameState(silent.State(), state), "a match without observer plays differently");

    const TRulesEnd &end = played.End;
    QCOMPARE(state.CurrentTask, end.Task);
    QCOMPARE(state.SelectedTag, end.Selected);
    QCOMPARE(state.DoneCount, end.Done);
    QCOMPARE(state.ErrorCount, end.Errors);
    QCOMPARE(Q(CounterText(state.DoneCount)), QString::number(end.Done));
    QCOMPARE(Q(CounterText(state.ErrorCount)), QString::number(end.Errors));
    QCOMPARE(recorder.DoneText, QString::number(end.Done));
    QCOMPARE(recorder.ErrorText, QString::number(end.Errors));

    const auto expectTold = [&](TCellRef ref, TCellLook look) {
        const TTold told = ToldFor(set, ref, look, StartsTask(played, ref.Task));
        const QString box = BoxOf(set, ref);
        QCOMPARE(recorder.ShownOn(LabelOf(set, ref)), told.Caption);
        QCOMPARE(recorder.ShownOn(box), told.Color);
        const auto status = recorder.Status.find(box);
        QCOMPARE(status == recorder.Status.end() ? std::nullopt : std::optional(status->second), told.Status);
        QCOMPARE(StatusName(state.Status(ref)), StatusName(StatusOf(look)));
    };

    std::vector<TCellRef> named;
    for (const TCellCheck &check : played.Cells) {
        const TCellRef ref{check.Task, check.Role, check.Tag};
        expectTold(ref, check.Look);
        if (QTest::currentTestFailed())
            return;
        if (!check.Text.empty())
            QCOMPARE(recorder.ShownOn(LabelOf(set, ref)), std::optional(Q(check.Text)));
        named.push_back(ref);
    }

    for (int tag = 1; tag <= kPairCount; ++tag) {
        for (const TCellRole role : {rlExpression, rlAnswer}) {
            const TCellRef ref{end.Task, role, tag};
            if (std::find(named.begin(), named.end(), ref) == named.end())
                expectTold(ref, lkOpen);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestMatchRules::startTaskWriteOrder_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("task");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("add task 2") << int(edAddition) << 2
                                << QStringList{"Panel1=0",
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
                                << QStringList{"Panel1=0",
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

void TestMatchRules::startTaskWriteOrder()
{
    // StartTask zeroes the counters, writes texts then colours in their fixed order and then shows the task,
    // and reports every write again on a second start, leaving the other boards alone.
    QFETCH(int, edition);
    QFETCH(int, task);
    QFETCH(QStringList, log);
    const TExerciseSet &set = SetOf(TEdition(edition));
    TRecorder recorder(set);
    TMatch match(set, &recorder);
    QVERIFY(Run(match, "start 1; select 1; answer 3,3; select 2; answer 3,4"));
    const TMatchState before = match.State();

    // After the colours, every cell is told it is open, in the same order; the task is shown last, when all
    // it shows is written.
    QStringList full = log;
    for (const QString &entry : log)
        if (entry.startsWith("GroupBox"))
            full << entry.section('=', 0, 0) + ":open";
    full << QString("task %1").arg(task);
    recorder.Log.clear();
    match.StartTask(task);
    QCOMPARE(recorder.Log, full);
    recorder.Log.clear();
    match.StartTask(task);
    QCOMPARE(recorder.Log, full);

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

void TestMatchRules::callsOutsideTheBoardChangeNothing_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("answer on an expression cell") << "answer 0,0";
    QTest::newRow("answer on a blank cell") << "answer 2,2";
    QTest::newRow("answer below the board") << "answer 5,5";
    QTest::newRow("answer left of the board") << "answer 3,-1";
    QTest::newRow("answer in task 0") << "answer 3,3 in 0";
    QTest::newRow("answer in task 4") << "answer 3,3 in 4";
    QTest::newRow("right answer in hidden task 2") << "answer 4,3 in 2";
    QTest::newRow("wrong answer in hidden task 3") << "answer 3,3 in 3";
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
