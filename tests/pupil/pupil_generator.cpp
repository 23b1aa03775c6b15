// SPDX-License-Identifier: GPL-3.0-or-later
#include "pupil_generator.h"

#include <algorithm>
#include <array>

namespace {

// Where the window shows things that do nothing, from its design: counters, side labels, the picture, the
// credit line, the help box's title and text.
constexpr std::array<QRect, 9> kInertThings = {{
    {909, 194, 60, 41},  // Panel1
    {909, 296, 60, 41},  // Panel2
    {862, 60, 68, 22},   // Label13 "справка"
    {862, 162, 96, 22},  // Label16 "выполнено"
    {862, 264, 64, 22},  // Label17 "ошибки"
    {948, 66, 67, 78},   // Image11, the owl
    {776, 8, 252, 21},   // Label44, the credit line
    {24, 162, 72, 23},   // Label14 in the help box
    {32, 210, 468, 110}, // Label15, the help text
}};

// The three groups of the side panel.
constexpr std::array<QRect, 3> kSideGroups = {{
    {854, 52, 169, 100},
    {854, 154, 169, 100},
    {854, 256, 169, 100},
}};

// Keys that mean nothing to the window, with or without modifiers.
constexpr std::array<int, 22> kOtherKeys = {
    Qt::Key_A,      Qt::Key_Z,         Qt::Key_Q,    Qt::Key_1,      Qt::Key_0,        Qt::Key_F1,
    Qt::Key_F2,     Qt::Key_F4,        Qt::Key_F10,  Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,
    Qt::Key_Down,   Qt::Key_Home,      Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Insert,
    Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Menu, Qt::Key_Shift,
};

constexpr std::array<Qt::KeyboardModifiers, 5> kOtherModifiers = {
    Qt::NoModifier,
    Qt::ShiftModifier,
    Qt::ControlModifier,
    Qt::AltModifier,
    Qt::ControlModifier | Qt::ShiftModifier,
};

} // namespace

TPupilGenerator::TPupilGenerator(std::uint64_t seed) : m_random(seed) {}

int TPupilGenerator::Below(int bound)
{
    // Plain modulo, so that a seed gives the same events with every standard library.
    return static_cast<int>(m_random() % static_cast<std::uint64_t>(bound));
}

TPupilEvent TPupilGenerator::Next(const TPupilModel &model)
{
    if (--m_spellLeft <= 0) {
        m_calm = Chance(50);
        m_spellLeft = 200 + Below(1800);
    }
    for (;;) {
        m_pending.clear();
        const TPupilEvent event = Draw(model);
        // Closing the window ends everything the pupil built up; let it happen only now and then.
        TPupilModel after = model;
        after.Apply(event);
        if (after.Closed() && Below(50) != 0)
            continue;
        Count(m_calm ? "spell: calm" : "spell: wild");
        for (const auto &[what, count] : m_pending)
            m_mix[what] += count;
        return event;
    }
}

TPupilEvent TPupilGenerator::Draw(const TPupilModel &model)
{
    // Upper bounds of a roll out of 100 for a click, a press released elsewhere, a double-click and a click
    // of another button; the rest are keys.
    static constexpr std::array<int, 4> wild = {46, 59, 67, 71};
    static constexpr std::array<int, 4> calm = {72, 82, 90, 92};
    const std::array<int, 4> &bounds = m_calm ? calm : wild;
    TPupilEvent event;
    const int roll = Below(100);
    if (roll < bounds[0]) {
        Count("click");
        event.At = event.To = Aim(model);
    } else if (roll < bounds[1]) {
        Count("press released elsewhere");
        event.At = Aim(model);
        event.To = ReleasePoint(model, event.At);
    } else if (roll < bounds[2]) {
        Count("double-click");
        event.Action = paDoubleClick;
        event.At = event.To = Aim(model);
    } else if (roll < bounds[3]) {
        Count("right or middle click");
        event.Button = Chance(75) ? Qt::RightButton : Qt::MiddleButton;
        event.At = event.To = Aim(model);
    } else {
        event = DrawKey();
    }
    return event;
}

