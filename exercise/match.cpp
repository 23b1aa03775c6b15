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

constexpr bool IsOnBoard(TCellPos pos)
{
    return pos.Row >= 0 && pos.Row < kBoardSize && pos.Col >= 0 && pos.Col < kBoardSize;
}

} // namespace

const TCellState &TMatchState::Cell(TCellRef ref) const
{
    const TTaskCells &task = Cells[static_cast<std::size_t>(ref.Task - 1)];
    const auto index = static_cast<std::size_t>(ref.Tag - 1);
    return ref.Role == rlAnswer ? task.Answer[index] : task.Expression[index];
}

TCellState &TMatchState::Cell(TCellRef ref)
{
    return const_cast<TCellState &>(static_cast<const TMatchState &>(*this).Cell(ref));
}

TMatchState DesignedMatchState()
{
    TMatchState state;
    for (const TBoardMap &board : kBoardMaps) {
        TTaskCells &cells = state.Cells[static_cast<std::size_t>(board.TaskNo - 1)];
        for (const TBoardPair &pair : board.Pairs) {
            const auto index = static_cast<std::size_t>(pair.Tag - 1);
            cells.Expression[index] = {pair.DesignedExpressionCaption, clBtnFace};
            cells.Answer[index] = {pair.DesignedAnswerCaption, clInactiveCaption};
        }
    }
    return state;
}

std::string CounterText(std::int32_t count)
{
    return std::to_string(count);
}

TMatch::TMatch(const TExerciseSet &set, TMatchObserver *observer)
    : m_set(set), m_observer(observer), m_state(DesignedMatchState())
{}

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
    if (m_observer)
        m_observer->TaskShown(task);
    ClearScore();

    const TTaskSheet &sheet = m_set.Task(task);
    for (const TTaskPair &pair : sheet.Pairs)
        SetCaption({task, rlExpression, pair.Tag}, pair.ExpressionText);
    for (const TCellPos pos : kAnswerBoardOrder) {
        const TTaskPair &pair = *PairAt(m_set, task, pos);
        SetCaption({task, rlAnswer, pair.Tag}, pair.AnswerText);
    }
    for (const TTaskPair &pair : sheet.Pairs)
        SetColor({task, rlExpression, pair.Tag}, clBtnFace);
    for (const TCellPos pos : kAnswerBoardOrder)
        SetColor({task, rlAnswer, PairAt(m_set, task, pos)->Tag}, clInactiveCaption);
}

void TMatch::SelectExpression(int tag)
{
    // The selection is not shown anywhere, so there is nothing to report.
    if (IsTag(tag))
        m_state.SelectedTag = tag;
}

void TMatch::TryAnswer(int task, TCellPos pos)
{
    if (!IsTask(task) || !IsOnBoard(pos) || RoleAt(pos) != rlAnswer)
        return;
    const TTaskPair *pair = PairAt(m_set, task, pos);
    if (!pair)
        return;

    const TCellRef expression{task, rlExpression, pair->Tag};
    const TCellRef answer{task, rlAnswer, pair->Tag};
    // The selection outlives the answer and a solved pair is not told apart, so clicking it again counts
    // again.
    if (pair->Tag == m_state.SelectedTag) {
        SetCaption(expression, {});
        SetColor(expression, clInactiveCaption);
        SetCaption(answer, {});
        SetColor(answer, clBtnFace);
        ++m_state.DoneCount;
        SetCounter(ctDone, m_state.DoneCount);
    } else {
        SetColor(answer, clRed);
        ++m_state.ErrorCount;
        SetCounter(ctError, m_state.ErrorCount);
    }
}

// Every write is reported, also one that leaves the value as it was, so the window mirrors each of them.
void TMatch::SetCaption(TCellRef cell, std::string_view caption)
{
    m_state.Cell(cell).Caption = caption;
    if (m_observer)
        m_observer->CellCaptionChanged(cell, caption);
}

void TMatch::SetColor(TCellRef cell, TColor color)
{
    m_state.Cell(cell).Color = color;
    if (m_observer)
        m_observer->CellColorChanged(cell, color);
}

void TMatch::SetCounter(TCounter counter, std::int32_t value)
{
    if (m_observer)
        m_observer->CounterChanged(counter, CounterText(value));
}
