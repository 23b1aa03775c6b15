// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercise_set.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

// The three boards as the window is designed. Expression Tags run row by row through the top-left triangle in
// every task; only the answer corner is shuffled per task. The designed captions are the addition texts in
// both editions, three of them with the spacing the window was drawn with.
constexpr std::array<TBoardMap, kTaskCount> kBoardMaps = {{
    {1,
     "GB1",
     {{
         {1, {0, 0}, {3, 3}, "GroupBox1", "Label1", "GroupBox19", "Label7", "4,7 + 5,8", "10,5"},
         {2, {0, 1}, {4, 4}, "GroupBox5", "Label4", "GroupBox24", "Label12", "16 + 4,2", "20,2"},
         {3, {0, 2}, {2, 4}, "GroupBox6", "Label5", "GroupBox21", "Label9", "5,4 + 13,691", "19,091"},
         {4, {1, 0}, {4, 3}, "GroupBox3", "Label2", "GroupBox22", "Label10", "6,9 + 3,45", "10,35"},
         {5, {1, 1}, {3, 4}, "GroupBox7", "Label6", "GroupBox20", "Label8", "0,823 + 0, 729", "1,552"},
         {6, {2, 0}, {4, 2}, "GroupBox4", "Label3", "GroupBox23", "Label11", "38,246 +56,254", "94,5"},
     }},
     {{
         {{0, 3}, "GroupBox8"},
         {{0, 4}, "GroupBox17"},
         {{1, 2}, "GroupBox9"},
         {{1, 3}, "GroupBox13"},
         {{1, 4}, "GroupBox25"},
         {{2, 1}, "GroupBox10"},
         {{2, 2}, "GroupBox12"},
         {{2, 3}, "GroupBox14"},
         {{3, 0}, "GroupBox11"},
         {{3, 1}, "GroupBox15"},
         {{3, 2}, "GroupBox16"},
         {{4, 0}, "GroupBox18"},
         {{4, 1}, "GroupBox26"},
     }}},
    {2,
     "GB2",
     {{
         {1, {0, 0}, {4, 3}, "GroupBox32", "Label18", "GroupBox52", "Label27", "0,6 + 0,4", "1"},
         {2, {0, 1}, {3, 4}, "GroupBox35", "Label21", "GroupBox50", "Label25", "1,23 + 5,46", "6,69"},
         {3, {0, 2}, {3, 3}, "GroupBox36", "Label22", "GroupBox49", "Label24", "4,1 + 2,49", "6,59"},
         {4, {1, 0}, {4, 2}, "GroupBox33", "Label19", "GroupBox53", "Label28", "0,8 + 0,6", "1,4"},
         {5, {1, 1}, {2, 4}, "GroupBox37", "Label23", "GroupBox51", "Label26", "1,3 + 0,5", "1,8"},
         {6, {2, 0}, {4, 4}, "GroupBox34", "Label20", "GroupBox54", "Label29", "0,3 + 0,4", "0,7"},
     }},
     {{
         {{0, 3}, "GroupBox38"},
         {{0, 4}, "GroupBox47"},
         {{1, 2}, "GroupBox39"},
         {{1, 3}, "GroupBox43"},
         {{1, 4}, "GroupBox55"},
         {{2, 1}, "GroupBox40"},
         {{2, 2}, "GroupBox42"},
         {{2, 3}, "GroupBox44"},
         {{3, 0}, "GroupBox41"},
         {{3, 1}, "GroupBox45"},
         {{3, 2}, "GroupBox46"},
         {{4, 0}, "GroupBox48"},
         {{4, 1}, "GroupBox56"},
     }}},
    {3,
     "GB3",
     {{
         {1, {0, 0}, {3, 4}, "GroupBox58", "Label32", "GroupBox76", "Label39", "14,93 + 4,2", "19,13"},
         {2, {0, 1}, {3, 3}, "GroupBox61", "Label35", "GroupBox75", "Label38", "52 + 9,3", "61,3"},
         {3, {0, 2}, {4, 2}, "GroupBox62", "Label36", "GroupBox79", "Label42", "14,57 + 23,651", "38,221"},
         {4, {1, 0}, {2, 4}, "GroupBox59", "Label33", "GroupBox77", "Label40", "2,3 + 16,477", "18,777"},
         {5, {1, 1}, {4, 4}, "GroupBox63", "Label37", "GroupBox80", "Label43", "0,3 + 0,954", "1,254"},
         {6, {2, 0}, {4, 3}, "GroupBox60", "Label34", "GroupBox78", "Label41", "9,5 + 5,78", "15,28"},
     }},
     {{
         {{0, 3}, "GroupBox64"},
         {{0, 4}, "GroupBox73"},
         {{1, 2}, "GroupBox65"},
         {{1, 3}, "GroupBox69"},
         {{1, 4}, "GroupBox81"},
         {{2, 1}, "GroupBox66"},
         {{2, 2}, "GroupBox68"},
         {{2, 3}, "GroupBox70"},
         {{3, 0}, "GroupBox67"},
         {{3, 1}, "GroupBox71"},
         {{3, 2}, "GroupBox72"},
         {{4, 0}, "GroupBox74"},
         {{4, 1}, "GroupBox82"},
     }}},
}};

