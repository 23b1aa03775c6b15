// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A box or a label reports a click through clicked(), as a button does; one that no handler listens to lets
// the mouse fall through to what lies behind it.

#include <QWidget>

// Whether a mouse click on a control and a screen reader's press of it are one act of the pupil
// (clickable.cpp says when). Each is told when it comes, in milliseconds of one steady clock, and answers
// whether it is an act of its own.
class TActPairing
{
public:
    bool MouseClick(qint64 now);
    bool ReaderPress(qint64 now);

private:
    // The time of a mouse click, and of a reader's press, not yet paired with the other; -1 for none.
    qint64 m_unpairedMouseClick = -1;
    qint64 m_unpairedReaderPress = -1;
};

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
    // A press of the control's action by a screen reader: does what a click does, unless it is part of the
    // same act of the pupil as a mouse click on the control (clickable.cpp says when).
    void PressByReader();

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The second press of a double-click is no click of its own.
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool ReleasedOverSelf(const QPoint &pos) const;
    // The control whose act a click here is: the box a label lies in, when that box reports clicks too.
    TClickable *ActOwner();

    bool m_pressed = false;
    TActPairing m_acts;
};
