// SPDX-License-Identifier: GPL-3.0-or-later
// A window built smaller on a screen whose font resolution is not the primary screen's (a desktop that sets
// one per screen, two_screens.json: 96 dpi, then 144): its texts are the designed heights times the factor in
// the pixels of its own screen.

#include "test_support.h"
#include "unit1.h"

#include <QApplication>
#include <QScreen>
#include <QtTest>

class TstFontScreen : public QObject
{
    Q_OBJECT

private slots:
    void fontAtTheWindowsOwnScreen();
};

void TstFontScreen::fontAtTheWindowsOwnScreen()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QCOMPARE(qRound(screens[1]->logicalDotsPerInchY()), 144);
    TForm1 form(SetOf(edAddition));
    form.move(screens[1]->geometry().topLeft() + QPoint(130, 60));
    form.BuildAt(0.75);
    QCOMPARE(form.screen(), screens[1]);
    // The window's face is 11 px as designed, 8.25 px at 0.75: 4.125 pt at 144 dpi (6.1875 pt would be the
    // primary screen's 96 dpi, which makes 12.375 px on the window's screen).
    QCOMPARE(form.font().pointSizeF(), 4.125);
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    TstFontScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_font_screen.moc"
