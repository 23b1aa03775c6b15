// SPDX-License-Identifier: GPL-3.0-or-later
#include "clickable.h"

#include <QElapsedTimer>
#include <QMetaMethod>
#include <QMouseEvent>
#include <utility>

namespace {

qint64 ClickTime()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

// Orca's review click (KP_Divide in its desktop layout) clicks the mouse at the item and then compares the
// pointer's place before and after; when that check loses its race with the click (which has arrived all the
// same), Orca clicks again, which comes as a double-click, checks again and, losing again, runs the item's
// Press action as well: one key press of the pupil (leftClickReviewItem in Orca 43's scripts/default.py). In
// Orca's debug log here its second click followed the first 5 ms after it, and the Press comes a few calls
// later still. When at-spi's registry holds the second click back (it did, for 3.0 s), the pointer has moved
// by then and no Press follows, but that click, past the double-click interval, counts as one of its own: it
// cannot be told from the pupil's second click. A mouse click and a reader's press on the same control within
// a second of each other, in either order, are one act, each pairing once; a press alone, or a later one, is
// an act of its own.
constexpr qint64 kSameActMs = 1000;

// Takes the unpaired time of the other kind of input if it lies within one act of now.
bool PairedWith(qint64 &unpaired, qint64 now)
{
    const bool paired = unpaired >= 0 && now - unpaired <= kSameActMs;
    unpaired = -1;
    return paired;
}

} // namespace

bool TActPairing::MouseClick(qint64 now)
{
    if (PairedWith(m_unpairedReaderPress, now))
        return false;
    m_unpairedMouseClick = now;
    return true;
}

bool TActPairing::ReaderPress(qint64 now)
{
    if (PairedWith(m_unpairedMouseClick, now))
        return false;
    m_unpairedReaderPress = now;
    return true;
}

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
    if (ActOwner()->m_acts.MouseClick(ClickTime()))
        Q_EMIT clicked();
}

void TClickable::PressByReader()
{
    if (ActOwner()->m_acts.ReaderPress(ClickTime()))
        click();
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
