// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette.h"

#include <windows.h>

// The system's own, as Windows' own controls take them: a colour scheme or a high contrast theme of the
// pupil's desktop is the window's too. The toolkit's palette has no role for an
// inactive title bar, and its button and text roles are what the style makes of these colours.
QColor SystemColorValue(TColor color)
{
    int index = COLOR_WINDOWTEXT;
    switch (color) {
    case clBtnFace:
        index = COLOR_BTNFACE;
        break;
    case clInactiveCaption:
        index = COLOR_INACTIVECAPTION;
        break;
    default:
        break;
    }
    const COLORREF value = GetSysColor(index);
    return {GetRValue(value), GetGValue(value), GetBValue(value)};
}
