// The rules of matching and scoring: what each click does to the cells, the selection and the counters, and
// the order in which the window is told about it.
//
// Cases are written as short scripts, "start 1; select 1; answer 3,3", and checked against the control names
// of the window ("Label7=" is an empty label, "GroupBox19=red" a red box).

#include "match.h"

#include <optional>
#include <QtTest>
#include <set>

namespace {

const TExerciseSet &SetOf(TEdition edition)
{
    return edition == edAddition ? ExerciseSetOf<edAddition>() : ExerciseSetOf<edSubtraction>();
}

QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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

const TTaskPair &PairOf(const TExerciseSet &set, TCellRef cell)
{
    return set.Task(cell.Task).Pair(cell.Tag);
}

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
    bool IsLabel = false;
};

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

// Writes down every report in the form the cases use.
class TRecorder : public TMatchObserver
{
public:
    explicit TRecorder(const TExerciseSet &set) : m_set(set) {}

    QStringList Log;
    QString DoneText;
    QString ErrorText;

    void TaskShown(int task) override { Log << QString("task %1").arg(task); }
    void CounterChanged(TCounter counter, const std::string &text) override
    {
        (counter == ctDone ? DoneText : ErrorText) = QString::fromStdString(text);
        Log << QString(counter == ctDone ? "Panel1=" : "Panel2=") + QString::fromStdString(text);
    }
    void CellCaptionChanged(TCellRef cell, std::string_view caption) override
    {
        Log << LabelOf(m_set, cell) + "=" + Q(caption);
    }
    void CellColorChanged(TCellRef cell, TColor color) override
    {
        Log << BoxOf(m_set, cell) + "=" + ColorName(color);
    }

private:
    const TExerciseSet &m_set;
};

// Runs "start N", "select T", "answer R,C" (on the shown task, or "answer R,C in T"), "clear", each
// optionally repeated by a trailing "xN". Records the tasks started; fails on a command it does not know.
bool Run(TMatch &match, const QString &script, std::set<int> *started = nullptr)
{
    static const QRegularExpression command(
        R"(^(start|select|clear|answer)(?: (-?\d+)(?:,(-?\d+))?)?(?: in (-?\d+))?(?: x(\d+))?$)");
    for (const QString &step : script.split(';', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = command.match(step.trimmed());
        if (!m.hasMatch()) {
            qWarning("unknown step \"%s\"", qPrintable(step));
            return false;
        }
        const QString verb = m.captured(1);
        const int first = m.captured(2).toInt();
        const int second = m.captured(3).toInt();
        const int repeat = m.captured(5).isEmpty() ? 1 : m.captured(5).toInt();
        for (int i = 0; i < repeat; ++i) {
            if (verb == "start") {
                match.StartTask(first);
                if (started)
                    started->insert(first);
            } else if (verb == "select") {
                match.SelectExpression(first);
            } else if (verb == "clear") {
                match.ClearScore();
            } else {
                const int task = m.captured(4).isEmpty() ? match.State().CurrentTask : m.captured(4).toInt();
                match.TryAnswer(task, {first, second});
            }
        }
    }
    return true;
}

bool SameState(const TMatchState &a, const TMatchState &b)
{
    if (a.CurrentTask != b.CurrentTask || a.SelectedTag != b.SelectedTag || a.DoneCount != b.DoneCount ||
        a.ErrorCount != b.ErrorCount)
        return false;
    for (std::size_t t = 0; t < a.Cells.size(); ++t) {
        if (a.Cells[t].Expression != b.Cells[t].Expression || a.Cells[t].Answer != b.Cells[t].Answer)
            return false;
    }
    return true;
}

// The look StartTask gives a cell.
TCellState OpenCell(const TExerciseSet &set, TCellRef cell)
{
    const TTaskPair &pair = PairOf(set, cell);
    if (cell.Role == rlExpression)
        return {pair.ExpressionText, clBtnFace};
    return {pair.AnswerText, clInactiveCaption};
}

} // namespace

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
    void designedState();
    void newMatchIsDesigned_data();
    void newMatchIsDesigned();
    void counterText_data();
    void counterText();
};

