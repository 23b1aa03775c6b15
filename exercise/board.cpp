#include "exercise_set.h"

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

const TTaskPair *PairAt(const TExerciseSet &set, int taskNo, TCellPos pos)
{
    if (taskNo < 1 || taskNo > kTaskCount)
        return nullptr;
    for (const TTaskPair &pair : set.Task(taskNo).Pairs) {
        if (pair.ExpressionPos == pos || pair.AnswerPos == pos)
            return &pair;
    }
    return nullptr;
}

TExerciseSet ComposeExerciseSet(const TEditionTexts &texts)
{
    TExerciseSet set;
    set.Edition = texts.Edition;
    set.WindowCaption = texts.WindowCaption;
    for (std::size_t t = 0; t < set.Tasks.size(); ++t) {
        const TBoardMap &board = kBoardMaps[t];
        TTaskSheet &sheet = set.Tasks[t];
        sheet.TaskNo = board.TaskNo;
        sheet.Panel = board.Panel;
        sheet.PanelCaption = texts.PanelCaptions[t];
        sheet.BlankBoxes = board.BlankBoxes;
        for (std::size_t p = 0; p < sheet.Pairs.size(); ++p) {
            const TBoardPair &cell = board.Pairs[p];
            sheet.Pairs[p] = TTaskPair{
                .Tag = cell.Tag,
                .ExpressionText = texts.Pairs[t][p].Expression,
                .AnswerText = texts.Pairs[t][p].Answer,
                .ExpressionPos = cell.ExpressionPos,
                .AnswerPos = cell.AnswerPos,
                .ExpressionBox = cell.ExpressionBox,
                .ExpressionLabel = cell.ExpressionLabel,
                .AnswerBox = cell.AnswerBox,
                .AnswerLabel = cell.AnswerLabel,
            };
        }
    }
    return set;
}
