// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QImage>
#include <QWidget>

// A picture drawn with its transparency into the control's rectangle; with AutoSize the control takes the
// picture's size in logical pixels. On a screen of higher density it asks its source, once, for a sharper
// copy and draws that into the same logical rectangle, so an ordinary screen never pays for decoding the
// larger picture.
class TImage : public QWidget
{
    Q_OBJECT

public:
    // The picture for a device pixel ratio, carrying its own ratio; null when there is none.
    using TPictureSource = std::function<QImage(qreal devicePixelRatio)>;

    explicit TImage(QWidget *parent);

    void SetPicture(const QImage &picture, TPictureSource sharper = {});

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QImage &PictureFor(qreal devicePixelRatio);

    QImage m_picture;
    TPictureSource m_sharper;
    QImage m_sharp;
    qreal m_sharpRatio = 0; // the ratio m_sharp was asked for; 0 while it never was
};
