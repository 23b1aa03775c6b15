// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window as designed, held as data: one row per control, back to front, each with its name, kind, parent,
// geometry, text, font, colour, pointer, Tag and the name of its click handler. The fixed controls are
// tables; the 75 cells of the three boards and their labels are generated from the board maps.

#include "exercise_set.h"
#include "match.h"

#include <optional>
#include <QString>
#include <string_view>
#include <vector>

enum TControlKind
{
    ckGroupBox,
    ckLabel,
    ckPanel,
    ckBitBtn,
    ckImage,
};

enum TFontId
{
    fnWindowDefault, // MS Sans Serif 11 px, the window's own; no text shows in it
    fnArial16,
    fnArial19,
    fnArial19Italic,
    fnTimes19Italic,
};

struct TFontSpec
{
    std::string_view Family;
    int Height = 0; // character height in pixels
    bool Italic = false;
};

TFontSpec FontSpecOf(TFontId font);

enum TCursorKind
{
    cuDefault,
    cuHandPoint,
};

struct TControlDesc
{
    std::string_view Name;
    TControlKind Kind = ckGroupBox;
    std::string_view Parent; // empty for the window's direct children
    int Left = 0;
    int Top = 0;
    int Width = 0; // for labels that follow their text, the designed width
    int Height = 0;
    std::string_view Caption;
    std::optional<TFontId> Font; // none: the parent's font
    std::optional<TColor> Color; // boxes: the fill, none taking the parent's; labels: the text colour
    TCursorKind Cursor = cuDefault;
    int Task = 0;             // cells and their labels: the task of their board; 0 for every other control
    TCellRole Role = rlBlank; // cells and their labels: expression, answer or blank
    int Tag = 0;              // cells and their labels: the pair's number, 0 for blank cells
    std::string_view OnClick; // handler name, empty when the control reports nothing
    bool AutoSize = false;    // labels: the width follows the text
    bool Centered = false;    // labels: the text centred in a fixed width
    bool WordWrap = false;    // labels: broken between words, the height follows
    std::string_view Picture; // images: resource path
};

struct TFormDesc
{
    std::string_view Name = "Form1";
    std::string_view Caption;
    int Left = 345;
    int Top = 118;
    int ClientWidth = 1037;
    int ClientHeight = 573;
    TColor Color = clWhite;
    TFontId Font = fnWindowDefault;
    std::string_view OnCreate = "FormCreate";
    std::string_view OnActivate = "FormActivate";
};

inline constexpr int kTaskPanelWidth = 832;
inline constexpr int kHelpBoxWidth = 516;

TFormDesc DescribeForm(const TExerciseSet &set);
// All controls of the window, parents before their children, back to front within each parent. Each direct
// child of the window comes with everything it holds in one unbroken run of rows.
std::vector<TControlDesc> DescribeControls(const TExerciseSet &set);

// The push buttons in the order Tab visits them.
inline constexpr std::array<std::string_view, 7> kTabOrder = {"BitBtn1", "BitBtn3", "BitBtn4", "BitBtn5",
                                                              "BitBtn6", "BitBtn7", "BitBtn2"};

inline constexpr std::string_view kHelpText = "     При выполнении работы следует нажать на фигуру с "
                                              "выражением задания и затем на фигуру с ответом. \r\n"
                                              "     При верном решении прямоугольники поменяются местами. ";

// A text of the description (UTF-8, as the core keeps every text) as the toolkit's string.
inline QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
