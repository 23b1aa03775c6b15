// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The exercise core, plain C++ without any widget code.
//
// exercise_set.h  the constant data: the common 5 x 5 board of each task (control names, Tags, positions,
//                 designed captions) and, per edition, the texts written into it. Every edition's texts live
//                 in a library of their own (kvarn_exercise_addition, kvarn_exercise_subtraction), so that
//                 each program carries only the texts it shows.
// match.h         the rules: the run-time state of the board and the three operations that change it.

#include <array>
#include <cstddef>
#include <string_view>

enum TEdition
{
    edAddition,
    edSubtraction,
};

struct TCellPos
{
    int Row = 0; // 0..4, top to bottom
    int Col = 0; // 0..4, left to right

    friend constexpr bool operator==(TCellPos, TCellPos) = default;
};

enum TCellRole
{
    rlExpression,
    rlAnswer,
    rlBlank,
};

inline constexpr int kBoardSize = 5;
inline constexpr int kTaskCount = 3;
inline constexpr int kPairCount = 6;
inline constexpr int kBlankCount = 13;

// The role of a position is the same in every task of both editions.
constexpr TCellRole RoleAt(TCellPos pos)
{
    const int diagonal = pos.Row + pos.Col;
    if (diagonal <= 2)
        return rlExpression;
    if (diagonal >= 6)
        return rlAnswer;
    return rlBlank;
}

// Answer cells in the order in which starting a task writes them.
inline constexpr std::array<TCellPos, kPairCount> kAnswerBoardOrder = {
    {{2, 4}, {3, 3}, {3, 4}, {4, 2}, {4, 3}, {4, 4}}};

namespace board_detail {
// Says what was looked up and aborts: a lookup that misses is a fault of the program, never of the pupil.
[[noreturn]] void LookupFailed(const char *what);
} // namespace board_detail

// Where an answer position stands in kAnswerBoardOrder. Only answer positions have a place: asking for any
// other fails to compile in a constant expression and aborts at run time.
constexpr std::size_t AnswerOrderIndex(TCellPos pos)
{
    for (std::size_t i = 0; i < kAnswerBoardOrder.size(); ++i)
        if (kAnswerBoardOrder[i] == pos)
            return i;
    board_detail::LookupFailed("AnswerOrderIndex: not an answer position");
}

// The board order has a place for each of the six answer positions (a miss would not compile), so its six
// entries are those positions, each once.
static_assert([] {
    std::size_t places = 0;
    for (int row = 0; row < kBoardSize; ++row)
        for (int col = 0; col < kBoardSize; ++col)
            if (RoleAt({row, col}) == rlAnswer)
                places |= std::size_t{1} << AnswerOrderIndex({row, col});
    return places == (std::size_t{1} << kPairCount) - 1;
}());

struct TBlankBox
{
    TCellPos Pos;
    std::string_view Box;
};

// One pair of cells as the window is designed, the same in both editions.
struct TBoardPair
{
    int Tag = 0;
    TCellPos ExpressionPos;
    TCellPos AnswerPos;
    std::string_view ExpressionBox;
    std::string_view ExpressionLabel;
    std::string_view AnswerBox;
    std::string_view AnswerLabel;
    // The captions the labels are created with, shown until the task is first started.
    std::string_view DesignedExpressionCaption;
    std::string_view DesignedAnswerCaption;
};

struct TBoardMap
{
    int TaskNo = 0;
    std::string_view Panel;
    std::array<TBoardPair, kPairCount> Pairs; // indexed by Tag - 1
    std::array<TBlankBox, kBlankCount> BlankBoxes;
};

// The three boards, defined in board.cpp.
extern const std::array<TBoardMap, kTaskCount> kBoardMaps;

// The board's pair under an edition's two texts. The names and positions stay the board's own: the pair
// refers to them under the names it has always had instead of holding copies.
struct TTaskPair
{
    const TBoardPair &Board;
    std::string_view ExpressionText; // what starting the task writes into the expression label
    std::string_view AnswerText;     // what starting the task writes into the answer label

    const int &Tag = Board.Tag;
    const TCellPos &ExpressionPos = Board.ExpressionPos;
    const TCellPos &AnswerPos = Board.AnswerPos;
    const std::string_view &ExpressionBox = Board.ExpressionBox;
    const std::string_view &ExpressionLabel = Board.ExpressionLabel;
    const std::string_view &AnswerBox = Board.AnswerBox;
    const std::string_view &AnswerLabel = Board.AnswerLabel;
};

// One task of an edition: the board it is played on, with the edition's caption and texts.
struct TTaskSheet
{
    const TBoardMap &Board;
    std::string_view PanelCaption;
    std::array<TTaskPair, kPairCount> Pairs; // indexed by Tag - 1

    const int &TaskNo = Board.TaskNo;
    const std::string_view &Panel = Board.Panel;
    const std::array<TBlankBox, kBlankCount> &BlankBoxes = Board.BlankBoxes;

    constexpr const TTaskPair &Pair(int tag) const { return Pairs[static_cast<std::size_t>(tag - 1)]; }
};

struct TExerciseSet
{
    TEdition Edition = edAddition;
    std::string_view WindowCaption;
    std::array<TTaskSheet, kTaskCount> Tasks; // indexed by TaskNo - 1

    constexpr const TTaskSheet &Task(int taskNo) const { return Tasks[static_cast<std::size_t>(taskNo - 1)]; }
};

// The constant set of an edition. Each specialisation is defined in that edition's own library, so a program
// links the texts of the edition it names and no others.
template <TEdition Edition> const TExerciseSet &ExerciseSetOf();
template <> const TExerciseSet &ExerciseSetOf<edAddition>();
template <> const TExerciseSet &ExerciseSetOf<edSubtraction>();

// The pair of a task whose expression or answer cell lies at pos, or nullptr for a blank position.
const TTaskPair *PairAt(const TExerciseSet &set, int taskNo, TCellPos pos);

// The board's pair at an expression or answer position, and the box of a blank position. Every board is
// checked at compile time to have each; asking for the wrong kind of position aborts.
const TBoardPair &BoardPairAt(const TBoardMap &board, TCellPos pos);
std::string_view BlankBoxAt(const TBoardMap &board, TCellPos pos);

// What an edition says about its board: a caption per task and the two texts of every pair.
struct TPairTexts
{
    std::string_view Expression;
    std::string_view Answer;
};

struct TEditionTexts
{
    TEdition Edition = edAddition;
    std::string_view WindowCaption;
    std::array<std::string_view, kTaskCount> PanelCaptions;
    std::array<std::array<TPairTexts, kPairCount>, kTaskCount> Pairs; // [TaskNo - 1][Tag - 1]
};

// Lays an edition's texts onto the common boards.
TExerciseSet ComposeExerciseSet(const TEditionTexts &texts);
