// SPDX-License-Identifier: GPL-3.0-or-later
// The constant exercise data of both editions: texts, Tags, positions and control names of the three boards.

#include "exercise_set.h"

#include <map>
#include <optional>
#include <QtTest>
#include <set>
#include <string>

namespace {

// Turns a run-time edition value, as read from a data row, into one of the two sets that are
// chosen by template argument. Any value other than edAddition gives the subtraction set.
const TExerciseSet &SetOf(TEdition edition)
{
    return edition == edAddition ? ExerciseSetOf<edAddition>() : ExerciseSetOf<edSubtraction>();
}

// Goes into the data row names through addRow's %s, which is why it is a plain C string and not a
// QString.
const char *ShortName(TEdition edition)
{
    return edition == edAddition ? "add" : "sub";
}

// The generated rows follow this order, addition before subtraction.
constexpr std::array<TEdition, 2> kEditions = {edAddition, edSubtraction};

// Passes the length explicitly because a string_view need not end in a null character. The bytes
// are read as UTF-8, which the Cyrillic captions need.
QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An exact decimal: Units / 10^Scale.
struct TDecimal
{
    // All digits with the comma left out, so "14,930" is held as Units 14930 and Scale 3. Trailing
    // zeros stay counted in Scale, and no binary fraction enters the arithmetic.
    long long Units = 0;
    int Scale = 0;
};

// Multiplies step by step in integers to stay exact. An n of zero gives 1, which leaves a number
// that already has the wanted scale unchanged.
long long Pow10(int n)
{
    long long result = 1;
    while (n-- > 0)
        result *= 10;
    return result;
}

// Digits, optionally followed by a decimal comma and more digits; nothing else.
std::optional<TDecimal> ParseNumber(std::string_view text)
{
    TDecimal value;
    bool comma = false;
    bool digitSeen = false;
    for (const char c : text) {
        // A comma is accepted once and only after a digit. Resetting digitSeen demands another
        // digit behind it, so "5," fails at the end of the loop, while ",5" and a second comma
        // fall through to the rejecting branch.
        if (c == ',' && !comma && digitSeen) {
            comma = true;
            digitSeen = false;
        } else if (c >= '0' && c <= '9') {
            // The comma does not interrupt the accumulation: "5,78" grows as 5, 57, 578 while
            // Scale counts the two digits after the comma.
            value.Units = value.Units * 10 + (c - '0');
            if (comma)
                ++value.Scale;
            digitSeen = true;
        } else {
            return std::nullopt;
        }
    }
    // Catches both an empty text and one that ends in a comma.
    if (!digitSeen)
        return std::nullopt;
    return value;
}

// Compares values and not spellings by bringing both to the larger scale. For 94500 at scale 3
// against 945 at scale 1, the second is multiplied by 100 and they match, so "94,500" equals
// "94,5".
bool SameValue(TDecimal a, TDecimal b)
{
    const int scale = std::max(a.Scale, b.Scale);
    return a.Units * Pow10(scale - a.Scale) == b.Units * Pow10(scale - b.Scale);
}

// Strips only the ASCII space, so a no-break space stays in the operand and makes ParseNumber
// reject it. A text of nothing but spaces becomes empty. The result is a view into the caller's
// text.
std::string_view TrimSpaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Both operands are views into the text that was split, so that text must outlive the expression.
struct TExpression
{
    std::string_view Left;
    char Operator = 0;
    std::string_view Right;
};

// "a + b" or "a - b" with any ASCII spacing around the operator.
std::optional<TExpression> SplitExpression(std::string_view text)
{
    // Exactly one sign may occur in the whole text. A second one, as in "1 - -2", is refused here,
    // and a text without an ASCII sign, such as one with a typographic minus, finds no operator at
    // all. Whether the operands are numbers is left to Evaluate.
    const std::size_t at = text.find_first_of("+-");
    if (at == std::string_view::npos || text.find_first_of("+-", at + 1) != std::string_view::npos)
        return std::nullopt;
    return TExpression{TrimSpaces(text.substr(0, at)), text[at], TrimSpaces(text.substr(at + 1))};
}

// Works in integers at the larger of the two scales. "9,5 + 5,78" becomes 950 + 578 = 1528 at
// scale 2, which is 15,28. If either operand fails to parse, there is no result.
std::optional<TDecimal> Evaluate(const TExpression &expression)
{
    const auto left = ParseNumber(expression.Left);
    const auto right = ParseNumber(expression.Right);
    if (!left || !right)
        return std::nullopt;
    const int scale = std::max(left->Scale, right->Scale);
    const long long a = left->Units * Pow10(scale - left->Scale);
    const long long b = right->Units * Pow10(scale - right->Scale);
    // Everything but '+' is taken as subtraction, which is enough because SplitExpression yields
    // only '+' or '-'. The result keeps the common scale and is not reduced, so callers compare it
    // with SameValue.
    return TDecimal{expression.Operator == '+' ? a + b : a - b, scale};
}

// The Tag of every position of a task's board, row by row, 0 for a blank cell.
using TTagGrid = std::array<int, kBoardSize * kBoardSize>;

// clang-format off
const std::array<TTagGrid, kTaskCount> kTagGrids = {{
    {1, 2, 3, 0, 0,
     4, 5, 0, 0, 0,
     6, 0, 0, 0, 3,
     0, 0, 0, 1, 5,
     0, 0, 6, 4, 2},
    {1, 2, 3, 0, 0,
     4, 5, 0, 0, 0,
     6, 0, 0, 0, 5,
     0, 0, 0, 3, 2,
     0, 0, 4, 1, 6},
    {1, 2, 3, 0, 0,
     4, 5, 0, 0, 0,
     6, 0, 0, 0, 4,
     0, 0, 0, 2, 1,
     0, 0, 3, 6, 5},
}};

// Box names by position, row by row.
const std::array<QStringList, kTaskCount> kBoxGrids = {{
    {"GroupBox1",  "GroupBox5",  "GroupBox6",  "GroupBox8",  "GroupBox17",
     "GroupBox3",  "GroupBox7",  "GroupBox9",  "GroupBox13", "GroupBox25",
     "GroupBox4",  "GroupBox10", "GroupBox12", "GroupBox14", "GroupBox21",
     "GroupBox11", "GroupBox15", "GroupBox16", "GroupBox19", "GroupBox20",
     "GroupBox18", "GroupBox26", "GroupBox23", "GroupBox22", "GroupBox24"},
    {"GroupBox32", "GroupBox35", "GroupBox36", "GroupBox38", "GroupBox47",
     "GroupBox33", "GroupBox37", "GroupBox39", "GroupBox43", "GroupBox55",
     "GroupBox34", "GroupBox40", "GroupBox42", "GroupBox44", "GroupBox51",
     "GroupBox41", "GroupBox45", "GroupBox46", "GroupBox49", "GroupBox50",
     "GroupBox48", "GroupBox56", "GroupBox53", "GroupBox52", "GroupBox54"},
    {"GroupBox58", "GroupBox61", "GroupBox62", "GroupBox64", "GroupBox73",
     "GroupBox59", "GroupBox63", "GroupBox65", "GroupBox69", "GroupBox81",
     "GroupBox60", "GroupBox66", "GroupBox68", "GroupBox70", "GroupBox77",
     "GroupBox67", "GroupBox71", "GroupBox72", "GroupBox75", "GroupBox76",
     "GroupBox74", "GroupBox82", "GroupBox79", "GroupBox78", "GroupBox80"},
}};

// Label names by position, row by row; blank cells have none.
const std::array<QStringList, kTaskCount> kLabelGrids = {{
    {"Label1",  "Label4",  "Label5",  "",        "",
     "Label2",  "Label6",  "",        "",        "",
     "Label3",  "",        "",        "",        "Label9",
     "",        "",        "",        "Label7",  "Label8",
     "",        "",        "Label11", "Label10", "Label12"},
    {"Label18", "Label21", "Label22", "",        "",
     "Label19", "Label23", "",        "",        "",
     "Label20", "",        "",        "",        "Label26",
     "",        "",        "",        "Label24", "Label25",
     "",        "",        "Label28", "Label27", "Label29"},
    {"Label32", "Label35", "Label36", "",        "",
     "Label33", "Label37", "",        "",        "",
     "Label34", "",        "",        "",        "Label40",
     "",        "",        "",        "Label38", "Label39",
     "",        "",        "Label42", "Label41", "Label43"},
}};
// clang-format on

std::size_t GridIndex(TCellPos pos)
{
    // Row-major index shared by the tag, box and label grids: row 3, column 4 gives 3 * 5 + 4 =
    // 19. There is no range check, so the position must lie on the board.
    return static_cast<std::size_t>(pos.Row * kBoardSize + pos.Col);
}

TCellPos PosOf(std::size_t index)
{
    // Inverse of GridIndex: 19 gives row 19 / 5 = 3 and column 19 % 5 = 4.
    return {static_cast<int>(index) / kBoardSize, static_cast<int>(index) % kBoardSize};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the same name plus "_data" supplies
// its rows first. The names given to QFETCH must match the column names added there. Editions and
// roles travel through the columns as int and are cast back.
class TestExerciseData : public QObject
{
    Q_OBJECT

private slots:
    void pairsEvaluateExactly_data();
    void pairsEvaluateExactly();
    void numericTextsUsePlainCharacters();
    void storedTexts_data();
    void storedTexts();
    void roleCounts();
    void roleAt_data();
    void roleAt();
    void boardTags_data();
    void boardTags();
    void tagOneAnswerCell_data();
    void tagOneAnswerCell();
    void pairAtOutsideBoard_data();
    void pairAtOutsideBoard();
    void controlNames_data();
    void controlNames();
    void designedCaptions();
    void editionCaptions_data();
    void editionCaptions();
};

// Builds one row for each edition, task and tag, so that a wrong text is reported under its own
// name and the remaining pairs are still checked.
void TestExerciseData::pairsEvaluateExactly_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("evenSpacing");
    for (const TEdition edition : kEditions) {
        for (int task = 1; task <= kTaskCount; ++task) {
            for (int tag = 1; tag <= kPairCount; ++tag) {
                // The one expression the program writes without a space after the operator.
                const bool even = !(edition == edAddition && task == 1 && tag == 3);
                QTest::addRow("%s task %d tag %d", ShortName(edition), task, tag)
                    << int(edition) << task << tag << even;
            }
        }
    }
}

void TestExerciseData::pairsEvaluateExactly()
{
    // Every result is the exact value of its expression, with the edition's operator and " op " spacing.
    QFETCH(int, edition);
    QFETCH(int, task);
    QFETCH(int, tag);
    QFETCH(bool, evenSpacing);
    const TTaskPair &pair = SetOf(TEdition(edition)).Task(task).Pair(tag);

    // Each parsing step is verified before its optional is dereferenced further down. A failed
    // QVERIFY2 leaves the test function, so the order of these checks matters.
    const auto expression = SplitExpression(pair.ExpressionText);
    QVERIFY2(expression, qPrintable(Q(pair.ExpressionText)));
    QCOMPARE(expression->Operator, edition == edAddition ? '+' : '-');

    const auto value = Evaluate(*expression);
    QVERIFY2(value, qPrintable(Q(pair.ExpressionText)));
    const auto result = ParseNumber(pair.AnswerText);
    QVERIFY2(result, qPrintable(Q(pair.AnswerText)));
    // Compares by value because the sum keeps the operands' scale while the stored answer may be
    // shorter: 0,6 + 0,4 gives 10 at scale 1, and the answer "1" is scaled up to 10 before the
    // comparison.
    QVERIFY2(SameValue(*value, *result), qPrintable(Q(pair.ExpressionText) + " = " + Q(pair.AnswerText)));

    // The split dropped the original spacing, so the text is put together again from the trimmed
    // operands and compared with the stored one. For the uneven row the expected form is "5,4
    // +13,691", and the evenly spaced form would fail.
    const QString even = Q(expression->Left) + ' ' + expression->Operator + ' ' + Q(expression->Right);
    if (evenSpacing)
        QCOMPARE(Q(pair.ExpressionText), even);
    else
        QCOMPARE(Q(pair.ExpressionText),
                 Q(expression->Left) + " " + expression->Operator + Q(expression->Right));
}

void TestExerciseData::numericTextsUsePlainCharacters()
{
    // Cell texts, written or designed, hold only digits, ',', ' ', '+' and '-': no typographic minus
    // (U+2212), no-break space or other look-alike, whose bytes all lie outside that set.
    const auto check = [](std::string_view text) {
        for (const char c : text) {
            const bool plain = (c >= '0' && c <= '9') || c == ',' || c == ' ' || c == '+' || c == '-';
            // A failure here returns from the lambda only. The test is still marked as failed, but
            // the loops below go on to the next text.
            QVERIFY2(plain, qPrintable("unexpected character in \"" + Q(text) + "\""));
        }
        // The loop above accepts an empty text without looking at anything, so emptiness needs a
        // check of its own.
        QVERIFY(!text.empty());
    };
    for (const TEdition edition : kEditions) {
        for (const TTaskSheet &sheet : SetOf(edition).Tasks) {
            for (const TTaskPair &pair : sheet.Pairs) {
                check(pair.ExpressionText);
                check(pair.AnswerText);
            }
        }
    }
    // The designed captions belong to the boards and not to an edition, so they are walked once,
    // outside the edition loop.
    for (const TBoardMap &board : kBoardMaps) {
        for (const TBoardPair &pair : board.Pairs) {
            check(pair.DesignedExpressionCaption);
            check(pair.DesignedAnswerCaption);
        }
    }
}

void TestExerciseData::storedTexts_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("answer");
    // The rows pick out forms that a value comparison cannot tell apart: a whole result without a
    // comma, dropped trailing zeros, kept trailing zeros and the missing space after the plus.
    QTest::newRow("add whole result has no comma") << int(edAddition) << 2 << 1 << "0,6 + 0,4"
                                                   << "1";
    QTest::newRow("add result drops trailing zeros") << int(edAddition) << 1 << 6 << "38,246 + 56,254"
                                                     << "94,5";
    QTest::newRow("add no space after plus") << int(edAddition) << 1 << 3 << "5,4 +13,691"
                                             << "19,091";
    QTest::newRow("add written text evenly spaced") << int(edAddition) << 1 << 5 << "0,823 + 0,729"
                                                    << "1,552";
    QTest::newRow("add first pair") << int(edAddition) << 1 << 1 << "4,7 + 5,8"
                                    << "10,5";
    QTest::newRow("add last pair") << int(edAddition) << 3 << 6 << "9,5 + 5,78"
                                   << "15,28";
    QTest::newRow("sub result keeps trailing zero") << int(edSubtraction) << 3 << 1 << "14,930 - 4,220"
                                                    << "10,710";
    QTest::newRow("sub first pair") << int(edSubtraction) << 1 << 1 << "5,8 - 4,7"
                                    << "1,1";
    QTest::newRow("sub task 2 tag 4") << int(edSubtraction) << 2 << 4 << "21,94 - 10,62"
                                      << "11,32";
}