namespace {

// The role of pos decides which of a pair's two positions is compared, so one scan serves both
// kinds of cell. On the first board {3, 3} has diagonal 6, an answer, and matches the AnswerPos of
// Tag 1. A blank or off-board position matches no pair and gives nullptr.
constexpr const TBoardPair *FindBoardPair(const TBoardMap &board, TCellPos pos)
{
    for (const TBoardPair &pair : board.Pairs)
        if ((RoleAt(pos) == rlExpression ? pair.ExpressionPos : pair.AnswerPos) == pos)
            return &pair;
    return nullptr;
}

constexpr const TBlankBox *FindBlankBox(const TBoardMap &board, TCellPos pos)
{
    for (const TBlankBox &blank : board.BlankBoxes)
        if (blank.Pos == pos)
            return &blank;
    return nullptr;
}

// Each position of the board has exactly its own cell: a pair for an expression or answer position, whose
// Tag is its place in the pairs, and a box for a blank one.
constexpr bool EveryPositionHasItsCell(const TBoardMap &board)
{
    // Counts the cells that claim each of the 25 positions; 6 expressions, 6 answers and 13 blank
    // boxes fill them only if none is doubled or left out.
    for (int row = 0; row < kBoardSize; ++row) {
        for (int col = 0; col < kBoardSize; ++col) {
            const TCellPos pos{row, col};
            int found = 0;
            for (const TBoardPair &pair : board.Pairs)
                found += (RoleAt(pos) == rlExpression ? pair.ExpressionPos : pair.AnswerPos) == pos;
            for (const TBlankBox &blank : board.BlankBoxes)
                found += blank.Pos == pos;
            // The count alone would accept a blank box standing where an answer belongs, so the
            // kind of cell is compared with the role as well.
            if (found != 1 || (RoleAt(pos) == rlBlank) != (FindBlankBox(board, pos) != nullptr))
                return false;
        }
    }
    // TTaskSheet::Pair indexes by tag - 1 without a check, so a pair out of Tag order would hand
    // out another pair's texts. The roles are checked here because the scan above looks at only
    // one position of a pair at a time.
    for (std::size_t i = 0; i < board.Pairs.size(); ++i) {
        const TBoardPair &pair = board.Pairs[i];
        if (pair.Tag != static_cast<int>(i) + 1 || RoleAt(pair.ExpressionPos) != rlExpression ||
            RoleAt(pair.AnswerPos) != rlAnswer)
            return false;
    }
    return true;
}

// These checks are what let BoardPairAt and BlankBoxAt treat a miss as a caller's mistake: for a
// position on the board with the right role, the cell is known to exist.
static_assert(EveryPositionHasItsCell(kBoardMaps[0]) && EveryPositionHasItsCell(kBoardMaps[1]) &&
              EveryPositionHasItsCell(kBoardMaps[2]));
// TExerciseSet::Task finds a sheet by taskNo - 1, and ComposeExerciseSet joins boards and texts by
// index, so the boards must stand in task order.
static_assert(kBoardMaps[0].TaskNo == 1 && kBoardMaps[1].TaskNo == 2 && kBoardMaps[2].TaskNo == 3);

// Joins board.Pairs[i] with texts[i], so an edition must list its texts in Tag order. The pack
// expansion builds all six pairs in one initialiser, because TTaskPair holds references and can be
// neither default-constructed nor assigned in a loop. The sheet and its pairs refer to the board,
// which must therefore outlive them. For addition task 1, index 2 gives Tag 3 the text "5,4
// +13,691", while the designed "5,4 + 13,691" stays readable through Board.
template <std::size_t... Index>
TTaskSheet ComposeSheet(const TBoardMap &board, std::string_view caption,
                        const std::array<TPairTexts, kPairCount> &texts, std::index_sequence<Index...>)
{
    return {
        board, caption, {{TTaskPair{board.Pairs[Index], texts[Index].Expression, texts[Index].Answer}...}}};
}

} // namespace

