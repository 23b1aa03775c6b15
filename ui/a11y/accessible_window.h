// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window's controls tell a screen reader through the toolkit's accessibility bridge (AT-SPI on
// Linux). Every control describes itself from what it shows at that moment:
//
//   expression or result cell  push button; name: its text in words (empty once solved), a wrong one's
//                              followed by ", ошибка", as one review item (spoken_form.h); description: its
//                              kind, and whether it is solved, wrong or chosen ("выражение", "результат,
//                              решено", "результат, ошибка", "выражение, выбрано"); the chosen expression
//                              selected, expressions selectable; action "Press" does what a click does
//   blank cell                 left out, having nothing to say
//   label inside a cell        left out, its text being the cell's name
//   counter                    label; name: the heading above it; text: the count, read-only; no action
//   label                      label; name: its text, without the punctuation a reader would speak
//   push button                push button; name: its caption, or for "?" the heading of its box, which is
//                              then left out; actions "Press" and "SetFocus"
//   task panel, other boxes    grouping; name: the box's caption, without spoken punctuation; the boards
//                              before the other boxes
//   window                     frame; name: the window title, without spoken punctuation; its last child a
//                              notification that draws nothing and is no widget, with one label under it
//                              that holds the message with its digits, for a braille display
//
// A control nothing of which can be seen, because a box around it is zero wide or the help box lies over
// it, reports itself neither visible nor showing and has no place on the screen; one that comes into sight
// is made anew, so that a reader keeps nothing it cached of it while hidden. The controls themselves send
// nothing: the window tells TAccessibleWindow what changed once its state is stored, and it sends a cell's
// name and description, a counter's text, and what comes into sight or goes out of it. A reader speaks none
// of these unless the focus is there, so after each act of the pupil the notification is named by what
// happened ("верно, выполнено 1, ошибки 0", "задание 2, выполнено 0, ошибки 0", "выбрано 4,7 + 5,8", the
// help text, "справка закрыта") and comes into sight. Nothing here changes what is painted, the focus or the
// Tab order.

#include "group_box.h"
#include "match.h"

#include <QPointer>

class QString;
class QWidget;
class TAnnouncer;
class TPanel;
class TShowingWatcher;

// What one window tells a screen reader beyond what its controls answer when asked. Made with the window,
// before its first control, so that every control describes itself; costs next to nothing while no reader
// listens.
class TAccessibleWindow
{
public:
    explicit TAccessibleWindow(QWidget *window);

    // A box whose width the window changes: what it holds or covers comes into sight or goes out of it.
    void WatchBox(QWidget *box);
    // The window is being shown, and the toolkit reports each of its controls showing.
    void WindowShown();
    // Controls have been made in the shown window (what the first frame does not show).
    void ControlsAdded();

    // The exercise stored a cell's status, and the cell shows its caption and colour.
    void CellChanged(TGroupBox *cell, TCellStatus status);
    // A counter shows a new text; before is the one it showed.
    void CounterChanged(TCounter counter, TPanel *panel, const QString &before);
    void TaskStarted(int task);
    // The expression of that cell took the selection: it reports itself selected ("выбрано" in its
    // description) until another takes it, it is solved or a task starts.
    void ExpressionSelected(TGroupBox *cell);
    void HelpOpened(const QWidget *helpBox);
    void HelpClosed();

private:
    // Moves the selected state to cell (none for nullptr); describe: also tell that the descriptions
    // changed, unless a change of the cell's own follows.
    void Choose(TGroupBox *cell, bool describe);

    TAnnouncer *m_announcer;
    QPointer<TGroupBox> m_chosen;
    TShowingWatcher *m_watcher;
};
