// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader.h"

#include "control_accessible.h"
#include "reader_press.h"
#include "showing_watcher.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>
#include <utility>

namespace {

void HearActiveWindowAnew();

// Told by the toolkit's bridge. Asking the toolkit instead would start the bridge, and with it a session bus
// where there is none.
class TReaderWatch : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        Active = active;
        // Queued: the bridge sets itself up (its listeners, its filter of window activations) after telling.
        if (active && QCoreApplication::instance() != nullptr)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &HearActiveWindowAnew,
                                      Qt::QueuedConnection);
    }

    bool Active = false;
};

TReaderWatch g_reader;

// Qt's bridge reports a window's activation only when it sees one happen, so a reader that starts after the
// window became active (late on a slow machine) would hear nothing at all. It hears the window as if it had
// just been activated: its active state, then the focused control; and first what is out of sight.
void HearActiveWindowAnew()
{
    QWidget *window = QApplication::activeWindow();
    if (!g_reader.Active || window == nullptr)
        return;
    if (auto *watcher = window->findChild<TShowingWatcher *>(QString(), Qt::FindDirectChildrenOnly))
        watcher->Update();
    QAccessible::State active;
    active.active = true;
    QAccessibleStateChangeEvent activated(window, active);
    QAccessible::updateAccessibility(&activated);
    if (QWidget *focus = QApplication::focusWidget(); focus != nullptr && focus->window() == window)
        Notify(focus, QAccessible::Focus);
}

} // namespace

void InstallAccessibility()
{
    QAccessible::installFactory(ControlFactory);
    QAccessible::installActivationObserver(&g_reader);
    PairMouseClicksWithReaderPresses();
    static bool removedWithTheApplication = false;
    if (!std::exchange(removedWithTheApplication, true))
        qAddPostRoutine([] {
            QAccessible::removeFactory(ControlFactory);
            QAccessible::removeActivationObserver(&g_reader);
            g_reader.Active = false;
            removedWithTheApplication = false;
        });
}

bool Listening()
{
    return g_reader.Active;
}

void RefreshListening()
{
    g_reader.Active = QAccessible::isActive();
}

void Notify(QObject *object, QAccessible::Event type)
{
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}
