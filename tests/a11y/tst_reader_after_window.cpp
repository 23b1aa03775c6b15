// SPDX-License-Identifier: GPL-3.0-or-later
// A screen reader that starts after the window became active hears that window as if it had just been
// activated: its active state, then the focused control. Qt's bridge reports an activation only when it sees
// one happen, so on a slow machine, where the reader comes late, the pupil would hear nothing at start-up. A
// process of its own, started without the accessibility bus, which it starts once its window is active.

#include "exercise_set.h"
#include "unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

QObject *g_activated = nullptr;
QObject *g_focused = nullptr;

void Record(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    if (iface == nullptr)
        return;
    // As Qt's AT-SPI bridge tells a window's activation: an active state change on the window.
    if (event->type() == QAccessible::StateChanged && iface->role() == QAccessible::Window &&
        static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().active && iface->state().active)
        g_activated = event->object();
    if (event->type() == QAccessible::Focus && g_activated != nullptr)
        g_focused = event->object();
}

} // namespace

class tst_reader_after_window : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowActiveBeforeAReaderListensIsHeard();
    void cleanup();

private:
    QProcess m_bus;
};

void tst_reader_after_window::windowActiveBeforeAReaderListensIsHeard()
{
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (!QFile::exists(launcher))
        QSKIP("the accessibility bus launcher is missing");
    QAccessible::installUpdateHandler(Record);
    TForm1 form(ExerciseSetOf<edAddition>());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(QApplication::focusWidget() != nullptr);
    QVERIFY2(!QAccessible::isActive(), "the bridge is active before the accessibility bus runs");

    m_bus.start(launcher, {QStringLiteral("--launch-immediately")});
    QVERIFY(m_bus.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(), "Qt's accessibility bridge did not become active",
                              60000);
    QTRY_COMPARE_WITH_TIMEOUT(g_activated, &form, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(g_focused, QApplication::focusWidget(), 10000);
}

void tst_reader_after_window::cleanup()
{
    QAccessible::installUpdateHandler(nullptr);
    m_bus.terminate();
    m_bus.waitForFinished();
}

QTEST_MAIN(tst_reader_after_window)
#include "tst_reader_after_window.moc"
