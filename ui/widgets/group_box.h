// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clickable.h"
#include "match.h"

#include <QString>

class TGroupBox : public TClickable
{
    Q_OBJECT

public:
    explicit TGroupBox(QWidget *parent);

    // The cell of a board this box is, set once when the window is built: its task (0 for a box that is no
    // cell), its role and its pair's Tag (0 for blank cells).
    void SetCell(int task, TCellRole role, int tag);
    int Task() const { return m_task; }
    TCellRole Role() const { return m_role; }
    int Tag() const { return m_tag; }
    bool IsCell() const { return m_task != 0; }

    void SetCaption(const QString &caption);
    QString Caption() const { return m_caption; }
    // How far in from the left edge the caption stands: kCaptionIndent in a window built at 1 : 1.
    static constexpr int kCaptionIndent = 8;
    void SetCaptionIndent(int indent) { m_captionIndent = indent; }
    // Every box paints its whole rectangle; one without a colour of its own is given its parent's.
    void SetColor(TColor color);
    TColor Color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_caption;
    int m_captionIndent = kCaptionIndent;
    TColor m_color = clWhite;
    int m_task = 0;
    TCellRole m_role = rlBlank;
    int m_tag = 0;
};
