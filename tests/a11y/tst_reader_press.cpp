// SPDX-License-Identifier: GPL-3.0-or-later
// One act of the pupil counts once, however a screen reader delivers it: a mouse click on a cell (or on the
// label in it) and a reader's press of the cell within a second of each other are one click, in either
// order and each pairing once; a press alone, or a later one, is a click of its own. The controls' clock is
// set by the test, so that no case waits.

#include "controls.h"

#include <memory>
#include <QTest>

namespace {

qint64 g_now = 0;

qint64 TestClock()
{
    return g_now;
}

} // namespace

class tst_reader_press : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SetClickClock(TestClock); }
    void cleanupTestCase() { SetClickClock(nullptr); }
    void oneActCountsOnce_data();
    void oneActCountsOnce();
};

void tst_reader_press::oneActCountsOnce_data()
{
    // Steps "<what><ms>": m a mouse click on cell A's box, l one on its label, r a reader's press of A; M and
    // R the same for cell B.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("clicksOfA");
    QTest::addColumn<int>("clicksOfB");
    QTest::newRow("a reader's press alone") << "r0" << 1 << 0;
    QTest::newRow("presses alone, one after another") << "r0 r10 r20" << 3 << 0;
    QTest::newRow("mouse clicks alone") << "m0 m600 l1200" << 3 << 0;
    QTest::newRow("press right after a click: Orca's fallback") << "m0 r15" << 1 << 0;
    QTest::newRow("press right after a click on the label") << "l0 r15" << 1 << 0;
    QTest::newRow("click right after a press") << "r0 l30" << 1 << 0;
    QTest::newRow("press a second after the click") << "m0 r1000" << 1 << 0;
    QTest::newRow("press later than that") << "m0 r1001" << 2 << 0;
    QTest::newRow("a click pairs with one press only") << "l0 r10 r20" << 2 << 0;
    QTest::newRow("eight review clicks, some with a press")
        << "l0 r12 l600 l1200 r1203 l1800 r1830 l2400 l3000 r3009 l3600 l4200 r4240" << 8 << 0;
    QTest::newRow("a press of another cell is its own act") << "m0 R10" << 1 << 1;
    QTest::newRow("each cell pairs its own") << "l0 M5 r10 R15" << 1 << 1;
}

// The cells count their clicks() as the window's handlers would: the box and its label alike.
void tst_reader_press::oneActCountsOnce()
{
    QFETCH(QString, steps);
    QFETCH(int, clicksOfA);
    QFETCH(int, clicksOfB);
    QWidget window;
    window.resize(400, 200);
    TGroupBox cellA(&window);
    TGroupBox cellB(&window);
    cellA.setGeometry(0, 0, 160, 100);
    cellB.setGeometry(200, 0, 160, 100);
    TLabel labelA(&cellA);
    labelA.setGeometry(10, 39, 140, 22);
    int countA = 0;
    int countB = 0;
    connect(&cellA, &TClickable::clicked, &window, [&] { ++countA; });
    connect(&labelA, &TClickable::clicked, &window, [&] { ++countA; });
    connect(&cellB, &TClickable::clicked, &window, [&] { ++countB; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    for (const QString &step : steps.split(QLatin1Char(' '))) {
        g_now = step.mid(1).toLongLong();
        switch (step[0].toLatin1()) {
        case 'm':
            QTest::mouseClick(&cellA, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            break;
        case 'l':
            QTest::mouseClick(&labelA, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
            break;
        case 'r':
            cellA.PressByReader();
            break;
        case 'M':
            QTest::mouseClick(&cellB, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            break;
        case 'R':
            cellB.PressByReader();
            break;
        default:
            QFAIL(qPrintable("unknown step " + step));
        }
    }
    QCOMPARE(countA, clicksOfA);
    QCOMPARE(countB, clicksOfB);
}

QTEST_MAIN(tst_reader_press)
#include "tst_reader_press.moc"
