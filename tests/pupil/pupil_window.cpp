// SPDX-License-Identifier: GPL-3.0-or-later
#include "pupil_window.h"

#include "group_box.h"
#include "label.h"
#include "panel.h"
#include "unit1.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSpontaneKeyEvent>
#include <QTest>

namespace {

// Must number the cells as the model does, since Differences reads both boards with one index.
std::size_t BoardIndex(TCellPos pos)
{
    return static_cast<std::size_t>(pos.Row * kBoardSize + pos.Col);
}

// Searches by object name and type together and ends the program if nothing matches, so callers
// can use the result without a null check. The length is passed to the message because a
// string_view need not end in a zero.
template <typename TControl> TControl *Named(const TForm1 &form, std::string_view name)
{
    auto *control = form.findChild<TControl *>(ToQString(name));
    if (control == nullptr)
        qFatal("the window has no control %.*s of the kind expected", static_cast<int>(name.size()),
               name.data());
    return control;
}

// QTest takes a local position of (0, 0) for "the middle of the widget", so a press and release that touch a
// control's very first pixel are both sent the way QTest sends every other: as spontaneous events through
// the application. Both, so that QTest's record of the buttons held stays true.
void SendMouse(QEvent::Type type, QWidget *widget, Qt::MouseButton button, QPoint local, bool byQTest)
{
    if (byQTest) {
        switch (type) {
        case QEvent::MouseButtonPress:
            QTest::mousePress(widget, button, {}, local);
            return;
        case QEvent::MouseButtonDblClick:
            QTest::mouseDClick(widget, button, {}, local);
            return;
        default:
            QTest::mouseRelease(widget, button, {}, local);
            return;
        }
    }
    // Qt reports the buttons still held after the event, so a release carries none while a press
    // or double-click carries its own.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, buttons,
                      Qt::NoModifier);
    // Marks the event as coming from the system rather than from the program, as real input is.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(widget, &event);
}

} // namespace

TPupilWindow::TPupilWindow(const TExerciseSet &set) : m_set(set) {}

TPupilWindow::~TPupilWindow() = default;

bool TPupilWindow::Open()
{
    // The old window goes before the new one is built, so two never compete for activation and
    // focus. The control pointers kept from it are stale until the lookups below replace them.
    m_form.reset();
    m_form = std::make_unique<TForm1>(m_set);
    // What the first frame does not show is built once the window has been painted.
    m_form->show();
    m_form->activateWindow();
    // The lookups have to wait for this, as controls built after the first paint could not be
    // found earlier. A window that fails to become active is still looked through, and the caller
    // learns of it from the result.
    const bool active = QTest::qWaitForWindowActive(m_form.get());
    for (const TTaskSheet &task : m_set.Tasks) {
        TBoardWidgets &board = m_boards[static_cast<std::size_t>(task.TaskNo - 1)];
        for (const TTaskPair &pair : task.Pairs) {
            board.Boxes[BoardIndex(pair.ExpressionPos)] = Named<TGroupBox>(*m_form, pair.ExpressionBox);
            board.Labels[BoardIndex(pair.ExpressionPos)] = Named<TLabel>(*m_form, pair.ExpressionLabel);
            board.Boxes[BoardIndex(pair.AnswerPos)] = Named<TGroupBox>(*m_form, pair.AnswerBox);
            board.Labels[BoardIndex(pair.AnswerPos)] = Named<TLabel>(*m_form, pair.AnswerLabel);
        }
        // Blank cells get a box and no label; View and LabelRect check for the missing label.
        for (const TBlankBox &blank : task.BlankBoxes)
            board.Boxes[BoardIndex(blank.Pos)] = Named<TGroupBox>(*m_form, blank.Box);
        m_panels[static_cast<std::size_t>(task.TaskNo - 1)] = Named<QWidget>(*m_form, task.Panel);
    }
    m_help = Named<QWidget>(*m_form, "GroupBox29");
    m_secondHelp = Named<QWidget>(*m_form, "GroupBox57");
    m_done = Named<TPanel>(*m_form, "Panel1");
    m_error = Named<TPanel>(*m_form, "Panel2");
    return active;
}

// Closing hides the form without destroying it, so it can still be asked. Open must have been
// called before this or any method that uses it.
bool TPupilWindow::Closed() const
{
    return !m_form->isVisible();
}

// Where no child lies under the point, the form itself takes the mouse.
QWidget *TPupilWindow::Under(QPoint point) const
{
    QWidget *widget = m_form->childAt(point);
    return widget != nullptr ? widget : m_form.get();
}

