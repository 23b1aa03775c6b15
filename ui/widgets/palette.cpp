// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette.h"

#include <QPainter>

// Turns the palette's colour names into screen values and draws one-pixel frames; system colours
// are passed on to SystemColorValue, the others are constants.
QColor ColorValue(TColor color)
{
    switch (color) {
    case clBtnFace:
    case clInactiveCaption:
    case clWindowText:
        return SystemColorValue(color);
    case clRed:
        return {255, 0, 0};
    case clWhite:
        return {255, 255, 255};
    case clMaroon:
        return {128, 0, 0};
    }
    // A value that matches no case comes out black.
    return {0, 0, 0};
}

QColor WindowFrameColor()
{
    return {100, 100, 100};
}

QColor GroupFrameColor()
{
    return {220, 220, 220};
}

QColor ButtonColor(TButtonColor color)
{
    switch (color) {
    case bcFace:
        return {225, 225, 225};
    case bcBorder:
        return {173, 173, 173};
    case bcHotFace:
        return {229, 241, 251};
    case bcHotBorder:
        return {0, 120, 215};
    case bcPressedFace:
        return {204, 228, 247};
    case bcPressedBorder:
        return {0, 84, 153};
    }
    return {0, 0, 0};
}

void DrawFrame(QPainter &painter, const QRect &area, const QColor &color)
{
    // QRect's right() and bottom() are the last column and row inside it, so the frame stays
    // within area. The corners are filled twice, which an opaque colour does not show.
    painter.fillRect(area.left(), area.top(), area.width(), 1, color);
    painter.fillRect(area.left(), area.bottom(), area.width(), 1, color);
    painter.fillRect(area.left(), area.top(), 1, area.height(), color);
    painter.fillRect(area.right(), area.top(), 1, area.height(), color);
}
