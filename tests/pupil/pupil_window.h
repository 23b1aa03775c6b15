// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real window, driven as the platform would drive it: a mouse press goes to the widget under the point,
// its release to the widget that took the press, a key to the focused widget. It reads back what a pupil
// sees.

#include "pupil_model.h"

#include <array>
#include <memory>
#include <QPoint>
#include <QRect>

class QWidget;
class TForm1;
class TGroupBox;
class TLabel;
class TPanel;

class TPupilWindow
{
public:
    explicit TPupilWindow(const TExerciseSet &set);
    ~TPupilWindow();

    TPupilWindow(const TPupilWindow &) = delete;
    TPupilWindow &operator=(const TPupilWindow &) = delete;

    // Replaces the window by a new one, shown and active; false if it never became active.
    bool Open();
    void Deliver(const TPupilEvent &event);
    bool Closed() const;
    TPupilView View(int task) const;
    // A cell label's geometry inside its box, or an empty rectangle for a blank cell.
    QRect LabelRect(int task, TCellPos pos) const;

private:
    struct TBoardWidgets
    {
        std::array<TGroupBox *, kBoardSize * kBoardSize> Boxes{};
        std::array<TLabel *, kBoardSize * kBoardSize> Labels{};
    };

    QWidget *Under(QPoint point) const;
    // A press at point and its release at releasePoint, both to the widget under point.
    void PressAndRelease(QPoint point, QPoint releasePoint, Qt::MouseButton button, bool doubleClick);
    void Key(int key, Qt::KeyboardModifiers modifiers);

    const TExerciseSet &m_set;
    std::unique_ptr<TForm1> m_form;
    std::array<TBoardWidgets, kTaskCount> m_boards{};
    std::array<QWidget *, kTaskCount> m_panels{};
    QWidget *m_help = nullptr;
    QWidget *m_secondHelp = nullptr;
    TPanel *m_done = nullptr;
    TPanel *m_error = nullptr;
};
