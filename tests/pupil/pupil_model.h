// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a pupil should see, worked out without the window and without the exercise core's rules: the rules
// written again here in their plainest form for the board and the counters, and a small model of the
// window's design figures for what lies under a point, what makes a click, which box is open and where the
// keyboard focus goes. Where the board's cells stand comes from the test-support library, as all the window's
// tests have it. The random pupil test feeds the same input to this model and to the real window and compares
// the two after every event.

#include "exercise_set.h"
#include "match.h"
#include "test_support.h"

#include <array>
#include <functional>
#include <optional>
#include <QPoint>
#include <QRect>
#include <string>
#include <vector>

enum TPupilAction
{
    paMouse,       // Button pressed at At and released at To
    paDoubleClick, // two left presses at At, the second one arriving as a double-click
    paKey,         // Key pressed and released with Modifiers held
};

struct TPupilEvent
{
    TPupilAction Action = paMouse;
    QPoint At;
    QPoint To;
    Qt::MouseButton Button = Qt::LeftButton;
    int Key = 0;
    Qt::KeyboardModifiers Modifiers;
};

std::string Describe(const TPupilEvent &event);

// The figures of the window's design that the model and the generator work from, in client coordinates,
// besides the board's panel and cells (kTaskPanel, CellRect).
namespace design {

inline constexpr QRect kClient{0, 0, 1037, 573};
inline constexpr QRect kSidePanel{846, 38, 185, 530};
inline constexpr QRect kHelpBox{16, 154, 516, 304};

// Where BitBtn1..BitBtn6 stand. The mouse reaches BitBtn2 only while the help box is open, and BitBtn7, whose
// box never gets a width, never: it has no rectangle here.
QRect ButtonRect(int button);

} // namespace design

// Tab visits the push buttons in this order, from the last back to the first.
inline constexpr std::array<int, 7> kTabCycle = {1, 3, 4, 5, 6, 7, 2};

enum TTargetKind
{
    tkNothing,
    tkButton,
    tkCellBox,
    tkCellLabel,
};

// The control that takes a press at some point, as far as it matters for clicks.
struct TTarget
{
    TTargetKind Kind = tkNothing;
    int Button = 0; // BitBtn number
    int Task = 0;
    TCellPos Pos;

    friend bool operator==(const TTarget &, const TTarget &) = default;
};

struct TCellView
{
    std::string Caption;
    TColor Color = clWhite;
};

// Everything a pupil can tell about the window.
struct TPupilView
{
    bool Open = true;
    std::array<int, kTaskCount> PanelWidths{};
    int HelpWidth = 0;
    int SecondHelpWidth = 0;
    std::array<TCellView, kBoardSize * kBoardSize> Board; // the shown task's cells, row by row
    std::string Done;
    std::string Error;
    std::string Focus; // objectName of the focused control
};

// "what: expected ..., seen ..." for every item that differs; the board is named after the cells of task.
std::vector<std::string> Differences(const TExerciseSet &set, int task, const TPupilView &expected,
                                     const TPupilView &seen);

// Beliefs the model can be told to hold wrongly, to prove that the test notices a window that behaves so.
enum TPupilFault
{
    pfNone,
    pfDoubleClickOnCellClicksTwice,
    pfHelpBoxBehindBoard,
};

class TPupilModel
{
public:
    // The rectangle of a cell's label inside its box as the window has it now: labels follow their text.
    using TLabelRect = std::function<QRect(int task, TCellPos pos)>;

    TPupilModel(const TExerciseSet &set, TLabelRect labelRect, TPupilFault fault = pfNone);

    // A new window, just created and activated.
    void Reset();
    void Apply(const TPupilEvent &event);

    const TExerciseSet &Set() const { return m_set; }
    bool Closed() const { return m_closed; }
    int Task() const { return m_task; }
    int SelectedTag() const { return m_selected; }
    bool HelpOpen() const { return m_helpOpen; }
    std::string FocusName() const;
    TPupilView View() const;

    TTarget Hit(QPoint point) const;
    std::string NameOf(const TTarget &target) const;
    // The label of a cell of the shown board in client coordinates, clipped by its box; empty for a blank.
    QRect LabelRect(TCellPos pos) const;

private:
    void Press(const TTarget &target);
    void Activate(const TTarget &target);
    void PressButton(int button);
    // The rules: a task start opens its twelve cells and zeroes the score; an expression remembers its Tag;
    // an answer with that Tag solves the pair, any other turns red; a solved pair ignores every click.
    void StartTask(int task);
    void ClickExpression(TCellPos pos);
    void ClickAnswer(TCellPos pos);
    TCellView &Cell(TCellPos pos);

    // One task's board as the pupil sees it, and which of its pairs are solved.
    struct TBoardLook
    {
        std::array<TCellView, kBoardSize * kBoardSize> Cells; // row by row
        std::array<bool, kPairCount> Solved{};                // by Tag - 1
    };

    const TExerciseSet &m_set;
    TLabelRect m_labelRect;
    TPupilFault m_fault;
    std::array<TBoardLook, kTaskCount> m_boards;
    int m_task = 1;
    int m_selected = 0;
    int m_done = 0;
    int m_errors = 0;
    bool m_helpOpen = false;
    bool m_closed = false;
    int m_focus = 0; // a BitBtn number, or 0 for the cell box the window focuses when it is activated
};
