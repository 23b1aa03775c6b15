// SPDX-License-Identifier: GPL-3.0-or-later
#include "pupil_model.h"

#include <algorithm>
#include <QKeySequence>

namespace {

std::string PointText(QPoint point)
{
    return "(" + std::to_string(point.x()) + "," + std::to_string(point.y()) + ")";
}

// Differences compares colours by these names, so each colour that a cell can take needs a name of
// its own here.
const char *ColorName(TColor color)
{
    switch (color) {
    case clBtnFace:
        return "clBtnFace";
    case clInactiveCaption:
        return "clInactiveCaption";
    case clRed:
        return "clRed";
    case clWhite:
        return "clWhite";
    case clWindowText:
        return "clWindowText";
    case clMaroon:
        return "clMaroon";
    }
    return "?";
}

std::string Quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

// Rows and columns count from 0 and cells run row by row, so the cell in row 1, column 2 stands at
// kBoardSize + 2.
std::size_t BoardIndex(TCellPos pos)
{
    return static_cast<std::size_t>(pos.Row * kBoardSize + pos.Col);
}

struct TCellNames
{
    std::string Box;
    std::string Label; // empty for a blank cell
};

// Looks for a pair that owns the cell first and for a blank box second, because only a pair has
// both a box and a label to name. A cell that is neither comes back as "?", so a report can still
// be written.
TCellNames CellNames(const TExerciseSet &set, int task, TCellPos pos)
{
    if (const TTaskPair *pair = PairAt(set, task, pos)) {
        // One pair covers two cells, its expression and its answer; the role of the position tells
        // which half is meant.
        const bool expression = RoleAt(pos) == rlExpression;
        return {std::string(expression ? pair->ExpressionBox : pair->AnswerBox),
                std::string(expression ? pair->ExpressionLabel : pair->AnswerLabel)};
    }
    for (const TBlankBox &blank : set.Task(task).BlankBoxes)
        if (blank.Pos == pos)
            return {std::string(blank.Box), {}};
    return {"?", {}};
}

} // namespace

std::string Describe(const TPupilEvent &event)
{
    switch (event.Action) {
    case paMouse: {
        // The left button is the usual one and gets no prefix. Any button other than left and
        // right reads as "middle".
        const char *button = event.Button == Qt::LeftButton    ? ""
                             : event.Button == Qt::RightButton ? "right "
                                                               : "middle ";
        // A press and release at the same point reads as "click (5,7)", a drag as "press (5,7)
        // release (9,7)".
        if (event.At == event.To)
            return std::string(button) + "click " + PointText(event.At);
        return std::string(button) + "press " + PointText(event.At) + " release " + PointText(event.To);
    }
    case paDoubleClick:
        return "double-click " + PointText(event.At);
    case paKey:
        // PortableText spells the keys the same way whatever the language of the system, so
        // listings from different machines can be compared.
        return "key " + QKeySequence(QKeyCombination(event.Modifiers, static_cast<Qt::Key>(event.Key)))
                            .toString(QKeySequence::PortableText)
                            .toStdString();
    }
    return "?";
}

namespace design {

// Adds up the offsets of the nested parents to get client coordinates. BitBtn1, for example,
// stands at (846 + 8 + 8, 38 + 14 + 32) = (862, 84), and BitBtn2 at (16 + 368, 154 + 248) = (384,
// 402). A number without a case gives an empty rectangle, which contains no point, so Hit can
// never land on it.
QRect ButtonRect(int button)
{
    const QPoint side = kSidePanel.topLeft();
    switch (button) {
    case 1: // in the help group at (8, 14) of the side panel
        return {side + QPoint(8, 14) + QPoint(8, 32), QSize(30, 30)};
    case 2:
        return {kHelpBox.topLeft() + QPoint(368, 248), QSize(102, 30)};
    case 3:
        return {side + QPoint(8, 320), QSize(169, 30)};
    case 4:
        return {side + QPoint(8, 352), QSize(169, 30)};
    case 5:
        return {side + QPoint(8, 384), QSize(169, 30)};
    case 6:
        return {side + QPoint(8, 488), QSize(169, 30)};
    default:
        return {};
    }
}

} // namespace design

