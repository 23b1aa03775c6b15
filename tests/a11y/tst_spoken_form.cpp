// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is handed for the window's texts: every decimal in words that mean that number, in
// Russian as a pupil reads it aloud, and nothing left that the speech chain's symbol tables would change.

#include "exercise_set.h"
#include "spoken_form.h"
#include "test_support.h"

#include <optional>
#include <QRegularExpression>
#include <QTest>

namespace {

// A number as written (the digits after the comma as they stand, "930" of "14,930"), or a sign.
struct TToken
{
    QString Sign;
    qint64 Whole = 0;
    QString Fraction;

    friend bool operator==(const TToken &, const TToken &) = default;
};

QString Describe(const QList<TToken> &tokens)
{
    QStringList parts;
    for (const TToken &t : tokens)
        parts << (t.Sign.isEmpty() ? QString::number(t.Whole) + (t.Fraction.isEmpty() ? "" : "," + t.Fraction)
                                   : t.Sign);
    return parts.join(QLatin1Char(' '));
}

// The numbers and signs of a text as the board shows it: "0, 729" is one number.
QList<TToken> WrittenTokens(const QString &text)
{
    static const QRegularExpression token(QStringLiteral("(\\d+)(?:, ?(\\d+))?|([+-])"));
    QList<TToken> tokens;
    for (const QRegularExpressionMatch &m : token.globalMatch(text)) {
        if (m.hasCaptured(3))
            tokens.append({m.captured(3) == "+" ? "плюс" : "минус", 0, {}});
        else
            tokens.append({{}, m.captured(1).toLongLong(), m.captured(2)});
    }
    return tokens;
}

// The numbers and signs that Russian words say, read by a listener who knows nothing of the program: the
// digits of a fraction follow from its denominator («тысячных»: three). Empty on a word it does not know.
std::optional<QList<TToken>> HeardTokens(const QString &spoken)
{
    static const QHash<QString, int> values = [] {
        QHash<QString, int> v;
        const char *ones[] = {"ноль", "один",  "два",  "три",    "четыре",
                              "пять", "шесть", "семь", "восемь", "девять"};
        const char *teens[] = {"десять",     "одиннадцать", "двенадцать", "тринадцать",   "четырнадцать",
                               "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
        const char *tens[] = {"двадцать",   "тридцать",  "сорок",       "пятьдесят",
                              "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
        const char *hundreds[] = {"сто",      "двести",  "триста",    "четыреста", "пятьсот",
                                  "шестьсот", "семьсот", "восемьсот", "девятьсот"};
        for (int i = 0; i < 10; ++i) {
            v.insert(QString::fromUtf8(ones[i]), i);
            v.insert(QString::fromUtf8(teens[i]), 10 + i);
        }
        for (int i = 0; i < 8; ++i)
            v.insert(QString::fromUtf8(tens[i]), 20 + 10 * i);
        for (int i = 0; i < 9; ++i)
            v.insert(QString::fromUtf8(hundreds[i]), 100 + 100 * i);
        v.insert("одна", 1);
        v.insert("две", 2);
        return v;
    }();
    static const QStringList thousands = {"тысяча", "тысячи", "тысяч"};
    static const QStringList millions = {"миллион", "миллиона", "миллионов"};
    static const QStringList denominators = {"десят",        "сот",       "тысячн",
                                             "десятитысячн", "стотысячн", "миллионн"};
    QList<TToken> tokens;
    qint64 total = 0;
    qint64 group = 0;
    bool pending = false;
    qint64 whole = -1; // said before «целых», -1 while none was
    const auto flush = [&] {
        if (pending)
            tokens.append({{}, total + group, {}});
        total = group = 0;
        pending = false;
    };
    for (const QString &word : spoken.split(QLatin1Char(' '))) {
        if (!word.isEmpty() && word.front().isDigit()) {
            flush();
            tokens.append({{}, word.toLongLong(), {}});
        } else if (values.contains(word)) {
            group += values.value(word);
            pending = true;
        } else if (thousands.contains(word) || millions.contains(word)) {
            total += (pending ? group : 1) * (thousands.contains(word) ? 1000 : 1000000);
            group = 0;
            pending = true;
        } else if (word == "целая" || word == "целых") {
            whole = total + group;
            total = group = 0;
            pending = false;
        } else if (word == "плюс" || word == "минус") {
            flush();
            tokens.append({word, 0, {}});
        } else {
            const QString stem = word.chopped(2);
            const qsizetype digits = denominators.indexOf(stem) + 1;
            if (whole < 0 || digits == 0 || !(word.endsWith("ая") || word.endsWith("ых")))
                return std::nullopt;
            tokens.append({{}, whole, QString::number(total + group).rightJustified(digits, '0')});
            whole = -1;
            total = group = 0;
            pending = false;
        }
    }
    flush();
    return tokens;
}

} // namespace

class tst_spoken_form : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saidAsRead_data();
    void saidAsRead();
    void everyBoardTextSaysItsNumbers_data();
    void everyBoardTextSaysItsNumbers();
    void everyBoardTextIsOneReviewItem_data() { everyBoardTextSaysItsNumbers_data(); }
    void everyBoardTextIsOneReviewItem();
    void titlesWithoutSpokenPunctuation_data();
    void titlesWithoutSpokenPunctuation();
};

void tst_spoken_form::saidAsRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spoken");
    const auto row = [](const char *name, const char *text, const char *spoken) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(spoken);
    };
    row("sum", "4,7 + 5,8", "четыре целых семь десятых плюс пять целых восемь десятых");
    row("difference", "5,8 - 4,7", "пять целых восемь десятых минус четыре целых семь десятых");
    row("space after the comma", "0,823 + 0, 729",
        "ноль целых восемьсот двадцать три тысячных плюс ноль целых семьсот двадцать девять тысячных");
    row("sign against the number", "38,246 +56,254",
        "тридцать восемь целых двести сорок шесть тысячных плюс пятьдесят шесть целых двести пятьдесят "
        "четыре тысячных");
    row("whole number as written", "16 + 4,2", "16 плюс четыре целых две десятых");
    row("one, feminine", "1,552", "одна целая пятьсот пятьдесят две тысячных");
    row("twenty-one hundredths", "21,21", "двадцать одна целая двадцать одна сотая");
    row("eleven is many", "11,11", "одиннадцать целых одиннадцать сотых");
    row("zeros after the comma kept", "10,710", "десять целых семьсот десять тысячных");
    row("zero after the comma first", "43,062", "сорок три целых шестьдесят две тысячных");
    row("thousands", "2001,5", "две тысячи одна целая пять десятых");
    row("a wrong answer", "94,5, ошибка", "девяносто четыре целых пять десятых, ошибка");
    row("counts as written", "верно, выполнено 1, ошибки 0", "верно, выполнено 1, ошибки 0");
    row("selection", "выбрано 4,7 + 5,8", "выбрано четыре целых семь десятых плюс пять целых восемь десятых");
    row("no number", "справка закрыта", "справка закрыта");
    row("hyphen in a word", "кто-то - 1", "кто-то минус 1");
    row("too long to say", "1234567890,5", "1234567890,5");
}

