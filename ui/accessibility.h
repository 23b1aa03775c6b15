#pragma once

// What the window's controls tell a screen reader through the toolkit's accessibility bridge (AT-SPI on
// Linux). Every control describes itself from what it shows at that moment:
//
//   expression or result cell  push button; name: its text (empty once solved), a wrong one's followed by
//                              ", ошибка"; description: its kind, and whether it is solved or wrong
//                              ("выражение", "результат, решено", "результат, ошибка"); action "Press" does
//                              what a click does
//   blank cell                 left out, having nothing to say
//   label inside a cell        left out, its text being the cell's name
//   counter                    label; name: the heading above it; value and text: the count
//   label                      label; name: its text
//   push button                push button; name: its caption; actions "Press" and "SetFocus"
//   task panel, other boxes    grouping; name: the box's caption
//   window                     frame; name: the window title; its last child a notification that draws
//                              nothing and is no widget
//
// A control nothing of which can be seen, because a box around it is zero wide or the help box lies over
// it, reports itself neither visible nor showing and has no place on the screen; one that comes into sight
// is made anew, so that a reader keeps nothing it cached of it while hidden. Changes are announced: a cell's
// name and description, a counter's value, and what comes into sight or goes out of it. A reader speaks
// none of these unless the focus is there, so after an answer, at a task start and when the help box opens
// the notification is named by what happened ("верно, выполнено: 1, ошибки: 0", "задание 2, выполнено: 0,
// ошибки: 0", the help text) and comes into sight. Nothing here changes what is painted, the focus or the
// Tab order.

class QAccessibleEvent;
class QWidget;

// Lets the window's controls describe themselves. Needs the application object; calling it again does
// nothing.
void InstallAccessibility();

// Tell a listening screen reader that a control changed: the text of a label or a counter, or the colour
// of a box. Cost nothing while no reader listens.
void AccessibleTextChanged(QWidget *control);
void AccessibleColorChanged(QWidget *box);
// Tell a listening screen reader that the window started a task (1..3); said with both counts.
void AccessibleTaskStarted(QWidget *window, int task);

// For tests on a platform without a bridge, where no reader can listen: every announcement goes to recorder
// instead of the toolkit, as if a reader listened. nullptr restores the toolkit.
using TAccessibleEventRecorder = void (*)(QAccessibleEvent *event);
void RecordAccessibleEvents(TAccessibleEventRecorder recorder);
