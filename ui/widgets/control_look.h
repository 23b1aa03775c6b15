// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the frames of boxes and the push buttons look: on Windows drawn by the toolkit's style, the desktop's
// visual style (control_look_win.cpp); elsewhere, where no such style exists, in the fixed colours of
// Windows 10's default look (control_look_fixed.cpp). The fills are the boxes' own and not drawn here.

class QPainter;
class QPushButton;
class QString;
class QWidget;

// A box's frame along its outer edge; with a caption, the caption captionIndent in from the left edge on the
// top edge, and the frame's top line through the middle of the caption's line, stopping behind it.
void DrawBoxFrame(QPainter &painter, const QWidget &box, const QString &caption, int captionIndent);

// The state a push button is drawn in: pressed, under the mouse, having the focus, showing the focus mark
// (focus that came by the keyboard) focusMarkInset in from its edges.
struct TButtonLook
{
    bool pressed = false;
    bool hot = false;
    bool focused = false;
    bool focusMark = false;
    int focusMarkInset = 0;
};
// The whole button: face, border and caption.
void DrawPushButton(QPainter &painter, const QPushButton &button, const TButtonLook &look);
