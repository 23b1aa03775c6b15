// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the program asks of the window manager directly, where the toolkit asks nothing or asks in a form
// that depends on what it has cached. On a platform without these requests each does the toolkit's nearest
// equivalent or nothing.

#include <qnamespace.h>
#include <QPoint>

class QString;
class QWidget;

// The states a window of one fixed size at a place of its own refuses, and those in which it has no place of
// its own on the screen.
inline constexpr Qt::WindowStates kEnlargedStates = Qt::WindowMaximized | Qt::WindowFullScreen;
inline constexpr Qt::WindowStates kPlacelessStates = kEnlargedStates | Qt::WindowMinimized;

// A window's place on the screen, in the toolkit's logical pixels: its frame's top-left corner and its client
// area's.
struct TFramedPlace
{
    QPoint Frame;
    QPoint Client;
};

// Whether the window manager has given the window a state in which it has no place of its own (maximised,
// full screen, minimised), as the window system has it now: fluxbox moves a window before it names the state
// it gives it, and the toolkit hears of the state only after the move.
bool HasPlacelessState(QWidget *window);
// Asks the window manager once more to take the states the window refuses away (maximised, full screen).
void AskNormalState(QWidget *window);
// Asks the window manager to put the window's frame at place.Frame, which puts its client area at
// place.Client.
void AskForPlace(QWidget *window, const TFramedPlace &place);
// Gives the window the ICCCM icon name that older window managers and taskbars read.
void PublishIconName(QWidget *window, const QString &name);
