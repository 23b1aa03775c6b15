// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clickable.h"
#include "match.h"

#include <QColor>
#include <QString>
#include <QStringList>

class TLabel : public TClickable
{
    Q_OBJECT

public:
    explicit TLabel(QWidget *parent);

    // AutoSize: the width follows the text (the left edge stays); otherwise the text is laid out in the
    // label's fixed width, centred or left-aligned, and with WordWrap the height follows the wrapped text.
    // A label that cannot be seen, inside a box of no width, keeps its place and size until it first can:
    // only then is its text measured, so that a face only hidden labels use is never loaded while they stay
    // hidden (the help boxes' titles).
    void Configure(bool autoSize, bool centered, bool wordWrap);
    void SetCaption(const QString &caption);
    QString Caption() const { return m_caption; }
    void SetTextColor(TColor color);
    bool WordWrap() const { return m_wordWrap; }
    // Measures the text if that waits for the label to be seen and now it can be: a box it lies in has grown.
    void MeasureIfSeen();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Relayout();
    void Measure();
    // The lines the text is broken into at the label's width.
    QStringList LinesAt(const QFontMetrics &metrics) const;
    bool InsideEmptyBox() const;

    QString m_caption;
    QStringList m_lines;
    bool m_measurePending = false;
    QColor m_textColor;
    bool m_autoSize = false;
    bool m_centered = false;
    bool m_wordWrap = false;
};
