// SPDX-License-Identifier: GPL-3.0-or-later
// A cell's name as Orca's flat review takes it.
//
// Flat review splits an object's text into items at whitespace (Python's \s), so a cell of nine words took
// nine presses and a line read ran the cells together. Between the words stands U+200B (zero width space),
// which Python does not count as whitespace, so the cell is one item, and which speech-dispatcher hands on
// to espeak-ng as a plain space, so the words are heard as they are. The item ends with a comma, which
// Orca's default punctuation level ("most") does not speak and espeak-ng makes a pause of, so that a line
// read is heard cell by cell.
//
// Orca shows the same string in braille, and liblouis's Russian table (ru-ru-g1.ctb) drops U+200B, so a
// cell's words run together there, the cells standing apart. Nothing else keeps the item whole and gives a
// blank cell: liblouis shows a blank only for whitespace and U+2800 (the blank braille cell), and espeak-ng
// says «braille» for U+2800 standing alone or before a digit, spells a word with it inside letter by letter,
// and before a word takes that word's stress from its rules ("девяносто" as d;iv;'AnVstV, not d;iv;an'ostV).
// U+2060 (word joiner) reaches espeak-ng unchanged, which then makes no pause at a comma before it, and
// liblouis spells it out as "word".
#include "spoken_form.h"

#include <QStringList>

QString ReviewItem(const QString &spoken)
{
    const QString joined = spoken.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QChar(0x200B));
    return joined.isEmpty() ? joined : joined + QLatin1Char(',');
}
