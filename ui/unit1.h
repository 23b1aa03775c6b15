#pragma once

// The main window and everything it does.
//
// form_description  the window as designed, as data: every control with its name, place, look and handler.
// controls          the kinds of control that data is built from, painting themselves with fixed colours.
// TForm1            builds the controls from the description, binds each click to the handler the description
//                   names, and keeps the exercise (TMatch), whose every change it mirrors on the board.
// TApplication      the three calls a program makes: initialise, create the main window, run.

#include "controls.h"
#include "exercise_set.h"
#include "form_description.h"
#include "match.h"

#include <array>
#include <functional>
#include <QWidget>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TForm1 : public QWidget, private TMatchObserver
{
public:
    // Builds the controls of the first frame from the description, then runs FormCreate; the window is not
    // shown yet.
    explicit TForm1(const TExerciseSet &set);
    ~TForm1() override;

    // Builds what the first frame does not show: the contents of the panels of tasks 2 and 3 and of both help
    // boxes, and then the Tab order. Runs by itself right after the first frame has been painted, or before
    // the first input reaches the window if that comes sooner; code that looks at a window it never shows
    // calls it. Calling it again does nothing.
    void BuildAfterFirstFrame();

    // Event handlers; each receives the control that raised the event and ignores it.
    void FormCreate(QObject *sender);
    void FormActivate(QObject *sender);
    void BitBtn1Click(QObject *sender);
    void BitBtn2Click(QObject *sender);
    void BitBtn3Click(QObject *sender);
    void BitBtn4Click(QObject *sender);
    void BitBtn5Click(QObject *sender);
    void BitBtn6Click(QObject *sender);

    void ShowTaskPanel(int task);
    void ShowHelp();
    void HideHelp();

    const TMatch &Match() const { return m_match; }
    // The control of that name, or nullptr.
    QWidget *Control(std::string_view name) const;
    // Every handler the window has, by name, in the order they are bound.
    std::vector<std::string> HandlerNames() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using THandler = std::function<void(QObject *)>;
    struct TNamedHandler
    {
        std::string Name;
        THandler Run;
    };
    struct TCellControls
    {
        TGroupBox *Box = nullptr;
        TLabel *Label = nullptr;
    };

    void AddHandlers();
    const THandler *HandlerNamed(std::string_view name) const;
    void BuildControls(const std::vector<TControlDesc> &controls);
    QWidget *CreateControl(const TControlDesc &desc, QWidget *parent);
    TCellControls &CellControls(TCellRef cell);
    void SetWidth(std::string_view control, int width);

    void TaskShown(int task) override;
    void CounterChanged(TCounter counter, const std::string &text) override;
    void CellCaptionChanged(TCellRef cell, std::string_view caption) override;
    void CellColorChanged(TCellRef cell, TColor color) override;

    const TExerciseSet &m_set;
    TFormDesc m_form;
    TMatch m_match;
    std::vector<TNamedHandler> m_handlers;
    std::unordered_map<std::string_view, QWidget *> m_controls;
    std::array<std::array<TCellControls, 2 * kPairCount>, kTaskCount> m_cells{};
    bool m_activated = false;
    std::vector<TControlDesc> m_afterFirstFrame; // built by BuildAfterFirstFrame
};

// The main window of the running program.
extern TForm1 *Form1;
