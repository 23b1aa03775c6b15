// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference_form.h"

#include <QPalette>

std::unique_ptr<QWidget> NewReferenceWindow()
{
    auto window = std::make_unique<QWidget>();
    // The exercise window's caption, so that the window manager draws the same title bar for both.
    window->setWindowTitle(QStringLiteral("КВАРНИКИ (Сложение десятичных дробей)"));
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    window->setFixedSize(1037, 573);
    window->move(130, 60);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    return window;
}
