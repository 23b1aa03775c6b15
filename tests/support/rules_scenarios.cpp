// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules_scenarios.h"

#include <charconv>
#include <initializer_list>
#include <string>

namespace {

// Strips spaces at both ends and nothing else, so a tab counts as part of the text. The result is
// a view into the caller's text, which has to outlive it.
std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    // Text that is empty or all spaces ends here. Past this point there is at least one other
    // character, so the backward search below cannot fail and the length is right: for " start 1 "
    // it is 7 - 1 + 1 = 7.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Cuts the text at each separator and keeps the trimmed, non-empty parts in order. It serves both
// levels of the script, ';' between steps and ' ' between words, so doubled spaces, a trailing ';'
// or ";;" add no part. The parts point into the text passed in, so they are good only while that
// text lives.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const auto end = text.find(separator);
        // For the last part the search gives npos, and substr(0, npos) then takes all that is
        // left.
        if (const std::string_view part = Trimmed(text.substr(0, end)); !part.empty())
            parts.push_back(part);
        // Has to leave the loop before the prefix is removed: npos + 1 wraps to 0, nothing would
        // be cut off, and the loop would never end.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return parts;
}

// Reads a whole decimal integer or gives nothing. A minus sign is accepted; a plus sign or a space
// is not.
std::optional<int> Number(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error code catches empty text, text without a leading number and values too large for
    // int. The end pointer catches trailing characters, which from_chars itself accepts: for "3x"
    // it reads 3 and stops at the x, and the text is refused here.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Reads "row,col", row first, as the scripts write a cell: "2,4" is row 2, column 4. Only the form
// is checked. A position off the board passes, so bounds are left to whoever uses the step.
std::optional<TCellPos> Position(std::string_view text)
{
    const auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto row = Number(text.substr(0, comma));
    // The split is at the first comma, so a second one ends up in the column text and makes Number
    // refuse it: "3,4,5" leaves "4,5".
    const auto col = Number(text.substr(comma + 1));
    if (!row || !col)
        return std::nullopt;
    return TCellPos{*row, *col};
}

// Parses one step by taking the optional suffixes off the end first and then matching the verb by
// the exact count of words left. The suffix order is therefore fixed: "answer 3,3 label x2" is
// accepted, while in "answer 3,3 x2 label" the x2 stays behind as a third word and the step is
// refused.
std::optional<TRulesStep> ParseStep(std::string_view text)
{
    std::vector<std::string_view> words = Split(text, ' ');
    if (words.empty())
        return std::nullopt;
    TRulesStep step;
    // A lone "x" is too short to be a repeat count and stays an ordinary word. With anything after
    // the x, the rest must be a number: "x3" repeats three times, "xyz" refuses the step.
    if (words.back().size() > 1 && words.back().front() == 'x') {
        const auto repeat = Number(words.back().substr(1));
        // A count of zero or less is refused, so a typing slip cannot turn a step into one that
        // does nothing and lets its scenario pass untested.
        if (!repeat || *repeat < 1)
            return std::nullopt;
        step.Repeat = *repeat;
        words.pop_back();
    }
    // Needs a word before it, so "label" alone is left as the verb and falls through to the
    // refusal at the end.
    if (words.size() > 1 && words.back() == "label") {
        step.OnLabel = true;
        words.pop_back();
    }
    const std::string_view verb = words.front();
    // A repeat count is allowed here, but "clear label" is refused because there is no cell whose
    // label could be meant.
    if (verb == "clear" && words.size() == 1 && !step.OnLabel) {
        step.Verb = rvClear;
        return step;
    }
    // Both verbs put their argument in the same field: a task for start, a pair's Tag for select.
    // Code reading Number has to look at Verb first. The range is not checked, so "start 9"
    // parses.
    if ((verb == "start" || verb == "select") && words.size() == 2) {
        const auto number = Number(words[1]);
        // Only start refuses "label"; a select may go to the expression's label.
        if (!number || (verb == "start" && step.OnLabel))
            return std::nullopt;
        step.Verb = verb == "start" ? rvStart : rvSelect;
        step.Number = *number;
        return step;
    }
    // Two forms: "answer 4,3", and "answer 4,3 in 2", which also names the task the cell belongs
    // to. Since "label" has already been taken off, "answer 4,3 in 2 label" fits the second form
    // too.
    if (verb == "answer" && (words.size() == 2 || (words.size() == 4 && words[2] == "in"))) {
        const auto pos = Position(words[1]);
        // The task number is tested before it is stored. Otherwise a misspelt one would put an
        // empty optional into InTask, and the step would look like one that names no task.
        if (!pos || (words.size() == 4 && !Number(words[3])))
            return std::nullopt;
        step.Verb = rvAnswer;
        step.Pos = *pos;
        if (words.size() == 4)
            step.InTask = Number(words[3]);
        return step;
    }
    // Reached by unknown verbs and by known ones with the wrong number of words, such as "select"
    // without a Tag.
    return std::nullopt;
}

// Expects both cells of each pair to be solved, so every Tag gives two checks: the expression and
// then the answer. Six Tags give twelve.
std::vector<TCellCheck> Solved(int task, std::initializer_list<int> tags)
{
    std::vector<TCellCheck> checks;
    for (const int tag : tags) {
        checks.push_back({task, rlExpression, tag, lkSolved, {}});
        checks.push_back({task, rlAnswer, tag, lkSolved, {}});
    }
    return checks;
}

// Expects one red answer cell. The Tag is that of the clicked answer, not of the selected
// expression: after "select 2; answer 3,3" in task 1 it is 1, the pair whose answer stands at
// (3,3).
std::vector<TCellCheck> Wrong(int task, int tag, std::string_view text = {})
{
    return {{task, rlAnswer, tag, lkWrong, text}};
}

// Expects a cell still in play, with the given text. Unlike in Solved and Wrong, the caller names
// the role, so this one covers expressions as well as answers.
TCellCheck Shows(int task, TCellRole role, int tag, std::string_view text)
{
    return {task, role, tag, lkOpen, text};
}

// Strings several lists of checks together in the order given, for scenarios that leave cells in
// different states. Solved(1, {1}) with Wrong(1, 2, "20,2") makes three checks. Repeated cells are
// not merged.
std::vector<TCellCheck> Join(std::initializer_list<std::vector<TCellCheck>> parts)
{
    std::vector<TCellCheck> checks;
    for (const std::vector<TCellCheck> &part : parts)
        checks.insert(checks.end(), part.begin(), part.end());
    return checks;
}

// Each row holds a name, the edition, a script, the score expected after its last step, and the
// cells worth checking then. A new row can be worked out by hand from the positions below: in task
// 1, "select 2; answer 3,3 x11" clicks Tag 1's answer under selection 2 eleven times, hence
// Selected 2, Done 0, Errors 11.
std::vector<TRulesScenario> MakeScenarios()
{
    // Task 1's answers stand at (3,3), (4,4), (2,4), (4,3), (3,4), (4,2) for Tags 1 to 6, task 2's at (4,3),
    // (3,4), (3,3), (4,2), (2,4), (4,4), task 3's at (3,4), (3,3), (4,2), (2,4), (4,4), (4,3).
    const std::string solveTask1 = "select 1; answer 3,3; select 2; answer 4,4; select 3; answer 2,4; "
                                   "select 4; answer 4,3; select 5; answer 3,4; select 6; answer 4,2";
    // Some scripts are joined from solveTask1, a local string, so a row has to own its script
    // text; a view would dangle after the return. The last row has no start and still expects task
    // 1, so it relies on the rules beginning with that task shown.
    return {
        // A start writes the texts, which are not always the designed captions.
        {"add, task 1: the start writes the texts, not the designed spacing",
         edAddition,
         "start 1",
         {.Task = 1, .Selected = 0, .Done = 0, .Errors = 0},
         {Shows(1, rlExpression, 3, "5,4 +13,691"), Shows(1, rlExpression, 5, "0,823 + 0,729"),
          Shows(1, rlExpression, 6, "38,246 + 56,254"), Shows(1, rlAnswer, 1, "10,5")}},
        {"sub, task 1: the start writes the subtraction texts",
         edSubtraction,
         "start 1",
         {.Task = 1, .Selected = 0, .Done = 0, .Errors = 0},
         {Shows(1, rlExpression, 1, "5,8 - 4,7"), Shows(1, rlExpression, 3, "13,4 - 8,3"),
          Shows(1, rlExpression, 6, "58,2 - 26,1"), Shows(1, rlAnswer, 1, "1,1")}},

        // Right and wrong.
        {"add, task 1: an answer before any selection is wrong",
         edAddition,
         "start 1; answer 3,3",
         {.Task = 1, .Selected = 0, .Done = 0, .Errors = 1},
         Wrong(1, 1, "10,5")},
        {"add, task 1: the right answer empties and swaps both cells",
         edAddition,
         "start 1; select 1; answer 3,3",
         {.Task = 1, .Selected = 1, .Done = 1, .Errors = 0},
         Solved(1, {1})},
        {"sub, task 1: the right answer empties and swaps both cells",
         edSubtraction,
         "start 1; select 1; answer 3,3",
         {.Task = 1, .Selected = 1, .Done = 1, .Errors = 0},
         Solved(1, {1})},
        {"sub, task 1: a wrong answer keeps its text",
         edSubtraction,
         "start 1; select 5; answer 3,3",
         {.Task = 1, .Selected = 5, .Done = 0, .Errors = 1},
         Wrong(1, 1, "1,1")},
        {"sub, task 3: a red result keeps its trailing zero",
         edSubtraction,
         "start 3; select 2; answer 3,4",
         {.Task = 3, .Selected = 2, .Done = 0, .Errors = 1},
         Wrong(3, 1, "10,710")},

        // A solved pair counts once.
        {"add, task 1: the same answer twice counts once",
         edAddition,
         "start 1; select 1; answer 3,3 x2",
         {.Task = 1, .Selected = 1, .Done = 1, .Errors = 0},
         Solved(1, {1})},
        {"sub, task 2: a right answer repeated seven times counts once",
         edSubtraction,
         "start 2; select 3; answer 3,3 x7",
         {.Task = 2, .Selected = 3, .Done = 1, .Errors = 0},
         Solved(2, {3})},
        {"sub, task 3: pair 1 solved twice counts once",
         edSubtraction,
         "start 3; select 1; answer 3,4; select 1; answer 3,4",
         {.Task = 3, .Selected = 1, .Done = 1, .Errors = 0},
         Solved(3, {1})},

        // The selection outlives a right answer.
        {"add, task 1: after a right answer, another answer without a new selection is wrong",
         edAddition,
         "start 1; select 1; answer 3,3; answer 4,4 label",
         {.Task = 1, .Selected = 1, .Done = 1, .Errors = 1},
         Join({Solved(1, {1}), Wrong(1, 2, "20,2")})},

        // A solved expression cannot be selected.
        {"add, task 1: a solved expression and then its answer change nothing",
         edAddition,
         "start 1; select 1; answer 3,3; select 2; select 1; answer 3,3",
         {.Task = 1, .Selected = 2, .Done = 1, .Errors = 0},
         Solved(1, {1})},
        {"sub, task 3: a solved expression and then its answer change nothing",
         edSubtraction,
         "start 3; select 4 label; answer 2,4; select 2; select 4; answer 2,4",
         {.Task = 3, .Selected = 2, .Done = 1, .Errors = 0},
         Solved(3, {4})},
        {"add, task 1: a solved expression keeps the selection before it",
         edAddition,
         "start 1; select 1; answer 3,3; select 2; select 1; answer 4,4",
         {.Task = 1, .Selected = 2, .Done = 2, .Errors = 0},
         Solved(1, {1, 2})},
        {"add, task 2: a solved expression keeps the selection before it",
         edAddition,
         "start 2; select 5; answer 2,4; select 6; select 5; answer 4,4",
         {.Task = 2, .Selected = 6, .Done = 2, .Errors = 0},
         Solved(2, {5, 6})},

        // A solved answer takes no clicks.
        {"add, task 1: a solved answer clicked thrice under another selection changes nothing",
         edAddition,
         "start 1; select 1; answer 3,3; select 2; answer 3,3 x3",
         {.Task = 1, .Selected = 2, .Done = 1, .Errors = 0},
         Solved(1, {1})},
        {"add, task 2: a solved answer clicked under another selection changes nothing",
         edAddition,
         "start 2; select 5; answer 2,4; select 6 label; answer 2,4",
         {.Task = 2, .Selected = 6, .Done = 1, .Errors = 0},
         Solved(2, {5})},

        // A red answer.
        {"add, task 1: a red answer matched later empties and takes the button face",
         edAddition,
         "start 1; select 2; answer 3,3; select 1; answer 3,3",
         {.Task = 1, .Selected = 1, .Done = 1, .Errors = 1},
         Solved(1, {1})},
        {"sub, task 1: a red answer clicked first and matched later empties and takes the button face",
         edSubtraction,
         "start 1; answer 2,4 label; select 3; answer 2,4",
         {.Task = 1, .Selected = 3, .Done = 1, .Errors = 1},
         Solved(1, {3})},
        {"add, task 1: a red answer clicked thrice stays red and counts each time",
         edAddition,
         "start 1; select 2; answer 3,3 x3",
         {.Task = 1, .Selected = 2, .Done = 0, .Errors = 3},
         Wrong(1, 1, "10,5")},
        {"add, task 3: a red answer clicked again by its label stays red and counts again",
         edAddition,
         "start 3; select 2; answer 4,3; answer 4,3 label",
         {.Task = 3, .Selected = 2, .Done = 0, .Errors = 2},
         Wrong(3, 6)},
        {"add, task 1: the error counter past nine shows two digits",
         edAddition,
         "start 1; select 2; answer 3,3 x11",
         {.Task = 1, .Selected = 2, .Done = 0, .Errors = 11},
         Wrong(1, 1, "10,5")},

        // Two selections in a row: only the second counts.
        {"add, task 1: two expressions in a row, the second one's answer is right",
         edAddition,
         "start 1; select 1; select 2; answer 4,4",
         {.Task = 1, .Selected = 2, .Done = 1, .Errors = 0},
         Solved(1, {2})},
        {"sub, task 2: two expressions in a row, the second one's answer is right",
         edSubtraction,
         "start 2; select 1; select 2; answer 3,4",
         {.Task = 2, .Selected = 2, .Done = 1, .Errors = 0},
         Solved(2, {2})},
        {"add, task 1: two expressions in a row, the first one's answer is wrong",
         edAddition,
         "start 1; select 1; select 2; answer 3,3",
         {.Task = 1, .Selected = 2, .Done = 0, .Errors = 1},
         Wrong(1, 1, "10,5")},
        {"sub, task 2: two expressions in a row, the first one's answer is wrong",
         edSubtraction,
         "start 2; select 1; select 2 label; answer 4,3",
         {.Task = 2, .Selected = 2, .Done = 0, .Errors = 1},
         Wrong(2, 1)},

        // Switching tasks.
        {"add: switching to task 2 resets the score and leaves task 1's board as it was",
         edAddition,
         "start 1; select 1; answer 3,3; answer 4,4; start 2",
         {.Task = 2, .Selected = 0, .Done = 0, .Errors = 0},
         Join({Solved(1, {1}), Wrong(1, 2, "20,2")})},
        {"sub: switching to task 3 zeroes both counters and opens its cells",
         edSubtraction,
         "start 1; select 2; answer 4,4; answer 2,4; start 3",
         {.Task = 3, .Selected = 0, .Done = 0, .Errors = 0},
         {}},
        {"add: a selection in task 1 does not carry over, task 2's first answer is wrong",
         edAddition,
         "start 1; select 1; start 2; answer 4,3",
         {.Task = 2, .Selected = 0, .Done = 0, .Errors = 1},
         Wrong(2, 1, "1")},

        // A start restores its task, whatever state its cells were in.
        {"add: starting task 1 again restores it and leaves task 2's board as it was",
         edAddition,
         "start 1; select 1; answer 3,3; select 2; answer 3,3; answer 4,3; start 2; select 1; answer 4,3; "
         "start 1",
         {.Task = 1, .Selected = 0, .Done = 0, .Errors = 0},
         Solved(2, {1})},
        {"sub: starting task 1 again restores its texts and colours, solved, red or open",
         edSubtraction,
         "start 1; select 1; answer 3,3; answer 4,4; select 6; answer 4,2; answer 3,3; start 2; select 1; "
         "answer 4,3; start 1",
         {.Task = 1, .Selected = 0, .Done = 0, .Errors = 0},
         {}},
        {"add: task 1 played, then task 3, then task 1 again shows the texts a start writes",
         edAddition,
         "start 1; select 3; answer 2,4; select 6; answer 3,4; start 3; answer 3,4; start 1",
         {.Task = 1, .Selected = 0, .Done = 0, .Errors = 0},
         {}},
        {"add, task 1: restarting the shown task resets it",
         edAddition,
         "start 1; select 3; answer 2,4; answer 3,3; start 1",
         {.Task = 1, .Selected = 0, .Done = 0, .Errors = 0},
         {}},
        {"add, task 2: pressing задание 2 again restarts the shown task",
         edAddition,
         "start 2; select 4; answer 4,2; answer 4,4; start 2",
         {.Task = 2, .Selected = 0, .Done = 0, .Errors = 0},
         {}},

        // All six pairs.
        {"add, task 1: all six pairs solved",
         edAddition,
         "start 1; " + solveTask1,
         {.Task = 1, .Selected = 6, .Done = 6, .Errors = 0},
         Solved(1, {1, 2, 3, 4, 5, 6})},
        {"add, task 3: all six pairs solved once each",
         edAddition,
         "start 3; select 1; answer 3,4; select 2; answer 3,3; select 3; answer 4,2; select 4; answer 2,4; "
         "select 5; answer 4,4; select 6; answer 4,3",
         {.Task = 3, .Selected = 6, .Done = 6, .Errors = 0},
         Solved(3, {1, 2, 3, 4, 5, 6})},
        {"add, task 1: all six solved, then clicked again, stays at six",
         edAddition,
         "start 1; " + solveTask1 + "; " + solveTask1 + "; answer 3,3; answer 2,4",
         {.Task = 1, .Selected = 6, .Done = 6, .Errors = 0},
         Solved(1, {1, 2, 3, 4, 5, 6})},
        {"add, task 1: a restart makes the solved pairs playable again, once each",
         edAddition,
         "start 1; " + solveTask1 + "; start 2; start 1; select 1; answer 3,3 x2",
         {.Task = 1, .Selected = 1, .Done = 1, .Errors = 0},
         Solved(1, {1})},

        // The board as the addition window is created, before any start.
        {"add, task 1 never started: a solved pair counts once too",
         edAddition,
         "select 3; answer 2,4 x2; select 3; answer 2,4",
         {.Task = 1, .Selected = 3, .Done = 1, .Errors = 0},
         Solved(1, {3})},
    };
}

// Every script here uses the "in" form of answer. The first four name a hidden task. Where the Tag
// equals the selected number, as in "select 1; answer 4,3 in 2", a rule comparing numbers alone
// would count it as right, so Done 0 shows that the task is compared too. The last row is the
// counterpart: naming the shown task must still count.
std::vector<TRulesScenario> MakeCoreOnlyScenarios()
{
    // An answer of a hidden task does nothing at all, as a click the rules ignore: no count, no colour, no
    // text, and the shown task's selection stays. Task 2's answers of Tags 1 and 2 stand at (4,3) and (3,4),
    // task 3's of Tag 1 at (3,4).
    return {
        {"add, task 1 shown: the right answer of task 2, never started, is ignored",
         edAddition,
         "start 1; select 1; answer 4,3 in 2",
         {.Task = 1, .Selected = 1, .Done = 0, .Errors = 0},
         {Shows(2, rlExpression, 1, {}), Shows(2, rlAnswer, 1, {})}},
        {"add, task 1 shown: a wrong answer of task 3 is ignored",
         edAddition,
         "start 1; select 2; answer 3,4 in 3",
         {.Task = 1, .Selected = 2, .Done = 0, .Errors = 0},
         {Shows(3, rlAnswer, 1, {})}},
        {"sub, task 1 shown after task 2: task 2's answers, right and wrong, are ignored",
         edSubtraction,
         "start 2; start 1; select 1; answer 4,3 in 2; answer 3,4 in 2",
         {.Task = 1, .Selected = 1, .Done = 0, .Errors = 0},
         {Shows(2, rlExpression, 1, {}), Shows(2, rlAnswer, 1, {}), Shows(2, rlAnswer, 2, {})}},
        {"add, task 1 shown after task 2: task 2's red answer stays red under its pair's selection",
         edAddition,
         "start 2; select 2; answer 4,3; start 1; select 1; answer 4,3 in 2",
         {.Task = 1, .Selected = 1, .Done = 0, .Errors = 0},
         Wrong(2, 1, "1")},
        {"add, task 2 shown: an answer named with the shown task counts as clicked",
         edAddition,
         "start 2; select 1; answer 4,3 in 2",
         {.Task = 2, .Selected = 1, .Done = 1, .Errors = 0},
         Solved(2, {1})},
    };
}

} // namespace

