// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include <QTest>

const char *EditionName(TEdition edition)
{
    return edition == edAddition ? "kvarn_add" : "kvarn_sub";
}

// Turns the run-time edition of a data row into the compile-time argument ExerciseSetOf needs.
// Whatever is not edAddition gets the subtraction set.
const TExerciseSet &SetOf(TEdition edition)
{
    return edition == edAddition ? ExerciseSetOf<edAddition>() : ExerciseSetOf<edSubtraction>();
}

void AddEditionColumn()
{
    QTest::addColumn<TEdition>("edition");
}

void AddEditionRows()
{
    for (const TEdition edition : kEditions)
        QTest::newRow(EditionName(edition)) << edition;
}

// One row per edition and cell: 2 editions of 5 x 5 cells make 50 rows, named like "kvarn_add,
// cell 3,3".
void AddCellRows()
{
    AddEditionColumn();
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    for (const TEdition edition : kEditions)
        for (int row = 0; row < kBoardSize; ++row)
            for (int col = 0; col < kBoardSize; ++col)
                QTest::addRow("%s, cell %d,%d", EditionName(edition), row, col) << edition << row << col;
}

QString Q(std::string_view text)
{
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect CellInPanel(int row, int col)
{
    // The pitch is the cell plus its gap: 160 + 4 across, 100 + 2 down. Cell (3,3) starts at 8 +
    // 492 = 500, 24 + 306 = 330 in its panel, and at (508, 358) in the window once CellRect adds
    // the panel's (8, 28).
    return {8 + 164 * col, 24 + 102 * row, kCellWidth, kCellHeight};
}

QPoint CellPoint(int row, int col, int dx, int dy)
{
    return CellRect(row, col).topLeft() + QPoint(dx, dy);
}

QRect CellRect(int row, int col)
{
    return CellInPanel(row, col).translated(kTaskPanel.topLeft());
}

QRect CellRect(TCellPos pos)
{
    return CellRect(pos.Row, pos.Col);
}

// The sum of row and column cuts the board along its diagonals: sums 0 to 2 give six expression
// cells, sums 6 to 8 six answer cells, and the thirteen cells between are blank.
TCellRole RoleOf(int row, int col)
{
    if (row + col <= 2)
        return rlExpression;
    if (row + col >= 6)
        return rlAnswer;
    return rlBlank;
}

namespace {

// [task][row][column]
constexpr TLabelPlace kLabelPlaces[kTaskCount][kBoardSize][kBoardSize] = {
    {
        {{40, 75}, {40, 70}, {25, 108}, {}, {}},
        {{40, 86}, {17, 124}, {}, {}, {}},
        {{12, 136}, {}, {}, {}, {50, 60}},
        {{}, {}, {}, {55, 38}, {55, 49}},
        {{}, {}, {60, 38}, {60, 49}, {65, 38}},
    },
    {
        {{40, 75}, {30, 97}, {35, 86}, {}, {}},
        {{45, 75}, {40, 75}, {}, {}, {}},
        {{45, 75}, {}, {}, {}, {60, 27}},
        {{}, {}, {}, {60, 38}, {60, 38}},
        {{}, {}, {65, 27}, {75, 11}, {65, 27}},
    },
    {
        {{30, 97}, {40, 70}, {15, 130}, {}, {}},
        {{30, 108}, {30, 97}, {}, {}, {}},
        {{38, 86}, {}, {}, {}, {50, 60}},
        {{}, {}, {}, {60, 38}, {60, 49}},
        {{}, {}, {55, 60}, {55, 49}, {55, 49}},
    },
};

// [row][column], answers only
constexpr int kSubtractionTask1Widths[kBoardSize][kBoardSize] = {
    {}, {}, {0, 0, 0, 0, 27}, {0, 0, 0, 27, 27}, {0, 0, 38, 27, 38},
};

} // namespace

TLabelPlace LabelPlaceOf(int task, int row, int col)
{
    // Tasks count from 1, rows and columns from 0, and none is checked here. A cell without a
    // label reads as {0, 0}.
    return kLabelPlaces[task - 1][row][col];
}

int SubtractionTask1Width(int row, int col)
{
    return kSubtractionTask1Widths[row][col];
}

TBoardCell CellOf(int task, TCellRole role, int tag)
{
    // The pair is found by its place, tag - 1, so Pairs must stand in the order of their Tags. A
    // task or tag out of range makes at() throw.
    const TBoardPair &pair =
        kBoardMaps.at(static_cast<std::size_t>(task - 1)).Pairs.at(static_cast<std::size_t>(tag - 1));
    if (role == rlAnswer)
        return {pair.AnswerPos.Row, pair.AnswerPos.Col, Q(pair.AnswerBox), Q(pair.AnswerLabel),
                Q(pair.DesignedAnswerCaption)};
    return {pair.ExpressionPos.Row, pair.ExpressionPos.Col, Q(pair.ExpressionBox), Q(pair.ExpressionLabel),
            Q(pair.DesignedExpressionCaption)};
}

QString TextOf(TEdition edition, int task, TCellRole role, int tag)
{
    const TTaskPair &pair = SetOf(edition).Task(task).Pair(tag);
    return Q(role == rlAnswer ? pair.AnswerText : pair.ExpressionText);
}

QString BlankBoxAt(int task, int row, int col)
{
    for (const TBlankBox &blank : kBoardMaps.at(static_cast<std::size_t>(task - 1)).BlankBoxes)
        if (blank.Pos == TCellPos{row, col})
            return Q(blank.Box);
    return {};
}

QColor FillOf(TCellRole role)
{
    return role == rlExpression ? kBtnFace : role == rlAnswer ? kInactiveCaption : kWhite;
}

QString FirstOtherPixel(const QImage &image, const QRect &area, const QColor &color)
{
    // QRect's bottom() and right() are the last pixels inside the area, hence the inclusive
    // bounds. The scan goes row by row, so the pixel reported is the topmost one, and the leftmost
    // within its row.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor actual = image.pixelColor(x, y);
            if (actual != color)
                return QString("(%1, %2) is %3, not %4").arg(x).arg(y).arg(actual.name(), color.name());
        }
    }
    return {};
}
