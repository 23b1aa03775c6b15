// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen_fit.h"

#include <algorithm>
#include <QGuiApplication>
#include <QScreen>

QPoint NearestPlaceInside(QPoint wanted, QSize outerSize, const QRect &available)
{
    const auto nearest = [](int wantedAt, int length, int first, int room) {
        return std::max(first, std::min(wantedAt, first + room - length));
    };
    return {nearest(wanted.x(), outerSize.width(), available.left(), available.width()),
            nearest(wanted.y(), outerSize.height(), available.top(), available.height())};
}

qreal FitFactor(QSize clientSize, QSize frame, const QRect &available)
{
    const qreal across = qreal(available.width() - frame.width()) / clientSize.width();
    const qreal down = qreal(available.height() - frame.height()) / clientSize.height();
    return std::clamp(std::min(across, down), kSmallestFitFactor, qreal(1));
}

qreal FitFactorOnScreen(QSize clientSize)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? FitFactor(clientSize, LargestFrameOn(*screen), screen->availableGeometry())
                             : 1;
}

QSize LargestFrameOn(const QScreen &screen)
{
    return (QSizeF(kLargestFrame) / screen.devicePixelRatio()).toSize();
}
