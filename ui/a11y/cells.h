// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the accessibility layer asks of the window's controls: which cell of a board a box is, the text a cell
// shows, the heading of a counter, and whether a control can be seen at all.

#include "match.h"

#include <QString>

class QAbstractButton;
class QWidget;
class TLabel;
class TPanel;

enum class TBoxKind
{
    Other,
    Expression,
    Answer,
    Blank,
};

// A box knows which cell of a board it is.
TBoxKind BoxKindOf(const QWidget *widget);
bool IsCell(const QWidget *widget);
const TLabel *CellLabel(const QWidget *cell);
QString CellText(const QWidget *cell);
// A button whose caption has no word in it ("?", which espeak-ng says nothing for) is named by the heading
// of its box, the first label in it; nullptr for any other button.
const TLabel *HeadingNaming(const QAbstractButton *button);
// A blank cell has nothing to say, a cell's label is already the cell's name, and so is a heading that names
// a button.
bool IsLeftOut(const QWidget *widget);
// The heading of a counter is the label beside it in its group.
const TLabel *HeadingOf(const TPanel *counter);
const TPanel *CounterHeadedBy(const TLabel *label);
// Whether any of the control can be seen: the program shows and hides boxes by their width alone, and puts
// the help box over the board, so the toolkit's visibility says nothing here.
bool Seen(const QWidget *widget);
// Every control but those left out, each of which the toolkit reports as it shows and hides it.
bool Offered(const QWidget *widget);
// Where the cell stands in the exercise, as the exercise reports it: told by the window, asked by the cell's
// interface. Open for a cell never told, or no cell.
void SetCellStatus(QWidget *cell, TCellStatus status);
TCellStatus CellStatus(const QWidget *cell);
// The expression that holds the selection, which the board does not show: told by the window, asked by the
// cell's interface. A cell that is not chosen, or not a cell, answers false.
void SetChosen(QWidget *cell, bool chosen);
bool IsChosen(const QWidget *cell);
