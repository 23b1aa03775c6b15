// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window and everything it does.
//
// Each layer is a folder of ui/ and a library of its own, which links only those below it:
//
// ui/widgets   the kinds of control the window is built from (TGroupBox, TLabel, TPanel, TBitBtn, TImage),
//              painting themselves with fixed colours, and the pictures built into the program.
// ui/a11y      what the controls tell a screen reader, and what the window announces when it changes
//              (TAccessibleWindow), with every number in the words it is read aloud in.
// ui/desktop   the application object (TApplication: initialise, create the main window, run), what the
//              program asks of the window manager, and the scale and place that fit the screen.
// ui/window    this window: form_description holds it as designed, as data (every control with its name,
//              place, look and handler); TForm1 builds the controls from it, binds each to the handler the
//              description names, and keeps the exercise (TMatch), whose every change it mirrors on the
//              board.
//
// A click on a cell: its box or label (a TClickable) emits clicked() on the release, which is connected, once
// and with the cell it serves, straight to TMatch::SelectExpression or TMatch::TryAnswer. TMatch reports each
// change to TForm1 (CellCaptionChanged, CellColorChanged, CellStatusChanged, CounterChanged), which hands it
// to that TLabel, TGroupBox or TPanel and then tells a screen reader what it now means (TAccessibleWindow).

#include "accessible_window.h"
#include "design_scale.h"
#include "exercise_set.h"
#include "form_description.h"
#include "match.h"
#include "screen_fit.h"

#include <array>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class TBitBtn;
class TGroupBox;
class TLabel;
class TPanel;

class TForm1 : public QWidget, private TMatchObserver
{
    Q_OBJECT

public:
    // Builds the controls of the first frame from the description, every place, size and font times scale
    // (TDesignScale), then runs FormCreate; the window is not shown yet. The window keeps the set, which must
    // outlive it: a temporary cannot be given.
    explicit TForm1(const TExerciseSet &set, qreal scale = 1);
    TForm1(const TExerciseSet &&, qreal = 1) = delete;

    // The client area as designed, before any scale.
    static QSize DesignedClientSize();
    // Builds the window again at another scale, as it would have been built at that scale from the start: the
    // description's places, sizes and fonts on the controls it has, which keep what they show and the
    // exercise where it is. Once shown, the window does so by itself whenever its screen's free area changes
    // (FollowScreen).
    void BuildAt(qreal scale);
    ~TForm1() override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    // The designed handlers, bound by the names the description gives.
    void FormCreate();
    void FormActivate();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();

private:
    TForm1(const TExerciseSet &set, qreal scale,
           std::pair<std::vector<TControlDesc>, std::size_t> description);

    // Builds what the first frame does not show: the contents of the panels of tasks 2 and 3 and of both help
    // boxes, and then the Tab order. Runs right after the first frame has been painted, or before the first
    // input reaches the window if that comes sooner. Calling it again does nothing.
    void BuildAfterFirstFrame();

    void ShowTaskPanel(int task);
    void ShowHelp();
    void HideHelp();

    // A handler of the window: one of the designed slots above, or for the box and the label of a cell what
    // that cell does, with the cell it serves.
    struct THandler
    {
        void (TForm1::*Slot)() = nullptr;
        TCellRef Cell;
    };
    struct TCellControls
    {
        TGroupBox *Box = nullptr;
        TLabel *Label = nullptr;
    };

    void AddHandlers(const std::vector<TControlDesc> &controls);
    const THandler &HandlerNamed(std::string_view name) const;
    void Bind(QWidget *control, std::string_view handlerName);
    // Builds the rows in order, each under its parent by name (the window or a control built before), and
    // binds its handler; the controls built, in the same order. Any range of the description whose parents
    // exist can be built so, such as one top-level box with all it holds.
    std::vector<QWidget *> BuildControls(std::span<const TControlDesc> controls);
    QWidget *CreateControl(const TControlDesc &desc, QWidget *parent);
    // What of a control built from desc depends on the scale: its place and size, its font, and what else
    // its kind scales.
    void PlaceControl(const TControlDesc &desc, QWidget *control);
    void ShowPicture(const TControlDesc &desc, QWidget *control);
    // The control of that name (its object name, which the description gives), or nullptr.
    QWidget *Control(std::string_view name) const;
    // The control of that name and kind, which the handlers or the exercise change; the build stops if the
    // description lacks it.
    template <typename TControl> TControl *Kept(std::string_view name) const;
    // The parent of a row by its name: the window for none, otherwise a control built before.
    QWidget *ParentNamed(std::string_view name, QWidget *previous);
    // The box or label of an expression or answer cell, kept as it is built; the build stops if a task's
    // board lacks one.
    void KeepIfCell(const TControlDesc &desc, QWidget *control);
    void CheckCells(int task) const;
    TCellControls &CellControls(TCellRef cell);
    // Gives a box of the window's own its designed width, carried to the window as built.
    void SetWidth(QWidget *box, int designedWidth);

    void TaskShown(int task) override;
    void CounterChanged(TCounter counter, const std::string &text) override;
    void CellCaptionChanged(TCellRef cell, std::string_view caption) override;
    void CellColorChanged(TCellRef cell, TColor color) override;
    void CellStatusChanged(TCellRef cell, TCellStatus status) override;
    void ExpressionSelected(TCellRef cell) override;

    const TExerciseSet &m_set;
    TDesignScale m_scale;
    TFormDesc m_form;
    std::vector<TControlDesc> m_description; // the first frame's rows, then the rest
    std::size_t m_firstFrameEnd = 0;
    bool m_restBuilt = false;
    TMatch m_match;
    TAccessibleWindow m_accessible;
    std::unordered_map<std::string_view, THandler> m_handlers;
    std::array<std::array<TCellControls, 2 * kPairCount>, kTaskCount> m_cells{};
    bool m_activated = false;
    bool m_followsScreen = false;
    // The window's own children, whose widths the handlers change, with their designed left edges and the
    // designed widths they have now.
    struct TDesignedBox
    {
        const QWidget *Box = nullptr;
        int Left = 0;
        int Width = 0;
    };
    std::vector<TDesignedBox> m_designedBoxes;

    // The controls the handlers change, looked up once they are built; the cells are in m_cells.
    TGroupBox *m_gb1 = nullptr;
    TGroupBox *m_gb2 = nullptr;
    TGroupBox *m_gb3 = nullptr;
    TGroupBox *m_groupBox29 = nullptr;
    TPanel *m_panel1 = nullptr;
    TPanel *m_panel2 = nullptr;
    TBitBtn *m_bitBtn3 = nullptr;
};

// The main window of the running program; null before it is created and once it is gone.
extern QPointer<TForm1> Form1;
