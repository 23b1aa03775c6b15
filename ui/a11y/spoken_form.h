// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a screen reader is handed for a text the window shows, so that it is heard as the pupil reads it.
//
// The speech chain of a Debian desktop (Orca, speech-dispatcher, espeak-ng) does not say a decimal written
// with digits as one number: speech-dispatcher's Russian symbol table puts a space before every comma that
// is followed by a digit ("4,7" reaches espeak-ng as "4 ,7", two integers), speaks "-" as «дефис» and drops
// "+" at the lowest punctuation level. Words and whole numbers pass through it unchanged at every level, so
// decimals and signs are handed on as words: "4,7 + 5,8" as «четыре целых семь десятых плюс пять целых восемь
// десятых».

#include <QString>

// text with every decimal in Russian words, as whole and fractional part ("0, 729" too, as 0,729), and "+"
// and "-" before a number as «плюс» and «минус»; whole numbers and everything else as they stand.
QString SpokenForm(const QString &text);

// A cell's words as one item of a reader's review, heard apart from the next cell: empty stays empty.
//
// Orca's flat review splits an object's text into items at whitespace (Python's \s), so a cell of nine
// words took nine presses and a line read ran the cells together. Between the words stands U+200B (zero
// width space), which Python does not count as whitespace, so the cell is one item; speech-dispatcher hands
// it on to espeak-ng as a plain space, so the words are heard exactly as before. U+2060 (word joiner) would
// reach espeak-ng unchanged: it reads the words right, but a comma before it is no longer a pause, and
// liblouis's Russian literary braille spells it out as "word"; liblouis drops U+200B. The item ends with a
// comma, which Orca's default punctuation level ("most") does not speak and espeak-ng makes a pause of, so
// that a line read is heard cell by cell.
QString ReviewItem(const QString &spoken);

// The words of spoken joined by U+200B, as a cell's are, without the comma after them.
QString JoinedWords(const QString &spoken);

// A title or caption without the punctuation a reader would speak at its default level ("двоеточие",
// "левая круглая"): a colon or a bracketed part becomes a pause, marked by a comma.
QString WithoutSpokenPunctuation(const QString &text);
