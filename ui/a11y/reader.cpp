// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader.h"

#include "control_accessible.h"
#include "reader_press.h"

#include <QCoreApplication>
#include <utility>

namespace {

// Told by the toolkit's bridge. Asking the toolkit instead would start the bridge, and with it a session bus
// where there is none.
class TReaderWatch : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override { Active = active; }

    bool Active = false;
};

TReaderWatch g_reader;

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
