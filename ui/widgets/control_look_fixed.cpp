// SPDX-License-Identifier: GPL-3.0-or-later
#include "control_look.h"
#include "palette.h"

#include <QPainter>
#include <QPushButton>
#include <QString>

// Paints box frames and push buttons straight from the palette's colours, with no widget style
// involved. Both functions take the caller's painter, work in the widget's own coordinates and
// keep nothing between calls; a button's state comes wholly from look. The text pen they set stays
// on the painter afterwards.
void DrawBoxFrame(QPainter &painter, const QWidget &box, const QString &caption, int captionIndent)
{
    const int right = box.width() - 1;
    const int bottom = box.height() - 1;
    const QColor frame = GroupFrameColor();
    if (caption.isEmpty()) {
        DrawFrame(painter, box.rect(), frame);
        return;
    }

    // The caption stands on the top edge, a little in; the frame's top line runs through its middle and stops
    // behind it.
    const QFontMetrics metrics = box.fontMetrics();
    const int captionLeft = captionIndent;
    const int captionRight = captionLeft + metrics.horizontalAdvance(caption);
    const int frameTop = metrics.height() / 2;
    // Both end rows count: with bottom 99 and frameTop 11 the sides are 89 pixels high, rows 11 to
    // 99.
    const int sideHeight = bottom - frameTop + 1;
    painter.fillRect(0, frameTop, 1, sideHeight, frame);
    painter.fillRect(0, bottom, box.width(), 1, frame);
    painter.fillRect(right, frameTop, 1, sideHeight, frame);
    painter.fillRect(0, frameTop, captionLeft, 1, frame);
    // A caption that reaches past the right edge leaves no top line to draw there.
    if (captionRight <= right)
        painter.fillRect(captionRight, frameTop, right - captionRight + 1, 1, frame);

    painter.setPen(ColorValue(clWindowText));
    painter.drawText(captionLeft, metrics.ascent(), caption);
}

void DrawPushButton(QPainter &painter, const QPushButton &button, const TButtonLook &look)
{
    QColor face = ButtonColor(bcFace);
    QColor border = ButtonColor(bcBorder);
    // Pressed wins over hot, and hot over focused; focus alone changes only the border.
    if (look.pressed) {
        face = ButtonColor(bcPressedFace);
        border = ButtonColor(bcPressedBorder);
    } else if (look.hot) {
        face = ButtonColor(bcHotFace);
        border = ButtonColor(bcHotBorder);
    } else if (look.focused) {
        border = ButtonColor(bcHotBorder);
    }

    painter.fillRect(button.rect(), face);
    DrawFrame(painter, button.rect(), border);
    painter.setPen(ColorValue(clWindowText));
    painter.drawText(button.rect(), Qt::AlignCenter, button.text());
    if (look.focusMark) {
        QPen dotted(ColorValue(clWindowText), 1, Qt::DotLine);
        painter.setPen(dotted);
        const int inset = look.focusMarkInset;
        // A one-pixel pen covers one pixel more than the size given, hence the extra 1: in a
        // button 102 wide, inset 3 marks columns 3 to 98.
        painter.drawRect(inset, inset, button.width() - 2 * inset - 1, button.height() - 2 * inset - 1);
    }
}
