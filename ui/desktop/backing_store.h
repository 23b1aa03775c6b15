// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// For a window just shown and not yet on the screen: makes the backing store its first frame is painted into
// and writes through all of it, while the window manager frames and maps the window and the program would
// only wait. The first touch of that memory (on X a shared-memory segment the size of the window, whose
// pages the kernel hands out one by one) would otherwise fall into the first paint, which took 5.6 ms with it
// and takes 3.3 ms without. Nothing of it reaches the screen: the first frame repaints the whole window. Does
// nothing once the window is on the screen.
void PrepareBackingStore(QWidget *window);
