// SPDX-License-Identifier: GPL-3.0-or-later
#include "spoken_form.h"

#include <iterator>
#include <QStringList>
#include <QStringView>

namespace {

enum class TGender
{
    Masculine,
    Feminine, // counts «целых», «десятых», «тысяч»
};

constexpr QStringView kOnes[] = {u"ноль", u"один",  u"два",  u"три",    u"четыре",
                                 u"пять", u"шесть", u"семь", u"восемь", u"девять"};
constexpr QStringView kTeens[] = {u"десять",       u"одиннадцать", u"двенадцать",  u"тринадцать",
                                  u"четырнадцать", u"пятнадцать",  u"шестнадцать", u"семнадцать",
                                  u"восемнадцать", u"девятнадцать"};
constexpr QStringView kTens[] = {u"",          u"",           u"двадцать",  u"тридцать",    u"сорок",
                                 u"пятьдесят", u"шестьдесят", u"семьдесят", u"восемьдесят", u"девяносто"};
constexpr QStringView kHundreds[] = {u"",        u"сто",      u"двести",  u"триста",    u"четыреста",
                                     u"пятьсот", u"шестьсот", u"семьсот", u"восемьсот", u"девятьсот"};
// The denominators by the number of digits after the comma, without their endings.
constexpr QStringView kFractionStems[] = {u"десят",        u"сот",       u"тысячн",
                                          u"десятитысячн", u"стотысячн", u"миллионн"};
constexpr int kLongestWhole = 9; // up to 999 999 999
constexpr int kLongestFraction = static_cast<int>(std::size(kFractionStems));

// The form a count takes after a number: «одна тысяча», «две тысячи», «пять тысяч».
QStringView PluralOf(qint64 n, QStringView one, QStringView few, QStringView many)
{
    const qint64 lastTwo = n % 100;
    const qint64 last = n % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

// 1 to 999.
void AppendHundreds(QStringList &words, int n, TGender gender)
{
    if (n >= 100)
        words << kHundreds[n / 100].toString();
    const int rest = n % 100;
    if (rest >= 10 && rest < 20) {
        words << kTeens[rest - 10].toString();
        return;
    }
    if (rest >= 20)
        words << kTens[rest / 10].toString();
    const int unit = rest % 10;
    if (unit == 0)
        return;
    if (gender == TGender::Feminine && unit <= 2)
        words << (unit == 1 ? QStringLiteral("одна") : QStringLiteral("две"));
    else
        words << kOnes[unit].toString();
}

// 0 to 999 999 999.
void AppendCardinal(QStringList &words, qint64 n, TGender gender)
{
    if (n == 0) {
        words << kOnes[0].toString();
        return;
    }
    const int millions = static_cast<int>(n / 1000000);
    const int thousands = static_cast<int>(n / 1000 % 1000);
    const int units = static_cast<int>(n % 1000);
    if (millions > 0) {
        AppendHundreds(words, millions, TGender::Masculine);
        words << PluralOf(millions, u"миллион", u"миллиона", u"миллионов").toString();
    }
    if (thousands > 0) {
        AppendHundreds(words, thousands, TGender::Feminine);
        words << PluralOf(thousands, u"тысяча", u"тысячи", u"тысяч").toString();
    }
    if (units > 0)
        AppendHundreds(words, units, gender);
}

// A decimal as the pupil reads it aloud: «одна целая пятьсот пятьдесят две тысячных». Empty when the number
// is too long to be said here.
QString DecimalInWords(QStringView whole, QStringView fraction)
{
    if (whole.size() > kLongestWhole || fraction.size() > kLongestFraction)
        return {};
    const qint64 wholeValue = whole.toLongLong();
    QStringList words;
    AppendCardinal(words, wholeValue, TGender::Feminine);
    words << PluralOf(wholeValue, u"целая", u"целых", u"целых").toString();
    const qint64 fractionValue = fraction.toLongLong();
    AppendCardinal(words, fractionValue, TGender::Feminine);
    words << kFractionStems[fraction.size() - 1].toString() +
                 PluralOf(fractionValue, u"ая", u"ых", u"ых").toString();
    return words.join(QLatin1Char(' '));
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The first digit at or after from, past spaces; -1 when something else comes first.
qsizetype DigitAfterSpaces(const QString &text, qsizetype from)
{
    while (from < text.size() && text[from] == QLatin1Char(' '))
        ++from;
    return from < text.size() && IsDigit(text[from]) ? from : -1;
}

} // namespace

QString SpokenForm(const QString &text)
{
    QString spoken;
    spoken.reserve(text.size() * 6);
    // Words put in for a number or a sign stand apart from what comes before and after them.
    bool spaceDue = false;
    const auto appendWords = [&](const QString &words) {
        if (!spoken.isEmpty() && !spoken.back().isSpace())
            spoken += QLatin1Char(' ');
        spoken += words;
        spaceDue = true;
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            qsizetype end = i;
            while (end < text.size() && IsDigit(text[end]))
                ++end;
            const QStringView whole = QStringView(text).mid(i, end - i);
            QStringView fraction;
            // A decimal comma, also with a space after it, as in "0, 729".
            if (end + 1 < text.size() && text[end] == QLatin1Char(',')) {
                qsizetype start = end + 1;
                if (text[start] == QLatin1Char(' '))
                    ++start;
                if (start < text.size() && IsDigit(text[start])) {
                    qsizetype fractionEnd = start;
                    while (fractionEnd < text.size() && IsDigit(text[fractionEnd]))
                        ++fractionEnd;
                    fraction = QStringView(text).mid(start, fractionEnd - start);
                    end = fractionEnd;
                }
            }
            // A whole number reaches the synthesizer as it is written, and it says it as that number.
            const QString words = fraction.isEmpty() ? QString() : DecimalInWords(whole, fraction);
            appendWords(words.isEmpty() ? text.mid(i, end - i) : words);
            i = end;
            continue;
        }
        // A sign followed by a number, spaces allowed between, is said as a word wherever it stands, a hyphen
        // too ("x-1" says «минус»); one followed by anything else stays as it is.
        const bool plus = c == QLatin1Char('+');
        const bool minus = c == QLatin1Char('-') || c == QChar(0x2212);
        if ((plus || minus) && DigitAfterSpaces(text, i + 1) >= 0) {
            appendWords(plus ? QStringLiteral("плюс") : QStringLiteral("минус"));
            ++i;
            continue;
        }
        if (spaceDue && c.isLetter())
            spoken += QLatin1Char(' ');
        spaceDue = false;
        spoken += c;
        ++i;
    }
    return spoken;
}

QString WithoutSpokenPunctuation(const QString &text)
{
    QString plain;
    plain.reserve(text.size() + 2);
    bool afterPause = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(')'))
            continue;
        if (c == QLatin1Char(':') || c == QLatin1Char('(')) {
            while (plain.endsWith(QLatin1Char(' ')))
                plain.chop(1);
            plain += QLatin1Char(',');
            afterPause = true;
            continue;
        }
        if (afterPause && c == QLatin1Char(' '))
            continue;
        if (afterPause)
            plain += QLatin1Char(' ');
        afterPause = false;
        plain += c;
    }
    return plain;
}