// Turns a script into steps, all or nothing: one malformed step discards the whole script, so a
// partly understood scenario is never played. An empty script is not an error and gives an empty
// list, which callers must tell apart from nullopt. Only the grammar is checked, not whether
// tasks, Tags or cells exist.
std::optional<std::vector<TRulesStep>> ParseRulesScript(std::string_view script)
{
    std::vector<TRulesStep> steps;
    for (const std::string_view text : Split(script, ';')) {
        const std::optional<TRulesStep> step = ParseStep(text);
        if (!step)
            return std::nullopt;
        steps.push_back(*step);
    }
    return steps;
}

// The table is built on the first call and lives until the program ends, so callers may keep
// references to its rows.
const std::vector<TRulesScenario> &RulesScenarios()
{
    static const std::vector<TRulesScenario> scenarios = MakeScenarios();
    return scenarios;
}

// Kept apart from RulesScenarios, so a caller that cannot answer in a hidden task can run the
// other table alone.
const std::vector<TRulesScenario> &CoreOnlyRulesScenarios()
{
    static const std::vector<TRulesScenario> scenarios = MakeCoreOnlyScenarios();
    return scenarios;
}

// Tells whether the task is started anywhere in the scenario, not whether it is the one shown at
// the end: "start 1; select 1; start 2; answer 4,3" gives true for 1 and for 2. An answer with "in
// 2" does not count as starting task 2.
bool StartsTask(const TRulesScenario &scenario, int task)
{
    // Task 1 counts as started in every subtraction scenario, even one whose script only says
    // "start 3". This is decided before the script is parsed.
    if (scenario.Edition == edSubtraction && task == 1)
        return true;
    const auto steps = ParseRulesScript(scenario.Script);
    // A script that does not parse looks the same here as one that never starts the task; callers
    // who need the difference have to call ParseRulesScript themselves.
    if (!steps)
        return false;
    for (const TRulesStep &step : *steps)
        if (step.Verb == rvStart && step.Number == task)
            return true;
    return false;
}
