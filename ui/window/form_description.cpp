// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_description.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <QtGlobal>
#include <string>

namespace {

// Describes the window as data: its caption, its fonts and a flat list of controls that name their
// parents. DescribeControls fills the list from an exercise set, panel by panel; AppendTaskPanel
// walks a board's grid and AppendCell turns each position into a box and, unless it is blank, a
// label. Names, Tags and captions of the cells come from the board maps, their places from the
// grid position and the tables here. Within each helper a box goes into the list before the
// controls that name it as parent.
struct TLabelPlace
{
    // Counted from the left edge of the cell's box, which is the label's parent.
    int Left;
    int Width; // as designed; a label that follows its text measures it anew
};

// Expression labels by Tag, answer labels in the board order of kAnswerBoardOrder, per task.
constexpr TLabelPlace kExpressionLabelPlaces[kTaskCount][kPairCount] = {
    {{40, 75}, {40, 70}, {25, 108}, {40, 86}, {17, 124}, {12, 136}},
    {{40, 75}, {30, 97}, {35, 86}, {45, 75}, {40, 75}, {45, 75}},
    {{30, 97}, {40, 70}, {15, 130}, {30, 108}, {30, 97}, {38, 86}},
};
constexpr TLabelPlace kAnswerLabelPlaces[kTaskCount][kPairCount] = {
    {{50, 60}, {55, 38}, {55, 49}, {60, 38}, {60, 49}, {65, 38}},
    {{60, 27}, {60, 38}, {60, 38}, {65, 27}, {75, 11}, {65, 27}},
    {{50, 60}, {60, 38}, {60, 49}, {55, 60}, {55, 49}, {55, 49}},
};

// AppendCell sets cells at steps of 164 and 102, so these sizes leave gaps of 4 pixels between
// columns and 2 between rows.
constexpr int kCellWidth = 160;
constexpr int kCellHeight = 100;
constexpr int kLabelTop = 39;
constexpr int kLabelHeight = 22;
// Centred expression labels of the subtraction window are one pixel wider than their cell.
constexpr int kCentredLabelWidth = 161;

constexpr std::string_view kCreditLine = "Кварники: дроби на уроке";

// The click handler of a cell's box or label is named after the control: its name followed by "Click". The
// names are made once for the program, from the boards, and every description points into them.
std::string_view CellHandlerOf(int task, int tag, TCellRole role, bool label)
{
    constexpr std::size_t kControlsPerPair = 4; // expression box and label, answer box and label
    // Made on the first call and kept until the program ends, so the views handed out stay valid.
    // The strings must not move once viewed: a short one may hold its characters inside the object
    // itself.
    static const auto names = [] {
        std::array<std::string, kControlsPerPair * kPairCount * kTaskCount> made;
        auto name = made.begin();
        // The order made here is the one the index below counts in: it needs the boards in task
        // order and each board's pairs in Tag order, both from 1.
        for (const TBoardMap &board : kBoardMaps)
            for (const TBoardPair &pair : board.Pairs)
                for (const std::string_view control :
                     {pair.ExpressionBox, pair.ExpressionLabel, pair.AnswerBox, pair.AnswerLabel})
                    *name++ = std::string(control) + "Click";
        return made;
    }();
    // Task 2, Tag 3 is pair 1 * 6 + 3 - 1 = 8; its answer label is control 3, so the name is
    // number 8 * 4 + 3 = 35.
    const std::size_t pair = static_cast<std::size_t>((task - 1) * kPairCount + tag - 1);
    // Any role but rlAnswer counts as an expression; AppendCell returns for blank cells before it
    // asks for a handler.
    const std::size_t control = (role == rlAnswer ? 2 : 0) + (label ? 1 : 0);
    return names[pair * kControlsPerPair + control];
}

// A control of that kind at its place under parent, the rows below adding what each kind needs.
TControlDesc Placed(std::string_view name, TControlKind kind, std::string_view parent, int left, int top,
                    int width, int height)
{
    TControlDesc desc;
    desc.Name = name;
    desc.Kind = kind;
    desc.Parent = parent;
    desc.Left = left;
    desc.Top = top;
    desc.Width = width;
    desc.Height = height;
    return desc;
}

TControlDesc Box(std::string_view name, std::string_view parent, int left, int top, int width, int height)
{
    return Placed(name, ckGroupBox, parent, left, top, width, height);
}

TControlDesc Label(std::string_view name, std::string_view parent, int left, int top, int width, int height,
                   std::string_view caption, TFontId font, TColor color = clWindowText)
{
    TControlDesc desc = Placed(name, ckLabel, parent, left, top, width, height);
    desc.Caption = caption;
    desc.Font = font;
    desc.Color = color;
    // The help text and the centred subtraction labels need a fixed width and switch this off
    // again on their copy.
    desc.AutoSize = true;
    return desc;
}

TControlDesc Button(std::string_view name, std::string_view parent, int left, int top, int width,
                    std::string_view caption, std::string_view handler)
{
    // Every button is 30 high, so the task buttons, set at steps of 32, stand 2 pixels apart.
    TControlDesc desc = Placed(name, ckBitBtn, parent, left, top, width, 30);
    desc.Caption = caption;
    desc.Font = fnArial19;
    desc.OnClick = handler;
    return desc;
}

TControlDesc Counter(std::string_view name, std::string_view parent)
{
    TControlDesc desc = Placed(name, ckPanel, parent, 55, 40, 60, 41);
    desc.Caption = "0";
    desc.Font = fnArial19;
    desc.Color = clWhite;
    return desc;
}

// Children find their parent by name, so each copy of the help box needs names of its own.
struct THelpBoxNames
{
    std::string_view Box;
    std::string_view Title;
    std::string_view Text;
    std::string_view Button;
};

// The help box and its never-shown copy inside the second task panel have the same contents.
void AppendHelpBox(std::vector<TControlDesc> &controls, const THelpBoxNames &names, std::string_view parent,
                   int left, int top)
{
    // At width 0 the box shows nothing of what it holds. The contents are placed for the opened
    // box all the same: the text, for one, reaches to 16 + 468 = 484.
    controls.push_back(Box(names.Box, parent, left, top, 0, 304));
    controls.push_back(Label(names.Title, names.Box, 8, 8, 72, 23, "справка", fnArial19Italic, clMaroon));
    TControlDesc text = Label(names.Text, names.Box, 16, 56, 468, 110, kHelpText, fnArial19);
    text.AutoSize = false;
    text.WordWrap = true;
    controls.push_back(text);
    // Both copies share this handler, whatever the button's own name: BitBtn7 reports to
    // BitBtn2Click as well.
    controls.push_back(Button(names.Button, names.Box, 368, 248, 102, "закрыть", "BitBtn2Click"));
}

void AppendSidePanel(std::vector<TControlDesc> &controls)
{
    TControlDesc panel = Box("GroupBox27", "", 846, 38, 185, 530);
    panel.Font = fnArial16;
    controls.push_back(panel);

    // The three boxes are 100 high at steps of 102, and their width of 169 leaves 8 pixels on
    // either side of the 185-wide panel.
    controls.push_back(Box("GroupBox28", "GroupBox27", 8, 14, 169, 100));
    controls.push_back(Label("Label13", "GroupBox28", 8, 8, 68, 22, "справка", fnArial19));
    TControlDesc owl;
    owl.Name = "Image11";
    owl.Kind = ckImage;
    owl.Parent = "GroupBox28";
    // The picture ends at 161 and 92, which leaves 8 pixels to the right of it and below it in the
    // box.
    owl.Left = 94;
    owl.Top = 14;
    owl.Width = 67;
    owl.Height = 78;
    owl.Picture = ":/pictures/owl.argb";
    controls.push_back(owl);
    controls.push_back(Button("BitBtn1", "GroupBox28", 8, 32, 30, "?", "BitBtn1Click"));

    controls.push_back(Box("GroupBox30", "GroupBox27", 8, 116, 169, 100));
    controls.push_back(Label("Label16", "GroupBox30", 8, 8, 96, 22, "выполнено", fnArial19));
    controls.push_back(Counter("Panel1", "GroupBox30"));

    controls.push_back(Box("GroupBox31", "GroupBox27", 8, 218, 169, 100));
    controls.push_back(Label("Label17", "GroupBox31", 8, 8, 64, 22, "ошибки", fnArial19));
    controls.push_back(Counter("Panel2", "GroupBox31"));

    controls.push_back(Button("BitBtn3", "GroupBox27", 8, 320, 169, "задание 1", "BitBtn3Click"));
    controls.push_back(Button("BitBtn4", "GroupBox27", 8, 352, 169, "задание 2", "BitBtn4Click"));
    controls.push_back(Button("BitBtn5", "GroupBox27", 8, 384, 169, "задание 3", "BitBtn5Click"));
    controls.push_back(Button("BitBtn6", "GroupBox27", 8, 488, 169, "выход", "BitBtn6Click"));
}

void AppendCell(std::vector<TControlDesc> &controls, const TBoardMap &board, TCellPos pos, TEdition edition)
{
    const std::string_view panel = board.Panel;
    // The last cell, column 4 and row 4, starts at 664, 432 and ends at 824, 532, inside the
    // panel's height of 540.
    const int left = 8 + 164 * pos.Col;
    const int top = 24 + 102 * pos.Row;
    const TCellRole role = RoleAt(pos);

    // A blank cell gets no label, handler or Tag, but it does carry its task number, which is what
    // TGroupBox::IsCell goes by.
    if (role == rlBlank) {
        TControlDesc box = Box(BlankBoxAt(board, pos), panel, left, top, kCellWidth, kCellHeight);
        box.Color = clWhite;
        box.Task = board.TaskNo;
        controls.push_back(box);
        return;
    }

    const bool expression = role == rlExpression;
    const TBoardPair *pair = &BoardPairAt(board, pos);
    const std::string_view boxName = expression ? pair->ExpressionBox : pair->AnswerBox;
    const std::string_view labelName = expression ? pair->ExpressionLabel : pair->AnswerLabel;
    const std::string_view caption =
        expression ? pair->DesignedExpressionCaption : pair->DesignedAnswerCaption;
    // Tasks and Tags count from 1, the tables from 0: the expression with Tag 1 of task 3 reads
    // [2][0], which is {30, 97}.
    const auto task = static_cast<std::size_t>(board.TaskNo - 1);
    const TLabelPlace place = expression
                                  ? kExpressionLabelPlaces[task][static_cast<std::size_t>(pair->Tag - 1)]
                                  : kAnswerLabelPlaces[task][AnswerOrderIndex(pos)];

    TControlDesc box = Box(boxName, panel, left, top, kCellWidth, kCellHeight);
    box.Color = expression ? clBtnFace : clInactiveCaption;
    box.Cursor = cuHandPoint;
    box.Task = board.TaskNo;
    box.Role = role;
    box.Tag = pair->Tag;
    box.OnClick = CellHandlerOf(board.TaskNo, pair->Tag, role, false);
    controls.push_back(box);

    TControlDesc label =
        Label(labelName, boxName, place.Left, kLabelTop, place.Width, kLabelHeight, caption, fnArial19);
    // The label covers part of its box and has a handler of its own, so it repeats the cell's
    // task, role and Tag: a click on the text then tells the same cell as one beside it.
    label.Task = box.Task;
    label.Role = role;
    label.Tag = box.Tag;
    label.OnClick = CellHandlerOf(board.TaskNo, pair->Tag, role, true);
    // Centring needs the full cell width, so AutoSize goes off: it would shrink the label to its
    // text. Answer labels keep their places from the table in this edition too.
    if (expression && edition == edSubtraction) {
        label.Left = 0;
        label.Width = kCentredLabelWidth;
        label.AutoSize = false;
        label.Centered = true;
    }
    controls.push_back(label);
}

void AppendTaskPanel(std::vector<TControlDesc> &controls, const TExerciseSet &set, int taskNo)
{
    const TBoardMap &board = kBoardMaps[static_cast<std::size_t>(taskNo - 1)];
    // Only the first task's panel starts with a width; the other two start at 0 and so show
    // nothing.
    TControlDesc panel = Box(board.Panel, "", 8, 28, taskNo == 1 ? kTaskPanelWidth : 0, 540);
    panel.Caption = set.Task(taskNo).PanelCaption;
    panel.Font = fnTimes19Italic;
    controls.push_back(panel);
    for (int row = 0; row < kBoardSize; ++row)
        for (int col = 0; col < kBoardSize; ++col)
            AppendCell(controls, board, {row, col}, set.Edition);
}

} // namespace

