// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette.h"

// Desktops other than Windows have no system colours of these kinds: those of a current Windows desktop in
// its default settings, so that the window looks the same on every desktop and theme.
QColor SystemColorValue(TColor color)
{
    switch (color) {
    case clBtnFace:
        return {240, 240, 240};
    case clInactiveCaption:
        return {191, 205, 219};
    default:
        return {0, 0, 0};
    }
}
