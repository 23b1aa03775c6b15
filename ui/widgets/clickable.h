// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A box or a label reports a click through clicked(), as a button does; one that no handler listens to lets
// the mouse fall through to what lies behind it.

#include <QWidget>

// A press and a release of the left button on the same control, with no double-click in between. Shared by
// the controls that report clicks themselves (boxes and labels); push buttons keep the toolkit's own
// behaviour.
class TClickable : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Whether a handler listens to clicked().
    bool ReportsClicks() const;
    // Does what a click does, as QAbstractButton::click().
    void click();
    // Whether the left button went down on the control and has not come up, as QAbstractButton::isDown();
    // a double-click's second press does not count.
    bool IsDown() const { return m_pressed; }
    // Whether a release at pos (in the control's coordinates) is over this control as the pupil sees it.
    bool ReleasedOverSelf(const QPoint &pos) const;
    // The control whose act a click here is: the box a label lies in, when that box reports clicks too.
    TClickable *ActOwner();

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The second press of a double-click is no click of its own.
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
