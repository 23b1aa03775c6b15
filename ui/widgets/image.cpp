// SPDX-License-Identifier: GPL-3.0-or-later
#include "image.h"

#include <QPainter>

TImage::TImage(QWidget *parent) : QWidget(parent) {}

void TImage::SetPicture(const QImage &picture, TPictureSource sharper)
{
    m_picture = picture;
    m_sharper = std::move(sharper);
    m_sharp = QImage();
    m_sharpRatio = 0;
    resize(m_picture.deviceIndependentSize().toSize());
    update();
}

const QImage &TImage::PictureFor(qreal devicePixelRatio)
{
    if (devicePixelRatio <= m_picture.devicePixelRatio() || !m_sharper)
        return m_picture;
    // Asked again only when the window moves to a screen of another density.
    if (devicePixelRatio != m_sharpRatio) {
        m_sharp = m_sharper(devicePixelRatio);
        m_sharpRatio = devicePixelRatio;
    }
    return m_sharp.isNull() ? m_picture : m_sharp;
}

void TImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QImage &shown = PictureFor(painter.device()->devicePixelRatioF());
    // At ratios between whole numbers the picture's pixels do not fall one to one on the screen's: blend them
    // rather than drop some. Where they do fall one to one, Qt copies them unchanged.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Into the control's own rectangle, which is smaller than the picture in a window built smaller.
    painter.drawImage(QRectF(rect()), shown);
}