void TestExerciseData::storedTexts()
{
    // Texts are stored, not computed: the form of each result is the one written down.
    QFETCH(int, edition);
    QFETCH(int, task);
    QFETCH(int, tag);
    QFETCH(QString, expression);
    QFETCH(QString, answer);
    const TTaskPair &pair = SetOf(TEdition(edition)).Task(task).Pair(tag);
    // Compared as strings on purpose. "10,71" would pass pairsEvaluateExactly for 14,930 - 4,220,
    // but here only the stored "10,710" does.
    QCOMPARE(Q(pair.ExpressionText), expression);
    QCOMPARE(Q(pair.AnswerText), answer);
}

void TestExerciseData::roleCounts()
{
    // The board has six expression, six answer and thirteen blank positions; the blank boxes of a board are
    // as many as RoleAt finds.
    std::map<TCellRole, int> counts;
    // The map's operator[] starts a missing role at zero, so a role that never occurs shows up as
    // a count of 0 in the comparisons below.
    for (int row = 0; row < kBoardSize; ++row)
        for (int col = 0; col < kBoardSize; ++col)
            ++counts[RoleAt({row, col})];
    QCOMPARE(counts[rlExpression], kPairCount);
    QCOMPARE(counts[rlAnswer], kPairCount);
    // The literal 13 fixes the number itself, and the next line ties kBlankCount to it. Comparing
    // with the constant alone would let both change together unnoticed.
    QCOMPARE(counts[rlBlank], 13);
    QCOMPARE(counts[rlBlank], kBlankCount);
}

