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

// A cell's words as one item of the platform's screen reader's review, heard as those words: empty stays
// empty. Each platform has its form (review_form_atspi.cpp, review_form_uia.cpp).
QString ReviewItem(const QString &spoken);

// A title or caption without the punctuation a reader would speak at its default level ("двоеточие",
// "левая круглая"): a colon or a bracketed part becomes a pause, marked by a comma.
QString WithoutSpokenPunctuation(const QString &text);