void TPupilWindow::PressAndRelease(QPoint point, QPoint releasePoint, Qt::MouseButton button,
                                   bool doubleClick)
{
    // The widget that takes the press grabs the mouse, so the release goes to it wherever it happens.
    QWidget *grabber = Under(point);
    // Both points are converted before anything is sent, so a layout changed by the press cannot
    // shift the release.
    const QPoint pressAt = grabber->mapFrom(m_form.get(), point);
    const QPoint releaseAt = grabber->mapFrom(m_form.get(), releasePoint);
    // isNull is true only for (0, 0): a press at (30, 40) on a control standing there maps to just
    // that. If either end does so, both are sent by hand.
    const bool byQTest = !pressAt.isNull() && !releaseAt.isNull();
    SendMouse(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, grabber, button, pressAt,
              byQTest);
    // A window closed by the press gets no release.
    if (Closed())
        return;
    SendMouse(QEvent::MouseButtonRelease, grabber, button, releaseAt, byQTest);
}

void TPupilWindow::Key(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys go to whichever widget holds the focus at that moment, so a release may follow the focus away.
    const auto target = [this]() -> QWidget * {
        QWidget *focus = QApplication::focusWidget();
        return focus != nullptr ? focus : m_form.get();
    };
    static constexpr std::pair<Qt::KeyboardModifier, Qt::Key> held[] = {
        {Qt::ShiftModifier, Qt::Key_Shift},
        {Qt::ControlModifier, Qt::Key_Control},
        {Qt::AltModifier, Qt::Key_Alt},
    };
    // Grows with each modifier pressed and shrinks with each released, as on a real keyboard. For
    // Ctrl+Shift, Shift goes down alone, Ctrl joins it, and after the key Shift is let go first,
    // leaving Ctrl.
    Qt::KeyboardModifiers down;
    for (const auto &[modifier, modifierKey] : held) {
        if (modifiers & modifier) {
            down |= modifier;
            QTest::keyPress(target(), modifierKey, down);
        }
    }
    QTest::keyPress(target(), static_cast<Qt::Key>(key), modifiers);
    // The press may have closed the window, and the releases would then have nowhere to go.
    if (Closed())
        return;
    QTest::keyRelease(target(), static_cast<Qt::Key>(key), modifiers);
    for (const auto &[modifier, modifierKey] : held) {
        if (modifiers & modifier) {
            down &= ~modifier;
            QTest::keyRelease(target(), modifierKey, down);
        }
    }
}

void TPupilWindow::Deliver(const TPupilEvent &event)
{
    // Matches the model, which ignores events once closed.
    if (Closed())
        return;
    switch (event.Action) {
    case paMouse:
        PressAndRelease(event.At, event.To, event.Button, false);
        return;
    case paDoubleClick:
        // As the platform delivers two quick presses: press, release, double-click, release.
        PressAndRelease(event.At, event.At, Qt::LeftButton, false);
        // The first click may have closed the window, for instance on BitBtn6.
        if (!Closed())
            PressAndRelease(event.At, event.At, Qt::LeftButton, true);
        return;
    case paKey:
        Key(event.Key, event.Modifiers);
        return;
    }
}

// The caller says which task's board to read, so a window showing another one is caught by its
// panel widths.
TPupilView TPupilWindow::View(int task) const
{
    TPupilView view;
    view.Open = !Closed();
    // The other fields keep their defaults, and Differences does not look at them for a closed
    // window.
    if (!view.Open)
        return view;
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        view.PanelWidths[i] = m_panels[i]->width();
    view.HelpWidth = m_help->width();
    view.SecondHelpWidth = m_secondHelp->width();
    const TBoardWidgets &board = m_boards[static_cast<std::size_t>(task - 1)];
    for (std::size_t i = 0; i < view.Board.size(); ++i) {
        view.Board[i].Color = board.Boxes[i]->Color();
        // A blank cell keeps an empty caption, which is what the model holds for it.
        if (const TLabel *label = board.Labels[i])
            view.Board[i].Caption = label->Caption().toStdString();
    }
    view.Done = m_done->Caption().toStdString();
    view.Error = m_error->Caption().toStdString();
    const QWidget *focus = QApplication::focusWidget();
    // The model never gives this name to the focus, so a window that has lost it shows up as a
    // difference.
    view.Focus = focus != nullptr ? focus->objectName().toStdString() : std::string("(none)");
    return view;
}

// The geometry is relative to the label's parent, the frame in which the model expects it before
// moving it to the cell's place. A blank cell gives an empty rectangle.
QRect TPupilWindow::LabelRect(int task, TCellPos pos) const
{
    const TLabel *label = m_boards[static_cast<std::size_t>(task - 1)].Labels[BoardIndex(pos)];
    return label != nullptr ? label->geometry() : QRect();
}