void TestExerciseData::roleAt_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("role");
    // The rows lie on both sides of each boundary between roles: sums of 2 and 3 around the first,
    // 5 and 6 around the second, plus the two outer corners and the centre.
    QTest::newRow("(0,0) expression corner") << 0 << 0 << int(rlExpression);
    QTest::newRow("(2,0) expression") << 2 << 0 << int(rlExpression);
    QTest::newRow("(0,2) expression") << 0 << 2 << int(rlExpression);
    QTest::newRow("(1,2) first blank diagonal") << 1 << 2 << int(rlBlank);
    QTest::newRow("(2,2) centre blank") << 2 << 2 << int(rlBlank);
    QTest::newRow("(4,1) last blank diagonal") << 4 << 1 << int(rlBlank);
    QTest::newRow("(2,4) answer") << 2 << 4 << int(rlAnswer);
    QTest::newRow("(4,2) answer") << 4 << 2 << int(rlAnswer);
    QTest::newRow("(4,4) answer corner") << 4 << 4 << int(rlAnswer);
}

void TestExerciseData::roleAt()
{
    // The role follows from Row + Col alone: <= 2 expression, >= 6 answer, blank between.
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, role);
    QCOMPARE(int(RoleAt({row, col})), role);
}

void TestExerciseData::boardTags_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("task");
    for (const TEdition edition : kEditions)
        for (int task = 1; task <= kTaskCount; ++task)
            QTest::addRow("%s task %d", ShortName(edition), task) << int(edition) << task;
}

