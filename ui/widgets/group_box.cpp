// SPDX-License-Identifier: GPL-3.0-or-later
#include "group_box.h"

#include "control_look.h"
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
    DrawBoxFrame(painter, *this, m_caption, m_captionIndent);
}
