// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window's tests share. The texts, names, Tags and positions of the cells come from the exercise
// core, whose own tests pin them; the window's tests check that the window shows them where it should.

#include "exercise_set.h"

#include <array>
#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QString>
#include <string_view>

inline constexpr std::array<TEdition, 2> kEditions = {edAddition, edSubtraction};
Q_DECLARE_METATYPE(TEdition)

// Columns and rows of Qt Test data: the "edition" column; a row per edition, named after its program; the
// "edition", "row" and "col" columns with a row per cell of the board in each edition.
void AddEditionColumn();
void AddEditionRows();
void AddCellRows();

// The program of an edition: "kvarn_add" or "kvarn_sub".
const char *EditionName(TEdition edition);
const TExerciseSet &SetOf(TEdition edition);
QString Q(std::string_view text);

// A board is laid out in its panel as designed: cells of 160 x 100, 4 px apart across and 2 px down, the
// first at (8, 24); the panel of each task stands at (8, 28) in the window's client area.
inline constexpr QRect kTaskPanel{8, 28, 832, 540};
inline constexpr int kCellWidth = 160;
inline constexpr int kCellHeight = 100;
QRect CellInPanel(int row, int col);
// Window coordinates of the point dx, dy into a cell, and of the whole cell.
QPoint CellPoint(int row, int col, int dx, int dy);
QRect CellRect(int row, int col);
QRect CellRect(TCellPos pos);
// The role of a cell by its place, as designed: the top-left corner holds expressions, the bottom-right one
// answers.
TCellRole RoleOf(int row, int col);

// Where a cell's label stands in the addition window: its Left and, following its designed caption, its
// width. Blank cells have none.
struct TLabelPlace
{
    int Left = 0;
    int Width = 0;
};
TLabelPlace LabelPlaceOf(int task, int row, int col);
// The width of an answer label of the subtraction window's task 1, which it starts before it is first seen:
// that of the designed labels with the same digits and commas ("1,1" as wide as "1,8", "12,1" as "10,5").
int SubtractionTask1Width(int row, int col);

// One expression or answer cell of a task, as the core holds it.
struct TBoardCell
{
    int Row = 0;
    int Col = 0;
    QString Box;
    QString Label;
    QString DesignedCaption; // what the window is built with
};

TBoardCell CellOf(int task, TCellRole role, int tag);
// What starting the task writes into the cell's label.
QString TextOf(TEdition edition, int task, TCellRole role, int tag);
// The blank box at a position of a task's board, or an empty name where the cell is not blank.
QString BlankBoxAt(int task, int row, int col);

// The screen values of the window's colours as designed: the named ones, the window-frame colour of the
// counters and the frame line of group boxes.
inline const QColor kWhite(255, 255, 255);
inline const QColor kBlack(0, 0, 0); // clWindowText
inline const QColor kMaroon(128, 0, 0);
inline const QColor kBtnFace(240, 240, 240);
inline const QColor kInactiveCaption(191, 205, 219);
inline const QColor kWindowFrame(100, 100, 100);
inline const QColor kGroupFrame(220, 220, 220);

// A cell's fill as designed: expressions clBtnFace, answers clInactiveCaption, blanks white.
QColor FillOf(TCellRole role);
// The first pixel of area that is not the colour, as a failure message; empty when all are.
QString FirstOtherPixel(const QImage &image, const QRect &area, const QColor &color);