void TestMatchRules::rules_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("errors");
    // Cells that differ from the shown task's open look (or its designed look, if it was never started), and
    // any cells of hidden tasks worth a look.
    QTest::addColumn<QStringList>("cells");

    const int add = edAddition;
    const int sub = edSubtraction;
    const QStringList pair1Solved = {"Label1=", "GroupBox1=inactive", "Label7=", "GroupBox19=face"};

    QTest::newRow("add start writes the texts, not the designed spacing")
        << add << "start 1" << 1 << 0 << "0"
        << "0"
        << QStringList{"Label5=5,4 +13,691", "Label6=0,823 + 0,729", "Label3=38,246 + 56,254", "Label7=10,5"};
    QTest::newRow("add answer before any selection is wrong")
        << add << "start 1; answer 3,3" << 1 << 0 << "0"
        << "1" << QStringList{"GroupBox19=red", "Label7=10,5"};
    QTest::newRow("add right answer empties and swaps both cells")
        << add << "start 1; select 1; answer 3,3" << 1 << 1 << "1"
        << "0" << pair1Solved;
    QTest::newRow("add same answer again counts again")
        << add << "start 1; select 1; answer 3,3 x2" << 1 << 1 << "2"
        << "0" << pair1Solved;
    QTest::newRow("add repeated right answer goes past six")
        << add << "start 1; select 1; answer 3,3 x7" << 1 << 1 << "7"
        << "0" << pair1Solved;
    QTest::newRow("add after a right answer another open answer is wrong")
        << add << "start 1; select 1; answer 3,3; answer 4,4" << 1 << 1 << "1"
        << "1" << pair1Solved + QStringList{"GroupBox24=red", "Label12=20,2"};
    QTest::newRow("add solved expression selected again counts right again")
        << add << "start 1; select 1; answer 3,3; select 2; select 1; answer 3,3" << 1 << 1 << "2"
        << "0" << pair1Solved;
    QTest::newRow("add solved answer with another selection turns red and stays empty")
        << add << "start 1; select 1; answer 3,3; select 2; answer 3,3" << 1 << 2 << "1"
        << "1" << QStringList{"Label1=", "GroupBox1=inactive", "Label7=", "GroupBox19=red"};
    QTest::newRow("add red solved answer matched again")
        << add << "start 1; select 1; answer 3,3; select 2; answer 3,3; select 1; answer 3,3" << 1 << 1 << "2"
        << "1" << pair1Solved;
    QTest::newRow("add red answer later matched")
        << add << "start 1; select 2; answer 3,3; select 1; answer 3,3" << 1 << 1 << "1"
        << "1" << pair1Solved;
    QTest::newRow("add red answer clicked again stays red")
        << add << "start 1; select 2; answer 3,3 x3" << 1 << 2 << "0"
        << "3" << QStringList{"GroupBox19=red", "Label7=10,5"};
    QTest::newRow("add second of two selections counts")
        << add << "start 1; select 1; select 2; answer 4,4" << 1 << 2 << "1"
        << "0" << QStringList{"Label4=", "GroupBox5=inactive", "Label12=", "GroupBox24=face"};
    QTest::newRow("add first of two selections is forgotten")
        << add << "start 1; select 1; select 2; answer 3,3" << 1 << 2 << "0"
        << "1" << QStringList{"GroupBox19=red", "Label7=10,5"};
    QTest::newRow("add switching tasks resets the score and leaves the hidden board")
        << add << "start 1; select 1; answer 3,3; answer 4,4; start 2" << 2 << 0 << "0"
        << "0" << pair1Solved + QStringList{"GroupBox24=red", "Label12=20,2"};
    QTest::newRow("add selection never carries over to another task")
        << add << "start 1; select 1; start 2; answer 4,3" << 2 << 0 << "0"
        << "1" << QStringList{"GroupBox52=red", "Label27=1"};
    QTest::newRow("add starting task 1 again restores it")
        << add
        << "start 1; select 1; answer 3,3; select 2; answer 3,3; answer 4,3; start 2; select 1; answer 4,3; "
           "start 1"
        << 1 << 0 << "0"
        << "0" << QStringList{"Label18=", "GroupBox32=inactive", "Label27=", "GroupBox52=face"};
    QTest::newRow("add restarting the shown task resets it")
        << add << "start 1; select 3; answer 2,4; answer 3,3; start 1" << 1 << 0 << "0"
        << "0" << QStringList{};
    QTest::newRow("add all six solved")
        << add
        << "start 1; select 1; answer 3,3; select 2; answer 4,4; select 3; answer 2,4; select 4; answer 4,3; "
           "select 5; answer 3,4; select 6; answer 4,2"
        << 1 << 6 << "6"
        << "0" << QStringList{"Label1=", "GroupBox1=inactive", "Label7=",  "GroupBox19=face",
                              "Label4=", "GroupBox5=inactive", "Label12=", "GroupBox24=face",
                              "Label5=", "GroupBox6=inactive", "Label9=",  "GroupBox21=face",
                              "Label2=", "GroupBox3=inactive", "Label10=", "GroupBox22=face",
                              "Label6=", "GroupBox7=inactive", "Label8=",  "GroupBox20=face",
                              "Label3=", "GroupBox4=inactive", "Label11=", "GroupBox23=face"};
    QTest::newRow("add designed board before any start plays the same")
        << add << "clear; select 3; answer 2,4" << 1 << 3 << "1"
        << "0"
        << QStringList{"Label5=", "GroupBox6=inactive", "Label9=", "GroupBox21=face",
                       "Label6=0,823 + 0, 729"};
    QTest::newRow("sub start writes the subtraction texts")
        << sub << "start 1" << 1 << 0 << "0"
        << "0" << QStringList{"Label1=5,8 - 4,7", "Label5=13,4 - 8,3", "Label3=58,2 - 26,1", "Label7=1,1"};
    QTest::newRow("sub right answer empties and swaps both cells")
        << sub << "start 1; select 1; answer 3,3" << 1 << 1 << "1"
        << "0" << pair1Solved;
    QTest::newRow("sub wrong answer keeps its text")
        << sub << "start 1; select 5; answer 3,3" << 1 << 5 << "0"
        << "1" << QStringList{"GroupBox19=red", "Label7=1,1"};
    QTest::newRow("sub task 3 result keeps its trailing zero when red")
        << sub << "start 3; select 2; answer 3,4" << 3 << 2 << "0"
        << "1" << QStringList{"GroupBox76=red", "Label39=10,710"};
    QTest::newRow("sub task 3 pair 1 solved")
        << sub << "start 3; select 1; answer 3,4" << 3 << 1 << "1"
        << "0" << QStringList{"Label32=", "GroupBox58=inactive", "Label39=", "GroupBox76=face"};
}