// Not constexpr on purpose of its callers: AnswerOrderIndex reaching this call during constant
// evaluation is what stops the compilation. The message goes to stderr, which is unbuffered, so it
// is out before abort ends the program without flushing streams.
void board_detail::LookupFailed(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Returns a reference into the given board, so it lives as long as the board does. TMatch uses
// only the Tag of the result, to find the edition's pair for an answer position.
const TBoardPair &BoardPairAt(const TBoardMap &board, TCellPos pos)
{
    const TBoardPair *pair = RoleAt(pos) == rlBlank ? nullptr : FindBoardPair(board, pos);
    // LookupFailed never returns, so the dereference below is reached only with a pair found.
    if (!pair)
        board_detail::LookupFailed("BoardPairAt: no pair at a blank position or off the board");
    return *pair;
}

std::string_view BlankBoxAt(const TBoardMap &board, TCellPos pos)
{
    const TBlankBox *blank = FindBlankBox(board, pos);
    if (!blank)
        board_detail::LookupFailed("BlankBoxAt: no blank box at an expression or answer position");
    return blank->Box;
}

// Unlike BoardPairAt, a miss here is an ordinary result: a blank or off-board position and a task
// number outside 1..3 all give nullptr. In the addition set, task 2 with {2, 4} gives the pair of
// Tag 5, "1,3 + 0,5".
const TTaskPair *PairAt(const TExerciseSet &set, int taskNo, TCellPos pos)
{
    // Task() indexes its array unchecked, so the number has to be tested first.
    if (taskNo < 1 || taskNo > kTaskCount)
        return nullptr;
    // Both positions can be compared without asking for the role, since no two cells of a board
    // share a position.
    for (const TTaskPair &pair : set.Task(taskNo).Pairs) {
        if (pair.ExpressionPos == pos || pair.AnswerPos == pos)
            return &pair;
    }
    return nullptr;
}

// Copies the string views but not their characters: texts itself may go away afterwards, while the
// strings it points to must outlive the set. The boards are referred to, not copied, so sets of
// both editions share kBoardMaps.
TExerciseSet ComposeExerciseSet(const TEditionTexts &texts)
{
    // The indices 0 to 5, passed as a type so that ComposeSheet can expand them into its six
    // pairs.
    constexpr auto pairs = std::make_index_sequence<kPairCount>{};
    // The three sheets are written out because TTaskSheet has reference members too and must be
    // complete when created; index n holds task n + 1 in the boards, captions and texts alike.
    return {texts.Edition,
            texts.WindowCaption,
            {{ComposeSheet(kBoardMaps[0], texts.PanelCaptions[0], texts.Pairs[0], pairs),
              ComposeSheet(kBoardMaps[1], texts.PanelCaptions[1], texts.Pairs[1], pairs),
              ComposeSheet(kBoardMaps[2], texts.PanelCaptions[2], texts.Pairs[2], pairs)}}};
}
