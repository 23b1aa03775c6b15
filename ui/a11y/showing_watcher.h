// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QWidget>

// Tells the reader which controls come into sight or go out of it when a watched box opens or closes
// (takes or loses its width), and corrects the toolkit, which reports every control of a window it shows as
// showing. Keeps what it last reported of each control and sends what changed.
class TShowingWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TShowingWatcher(QWidget *window) : QObject(window), m_window(window) {}

    void Watch(QWidget *box) { box->installEventFilter(this); }

    // Compares every control with what was last reported of it (showing, as the toolkit said, for one not
    // yet looked at) and tells a listening reader of each difference. Kept up to date also while no reader
    // listens, so that one that comes later hears only real changes.
    void Update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void Recreate(QWidget *w);

    QWidget *m_window;
    QHash<const QWidget *, bool> m_reported; // whether each control was last reported showing
};
