// SPDX-License-Identifier: GPL-3.0-or-later
#include "bit_btn.h"

#include "control_look.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TBitBtn::TBitBtn(QWidget *parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
    // Tab reaches a button; a press takes the focus in mousePressEvent, for the left button only.
    setFocusPolicy(Qt::TabFocus);
    setAutoDefault(false);
}

void TBitBtn::mousePressEvent(QMouseEvent *event)
{
    // Only the left button clicks a button, so only it moves the focus there; the toolkit's click focus would
    // follow the right and middle buttons too.
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    QPushButton::mousePressEvent(event);
}

void TBitBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawPushButton(painter, *this,
                   {isDown(), underMouse(), hasFocus(), hasFocus() && m_keyboardFocus, m_focusMarkInset});
}

void TBitBtn::keyPressEvent(QKeyEvent *event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers == Qt::NoModifier) {
            click();
            return;
        }
        break;
    case Qt::Key_Space:
    case Qt::Key_Select:
        QPushButton::keyPressEvent(event);
        return;
    default:
        break;
    }
    // No other key does anything here: not even arrows move the focus.
    event->ignore();
}

void TBitBtn::focusInEvent(QFocusEvent *event)
{
    // The focus that comes back with the window brings the mark back as it was when the window was left.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QPushButton::focusInEvent(event);
}

void TBitBtn::focusOutEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_keyboardFocus = false;
    QPushButton::focusOutEvent(event);
}
