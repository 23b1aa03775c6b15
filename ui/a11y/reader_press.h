// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One act of the pupil counts once, however a screen reader delivers it: a mouse click on a control and a
// reader's press of its action within a second of each other are one click (reader_press.cpp says why).

#include <QtGlobal>

class TClickable;

// Whether a mouse click on a control and a reader's press of it are one act. Each is told when it comes, in
// milliseconds of one steady clock, and answers whether it is an act of its own.
struct TActPairing
{
    bool MouseClick(qint64 now);
    bool ReaderPress(qint64 now);

    // The time of a mouse click, and of a reader's press, not yet paired with the other; -1 for none.
    qint64 UnpairedMouseClick = -1;
    qint64 UnpairedReaderPress = -1;
};

// Has the application hold back a mouse click that is one act with a reader's press before it: the click
// then never reaches the control. Once per application; installed with the accessibility.
void PairMouseClicksWithReaderPresses();
// A press of the control's action by a reader: does what a click does, unless it is one act with a mouse
// click on the control before it.
void PressByReader(TClickable *control);