void TestExerciseData::boardTags()
{
    // Each Tag sits on one expression and one answer cell as the board map shows, and PairAt finds it there.
    QFETCH(int, edition);
    QFETCH(int, task);
    const TExerciseSet &set = SetOf(TEdition(edition));
    const TTaskSheet &sheet = set.Task(task);
    // Tasks and tags count from 1 while the arrays count from 0, hence the subtraction.
    const TTagGrid &tags = kTagGrids[static_cast<std::size_t>(task - 1)];
    QCOMPARE(sheet.TaskNo, task);

    // This loop goes from pair to cell. The next one goes from cell to pair over the whole grid,
    // so a pair found on a cell that should be blank is caught as well.
    for (int tag = 1; tag <= kPairCount; ++tag) {
        const TTaskPair &pair = sheet.Pair(tag);
        QCOMPARE(pair.Tag, tag);
        QCOMPARE(RoleAt(pair.ExpressionPos), rlExpression);
        QCOMPARE(RoleAt(pair.AnswerPos), rlAnswer);
        QCOMPARE(tags[GridIndex(pair.ExpressionPos)], tag);
        QCOMPARE(tags[GridIndex(pair.AnswerPos)], tag);
    }

    for (std::size_t i = 0; i < tags.size(); ++i) {
        const TCellPos pos = PosOf(i);
        const TTaskPair *pair = PairAt(set, task, pos);
        if (tags[i] == 0) {
            QVERIFY2(!pair, qPrintable(QString("(%1,%2)").arg(pos.Row).arg(pos.Col)));
            // A blank cell has no pair, and going on would dereference a null pointer.
            continue;
        }
        QVERIFY2(pair, qPrintable(QString("(%1,%2)").arg(pos.Row).arg(pos.Col)));
        // Compares addresses: PairAt must return the sheet's own pair and not an equal one from
        // elsewhere.
        QCOMPARE(pair, &sheet.Pair(tags[i]));
        // The pair holds two positions, and the role of the cell decides which of them must be the
        // one asked for.
        QCOMPARE(RoleAt(pos) == rlExpression ? pair->ExpressionPos : pair->AnswerPos, pos);
    }
}

