// SPDX-License-Identifier: GPL-3.0-or-later
#include "match.h"

namespace {

constexpr bool IsTask(int task)
{
    return task >= 1 && task <= kTaskCount;
}

constexpr bool IsTag(int tag)
{
    return tag >= 1 && tag <= kPairCount;
}

// RoleAt looks only at the sum of row and column, so {0,7} would pass for an answer without this
// test.
constexpr bool IsOnBoard(TCellPos pos)
{
    return pos.Row >= 0 && pos.Row < kBoardSize && pos.Col >= 0 && pos.Col < kBoardSize;
}

} // namespace

TCellStatus TMatchState::Status(TCellRef cell) const
{
    const TCellStatus answer =
        Answers[static_cast<std::size_t>(cell.Task - 1)][static_cast<std::size_t>(cell.Tag - 1)];
    if (cell.Role == rlAnswer)
        return answer;
    // A wrong answer leaves its expression open, so the pair can still be solved.
    return answer == csSolved ? csSolved : csOpen;
}

std::string CounterText(std::int32_t count)
{
    return std::to_string(count);
}

TMatch::TMatch(const TExerciseSet &set, TMatchObserver *observer) : m_set(set), m_observer(observer) {}

void TMatch::ClearScore()
{
    m_state.SelectedTag = 0;
    m_state.DoneCount = 0;
    m_state.ErrorCount = 0;
    SetCounter(ctDone, m_state.DoneCount);
    SetCounter(ctError, m_state.ErrorCount);
}

void TMatch::StartTask(int task)
{
    if (!IsTask(task))
        return;
    m_state.CurrentTask = task;
    ClearScore();
    TaskAnswers(task).fill(csOpen);

    const TTaskSheet &sheet = m_set.Task(task);
    const auto answerAt = [&sheet](TCellPos pos) -> const TTaskPair & {
        return sheet.Pair(BoardPairAt(sheet.Board, pos).Tag);
    };
    for (const TTaskPair &pair : sheet.Pairs)
        SetCaption({task, rlExpression, pair.Tag}, pair.ExpressionText);
    for (const TCellPos pos : kAnswerBoardOrder)
        SetCaption({task, rlAnswer, answerAt(pos).Tag}, answerAt(pos).AnswerText);
    for (const TTaskPair &pair : sheet.Pairs)
        SetColor({task, rlExpression, pair.Tag}, clBtnFace);
    for (const TCellPos pos : kAnswerBoardOrder)
        SetColor({task, rlAnswer, answerAt(pos).Tag}, clInactiveCaption);
    for (const TTaskPair &pair : sheet.Pairs)
        ReportStatus({task, rlExpression, pair.Tag});
    for (const TCellPos pos : kAnswerBoardOrder)
        ReportStatus({task, rlAnswer, answerAt(pos).Tag});
    // Shown last, once every cell and counter holds the new run: what the window reports as coming into
    // sight is then what it shows. Nothing is painted in between, so the pupil sees the same.
    if (m_observer)
        m_observer->TaskShown(task);
}

void TMatch::SelectExpression(int tag)
{
    // The board does not show the selection; it is reported for those who cannot see the board either. A
    // solved expression keeps the selection as it was.
    if (!IsTag(tag) || m_state.Solved(m_state.CurrentTask, tag))
        return;
    m_state.SelectedTag = tag;
    if (m_observer)
        m_observer->ExpressionSelected({m_state.CurrentTask, rlExpression, tag});
}

void TMatch::TryAnswer(int task, TCellPos pos)
{
    if (!IsTask(task) || !IsOnBoard(pos) || RoleAt(pos) != rlAnswer)
        return;
    TryAnswer({task, rlAnswer, BoardPairAt(m_set.Task(task).Board, pos).Tag});
}

void TMatch::TryAnswer(TCellRef answer)
{
    // A hidden task's board takes no clicks.
    if (answer.Task != m_state.CurrentTask || answer.Role != rlAnswer || !IsTag(answer.Tag))
        return;
    const int task = answer.Task;
    const int tag = answer.Tag;
    // A solved answer is out of play: clicking it again neither counts nor turns it red.
    if (m_state.Solved(task, tag))
        return;

    const TCellRef expression{task, rlExpression, tag};
    // The selection outlives the answer, so an answer clicked next without a new selection is wrong.
    TCellStatus &status = TaskAnswers(task)[static_cast<std::size_t>(tag - 1)];
    if (tag == m_state.SelectedTag) {
        status = csSolved;
        SetCaption(expression, {});
        SetColor(expression, clInactiveCaption);
        ReportStatus(expression);
        SetCaption(answer, {});
        SetColor(answer, clBtnFace);
        ReportStatus(answer);
        ++m_state.DoneCount;
        SetCounter(ctDone, m_state.DoneCount);
    } else {
        status = csWrong;
        SetColor(answer, clRed);
        ReportStatus(answer);
        ++m_state.ErrorCount;
        SetCounter(ctError, m_state.ErrorCount);
    }
}

std::array<TCellStatus, kPairCount> &TMatch::TaskAnswers(int task)
{
    return m_state.Answers[static_cast<std::size_t>(task - 1)];
}

// Every write is reported, also one that leaves the value as it was, so the window mirrors each of them.
void TMatch::SetCaption(TCellRef cell, std::string_view caption)
{
    if (m_observer)
        m_observer->CellCaptionChanged(cell, caption);
}

void TMatch::SetColor(TCellRef cell, TColor color)
{
    if (m_observer)
        m_observer->CellColorChanged(cell, color);
}

void TMatch::ReportStatus(TCellRef cell)
{
    if (m_observer)
        m_observer->CellStatusChanged(cell, m_state.Status(cell));
}

void TMatch::SetCounter(TCounter counter, std::int32_t value)
{
    if (m_observer)
        m_observer->CounterChanged(counter, CounterText(value));
}
