// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where a window stands and how large it is built on a screen: the factor by which its design is built
// smaller on a screen too small for it, and the place nearest to its own that lies inside the screen.

#include <functional>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

class QScreen;
class QWidget;

// The place nearest to wanted at which a frame of outerSize lies inside available (its top-left corner where
// the frame is larger).
QPoint NearestPlaceInside(QPoint wanted, QSize outerSize, const QRect &available);

// The window managers' frames are not known before a window is shown: the largest of those the program is
// tested under (metacity's, 5 px at the sides and the bottom and a title bar of 42 px), in device pixels.
inline constexpr QSize kLargestFrame(10, 47);

// The largest factor, at most 1, by which a client area of clientSize, scaled and framed by frame, fits into
// available; exactly 1 where it fits as it is. Never below kSmallestFitFactor, under which nothing of the
// window could be read anyway.
inline constexpr qreal kSmallestFitFactor = 0.25;
qreal FitFactor(QSize clientSize, QSize frame, const QRect &available);
// The factor for a window of clientSize on screen's free area, framed by kLargestFrame.
qreal FitFactorOn(const QScreen &screen, QSize clientSize);
// The same on the primary screen: for a main window about to be built, once the application object exists.
// 1 where there is no screen.
qreal FitFactorOnScreen(QSize clientSize);
// The place nearest to framePlace at which a window of clientSize, framed by kLargestFrame, lies inside
// screen's free area.
QPoint PlaceInside(const QScreen &screen, QPoint framePlace, QSize clientSize);
// Moves a window of fixed size whose frame stands outside its screen's free area to the place inside it
// nearest to where it stands, which is its place from then on (PlacedByProgram): whether it had to.
bool MoveInsideScreen(QWidget *window);

// Keeps a window, once shown, built for the free area of its screen while that changes (the screen's size,
// its work area, the window moved to another screen): buildAt is called with the factor that fits, whenever
// it is another than the one the window was last built at (builtFactor to begin with), and the window's frame
// is then put inside that area, where it stands if it still fits there, otherwise as near to that as it fits;
// a window maximised, in full screen or minimised then, once it stands framed again. Several changes that
// come together are answered once. A screen that does not change costs nothing. Does
// nothing for a window not yet made on the display.
void FollowScreen(QWidget *window, QSize designedClientSize, qreal builtFactor,
                  std::function<void(qreal factor)> buildAt);
