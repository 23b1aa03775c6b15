// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The colours the controls paint with: fixed ones, so that the window looks the same on every desktop and
// theme, but for the system colours; on Windows the frames and buttons are the visual style's instead
// (control_look.h).

#include "match.h"

#include <QColor>

class QPainter;
class QRect;

// Screen values of the named colours: the system colours (clBtnFace, clInactiveCaption, clWindowText) as the
// desktop has them, the others fixed.
QColor ColorValue(TColor color);
// The desktop's colour behind a system colour: on Windows the system's own, elsewhere (no such colours) as a
// current default Windows desktop shows them (palette_fixed.cpp, palette_win.cpp).
QColor SystemColorValue(TColor color);
QColor WindowFrameColor();
QColor GroupFrameColor();

// A push button's face and border: at rest, under the mouse (its border also marks the focus), pressed.
enum TButtonColor
{
    bcFace,
    bcBorder,
    bcHotFace,
    bcHotBorder,
    bcPressedFace,
    bcPressedBorder,
};
QColor ButtonColor(TButtonColor color);

// A one-pixel frame along the edges of area, filled rather than stroked: the raster engine fills a rectangle
// many times faster than it strokes one.
void DrawFrame(QPainter &painter, const QRect &area, const QColor &color);
