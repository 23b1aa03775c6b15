// SPDX-License-Identifier: GPL-3.0-or-later
#include "control_look.h"

#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QString>
#include <QStyle>
#include <QStyleOption>

void DrawBoxFrame(QPainter &painter, const QWidget &box, const QString &caption, int captionIndent)
{
    QStyle *style = box.style();
    // The frame a group box of the toolkit has: one line, not flat.
    QStyleOptionFrame frame;
    frame.initFrom(&box);
    frame.lineWidth = 1;
    frame.midLineWidth = 0;
    if (caption.isEmpty()) {
        style->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, &box);
        return;
    }

    // The caption stands on the top edge, a little in; the frame's top line runs through its middle and stops
    // behind it.
    const QFontMetrics metrics = box.fontMetrics();
    const int captionLeft = captionIndent;
    const int captionWidth = metrics.horizontalAdvance(caption);
    const int frameTop = metrics.height() / 2;
    frame.rect = box.rect().adjusted(0, frameTop, 0, 0);
    painter.save();
    painter.setClipRegion(QRegion(box.rect()) - QRect(captionLeft, 0, captionWidth, metrics.height()));
    style->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, &box);
    painter.restore();

    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = caption;
    painter.setPen(
        QColor::fromRgba(QRgb(style->styleHint(QStyle::SH_GroupBox_TextLabelColor, &option, &box))));
    painter.drawText(captionLeft, metrics.ascent(), caption);
}

void DrawPushButton(QPainter &painter, const QPushButton &button, const TButtonLook &look)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    option.state |= look.pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    if (look.hot)
        option.state |= QStyle::State_MouseOver;
    // The style draws its focus mark for the focus state; the focused button's own look is the default
    // button's, as Windows gives the button that Return would press.
    if (look.focusMark)
        option.state |= QStyle::State_HasFocus;
    if (look.focused)
        option.features |= QStyleOptionButton::DefaultButton;
    // The style leaves a button's rounded corners unpainted: there the window's colour shows, as behind any
    // control of the window.
    painter.fillRect(button.rect(), button.palette().color(QPalette::Window));
    button.style()->drawControl(QStyle::CE_PushButton, &option, &painter, &button);
}
