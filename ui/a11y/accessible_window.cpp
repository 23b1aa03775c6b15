// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessible_window.h"

#include "announcer.h"
#include "cells.h"
#include "group_box.h"
#include "label.h"
#include "panel.h"
#include "reader.h"
#include "showing_watcher.h"

#include <QAccessible>
#include <QMetaObject>
#include <QWidget>

TAccessibleWindow::TAccessibleWindow(QWidget *window)
{
    InstallAccessibility();
    // The notification is there from the first view, before a reader reads the window.
    m_announcer = new TAnnouncer(window);
    m_watcher = new TShowingWatcher(window);
}

void TAccessibleWindow::WatchBox(QWidget *box)
{
    m_watcher->Watch(box);
}

void TAccessibleWindow::WindowShown()
{
    // After the toolkit's own reports, which come while the window is being shown; by then the toolkit has
    // started its bridge, which may have become active before the window watched for it. Left to the first
    // ControlsAdded, after the first frame, while no reader listens.
    QMetaObject::invokeMethod(
        m_watcher,
        [watcher = m_watcher] {
            RefreshListening();
            if (Listening())
                watcher->Update();
        },
        Qt::QueuedConnection);
}

void TAccessibleWindow::ControlsAdded()
{
    m_watcher->Update();
}

void TAccessibleWindow::CellChanged(TGroupBox *cell, TCellStatus status)
{
    SetCellStatus(cell, status);
    // A solved expression no longer offers itself as chosen: the pupil chooses anew. Its one description
    // change below says so.
    if (cell == m_chosen && status == csSolved)
        Choose(nullptr, false);
    if (!Listening())
        return;
    // Red or not, solved or not, a cell says so in its name and its description.
    Notify(cell, QAccessible::NameChanged);
    Notify(cell, QAccessible::DescriptionChanged);
}

void TAccessibleWindow::CounterChanged(TCounter counter, TPanel *panel, const QString &before)
{
    const QString now = panel->Caption();
    if (!Listening() || now == before)
        return;
    QAccessibleTextUpdateEvent event(panel, 0, before, now);
    QAccessible::updateAccessibility(&event);
    // A count rises with an answer and falls to 0 only when a task starts.
    if (now.toInt() > 0)
        if (TPendingAnnouncement *pending = m_announcer->Pending())
            pending->RisenCounter = counter;
}

void TAccessibleWindow::TaskStarted(int task)
{
    Choose(nullptr, true);
    if (TPendingAnnouncement *pending = m_announcer->Pending())
        pending->Task = task;
}

void TAccessibleWindow::ExpressionSelected(TGroupBox *cell)
{
    Choose(cell, true);
    if (TPendingAnnouncement *pending = m_announcer->Pending())
        pending->Selected = CellText(cell);
}

void TAccessibleWindow::HelpOpened(const QWidget *helpBox)
{
    // The help text, which no focus ever reaches.
    for (const TLabel *label : helpBox->findChildren<const TLabel *>())
        if (label->WordWrap())
            if (TPendingAnnouncement *pending = m_announcer->Pending())
                pending->HelpText = label->Caption();
}

void TAccessibleWindow::HelpClosed()
{
    if (TPendingAnnouncement *pending = m_announcer->Pending())
        pending->HelpClosed = true;
}

void TAccessibleWindow::Choose(TGroupBox *cell, bool describe)
{
    if (cell == m_chosen)
        return;
    TGroupBox *before = m_chosen;
    m_chosen = cell;
    for (TGroupBox *changed : {before, cell}) {
        if (changed == nullptr)
            continue;
        SetChosen(changed, changed == cell);
        if (!Listening())
            continue;
        QAccessible::State selected;
        selected.selected = true;
        QAccessibleStateChangeEvent event(changed, selected);
        QAccessible::updateAccessibility(&event);
        if (describe)
            Notify(changed, QAccessible::DescriptionChanged);
    }
}
