// SPDX-License-Identifier: GPL-3.0-or-later
// The form of a cell's name that the Windows build hands UI Automation, built here from its own file: the
// words as they are heard, with plain spaces, no joiner and no closing comma.

#include "spoken_form.h"

#include <QTest>

class tst_review_form_uia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainWords_data();
    void plainWords();
};

void tst_review_form_uia::plainWords_data()
{
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<QString>("item");
    QTest::newRow("an expression") << "четыре целых семь десятых плюс пять целых восемь десятых"
                                   << "четыре целых семь десятых плюс пять целых восемь десятых";
    QTest::newRow("a wrong result") << "двадцать целых две десятых, ошибка"
                                    << "двадцать целых две десятых, ошибка";
    QTest::newRow("a whole number among words") << "16 плюс четыре целых две десятых"
                                                << "16 плюс четыре целых две десятых";
    QTest::newRow("spaces doubled or at the ends") << " 16  плюс 2 "
                                                   << "16 плюс 2";
    QTest::newRow("an empty cell") << ""
                                   << "";
}

void tst_review_form_uia::plainWords()
{
    QFETCH(QString, spoken);
    QFETCH(QString, item);
    const QString form = ReviewItem(spoken);
    QCOMPARE(form, item);
    QVERIFY(!form.contains(QChar(0x200B)) && !form.contains(QChar(0x2800)) &&
            !form.endsWith(QLatin1Char(',')));
}

QTEST_GUILESS_MAIN(tst_review_form_uia)
#include "tst_review_form_uia.moc"
