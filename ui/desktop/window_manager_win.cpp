// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_manager.h"

#include <QWidget>

// On Windows the window manager is the system itself, which takes the toolkit's requests as asked: a window
// that asks for no maximise box and a fixed size gets neither, and a move places the frame.

bool HasPlacelessState(QWidget *window)
{
    return (window->windowState() & kPlacelessStates) != Qt::WindowNoState;
}

void AskNormalState(QWidget *window)
{
    window->setWindowState(window->windowState() & ~kEnlargedStates);
}

void AskForPlace(QWidget *window, const TFramedPlace &place)
{
    window->move(place.Frame);
}

// A Windows taskbar shows the window's caption; there is no icon name apart from it.
void PublishIconName(QWidget *, const QString &) {}
