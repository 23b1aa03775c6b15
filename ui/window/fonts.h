// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The fonts of the window, by the design's font ids. Each face is resolved once into a family the toolkit's
// font database holds itself: the design's family where it is installed, otherwise the first metric twin of
// the design's face the database holds, or the twin the program carries. The toolkit then never has to search
// for a family it does not know. The window's own face (MS Sans Serif), in which no text shows, is passed on
// as designed.

#include "form_description.h"

#include <QFont>

class QScreen;

// The font of that id, made on first use and kept for the run. With a scale below 1 (a window built smaller
// than designed), its character height times the scale, as a fractional point size at the screen's font
// resolution of screen (the window's; the primary screen's where none is given), so that the text is drawn at
// the resolution the window is built at and in the same pixels whatever that font resolution is.
const QFont &FontOf(TFontId id, qreal scale = 1, const QScreen *screen = nullptr);
