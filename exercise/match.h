#pragma once

// The rules of the exercise. The pupil clicks an expression, which only remembers its Tag, then an answer: an
// equal Tag solves the pair (both cells go empty and swap colours), any other counts as wrong (the answer
// goes red). TMatch keeps the state and reports every change, in the order it happens, to a TMatchObserver,
// which is how the window learns what to show.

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

struct TCellState
{
    std::string_view Caption; // every caption is a constant text or empty
    TColor Color = clBtnFace;

    friend constexpr bool operator==(TCellState, TCellState) = default;
};

struct TTaskCells
{
    std::array<TCellState, kPairCount> Expression; // indexed by Tag - 1
    std::array<TCellState, kPairCount> Answer;     // indexed by Tag - 1
};

struct TMatchState
{
    int CurrentTask = 1;
    std::int32_t SelectedTag = 0;
    std::int32_t DoneCount = 0;
    std::int32_t ErrorCount = 0;
    std::array<TTaskCells, kTaskCount> Cells;

    const TCellState &Cell(TCellRef ref) const;
    TCellState &Cell(TCellRef ref);
};

// The state of the window as it is designed: designed captions, expressions clBtnFace, answers
// clInactiveCaption, nothing selected, both counts 0.
TMatchState DesignedMatchState();

// The text of a counter box: plain decimal digits.
std::string CounterText(std::int32_t count);

class TMatchObserver
{
public:
    virtual ~TMatchObserver() = default;
    virtual void TaskShown(int task) = 0;
    virtual void CounterChanged(TCounter counter, const std::string &text) = 0;
    virtual void CellCaptionChanged(TCellRef cell, std::string_view caption) = 0;
    virtual void CellColorChanged(TCellRef cell, TColor color) = 0;
};

class TMatch
{
public:
    explicit TMatch(const TExerciseSet &set, TMatchObserver *observer = nullptr);

    const TExerciseSet &Set() const { return m_set; }
    const TMatchState &State() const { return m_state; }

    // Forgets the selection and zeroes both counts, writing "0" into both counters; the cells stay as they
    // are.
    void ClearScore();

    void StartTask(int task);
    void SelectExpression(int tag);
    // An answer cell of the shown task, by position.
    void TryAnswer(int task, TCellPos pos);

private:
    void SetCaption(TCellRef cell, std::string_view caption);
    void SetColor(TCellRef cell, TColor color);
    void SetCounter(TCounter counter, std::int32_t value);

    const TExerciseSet &m_set;
    TMatchObserver *m_observer;
    TMatchState m_state;
};
