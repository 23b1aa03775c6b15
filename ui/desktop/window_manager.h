// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the program asks of an X window manager directly, where the toolkit asks nothing or asks in a form
// some window managers take otherwise. On other platforms each does the toolkit's nearest equivalent or
// nothing.

#include <optional>
#include <QPoint>

class QString;
class QWidget;

// Asks the window manager once more to take the states the window refuses away (maximised, full screen).
void AskNormalState(QWidget *window);
// Asks the window manager to put the window's frame at framePlace, or where it cannot be told so, its client
// area at clientPlace (both in the toolkit's logical pixels).
void AskForPlace(QWidget *window, QPoint framePlace, std::optional<QPoint> clientPlace);
// Gives the window the ICCCM icon name that older window managers and taskbars read.
void PublishIconName(QWidget *window, const QString &name);