void TestMatchRules::rules()
{
    // Each click changes exactly the cells, selection and counters the rules name, and nothing else.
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

    TMatch silent(set);
    QVERIFY(Run(silent, script));
    QVERIFY2(SameState(silent.State(), state), "a match without observer plays differently");

    QCOMPARE(state.CurrentTask, task);
    QCOMPARE(state.SelectedTag, selected);
    QCOMPARE(Q(CounterText(state.DoneCount)), done);
    QCOMPARE(Q(CounterText(state.ErrorCount)), errors);
    QCOMPARE(recorder.DoneText, done);
    QCOMPARE(recorder.ErrorText, errors);

    std::set<QString> named;
    for (const QString &expected : cells) {
        const QString name = expected.section('=', 0, 0);
        const QString value = expected.section('=', 1);
        const auto found = FindCell(set, name);
        QVERIFY2(found, qPrintable("no cell " + name));
        const TCellState &cell = state.Cell(found->Cell);
        QCOMPARE(found->IsLabel ? Q(cell.Caption) : ColorName(cell.Color), value);
        named.insert(name);
    }

    const TMatchState designed = DesignedMatchState();
    for (int tag = 1; tag <= kPairCount; ++tag) {
        for (const TCellRole role : {rlExpression, rlAnswer}) {
            const TCellRef ref{task, role, tag};
            const TCellState expected = started.count(task) ? OpenCell(set, ref) : designed.Cell(ref);
            if (!named.count(LabelOf(set, ref)))
                QCOMPARE(Q(state.Cell(ref).Caption), Q(expected.Caption));
            if (!named.count(BoxOf(set, ref)))
                QCOMPARE(ColorName(state.Cell(ref).Color), ColorName(expected.Color));
        }
    }
}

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
    QVERIFY(Run(match, "start 1; select 1; answer 3,3; select 2; answer 3,4"));
    const TMatchState before = match.State();

    recorder.Log.clear();
    match.StartTask(task);
    QCOMPARE(recorder.Log, log);
    recorder.Log.clear();
    match.StartTask(task);
    QCOMPARE(recorder.Log, log);

    for (int other = 1; other <= kTaskCount; ++other) {
        if (other == task)
            continue;
        const auto t = static_cast<std::size_t>(other - 1);
        QVERIFY(match.State().Cells[t].Expression == before.Cells[t].Expression);
        QVERIFY(match.State().Cells[t].Answer == before.Cells[t].Answer);
    }
}

