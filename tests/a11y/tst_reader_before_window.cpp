// SPDX-License-Identifier: GPL-3.0-or-later
// A screen reader that listens before the program makes its window hears that window: its bridge turned
// active while nothing of the program watched for it. A process of its own, as the first window of a run is
// the one that comes after the bridge.

#include "exercise_set.h"
#include "panel.h"
#include "unit1.h"

#include <memory>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <vector>

namespace {

std::vector<std::pair<QObject *, QString>> g_textUpdates;

void Record(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::TextUpdated)
        return;
    QAccessibleInterface *iface = event->accessibleInterface();
    if (iface != nullptr && iface->textInterface() != nullptr)
        g_textUpdates.emplace_back(event->object(),
                                   iface->textInterface()->text(0, iface->textInterface()->characterCount()));
}

// Presses a cell as a reader does, through its accessible action.
void Press(TForm1 &form, const char *name)
{
    QAccessibleInterface *iface =
        QAccessible::queryAccessibleInterface(form.findChild<QWidget *>(ToQString(name)));
    QVERIFY2(iface != nullptr && iface->actionInterface() != nullptr, name);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

class tst_reader_before_window : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowMadeWhileAReaderListensIsHeard();
};

void tst_reader_before_window::windowMadeWhileAReaderListensIsHeard()
{
    QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(), "Qt's accessibility bridge is not active", 30000);
    QAccessible::installUpdateHandler(Record);
    QAccessible::setActive(true);

    TForm1 form(ExerciseSetOf<edAddition>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Press(form, "GroupBox1");
    Press(form, "GroupBox19");
    QCoreApplication::processEvents();
    QCOMPARE(g_textUpdates.size(), std::size_t{1});
    QCOMPARE(g_textUpdates.front().first, form.findChild<QWidget *>("Panel1"));
    QCOMPARE(g_textUpdates.front().second, QStringLiteral("1"));
    QAccessible::installUpdateHandler(nullptr);
}

QTEST_MAIN(tst_reader_before_window)
#include "tst_reader_before_window.moc"
