// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercise_set.h"

namespace {

// Written into the labels when a task is started, so these are what the pupil works with.
constexpr TEditionTexts kAdditionTexts = {
    edAddition,
    "КВАРНИКИ (Сложение десятичных дробей)",
    {"Сложение десятичных дробей (задание 1)", "Сложение десятичных дробей (задание 2)",
     "Сложение десятичных дробей (задание 3)"},
    {{
        {{
            {"4,7 + 5,8", "10,5"},
            {"16 + 4,2", "20,2"},
            {"5,4 +13,691", "19,091"},
            {"6,9 + 3,45", "10,35"},
            {"0,823 + 0,729", "1,552"},
            {"38,246 + 56,254", "94,5"},
        }},
        {{
            {"0,6 + 0,4", "1"},
            {"1,23 + 5,46", "6,69"},
            {"4,1 + 2,49", "6,59"},
            {"0,8 + 0,6", "1,4"},
            {"1,3 + 0,5", "1,8"},
            {"0,3 + 0,4", "0,7"},
        }},
        {{
            {"14,93 + 4,2", "19,13"},
            {"52 + 9,3", "61,3"},
            {"14,57 + 23,651", "38,221"},
            {"2,3 + 16,477", "18,777"},
            {"0,3 + 0,954", "1,254"},
            {"9,5 + 5,78", "15,28"},
        }},
    }},
};

} // namespace

// The set is built on the first call and then shared: the static inside makes every later call
// return the same object. TMatch keeps only a reference to its set, so this lifetime, to the end
// of the program, is what lets the result be passed to it directly.
template <> const TExerciseSet &ExerciseSetOf<edAddition>()
{
    // Composing runs at run time, but it reads only constexpr data (these texts and kBoardMaps),
    // so the first call may come even during another file's static initialisation.
    static const TExerciseSet set = ComposeExerciseSet(kAdditionTexts);
    return set;
}
