// SPDX-License-Identifier: GPL-3.0-or-later
#include "clickable.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <utility>

bool TClickable::ReportsClicks() const
{
    static const QMetaMethod clickedSignal = QMetaMethod::fromSignal(&TClickable::clicked);
    return isSignalConnected(clickedSignal);
}

void TClickable::click()
{
    Q_EMIT clicked();
}

void TClickable::mousePressEvent(QMouseEvent *event)
{
    if (!ReportsClicks()) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void TClickable::mouseReleaseEvent(QMouseEvent *event)
{
    if (!ReportsClicks()) {
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasPressed = std::exchange(m_pressed, false);
    if (!wasPressed || !ReleasedOverSelf(event->position().toPoint()))
        return;
    Q_EMIT clicked();
}

TClickable *TClickable::ActOwner()
{
    auto *box = qobject_cast<TClickable *>(parentWidget());
    return box != nullptr && box->ReportsClicks() ? box : this;
}

void TClickable::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!ReportsClicks()) {
        event->ignore();
        return;
    }
    m_pressed = false;
}

bool TClickable::ReleasedOverSelf(const QPoint &pos) const
{
    if (!rect().contains(pos))
        return false;
    // The control the pupil sees under the pointer must be this one: not a clickable control inside it (a
    // cell's label), nor one lying in front of it (the help box over the board).
    const QWidget *top = window();
    for (const QWidget *under = top->childAt(mapTo(top, pos)); under != nullptr && under != top;
         under = under->parentWidget()) {
        if (under == this)
            return true;
        if (const auto *clickable = qobject_cast<const TClickable *>(under);
            clickable && clickable->ReportsClicks())
            return false;
    }
    return false;
}
