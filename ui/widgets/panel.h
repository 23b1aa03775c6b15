// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

// A counter: white, a flat one-pixel border, the text centred.
class TPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TPanel(QWidget *parent);

    void SetCaption(const QString &caption);
    QString Caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
};