void TestExerciseData::tagOneAnswerCell_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    for (const TEdition edition : kEditions) {
        // The expected cells are the second places of tag 1 in kTagGrids. They are the same for
        // both editions, since only the texts differ between them.
        QTest::addRow("%s task 1", ShortName(edition)) << int(edition) << 1 << 3 << 3;
        QTest::addRow("%s task 2", ShortName(edition)) << int(edition) << 2 << 4 << 3;
        QTest::addRow("%s task 3", ShortName(edition)) << int(edition) << 3 << 3 << 4;
    }
}

void TestExerciseData::tagOneAnswerCell()
{
    // Pair 1 starts in the top-left corner in every task, but its answer moves from task to task.
    QFETCH(int, edition);
    QFETCH(int, task);
    QFETCH(int, row);
    QFETCH(int, col);
    const TTaskPair &pair = SetOf(TEdition(edition)).Task(task).Pair(1);
    QCOMPARE(pair.ExpressionPos, (TCellPos{0, 0}));
    QCOMPARE(pair.AnswerPos, (TCellPos{row, col}));
}

void TestExerciseData::pairAtOutsideBoard_data()
{
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    // The task rows use cells that carry a pair in a real task, so only the task number can cause
    // the refusal. The position rows have sums of 9 and -1, which by Row + Col alone would look
    // like an answer and an expression, so PairAt has to check the bounds too.
    QTest::newRow("task 0") << 0 << 0 << 0;
    QTest::newRow("task 4") << 4 << 3 << 3;
    QTest::newRow("row below the board") << 1 << 5 << 4;
    QTest::newRow("column left of the board") << 1 << 0 << -1;
}

