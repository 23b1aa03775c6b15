// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel.h"

#include "palette.h"

#include <QPainter>

// Paints a counter's caption in a framed field and repaints when the text changes.
TPanel::TPanel(QWidget *parent) : QWidget(parent)
{
    // Qt then clears nothing beforehand, so paintEvent has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorValue(clWhite));
    DrawFrame(painter, rect(), WindowFrameColor());
    painter.setPen(ColorValue(clWindowText));
    painter.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignCenter, m_caption);
}