TFontSpec FontSpecOf(TFontId font)
{
    // The number is the character height in pixels at scale 1, not a point size; FontOf hands it
    // to setPixelSize.
    switch (font) {
    case fnWindowDefault:
        return {"MS Sans Serif", 11, false};
    case fnArial16:
        return {"Arial", 16, false};
    case fnArial19:
        return {"Arial", 19, false};
    case fnArial19Italic:
        return {"Arial", 19, true};
    case fnTimes19Italic:
        return {"Times New Roman", 19, true};
    }
    // For a value that matches no case: the same font as fnArial19.
    return {"Arial", 19, false};
}

TFormDesc DescribeForm(const TExerciseSet &set)
{
    TFormDesc form;
    form.Caption = set.WindowCaption;
    return form;
}

std::vector<TControlDesc> DescribeControls(const TExerciseSet &set)
{
    std::vector<TControlDesc> controls;
    // The credit line; per task panel itself, 25 cells and 12 labels; the side panel's 15 controls; two help
    // boxes of 4.
    constexpr std::size_t kControlCount =
        1 + kTaskCount * (1 + kBoardSize * kBoardSize + 2 * kPairCount) + 15 + 2 * 4;
    // That is 1 + 3 * 38 + 15 + 8 = 138 controls. The count only spares the vector from growing; a
    // control more or less would still be stored correctly.
    controls.reserve(kControlCount);

    TControlDesc credit = Label("Label44", "", 776, 8, 252, 21, kCreditLine, fnTimes19Italic);
    controls.push_back(credit);

    AppendTaskPanel(controls, set, 1);
    AppendSidePanel(controls);
    AppendTaskPanel(controls, set, 2);
    AppendHelpBox(controls, {"GroupBox57", "Label30", "Label31", "BitBtn7"}, "GB2", 8, 126);
    AppendTaskPanel(controls, set, 3);
    AppendHelpBox(controls, {"GroupBox29", "Label14", "Label15", "BitBtn2"}, "", 16, 154);
    return controls;
}