void TestExerciseData::pairAtOutsideBoard()
{
    // A task or position that does not exist has no pair.
    QFETCH(int, task);
    QFETCH(int, row);
    QFETCH(int, col);
    for (const TEdition edition : kEditions)
        QVERIFY(!PairAt(SetOf(edition), task, {row, col}));
}

void TestExerciseData::controlNames_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("task");
    QTest::addColumn<QString>("panel");
    // The panel names are written out here and not read from the board maps, so the test has an
    // independent value to compare both the sheet and the map with.
    const QStringList panels = {"GB1", "GB2", "GB3"};
    for (const TEdition edition : kEditions)
        for (int task = 1; task <= kTaskCount; ++task)
            QTest::addRow("%s task %d", ShortName(edition), task) << int(edition) << task << panels[task - 1];
}

void TestExerciseData::controlNames()
{
    // Every cell of every board carries the control names of the window's design, in both editions.
    QFETCH(int, edition);
    QFETCH(int, task);
    QFETCH(QString, panel);
    const auto t = static_cast<std::size_t>(task - 1);
    const TTaskSheet &sheet = SetOf(TEdition(edition)).Task(task);
    const TBoardMap &board = kBoardMaps[t];
    const QStringList &boxes = kBoxGrids[t];
    const QStringList &labels = kLabelGrids[t];
    QCOMPARE(Q(sheet.Panel), panel);
    QCOMPARE(Q(board.Panel), panel);
    QCOMPARE(board.TaskNo, task);

    for (int tag = 1; tag <= kPairCount; ++tag) {
        const TTaskPair &pair = sheet.Pair(tag);
        const TBoardPair &designed = board.Pairs[static_cast<std::size_t>(tag - 1)];
        // The position stored in the pair selects the expected name from the grids, so a name
        // attached to the wrong cell fails even if it exists elsewhere on the board.
        QCOMPARE(Q(pair.ExpressionBox), boxes[GridIndex(pair.ExpressionPos)]);
        QCOMPARE(Q(pair.ExpressionLabel), labels[GridIndex(pair.ExpressionPos)]);
        QCOMPARE(Q(pair.AnswerBox), boxes[GridIndex(pair.AnswerPos)]);
        QCOMPARE(Q(pair.AnswerLabel), labels[GridIndex(pair.AnswerPos)]);
        QCOMPARE(designed.Tag, tag);
        // The edition's pair is the board's own, not a copy that could drift from it.
        QCOMPARE(&pair.Board, &designed);
        QCOMPARE(&pair.ExpressionBox, &designed.ExpressionBox);
        // Looking up either of the pair's two cells must lead to the same board entry, again
        // compared by address.
        QCOMPARE(&BoardPairAt(board, pair.ExpressionPos), &designed);
        QCOMPARE(&BoardPairAt(board, pair.AnswerPos), &designed);
    }

    // Thirteen entries, each on a distinct blank position with that position's box.
    std::set<std::size_t> seen;
    for (const TBlankBox &blank : sheet.BlankBoxes) {
        QCOMPARE(RoleAt(blank.Pos), rlBlank);
        // insert reports false in its second member when the index is already there, which is how
        // two blank entries on one cell are detected.
        QVERIFY(seen.insert(GridIndex(blank.Pos)).second);
        QCOMPARE(Q(blank.Box), boxes[GridIndex(blank.Pos)]);
        QCOMPARE(Q(BlankBoxAt(board, blank.Pos)), boxes[GridIndex(blank.Pos)]);
    }
    // The sheet must refer to the very entry of kBoardMaps, just as its pairs refer to that
    // board's pairs.
    QCOMPARE(&sheet.Board, &board);
}