// The order of the checks matters: the first item found is what a divergence is said to be about,
// and shortening a sequence holds on to that item.
std::vector<std::string> Differences(const TExerciseSet &set, int task, const TPupilView &expected,
                                     const TPupilView &seen)
{
    std::vector<std::string> found;
    const auto differ = [&found](const std::string &what, const std::string &want, const std::string &got) {
        if (want != got)
            found.push_back(what + ": expected " + want + ", seen " + got);
    };
    differ("window", expected.Open ? "open" : "closed", seen.Open ? "open" : "closed");
    // The view of a closed window carries only default values, so comparing the rest would bury
    // the one real difference under false ones.
    if (!expected.Open || !seen.Open)
        return found;

    // Panels are named from GB1 while the array counts from 0, hence the i + 1 in the name.
    for (int i = 0; i < kTaskCount; ++i)
        differ("width of GB" + std::to_string(i + 1), std::to_string(expected.PanelWidths[std::size_t(i)]),
               std::to_string(seen.PanelWidths[std::size_t(i)]));
    differ("width of GroupBox29", std::to_string(expected.HelpWidth), std::to_string(seen.HelpWidth));
    differ("width of GroupBox57", std::to_string(expected.SecondHelpWidth),
           std::to_string(seen.SecondHelpWidth));
    for (int row = 0; row < kBoardSize; ++row) {
        for (int col = 0; col < kBoardSize; ++col) {
            const TCellPos pos{row, col};
            const TCellView &want = expected.Board[BoardIndex(pos)];
            const TCellView &got = seen.Board[BoardIndex(pos)];
            // Most of the work here is looking up names, so it is done only for a cell that
            // differs.
            if (want.Caption == got.Caption && want.Color == got.Color)
                continue;
            const TCellNames names = CellNames(set, task, pos);
            differ("colour of " + names.Box, ColorName(want.Color), ColorName(got.Color));
            // A blank cell has no label to blame for a caption, so its box is named instead.
            differ("caption of " + (names.Label.empty() ? names.Box : names.Label), Quoted(want.Caption),
                   Quoted(got.Caption));
        }
    }
    differ("Panel1", Quoted(expected.Done), Quoted(seen.Done));
    differ("Panel2", Quoted(expected.Error), Quoted(seen.Error));
    differ("focus", expected.Focus, seen.Focus);
    return found;
}

// The set is kept by reference and must outlive the model. The label rectangles are asked for anew
// at each use, since they follow the text now in the window.
TPupilModel::TPupilModel(const TExerciseSet &set, TLabelRect labelRect, TPupilFault fault)
    : m_set(set), m_labelRect(std::move(labelRect)), m_fault(fault)
{
    Reset();
}

void TPupilModel::Reset()
{
    // As the window is created: task 1 shown, help box closed, counters zeroed, and the subtraction window
    // starts task 1 so that it never shows a designed caption. Activation then focuses the first cell.
    m_task = 1;
    m_selected = 0;
    m_done = 0;
    m_errors = 0;
    // Assigning an empty look first also clears the solved marks and leaves cells outside the
    // pairs with no caption on clWhite. The pairs then get their designed captions, which stay
    // until their task is started.
    for (const TBoardMap &board : kBoardMaps) {
        TBoardLook &look = m_boards[static_cast<std::size_t>(board.TaskNo - 1)];
        look = TBoardLook{};
        for (const TBoardPair &pair : board.Pairs) {
            look.Cells[BoardIndex(pair.ExpressionPos)] = {std::string(pair.DesignedExpressionCaption),
                                                          clBtnFace};
            look.Cells[BoardIndex(pair.AnswerPos)] = {std::string(pair.DesignedAnswerCaption),
                                                      clInactiveCaption};
        }
    }
    // This has to follow the loop above, which would otherwise write the designed captions over
    // the started task.
    if (m_set.Edition == edSubtraction)
        StartTask(1);
    m_helpOpen = false;
    m_closed = false;
    m_focus = 0;
}

