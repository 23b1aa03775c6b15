// SPDX-License-Identifier: GPL-3.0-or-later
#include "label.h"

#include "palette.h"

#include <QEvent>
#include <QPainter>

TLabel::TLabel(QWidget *parent) : TClickable(parent), m_textColor(ColorValue(clWindowText)) {}

void TLabel::Configure(bool autoSize, bool centered, bool wordWrap)
{
    m_autoSize = autoSize;
    m_centered = centered;
    m_wordWrap = wordWrap;
    Relayout();
}

void TLabel::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    Relayout();
}

void TLabel::SetTextColor(TColor color)
{
    m_textColor = ColorValue(color);
    update();
}

void TLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        Relayout();
    TClickable::changeEvent(event);
}

namespace {

// Breaks text between words so that no line is wider than width; a word wider than the line stands alone.
// Line breaks in the text start new paragraphs, whose leading spaces are kept as their indent.
QStringList WrapText(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    const QStringList paragraphs = text.split(QStringLiteral("\r\n"));
    for (const QString &paragraph : paragraphs) {
        QString line;
        int pos = 0;
        while (pos < paragraph.size()) {
            // The next word with the spaces before it.
            int end = pos;
            while (end < paragraph.size() && paragraph[end] == QLatin1Char(' '))
                ++end;
            while (end < paragraph.size() && paragraph[end] != QLatin1Char(' '))
                ++end;
            const QString candidate = line + paragraph.mid(pos, end - pos);
            if (!line.trimmed().isEmpty() && metrics.horizontalAdvance(candidate) > width) {
                lines.append(line);
                line = paragraph.mid(pos, end - pos).trimmed();
            } else {
                line = candidate;
            }
            pos = end;
        }
        lines.append(line);
    }
    return lines;
}

} // namespace

// By the sizes alone, shown or not: a label is laid out while its window is still being built, before the
// toolkit knows what is visible.
bool TLabel::InsideEmptyBox() const
{
    for (const QWidget *box = parentWidget(); box != nullptr && !box->isWindow(); box = box->parentWidget())
        if (box->size().isEmpty())
            return true;
    return false;
}

void TLabel::Relayout()
{
    m_measurePending = InsideEmptyBox();
    if (!m_measurePending)
        Measure();
}

void TLabel::MeasureIfSeen()
{
    if (m_measurePending && !InsideEmptyBox())
        Measure();
}

QStringList TLabel::LinesAt(const QFontMetrics &metrics) const
{
    return m_wordWrap ? WrapText(m_caption, metrics, width()) : QStringList{m_caption};
}

void TLabel::Measure()
{
    m_measurePending = false;
    const QFontMetrics metrics = fontMetrics();
    m_lines = LinesAt(metrics);
    if (m_wordWrap)
        resize(width(), metrics.lineSpacing() * static_cast<int>(m_lines.size()));
    else if (m_autoSize)
        resize(metrics.horizontalAdvance(m_caption), height());
    update();
}

void TLabel::paintEvent(QPaintEvent *)
{
    // An emptied cell's label has nothing to draw.
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(m_textColor);
    const QFontMetrics metrics = fontMetrics();
    // Only drawn on its own (QWidget::render) can a label be painted that cannot be seen, and not yet
    // measured: it is drawn in the place and size it has, as a paint must not move or resize what it paints.
    const QStringList lines = m_measurePending ? LinesAt(metrics) : m_lines;
    int baseline = metrics.ascent();
    for (const QString &line : lines) {
        const int left = m_centered ? (width() - metrics.horizontalAdvance(line)) / 2 : 0;
        painter.drawText(left, baseline, line);
        baseline += metrics.lineSpacing();
    }
}
