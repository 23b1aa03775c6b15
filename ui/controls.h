// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The kinds of control the window is described in: framed box, label, counter box, push button and picture.
// They paint themselves with fixed colours and fonts instead of asking the desktop's style, so the window
// looks the same on every desktop and theme. A box or a label reports a click through clicked(), as a button
// does; one that no handler listens to lets the mouse fall through to what lies behind it.

#include "match.h"

#include <functional>
#include <QImage>
#include <QPushButton>
#include <QWidget>

// Screen values of the named colours, as a current default Windows desktop shows them.
QColor ColorValue(TColor color);
QColor WindowFrameColor();
QColor GroupFrameColor();

// A push button's face and border: at rest, under the mouse (its border also marks the focus), pressed.
enum TButtonColor
{
    bcFace,
    bcBorder,
    bcHotFace,
    bcHotBorder,
    bcPressedFace,
    bcPressedBorder,
};
QColor ButtonColor(TButtonColor color);

// A picture built into the program as its pixels, e.g. ":/pictures/owl.argb" (ui/CMakeLists.txt makes them
// from the picture files): for a device pixel ratio above 1 the copy "name@Nx.ext" that the toolkit's own
// rule picks, carrying N as its ratio. Null when the program lacks it, with the reason in error.
QImage ReadPicture(const QString &path, qreal devicePixelRatio = 1, QString *error = nullptr);

// Whether a mouse click on a control and a screen reader's press of it are one act of the pupil (controls.cpp
// says when). Each is told when it comes, in milliseconds of one steady clock, and answers whether it is an
// act of its own.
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
    // same act of the pupil as a mouse click on the control (controls.cpp says when).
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
    // Where the cell stands in the exercise, as the exercise reports it; what a screen reader is told.
    void SetStatus(TCellStatus status) { m_status = status; }
    TCellStatus Status() const { return m_status; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_caption;
    int m_captionIndent = kCaptionIndent;
    TColor m_color = clWhite;
    TCellStatus m_status = csOpen;
    int m_task = 0;
    TCellRole m_role = rlBlank;
    int m_tag = 0;
};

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
    bool AutoSize() const { return m_autoSize; }
    bool Centered() const { return m_centered; }
    bool WordWrap() const { return m_wordWrap; }
    // The lines the text is broken into; asking measures the text of a label that cannot be seen yet.
    const QStringList &Lines() const;
    // Measures the text if that waits for the label to be seen and now it can be: a box it lies in has grown.
    void MeasureIfSeen();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Relayout();
    void Measure();
    bool InsideEmptyBox() const;

    QString m_caption;
    QStringList m_lines;
    bool m_measurePending = false;
    QColor m_textColor;
    bool m_autoSize = false;
    bool m_centered = false;
    bool m_wordWrap = false;
};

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
    const QImage &Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QImage &PictureFor(qreal devicePixelRatio);

    QImage m_picture;
    TPictureSource m_sharper;
    QImage m_sharp;
    qreal m_sharpRatio = 0; // the ratio m_sharp was asked for; 0 while it never was
};
