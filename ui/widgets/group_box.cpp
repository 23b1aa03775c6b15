// SPDX-License-Identifier: GPL-3.0-or-later
#include "group_box.h"

#include "label.h"
#include "palette.h"

#include <QPainter>
#include <QResizeEvent>

TGroupBox::TGroupBox(QWidget *parent) : TClickable(parent)
{
    // A box fills all of itself, so what lies behind it need not be painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGroupBox::SetCell(int task, TCellRole role, int tag)
{
    m_task = task;
    m_role = role;
    m_tag = tag;
}

void TGroupBox::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TGroupBox::SetColor(TColor color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void TGroupBox::resizeEvent(QResizeEvent *event)
{
    // A box that had no width shows what it holds from now on.
    if (!size().isEmpty())
        for (TLabel *label : findChildren<TLabel *>())
            label->MeasureIfSeen();
    TClickable::resizeEvent(event);
}

void TGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorValue(m_color));

    const int right = width() - 1;
    const int bottom = height() - 1;
    const QColor frame = GroupFrameColor();
    if (m_caption.isEmpty()) {
        DrawFrame(painter, rect(), frame);
        return;
    }

    // The caption stands on the top edge, a little in; the frame's top line runs through its middle and stops
    // behind it.
    const QFontMetrics metrics = fontMetrics();
    const int captionLeft = m_captionIndent;
    const int captionRight = captionLeft + metrics.horizontalAdvance(m_caption);
    const int frameTop = metrics.height() / 2;
    const int sideHeight = bottom - frameTop + 1;
    painter.fillRect(0, frameTop, 1, sideHeight, frame);
    painter.fillRect(0, bottom, width(), 1, frame);
    painter.fillRect(right, frameTop, 1, sideHeight, frame);
    painter.fillRect(0, frameTop, captionLeft, 1, frame);
    if (captionRight <= right)
        painter.fillRect(captionRight, frameTop, right - captionRight + 1, 1, frame);

    painter.setPen(ColorValue(clWindowText));
    painter.drawText(captionLeft, metrics.ascent(), m_caption);
}
