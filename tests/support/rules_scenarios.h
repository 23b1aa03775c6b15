// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scenarios of the matching rules, one table played by two drivers: the core's test calls TMatch itself,
// the window's test clicks the real window and reads what the pupil sees. Plain C++ without Qt, so that the
// core's tests stay free of any toolkit code.
//
// A script is a list of steps separated by ';', each optionally repeated by a trailing "xN":
//   start N           the task N button (StartTask)
//   select T          the expression cell with Tag T of the shown task (SelectExpression)
//   answer R,C        the answer cell at row R, column C of the shown task (TryAnswer)
//   ... label         the window clicks the cell's label instead of the bare part of its box
//   answer R,C in N   TryAnswer for task N, shown or not: the core's tests only, no click makes it
//   clear             ClearScore: the core's tests only
// Every scenario starts where the window starts: the score cleared, and in the subtraction edition task 1
// started.

#include "exercise_set.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum TRulesVerb
{
    rvStart,
    rvSelect,
    rvAnswer,
    rvClear,
};

struct TRulesStep
{
    TRulesVerb Verb = rvStart;
    int Number = 0;            // the task to start, or the Tag to select
    TCellPos Pos;              // the answer cell
    std::optional<int> InTask; // the task of the answer where it is named; the shown task otherwise
    bool OnLabel = false;
    int Repeat = 1;
};

// The steps of a script, or nothing if any step is not one of those above.
std::optional<std::vector<TRulesStep>> ParseRulesScript(std::string_view script);

// How a cell looks, and what it means: an open cell shows its text in its designed colour; a solved one is
// empty and has swapped colours with its pair; a wrong answer is red and keeps its text.
enum TCellLook
{
    lkOpen,
    lkSolved,
    lkWrong,
};

struct TCellCheck
{
    int Task = 1;
    TCellRole Role = rlExpression;
    int Tag = 1;
    TCellLook Look = lkOpen;
    // The caption written out, where the text itself is the point; empty to take it from the exercise data.
    std::string_view Text;
};

// Where a scenario ends: the task shown, the Tag selected and both counts.
struct TRulesEnd
{
    int Task = 1;
    int Selected = 0;
    int Done = 0;
    int Errors = 0;
};

struct TRulesScenario
{
    const char *Name = "";
    TEdition Edition = edAddition;
    std::string Script;
    TRulesEnd End;
    // The cells that are not open, those whose text is the point, and any of hidden tasks worth a look. The
    // shown task's other cells must be open.
    std::vector<TCellCheck> Cells;
};

const std::vector<TRulesScenario> &RulesScenarios();
// Scenarios with steps that no click makes ("answer R,C in N" for a hidden task), played by the core's test
// alone: the window offers no way to them.
const std::vector<TRulesScenario> &CoreOnlyRulesScenarios();

// Whether the task has been started by the end of the scenario, by the script or by the window's start-up.
// A task never started still shows the captions the window was designed with.
bool StartsTask(const TRulesScenario &scenario, int task);
