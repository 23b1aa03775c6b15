// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a reader speaks on its own is what the focus reaches; a change elsewhere (a count, the help text) is
// spoken only when an object of role Notification comes into sight. The window holds one such object, which
// draws nothing and is no widget, so that nothing the pupil sees or reaches changes for it.

#include "match.h"

#include <optional>
#include <QObject>
#include <QString>
#include <QWidget>

class QAccessibleInterface;

// What happened in the handler now running, as far as a reader is to hear of it.
struct TPendingAnnouncement
{
    QString HelpText; // the help box opened
    bool HelpClosed = false;
    int Task = 0; // a task started
    std::optional<TCounter> RisenCounter;
    std::optional<QString> Selected; // an expression took the selection: its text as shown
};

class TAnnouncer : public QObject
{
    Q_OBJECT

public:
    explicit TAnnouncer(QWidget *window);

    const QString &Message() const { return m_message; }

    // Where to note what happened in the handler now running, or nullptr while nothing would be spoken: no
    // reader listens, or the window is still being made (the subtraction window starts its task before it
    // is shown). What is noted is spoken once the handler has ended, so that the counts are those the pupil
    // sees, and once only for an answer that changes cells, a count and a colour.
    TPendingAnnouncement *Pending();

    // The notification's one child, which holds the message as the window would show it, digits and all.
    QObject *Text() const { return m_text; }

private:
    void AnnouncePending();

    QWidget *m_window;
    QObject *m_text;
    QString m_message;
    TPendingAnnouncement m_pending;
    bool m_scheduled = false;
};

// The accessible interface of the window's announcer.
QAccessibleInterface *AnnouncerAccessible(TAnnouncer *announcer);
// That of the announcer's text, or nullptr for any other object.
QAccessibleInterface *AnnouncementTextAccessible(QObject *object);
