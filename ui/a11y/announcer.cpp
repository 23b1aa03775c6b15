// SPDX-License-Identifier: GPL-3.0-or-later
#include "announcer.h"

#include "cells.h"
#include "label.h"
#include "panel.h"
#include "reader.h"
#include "spoken_form.h"

#include <QAccessibleObject>
#include <QMetaObject>
#include <QStringList>
#include <QWidget>
#include <utility>

namespace {

class TAnnouncerAccessible : public QAccessibleObject
{
public:
    explicit TAnnouncerAccessible(TAnnouncer *announcer) : QAccessibleObject(announcer) {}

    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? SpokenForm(static_cast<const TAnnouncer *>(object())->Message())
                                      : QString();
    }
    QAccessible::State state() const override { return {}; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

// The counters of a window, in the order of the side panel: right answers, then wrong ones.
QList<const TPanel *> CountersOf(const QWidget *window)
{
    return window->findChildren<const TPanel *>();
}

// Each counter's heading and count, as the side panel shows them: "выполнено 1, ошибки 0". No colons: a
// reader speaks them.
QString CountsText(const QWidget *window)
{
    QStringList counts;
    for (const TPanel *counter : CountersOf(window)) {
        const TLabel *heading = HeadingOf(counter);
        counts << (heading != nullptr ? heading->Caption() : QString()) + QLatin1Char(' ') +
                      counter->Caption();
    }
    return counts.join(QStringLiteral(", "));
}

// What the notification says once a handler has ended: what the pupil did, and after an answer or a task
// start both counts. Empty when nothing is to be said.
QString NotificationMessage(const TPendingAnnouncement &pending, const QWidget *window)
{
    if (!pending.HelpText.isEmpty())
        return pending.HelpText;
    if (pending.HelpClosed)
        return QStringLiteral("справка закрыта");
    if (pending.Task > 0)
        return QStringLiteral("задание %1, ").arg(pending.Task) + CountsText(window);
    if (pending.RisenCounter == ctDone)
        return QStringLiteral("верно, ") + CountsText(window);
    if (pending.RisenCounter == ctError)
        return QStringLiteral("ошибка, ") + CountsText(window);
    if (pending.Selected)
        return QStringLiteral("выбрано ") + *pending.Selected;
    return {};
}

// Lets the window's controls describe themselves. The factory is asked before the toolkit's own, which

} // namespace

TPendingAnnouncement *TAnnouncer::Pending()
{
    if (!Listening() || !m_window->isVisible())
        return nullptr;
    if (!m_scheduled) {
        m_scheduled = true;
        m_pending = {};
        QMetaObject::invokeMethod(this, &TAnnouncer::AnnouncePending, Qt::QueuedConnection);
    }
    return &m_pending;
}

void TAnnouncer::AnnouncePending()
{
    m_scheduled = false;
    const TPendingAnnouncement pending = std::exchange(m_pending, {});
    if (!Listening())
        return;
    const QString message = NotificationMessage(pending, m_window);
    if (message.isEmpty())
        return;
    m_message = message;
    // A reader speaks a notification as it comes into sight; a new name alone it would not speak.
    Notify(this, QAccessible::ObjectHide);
    Notify(this, QAccessible::ObjectShow);
}

QAccessibleInterface *AnnouncerAccessible(TAnnouncer *announcer)
{
    return new TAnnouncerAccessible(announcer);
}
