// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules of the exercise. The pupil clicks an expression, which only remembers its Tag, then an answer: an
// equal Tag solves the pair (both cells go empty and swap colours), any other counts as wrong (the answer
// goes red). Once solved, a pair's two cells ignore clicks until its task is started again, so each pair
// counts once. TMatch keeps the state and reports every write to a TMatchObserver, which is how the window
// learns what to show and what each cell means. A report comes once its state is stored and the cell looks
// as it says, so an observer that reads the cells then finds them whole: a cell's status after its caption
// and colour, a task as shown after all its cells and both counters are written.

#include "exercise_set.h"

#include <cstdint>
#include <string>
#include <string_view>

// Colours by the names the window gives them; their screen values are the window's business.
enum TColor
{
    clBtnFace,
    clInactiveCaption,
    clRed,
    clWhite,
    clWindowText,
    clMaroon,
};

enum TCounter
{
    ctDone,  // right answers, shown under "выполнено"
    ctError, // wrong answers, shown under "ошибки"
};

// One expression or answer cell of one task.
struct TCellRef
{
    int Task = 1;                  // 1..3
    TCellRole Role = rlExpression; // rlExpression or rlAnswer
    int Tag = 1;                   // 1..6

    friend constexpr bool operator==(TCellRef, TCellRef) = default;
};

// What a cell means, as opposed to how it looks. An expression cell is open or solved; an answer cell is
// open, wrong (red, its text kept) or solved. A solved pair takes no further part until its task starts
// again.
enum TCellStatus
{
    csOpen,
    csSolved,
    csWrong,
};

struct TMatchState
{
    int CurrentTask = 1;
    std::int32_t SelectedTag = 0;
    std::int32_t DoneCount = 0;
    std::int32_t ErrorCount = 0;
    // Every answer cell of every task, [Task - 1][Tag - 1]; an expression cell is solved with its answer.
    std::array<std::array<TCellStatus, kPairCount>, kTaskCount> Answers{};

    TCellStatus Status(TCellRef cell) const;
    bool Solved(int task, int tag) const { return Status({task, rlAnswer, tag}) == csSolved; }
};

// The text of a counter box: plain decimal digits.
std::string CounterText(std::int32_t count);

class TMatchObserver
{
public:
    virtual ~TMatchObserver() = default;
    // The last report of a task start: its cells and the counters already hold the new run.
    virtual void TaskShown(int task) = 0;
    virtual void CounterChanged(TCounter counter, const std::string &text) = 0;
    virtual void CellCaptionChanged(TCellRef cell, std::string_view caption) = 0;
    virtual void CellColorChanged(TCellRef cell, TColor color) = 0;
    // Reported after the cell's caption and colour, once it looks as its status says.
    virtual void CellStatusChanged(TCellRef /*cell*/, TCellStatus /*status*/) {}
    // An expression took the selection, which nothing on the board shows.
    virtual void ExpressionSelected(TCellRef /*cell*/) {}
};

class TMatch
{
public:
    explicit TMatch(const TExerciseSet &set, TMatchObserver *observer = nullptr);
    // The match keeps a reference to the set, which must outlive it: a temporary set is refused.
    TMatch(const TExerciseSet &&, TMatchObserver * = nullptr) = delete;

    const TExerciseSet &Set() const { return m_set; }
    const TMatchState &State() const { return m_state; }

    // Forgets the selection and zeroes both counts, writing "0" into both counters; the cells stay as they
    // are.
    void ClearScore();

    void StartTask(int task);
    void SelectExpression(int tag);
    // An answer cell, as the window holds it: no look-up on the way. Only the shown task's board can be
    // clicked, so an answer of a hidden task changes and reports nothing, like any click the rules ignore.
    void TryAnswer(TCellRef answer);
    // The same, by the cell's position on its board.
    void TryAnswer(int task, TCellPos pos);

private:
    void SetCaption(TCellRef cell, std::string_view caption);
    void SetColor(TCellRef cell, TColor color);
    // The state changes first; the status is reported after the cell's caption and colour.
    void ReportStatus(TCellRef cell);
    std::array<TCellStatus, kPairCount> &TaskAnswers(int task);
    void SetCounter(TCounter counter, std::int32_t value);

    const TExerciseSet &m_set;
    TMatchObserver *m_observer;
    TMatchState m_state;
};