// Each decimal and sign is said in words, a decimal in the gender its count takes; everything else stays as
// it was.
void tst_spoken_form::saidAsRead()
{
    QFETCH(QString, text);
    QFETCH(QString, spoken);
    QCOMPARE(SpokenForm(text), spoken);
}

void tst_spoken_form::everyBoardTextSaysItsNumbers_data()
{
    QTest::addColumn<QString>("text");
    for (const TEdition edition : kEditions) {
        const TExerciseSet &set = SetOf(edition);
        for (int task = 1; task <= kTaskCount; ++task)
            for (int tag = 1; tag <= kPairCount; ++tag) {
                const TTaskPair &pair = set.Task(task).Pair(tag);
                for (const std::string_view text : {pair.ExpressionText, pair.AnswerText})
                    QTest::addRow("%s task %d pair %d: %s", EditionName(edition), task, tag,
                                  Q(text).toUtf8().constData())
                        << Q(text);
            }
    }
    // What the window is built with, before a task is first started.
    for (const TBoardMap &board : kBoardMaps)
        for (const TBoardPair &pair : board.Pairs)
            for (const std::string_view text : {pair.DesignedExpressionCaption, pair.DesignedAnswerCaption})
                QTest::addRow("designed, board %d pair %d: %s", board.TaskNo, pair.Tag,
                              Q(text).toUtf8().constData())
                    << Q(text);
}

// Every expression and result of both editions comes out as Cyrillic words, whole numbers and single spaces,
// which the speech chain passes on unchanged at every punctuation level, and those say the numbers and signs
// the board shows.
void tst_spoken_form::everyBoardTextSaysItsNumbers()
{
    QFETCH(QString, text);
    const QString spoken = SpokenForm(text);
    static const QRegularExpression wordsOnly(QStringLiteral("^([а-яё]+|\\d+)( ([а-яё]+|\\d+))*$"));
    QVERIFY2(wordsOnly.match(spoken).hasMatch(), qPrintable(spoken));
    const std::optional<QList<TToken>> heard = HeardTokens(spoken);
    QVERIFY2(heard.has_value(), qPrintable(spoken));
    QCOMPARE(Describe(*heard), Describe(WrittenTokens(text)));
}

// A cell is one item of a reader's review, which splits at any Unicode whitespace: its words are joined by
// U+200B, which speech-dispatcher hands on to the synthesizer as a space, so the words heard are exactly the
// spoken form, and it ends with the comma that makes a pause before the next cell of a line.
void tst_spoken_form::everyBoardTextIsOneReviewItem()
{
    QFETCH(QString, text);
    const QString item = ReviewItem(SpokenForm(text));
    for (const QChar c : item)
        QVERIFY2(!c.isSpace(), qPrintable(item));
    QVERIFY2(item.endsWith(QLatin1Char(',')) && item.count(QLatin1Char(',')) == 1, qPrintable(item));
    QString heard = item.chopped(1);
    heard.replace(QChar(0x200B), QLatin1Char(' '));
    QCOMPARE(heard, SpokenForm(text));
    QCOMPARE(ReviewItem(QString()), QString());
}

void tst_spoken_form::titlesWithoutSpokenPunctuation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    const auto row = [](const char *name, const char *text, const char *plain) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(plain);
    };
    row("window title", "КВАРНИКИ (Сложение десятичных дробей)", "КВАРНИКИ, Сложение десятичных дробей");
    row("task panel", "Вычитание десятичных дробей (задание 3)", "Вычитание десятичных дробей, задание 3");
    row("credit line", "Кварники: дроби на уроке", "Кварники, дроби на уроке");
    row("spaces kept elsewhere", "     При верном решении.", "     При верном решении.");
    row("nothing to change", "справка", "справка");
}

// A colon or a bracketed part, which a reader says as «двоеточие» or «левая круглая … правая круглая» at its
// default punctuation level, becomes a comma's pause; everything else stays as it is.
void tst_spoken_form::titlesWithoutSpokenPunctuation()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(WithoutSpokenPunctuation(text), plain);
}

QTEST_APPLESS_MAIN(tst_spoken_form)
#include "tst_spoken_form.moc"
