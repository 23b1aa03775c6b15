// SPDX-License-Identifier: GPL-3.0-or-later
// One act of the pupil counts once, however a screen reader delivers it: a mouse click on a cell (or on the
// label in it) and a reader's press of the cell within a second of each other are one click, in either
// order and each pairing once; a press alone, or a later one, is a click of its own.

#include "clickable.h"
#include "group_box.h"
#include "label.h"
#include "reader.h"
#include "reader_press.h"

#include <QTest>

class tst_reader_press : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // As the window does: the accessibility, and with it the pairing of mouse clicks, before any control.
    void initTestCase() { InstallAccessibility(); }
    void oneActCountsOnce_data();
    void oneActCountsOnce();
    void eachCellPairsItsOwn_data();
    void eachCellPairsItsOwn();
};

void tst_reader_press::oneActCountsOnce_data()
{
    // Steps "<what><ms>": m a mouse click, r a reader's press, at that time.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("acts");
    QTest::newRow("a reader's press alone") << "r0" << 1;
    QTest::newRow("presses alone, one after another") << "r0 r10 r20" << 3;
    QTest::newRow("mouse clicks alone") << "m0 m600 m1200" << 3;
    QTest::newRow("press right after a click: Orca's fallback") << "m0 r15" << 1;
    QTest::newRow("click right after a press") << "r0 m30" << 1;
    QTest::newRow("press a second after the click") << "m0 r1000" << 1;
    QTest::newRow("press later than that") << "m0 r1001" << 2;
    QTest::newRow("a click pairs with one press only") << "m0 r10 r20" << 2;
    QTest::newRow("a press pairs with one click only") << "r0 m10 m20" << 2;
    QTest::newRow("eight review clicks, some with a press")
        << "m0 r12 m600 m1200 r1203 m1800 r1830 m2400 m3000 r3009 m3600 m4200 r4240" << 8;
}

void tst_reader_press::oneActCountsOnce()
{
    QFETCH(QString, steps);
    QFETCH(int, acts);
    TActPairing pairing;
    int counted = 0;
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        const qint64 at = step.mid(1).toLongLong();
        if (step[0] == QLatin1Char('m'))
            counted += pairing.MouseClick(at) ? 1 : 0;
        else if (step[0] == QLatin1Char('r'))
            counted += pairing.ReaderPress(at) ? 1 : 0;
        else
            QFAIL(qPrintable("unknown step " + step));
    }
    QCOMPARE(counted, acts);
}

void tst_reader_press::eachCellPairsItsOwn_data()
{
    // Steps, one right after another: m a mouse click on cell A's box, l one on its label, r a reader's press
    // of A; M and R the same for cell B.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("clicksOfA");
    QTest::addColumn<int>("clicksOfB");
    QTest::newRow("a reader's press alone") << "r" << 1 << 0;
    QTest::newRow("press right after a click on the box") << "m r" << 1 << 0;
    QTest::newRow("press right after a click on the label") << "l r" << 1 << 0;
    QTest::newRow("click on the label right after a press") << "r l" << 1 << 0;
    QTest::newRow("a press of another cell is its own act") << "m R" << 1 << 1;
    QTest::newRow("each cell pairs its own") << "l M r R" << 1 << 1;
}

// The cells count their clicked() as the window's handlers would: the box and its label alike.
void tst_reader_press::eachCellPairsItsOwn()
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
        switch (step[0].toLatin1()) {
        case 'm':
            QTest::mouseClick(&cellA, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            break;
        case 'l':
            QTest::mouseClick(&labelA, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
            break;
        case 'r':
            PressByReader(&cellA);
            break;
        case 'M':
            QTest::mouseClick(&cellB, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            break;
        case 'R':
            PressByReader(&cellB);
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