void TestExerciseData::designedCaptions()
{
    // Both editions are designed with the addition texts, three of them spaced differently in task 1.
    const std::map<QString, QString> variants = {
        {"Label5", "5,4 + 13,691"},
        {"Label6", "0,823 + 0, 729"},
        {"Label3", "38,246 +56,254"},
    };
    // Only the addition set serves as the reference, because the boards carry a single set of
    // designed captions for both editions.
    const TExerciseSet &addition = ExerciseSetOf<edAddition>();
    int variantsSeen = 0;
    for (const TBoardMap &board : kBoardMaps) {
        for (const TBoardPair &designed : board.Pairs) {
            const TTaskPair &written = addition.Task(board.TaskNo).Pair(designed.Tag);
            const auto variant = variants.find(Q(designed.ExpressionLabel));
            if (variant != variants.end() && board.TaskNo == 1) {
                ++variantsSeen;
                QCOMPARE(Q(designed.DesignedExpressionCaption), variant->second);
                // Makes sure that a listed variant really differs from the written text. An entry
                // that became equal to it would no longer belong in the list.
                QVERIFY(Q(written.ExpressionText) != variant->second);
            } else {
                QCOMPARE(Q(designed.DesignedExpressionCaption), Q(written.ExpressionText));
            }
            QCOMPARE(Q(designed.DesignedAnswerCaption), Q(written.AnswerText));
        }
    }
    // Shows that each listed variant was met on a board. Without the count, an entry whose label
    // matches nothing would go unnoticed.
    QCOMPARE(variantsSeen, 3);
}

void TestExerciseData::editionCaptions_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("operation");
    // The window caption wraps the operation name in parentheses. Both are given in full, so the
    // caption is compared with a literal and not with a composed text.
    QTest::newRow("add") << int(edAddition) << "КВАРНИКИ (Сложение десятичных дробей)"
                         << "Сложение десятичных дробей";
    QTest::newRow("sub") << int(edSubtraction) << "КВАРНИКИ (Вычитание десятичных дробей)"
                         << "Вычитание десятичных дробей";
}

void TestExerciseData::editionCaptions()
{
    // Each edition names itself in the window caption and numbers its task panels.
    QFETCH(int, edition);
    QFETCH(QString, window);
    QFETCH(QString, operation);
    const TExerciseSet &set = SetOf(TEdition(edition));
    // Also confirms that SetOf picked the set that belongs to the requested edition.
    QCOMPARE(int(set.Edition), edition);
    QCOMPARE(Q(set.WindowCaption), window);
    // The expected panel caption is composed from the operation and the task number, for example
    // "Сложение десятичных дробей (задание 1)".
    for (int task = 1; task <= kTaskCount; ++task)
        QCOMPARE(Q(set.Task(task).PanelCaption), QString("%1 (задание %2)").arg(operation).arg(task));
}

// Creates a QCoreApplication without a GUI, so these data checks run without a display. The moc
// file included after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestExerciseData)
#include "tst_exercise_data.moc"
