// SPDX-License-Identifier: GPL-3.0-or-later
#include "announcer.h"

#include "cells.h"
#include "label.h"
#include "panel.h"
#include "read_only_text.h"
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
        // A running text with plain spaces, so that its sentences end as sentences: words joined as a
        // cell's are took the period before the next one for punctuation inside a word, and Orca said it.
        return t == QAccessible::Name ? SpokenForm(static_cast<const TAnnouncer *>(object())->Message())
                                      : QString();
    }
    QAccessible::State state() const override { return {}; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(Announcer()->Text()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child != nullptr && child->object() == Announcer()->Text() ? 0 : -1;
    }

private:
    const TAnnouncer *Announcer() const { return static_cast<const TAnnouncer *>(object()); }
};

// Orca 43 speaks a notification's name, and shows on a braille display the text of the labels under it
// (default.py's onShowingChanged: unrelatedLabels, displayedText), never the name. The one label here has no
// name, so that nothing more is spoken, and a text, which only the display shows: the message with its
// digits ("выбрано 4,7 + 5,8"), as the pupil reads the board, while speech hears the words. Orca leaves out
// a label whose text the name contains, as the name does a message without decimals, so the text's words
// stand apart by no-break spaces: liblouis shows each as a blank cell, as it does a space.
class TAnnouncementTextAccessible : public QAccessibleObject, public TReadOnlyTextInterface
{
public:
    explicit TAnnouncementTextAccessible(QObject *text) : QAccessibleObject(text) {}

    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
    }

    QString ReadOnlyText() const override
    {
        return QString(Message()).replace(QLatin1Char(' '), QChar(0x00A0));
    }
    QRect CharactersRect() const override { return {}; }

private:
    QString Message() const { return static_cast<const TAnnouncer *>(object()->parent())->Message(); }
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

} // namespace

TAnnouncer::TAnnouncer(QWidget *window) : QObject(window), m_window(window), m_text(new QObject(this)) {}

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

QAccessibleInterface *AnnouncementTextAccessible(QObject *object)
{
    const auto *announcer = qobject_cast<const TAnnouncer *>(object->parent());
    if (announcer == nullptr || announcer->Text() != object)
        return nullptr;
    return new TAnnouncementTextAccessible(object);
}