TPupilEvent TPupilGenerator::DrawKey()
{
    TPupilEvent event;
    event.Action = paKey;
    int key = Below(29);
    // A calm pupil seldom presses the focused button, which would mostly restart the task.
    if (m_calm && key >= 12 && key < 22 && !Chance(10))
        key = 24;
    if (key < 7) {
        Count("key Tab");
        event.Key = Qt::Key_Tab;
    } else if (key < 12) {
        Count("key Shift+Tab");
        event.Key = Qt::Key_Backtab;
        event.Modifiers = Qt::ShiftModifier;
    } else if (key < 16) {
        Count("key Space");
        event.Key = Qt::Key_Space;
    } else if (key < 19) {
        Count("key Return");
        event.Key = Qt::Key_Return;
    } else if (key < 22) {
        Count("key Enter");
        event.Key = Qt::Key_Enter;
        event.Modifiers = Qt::KeypadModifier;
    } else if (key < 24) {
        Count("key Escape");
        event.Key = Qt::Key_Escape;
    } else {
        Count("other key");
        event.Key = kOtherKeys[static_cast<std::size_t>(Below(static_cast<int>(kOtherKeys.size())))];
        event.Modifiers =
            kOtherModifiers[static_cast<std::size_t>(Below(static_cast<int>(kOtherModifiers.size())))];
        // Alt+F4 is the desktop's close command, which the window manager carries out, not the window.
        if (event.Key == Qt::Key_F4 && (event.Modifiers & Qt::AltModifier))
            event.Modifiers = Qt::NoModifier;
    }
    return event;
}

QPoint TPupilGenerator::Inside(const QRect &rect)
{
    return {rect.left() + Below(rect.width()), rect.top() + Below(rect.height())};
}

QPoint TPupilGenerator::OnEdge(const QRect &rect, int spread)
{
    // A pixel on one of the four edges, or up to spread pixels off it either way.
    const int offset = Below(2 * spread + 1) - spread;
    switch (Below(4)) {
    case 0:
        return {rect.left() + offset, rect.top() + Below(rect.height())};
    case 1:
        return {rect.right() + offset, rect.top() + Below(rect.height())};
    case 2:
        return {rect.left() + Below(rect.width()), rect.top() + offset};
    default:
        return {rect.left() + Below(rect.width()), rect.bottom() + offset};
    }
}

QPoint TPupilGenerator::CellPoint(const TPupilModel &model, TCellPos pos)
{
    const QRect cell = CellRect(pos);
    const QRect label = model.LabelRect(pos);
    // A cell with no label (blank, or emptied by a right answer) is aimed at its frame or its bare part.
    const int roll = label.isEmpty() ? 50 + Below(50) : Below(100);
    if (roll < 35) {
        Count("aim: cell label");
        return Inside(label);
    }
    if (roll < 50) {
        Count("aim: edge of a cell label");
        return OnEdge(label, 1);
    }
    if (roll < 65) {
        Count("aim: cell frame");
        return OnEdge(cell, 1);
    }
    Count("aim: bare part of a cell");
    for (int tries = 0; tries < 8; ++tries) {
        const QPoint point = Inside(cell);
        if (!label.contains(point))
            return point;
    }
    return cell.topLeft() + QPoint(2, 2);
}

QPoint TPupilGenerator::BoardPoint(const TPupilModel &model)
{
    // The pupil often knows the answer to the expression just clicked, or goes for an expression.
    const TTaskSheet &task = model.Set().Task(model.Task());
    const int roll = Below(100);
    const int knows = m_calm ? 45 : 15;
    const int expression = knows + (m_calm ? 30 : 10);
    if (model.SelectedTag() > 0 && roll < knows) {
        Count("aim: answer of the selected expression");
        return CellPoint(model, task.Pair(model.SelectedTag()).AnswerPos);
    }
    if (roll < expression) {
        Count("aim: an expression");
        return CellPoint(model, task.Pairs[static_cast<std::size_t>(Below(kPairCount))].ExpressionPos);
    }
    Count("aim: any cell");
    return CellPoint(model, {Below(kBoardSize), Below(kBoardSize)});
}