void TPupilModel::Apply(const TPupilEvent &event)
{
    // A closed window takes no input; only Reset brings the model back.
    if (m_closed)
        return;
    switch (event.Action) {
    case paMouse: {
        // Only the left button clicks, and only a click moves the focus.
        if (event.Button != Qt::LeftButton)
            return;
        const TTarget pressed = Hit(event.At);
        const TTarget released = Hit(event.To);
        // The focus moves on the press alone, so pressing a button and releasing elsewhere still
        // focuses it without clicking it.
        Press(pressed);
        // Targets are equal only if kind, button, task and cell all match. Pressing a cell's label
        // and releasing on the bare part of its box is therefore no click, while a release
        // elsewhere on the same label is one.
        if (pressed == released)
            Activate(pressed);
        return;
    }
    case paDoubleClick: {
        const TTarget first = Hit(event.At);
        Press(first);
        Activate(first);
        // The first click may have been on BitBtn6, and then there is no window left for the
        // second.
        if (m_closed)
            return;
        // The first click may have changed what lies under the pointer.
        const TTarget second = Hit(event.At);
        Press(second);
        const bool cell = second.Kind == tkCellBox || second.Kind == tkCellLabel;
        // The second press counts as a click on a button but not on a cell: a wrong answer
        // double-clicked adds one error. Under pfDoubleClickOnCellClicksTwice it adds two, which
        // the comparison with the window must notice.
        if (second.Kind == tkButton || (cell && m_fault == pfDoubleClickOnCellClicksTwice))
            Activate(second);
        return;
    }
    case paKey: {
        // Enter on the keypad arrives with this modifier set and would otherwise fail the
        // NoModifier tests below.
        const auto modifiers = event.Modifiers & ~Qt::KeypadModifier;
        const auto cycle = std::find(kTabCycle.begin(), kTabCycle.end(), m_focus);
        // Focus on the first cell is 0, which is not in the cycle, and gives -1.
        const auto index = cycle == kTabCycle.end() ? -1 : static_cast<int>(cycle - kTabCycle.begin());
        const int count = static_cast<int>(kTabCycle.size());
        if (event.Key == Qt::Key_Tab && modifiers == Qt::NoModifier) {
            // From the first cell this is (-1 + 1) % 7 = 0, BitBtn1; from the last entry it is (6
            // + 1) % 7 = 0, BitBtn1 again. Tab thus never returns to the cell.
            m_focus = kTabCycle[static_cast<std::size_t>((index + 1) % count)];
        } else if (event.Key == Qt::Key_Backtab && modifiers == Qt::ShiftModifier) {
            // From the first cell, which comes before every button, backwards wraps to the last button.
            m_focus =
                kTabCycle[static_cast<std::size_t>(index < 0 ? count - 1 : (index + count - 1) % count)];
        } else if ((event.Key == Qt::Key_Space || event.Key == Qt::Key_Return ||
                    event.Key == Qt::Key_Enter) &&
                   modifiers == Qt::NoModifier && m_focus != 0) {
            // The keyboard reaches any button in the cycle, BitBtn2 with the help box closed and
            // BitBtn7 included.
            PressButton(m_focus);
        }
        return;
    }
    }
}

void TPupilModel::Press(const TTarget &target)
{
    // A push button takes the focus as the button goes down; cells never take it.
    if (target.Kind == tkButton)
        m_focus = target.Button;
}

void TPupilModel::Activate(const TTarget &target)
{
    switch (target.Kind) {
    case tkNothing:
        return;
    case tkButton:
        PressButton(target.Button);
        return;
    case tkCellBox:
    case tkCellLabel:
        // Hit reports blank cells as tkNothing, so a position that gets here belongs to a pair.
        // Both click methods rely on that when they use the result of PairAt without a check.
        if (RoleAt(target.Pos) == rlExpression)
            ClickExpression(target.Pos);
        else
            ClickAnswer(target.Pos);
        return;
    }
}

void TPupilModel::PressButton(int button)
{
    switch (button) {
    case 1:
        m_helpOpen = true;
        return;
    case 2:
    case 7:
        m_helpOpen = false;
        return;
    case 3:
    case 4:
    case 5:
        // Buttons 3, 4 and 5 start tasks 1, 2 and 3. An open help box stays open.
        StartTask(button - 2);
        return;
    case 6:
        m_closed = true;
        return;
    default:
        return;
    }
}

void TPupilModel::StartTask(int task)
{
    // Must come first, because Cell picks the board by m_task.
    m_task = task;
    m_selected = 0;
    m_done = 0;
    m_errors = 0;
    TBoardLook &look = m_boards[static_cast<std::size_t>(task - 1)];
    look.Solved = {};
    for (const TTaskPair &pair : m_set.Task(task).Pairs) {
        Cell(pair.ExpressionPos) = {std::string(pair.ExpressionText), clBtnFace};
        Cell(pair.AnswerPos) = {std::string(pair.AnswerText), clInactiveCaption};
    }
}

void TPupilModel::ClickExpression(TCellPos pos)
{
    const int tag = PairAt(m_set, m_task, pos)->Tag;
    // Tags count from 1 and Solved from 0. Clicking a solved expression leaves the earlier
    // selection in force.
    if (!m_boards[static_cast<std::size_t>(m_task - 1)].Solved[static_cast<std::size_t>(tag - 1)])
        m_selected = tag;
}

