// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QtGlobal>

// Where the design's places and lengths land in the window as built: the design times a factor, which is 1
// but on a screen too small for the window (FitFactor). Qt 6.4 cannot do this itself: at any QT_SCALE_FACTOR
// or QT_SCREEN_SCALE_FACTORS below 1 (0.5, 0.76 and 0.965 were tried) large parts of every widget stay
// unpainted, as Qt supports no factor below 1, and QT_WIDGETS_HIGHDPI_DOWNSCALE paints the window but does
// not make it smaller.
class TDesignScale
{
public:
    explicit TDesignScale(qreal factor = 1) : m_factor(factor) {}

    qreal Factor() const { return m_factor; }
    // An edge at a designed distance from its parent's. Edges are rounded rather than sizes, so that
    // controls that touch as designed still touch and gaps stay gaps.
    int Edge(int designed) const { return m_factor == 1 ? designed : qRound(designed * m_factor); }
    // The length between the designed edges start and start + length.
    int Span(int start, int length) const { return Edge(start + length) - Edge(start); }
    QRect Rect(int left, int top, int width, int height) const
    {
        return {Edge(left), Edge(top), Span(left, width), Span(top, height)};
    }

private:
    qreal m_factor;
};
