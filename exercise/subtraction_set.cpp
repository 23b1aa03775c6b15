// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercise_set.h"

namespace {

// Written into the labels when a task is started; the window is designed with the addition captions, so on
// the board of this edition only these texts are ever seen.
constexpr TEditionTexts kSubtractionTexts = {
    edSubtraction,
    "КВАРНИКИ (Вычитание десятичных дробей)",
    {"Вычитание десятичных дробей (задание 1)", "Вычитание десятичных дробей (задание 2)",
     "Вычитание десятичных дробей (задание 3)"},
    {{
        {{
            {"5,8 - 4,7", "1,1"},
            {"16,3 - 4,2", "12,1"},
            {"13,4 - 8,3", "5,1"},
            {"6,9 - 3,4", "3,5"},
            {"0,8 - 0,6", "0,2"},
            {"58,2 - 26,1", "32,1"},
        }},
        {{
            {"0,63 - 0,41", "0,22"},
            {"8,23 - 2,12", "6,11"},
            {"14,62 - 2,48", "12,14"},
            {"21,94 - 10,62", "11,32"},
            {"0,35 - 0,12", "0,23"},
            {"0,92 - 0,41", "0,51"},
        }},
        {{
            {"14,930 - 4,220", "10,710"},
            {"52,386 - 9,324", "43,062"},
            {"24,574 - 13,451", "11,123"},
            {"26,385 - 16,222", "10,163"},
            {"3,976 - 1,054", "2,922"},
            {"9,834 - 5,781", "4,053"},
        }},
    }},
};

} // namespace

template <> const TExerciseSet &ExerciseSetOf<edSubtraction>()
{
    static const TExerciseSet set = ComposeExerciseSet(kSubtractionTexts);
    return set;
}