void TPupilModel::ClickAnswer(TCellPos pos)
{
    const TTaskPair &pair = *PairAt(m_set, m_task, pos);
    // A reference, so that setting it below marks the pair in the board itself.
    bool &solved =
        m_boards[static_cast<std::size_t>(m_task - 1)].Solved[static_cast<std::size_t>(pair.Tag - 1)];
    if (solved)
        return;
    // With nothing selected m_selected is 0, which no Tag equals, so every open answer is then an
    // error. The selection also outlives a solved pair: after solving Tag 3, an answer with Tag 5
    // counts as wrong until its expression is clicked.
    if (pair.Tag == m_selected) {
        solved = true;
        // Both captions vanish and the two cells swap their background colours; an earlier red on
        // the answer goes too.
        Cell(pair.ExpressionPos) = {"", clInactiveCaption};
        Cell(pair.AnswerPos) = {"", clBtnFace};
        ++m_done;
    } else {
        // The red cell stays clickable: another wrong click counts again, and the right selection
        // can still solve it.
        Cell(pos).Color = clRed;
        ++m_errors;
    }
}

TCellView &TPupilModel::Cell(TCellPos pos)
{
    return m_boards[static_cast<std::size_t>(m_task - 1)].Cells[BoardIndex(pos)];
}

std::string TPupilModel::FocusName() const
{
    return m_focus == 0 ? "GroupBox1" : "BitBtn" + std::to_string(m_focus);
}

TPupilView TPupilModel::View() const
{
    TPupilView view;
    view.Open = !m_closed;
    // Only the shown task's panel has a width, the others are folded to 0.
    for (int i = 0; i < kTaskCount; ++i)
        view.PanelWidths[static_cast<std::size_t>(i)] = i + 1 == m_task ? kTaskPanel.width() : 0;
    view.HelpWidth = m_helpOpen ? design::kHelpBox.width() : 0;
    view.SecondHelpWidth = 0;
    view.Board = m_boards[static_cast<std::size_t>(m_task - 1)].Cells;
    view.Done = std::to_string(m_done);
    view.Error = std::to_string(m_errors);
    view.Focus = FocusName();
    return view;
}

QRect TPupilModel::LabelRect(TCellPos pos) const
{
    if (RoleAt(pos) == rlBlank)
        return {};
    const QRect cell = CellRect(pos);
    // The callback answers relative to the box: a label at (5, 10) in a box at (100, 200) comes
    // out at (105, 210). The intersection cuts off what the box would hide.
    return m_labelRect(Task(), pos).translated(cell.topLeft()) & cell;
}

TTarget TPupilModel::Hit(QPoint point) const
{
    // An empty optional means the point is not the help box's affair; an empty target means the
    // box takes the press and nothing happens, so the search must stop there.
    const auto inHelpBox = [this, point]() -> std::optional<TTarget> {
        if (!m_helpOpen || !design::kHelpBox.contains(point))
            return std::nullopt;
        if (design::ButtonRect(2).contains(point))
            return TTarget{tkButton, 2, 0, {}};
        return TTarget{};
    };
    // The help box is the frontmost child of the window.
    if (m_fault != pfHelpBoxBehindBoard)
        if (const auto help = inHelpBox())
            return *help;
    if (kTaskPanel.contains(point)) {
        for (int row = 0; row < kBoardSize; ++row) {
            for (int col = 0; col < kBoardSize; ++col) {
                const TCellPos pos{row, col};
                if (!CellRect(pos).contains(point))
                    continue;
                if (RoleAt(pos) == rlBlank)
                    return {};
                return {LabelRect(pos).contains(point) ? tkCellLabel : tkCellBox, 0, Task(), pos};
            }
        }
        // A point in the open help box gets this far only under pfHelpBoxBehindBoard, where the
        // box still shows through the gaps between cells.
        if (const auto help = inHelpBox())
            return *help;
        return {};
    }
    // BitBtn2 is left out because the help box answers for it, and BitBtn7 because it has no
    // rectangle.
    for (const int button : {1, 3, 4, 5, 6})
        if (design::ButtonRect(button).contains(point))
            return {tkButton, button, 0, {}};
    return {};
}

// Goes by the task stored in the target, not the one shown now, so the name stays right after
// another task has started.
std::string TPupilModel::NameOf(const TTarget &target) const
{
    switch (target.Kind) {
    case tkNothing:
        return "nothing";
    case tkButton:
        return "BitBtn" + std::to_string(target.Button);
    case tkCellBox:
        return CellNames(m_set, target.Task, target.Pos).Box;
    case tkCellLabel:
        return CellNames(m_set, target.Task, target.Pos).Label;
    }
    return "?";
}