void TestMatchRules::answerWriteOrder_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("right answer") << "start 1; select 1"
                                  << "answer 3,3"
                                  << QStringList{"Label1=", "GroupBox1=inactive",
                                                 "Label7=", "GroupBox19=face", "Panel1=1"};
    QTest::newRow("right answer on a solved pair is reported in full")
        << "start 1; select 1; answer 3,3"
        << "answer 3,3"
        << QStringList{"Label1=", "GroupBox1=inactive", "Label7=", "GroupBox19=face", "Panel1=2"};
    QTest::newRow("wrong answer") << "start 1; select 2"
                                  << "answer 3,3" << QStringList{"GroupBox19=red", "Panel2=1"};
    QTest::newRow("wrong answer on a red cell") << "start 1; answer 3,3"
                                                << "answer 3,3" << QStringList{"GroupBox19=red", "Panel2=2"};
    QTest::newRow("selection is not shown") << "start 1"
                                            << "select 4" << QStringList{};
    QTest::newRow("clearing the score writes both counters")
        << "start 1; select 1; answer 3,3; answer 4,4"
        << "clear" << QStringList{"Panel1=0", "Panel2=0"};
}

void TestMatchRules::answerWriteOrder()
{
    // A click reports its writes in the order they happen: caption before colour, expression before answer,
    // the counter last.
    QFETCH(QString, setup);
    QFETCH(QString, step);
    QFETCH(QStringList, log);
    const TExerciseSet &set = ExerciseSetOf<edAddition>();
    TRecorder recorder(set);
    TMatch match(set, &recorder);
    QVERIFY(Run(match, setup));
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
    QVERIFY(Run(match, "start 1; select 1"));
    const TMatchState before = match.State();
    recorder.Log.clear();
    QVERIFY(Run(match, step));
    QCOMPARE(recorder.Log, QStringList{});
    QVERIFY(SameState(match.State(), before));
}

void TestMatchRules::designedState()
{
    // The window is created showing task 1, nothing selected, no score, and every cell as designed.
    const TMatchState state = DesignedMatchState();
    QCOMPARE(state.CurrentTask, 1);
    QCOMPARE(state.SelectedTag, 0);
    QCOMPARE(state.DoneCount, 0);
    QCOMPARE(state.ErrorCount, 0);
    for (const TBoardMap &board : kBoardMaps) {
        for (const TBoardPair &pair : board.Pairs) {
            const TCellState &expression = state.Cell({board.TaskNo, rlExpression, pair.Tag});
            const TCellState &answer = state.Cell({board.TaskNo, rlAnswer, pair.Tag});
            QCOMPARE(Q(expression.Caption), Q(pair.DesignedExpressionCaption));
            QCOMPARE(ColorName(expression.Color), ColorName(clBtnFace));
            QCOMPARE(Q(answer.Caption), Q(pair.DesignedAnswerCaption));
            QCOMPARE(ColorName(answer.Color), ColorName(clInactiveCaption));
        }
    }
    QCOMPARE(Q(state.Cell({1, rlExpression, 3}).Caption), QString("5,4 + 13,691"));
    QCOMPARE(Q(state.Cell({1, rlExpression, 5}).Caption), QString("0,823 + 0, 729"));
    QCOMPARE(Q(state.Cell({1, rlExpression, 6}).Caption), QString("38,246 +56,254"));
    QCOMPARE(Q(state.Cell({2, rlAnswer, 1}).Caption), QString("1"));
}

void TestMatchRules::newMatchIsDesigned_data()
{
    QTest::addColumn<int>("edition");
    QTest::newRow("add") << int(edAddition);
    QTest::newRow("sub") << int(edSubtraction);
}

void TestMatchRules::newMatchIsDesigned()
{
    // Both editions begin from the same designed board, the addition captions included.
    QFETCH(int, edition);
    const TMatch match(SetOf(TEdition(edition)));
    QVERIFY(SameState(match.State(), DesignedMatchState()));
    QCOMPARE(Q(match.State().Cell({1, rlExpression, 1}).Caption), QString("4,7 + 5,8"));
}

void TestMatchRules::counterText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("one digit") << 6 << "6";
    QTest::newRow("two digits without separator or padding") << 10 << "10";
    QTest::newRow("largest count") << 2147483647 << "2147483647";
}

void TestMatchRules::counterText()
{
    // A counter shows its count as plain decimal digits.
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(Q(CounterText(count)), text);
}

QTEST_GUILESS_MAIN(TestMatchRules)
#include "tst_match_rules.moc"