QPoint TPupilGenerator::Aim(const TPupilModel &model)
{
    QPoint point;
    const int roll = Below(100);
    if (roll < 45 || (m_calm && Chance(80))) {
        point = BoardPoint(model);
    } else if (roll < 51) {
        const int kind = Below(4);
        const QRect board = CellRect(0, 0).united(CellRect(kBoardSize - 1, kBoardSize - 1));
        if (kind == 0) {
            Count("aim: gap between columns");
            const int col = Below(kBoardSize - 1);
            point = {CellRect({0, col}).right() + 1 + Below(4), board.top() + Below(board.height())};
        } else if (kind == 1) {
            Count("aim: gap between rows");
            const int row = Below(kBoardSize - 1);
            point = {board.left() + Below(board.width()), CellRect({row, 0}).bottom() + 1 + Below(2)};
        } else if (kind == 2) {
            Count("aim: task panel caption");
            point = Inside({kTaskPanel.left(), kTaskPanel.top(), kTaskPanel.width(), 24});
        } else {
            Count("aim: task panel frame");
            point = OnEdge(kTaskPanel, 2);
        }
    } else if (roll < 69) {
        // "выход" is drawn rarely; most of its presses are then turned down by Next.
        static constexpr std::array<int, 13> buttons = {1, 1, 1, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6};
        int button = buttons[static_cast<std::size_t>(Below(static_cast<int>(buttons.size())))];
        // A calm pupil reaches for the help rather than for another task.
        if (m_calm && button != 1 && !Chance(10))
            button = 1;
        const QRect rect = design::ButtonRect(button);
        if (Chance(70)) {
            Count("aim: side panel button");
            point = Inside(rect);
        } else {
            Count("aim: edge of a side panel button");
            point = OnEdge(rect, 1);
        }
    } else if (roll < 76) {
        const int kind = Below(4);
        if (kind == 0) {
            Count("aim: counter, side label, picture or credit line");
            point = Inside(kInertThings[static_cast<std::size_t>(Below(7))]);
        } else if (kind == 1) {
            Count("aim: side panel group");
            point = Inside(kSideGroups[static_cast<std::size_t>(Below(3))]);
        } else if (kind == 2) {
            Count("aim: gap between task buttons");
            point = {854 + Below(169), 388 + 32 * Below(3) + Below(2)};
        } else {
            Count("aim: side panel frame");
            point = OnEdge(design::kSidePanel, 2);
        }
    } else if (roll < 79) {
        Count("aim: window margin");
        point = Chance(50) ? QPoint(Below(kTaskPanel.left()), Below(design::kClient.height()))
                           : QPoint(Below(design::kClient.width()), Below(kTaskPanel.top()));
    } else if (roll < 90) {
        const int kind = Below(5);
        if (kind <= 1) {
            Count("aim: help box button");
            point = Chance(70) ? Inside(design::ButtonRect(2)) : OnEdge(design::ButtonRect(2), 1);
        } else if (kind == 2) {
            Count("aim: help text or title");
            point = Inside(kInertThings[static_cast<std::size_t>(7 + Below(2))]);
        } else if (kind == 3) {
            Count("aim: help box edge");
            point = OnEdge(design::kHelpBox, 1);
        } else {
            Count("aim: bare part of the help box");
            point = Inside(design::kHelpBox);
        }
    } else {
        Count("aim: anywhere");
        point = Inside(design::kClient);
    }
    return {std::clamp(point.x(), 0, design::kClient.right()),
            std::clamp(point.y(), 0, design::kClient.bottom())};
}

QPoint TPupilGenerator::ReleasePoint(const TPupilModel &model, QPoint pressed)
{
    const TTarget target = model.Hit(pressed);
    const bool cell = target.Kind == tkCellBox || target.Kind == tkCellLabel;
    const int roll = Below(100);
    if (cell && roll < 35) {
        // From a label to the bare part of its box, or from the box onto its label.
        const QRect label = model.LabelRect(target.Pos);
        if (target.Kind == tkCellLabel || label.isEmpty()) {
            Count("release: label to its own box");
            for (int tries = 0; tries < 8; ++tries) {
                const QPoint point = Inside(CellRect(target.Pos));
                if (!label.contains(point))
                    return point;
            }
            return CellRect(target.Pos).topLeft();
        }
        Count("release: box to its own label");
        return Inside(label);
    }
    if (roll < 40) {
        Count("release: a few pixels away");
        const QPoint point = pressed + QPoint(Below(13) - 6, Below(13) - 6);
        return {std::clamp(point.x(), 0, design::kClient.right()),
                std::clamp(point.y(), 0, design::kClient.bottom())};
    }
    if (roll < 48) {
        // Dragged out of the window: the release still goes to the control that took the press.
        Count("release: outside the window");
        return Chance(50) ? QPoint(-1 - Below(8), Below(573)) : QPoint(1037 + Below(8), Below(573));
    }
    Count("release: anywhere aimed");
    return Aim(model);
}
