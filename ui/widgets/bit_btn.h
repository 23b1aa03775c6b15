// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

// A plain push button with a centred caption. Space, Return and Enter press it when it has the focus; it
// shows a focus mark only when the focus came by the keyboard.
class TBitBtn : public QPushButton
{
    Q_OBJECT

public:
    explicit TBitBtn(QWidget *parent);

    // How far inside the button its focus mark runs: kFocusMarkInset in a window built at 1 : 1.
    static constexpr int kFocusMarkInset = 3;
    void SetFocusMarkInset(int inset) { m_focusMarkInset = inset; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_keyboardFocus = false;
    int m_focusMarkInset = kFocusMarkInset;
};
