// SPDX-License-Identifier: GPL-3.0-or-later
#include "showing_watcher.h"

#include "cells.h"
#include "reader.h"

#include <QAccessible>
#include <QResizeEvent>
#include <QWidget>

void TShowingWatcher::Update()
{
    if (!m_window->isVisible())
        return;
    const bool listening = Listening();
    for (QWidget *w : m_window->findChildren<QWidget *>()) {
        if (!Offered(w))
            continue;
        const bool now = Seen(w);
        auto reported = m_reported.find(w);
        if (reported == m_reported.end())
            reported = m_reported.insert(w, true);
        if (*reported == now)
            continue;
        *reported = now;
        if (!listening)
            continue;
        if (now)
            Recreate(w);
        Notify(w, now ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    }
}

bool TShowingWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        const auto *resize = static_cast<const QResizeEvent *>(event);
        // A size without a former one is the first, given as the window appears.
        if (resize->oldSize().isValid() && resize->oldSize().isEmpty() != resize->size().isEmpty())
            Update();
    }
    return QObject::eventFilter(watched, event);
}

// Qt's AT-SPI bridge reports "visible" and "showing" as one, but tells a reader only of "showing" when it
// changes, so a reader that cached a hidden control would keep it "not visible" (Orca then leaves a board
// that came back out of its review). A control that comes into sight is made anew, under a new identity of
// which the reader has cached nothing; the reader learns that its parent's children changed.
void TShowingWatcher::Recreate(QWidget *w)
{
    QAccessibleInterface *old = QAccessible::queryAccessibleInterface(w);
    if (old == nullptr)
        return;
    Notify(w, QAccessible::ObjectDestroyed);
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    Notify(w, QAccessible::ObjectCreated);
}
