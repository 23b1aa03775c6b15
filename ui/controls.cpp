// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"

#include "built_in_pixels.h"

#include <QElapsedTimer>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QResource>
#include <QtEndian>

QColor ColorValue(TColor color)
{
    switch (color) {
    case clBtnFace:
        return {240, 240, 240};
    case clInactiveCaption:
        return {191, 205, 219};
    case clRed:
        return {255, 0, 0};
    case clWhite:
        return {255, 255, 255};
    case clWindowText:
        return {0, 0, 0};
    case clMaroon:
        return {128, 0, 0};
    }
    return {0, 0, 0};
}

QColor WindowFrameColor()
{
    return {100, 100, 100};
}

QColor GroupFrameColor()
{
    return {220, 220, 220};
}

QColor ButtonColor(TButtonColor color)
{
    switch (color) {
    case bcFace:
        return {225, 225, 225};
    case bcBorder:
        return {173, 173, 173};
    case bcHotFace:
        return {229, 241, 251};
    case bcHotBorder:
        return {0, 120, 215};
    case bcPressedFace:
        return {204, 228, 247};
    case bcPressedBorder:
        return {0, 84, 153};
    }
    return {0, 0, 0};
}

QImage ReadPicture(const QString &path, qreal devicePixelRatio, QString *error)
{
    // Every screen above ratio 1 gets the sharp copy where there is one: the program carries no other.
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype suffix = dot > path.lastIndexOf(u'/') ? dot : path.size();
    const QString sharpPath = path.left(suffix) + QLatin1String("@2x") + path.mid(suffix);
    const bool sharp = devicePixelRatio > 1 && QResource(sharpPath).isValid();
    const QResource pixels(sharp ? sharpPath : path);
    // Its width and height, then its words.
    constexpr qint64 header = 2 * sizeof(quint32);
    QImage picture;
    if (pixels.size() >= header) {
        const auto width = qFromUnaligned<quint32>(pixels.data());
        const auto height = qFromUnaligned<quint32>(pixels.data() + sizeof(quint32));
        constexpr quint32 largest = 1 << 14;
        if (width <= largest && height <= largest)
            picture = BuiltInPixels(pixels, QSize(static_cast<int>(width), static_cast<int>(height)),
                                    QImage::Format_ARGB32_Premultiplied, header);
    }
    if (picture.isNull()) {
        if (error != nullptr)
            *error = pixels.isValid() ? QStringLiteral("not a picture's pixels")
                                      : QStringLiteral("not built into the program");
        return picture;
    }
    picture.setDevicePixelRatio(sharp ? 2 : 1);
    return picture;
}

namespace {

// A one-pixel frame along the edges of area, filled rather than stroked: the raster engine fills a rectangle
// many times faster than it strokes one.
void DrawFrame(QPainter &painter, const QRect &area, const QColor &color)
{
    painter.fillRect(area.left(), area.top(), area.width(), 1, color);
    painter.fillRect(area.left(), area.bottom(), area.width(), 1, color);
    painter.fillRect(area.left(), area.top(), 1, area.height(), color);
    painter.fillRect(area.right(), area.top(), 1, area.height(), color);
}

} // namespace

namespace {

qint64 ClickTime()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

// Orca's review click (KP_Divide in its desktop layout) clicks the mouse at the item and then compares the
// pointer's place before and after; when that check loses its race with the click (which has arrived all the
// same), Orca clicks again, which comes as a double-click, checks again and, losing again, runs the item's
// Press action as well: one key press of the pupil (leftClickReviewItem in Orca 43's scripts/default.py). In
// Orca's debug log here its second click followed the first 5 ms after it, and the Press comes a few calls
// later still. When at-spi's registry holds the second click back (it did, for 3.0 s), the pointer has moved
// by then and no Press follows, but that click, past the double-click interval, counts as one of its own: it
// cannot be told from the pupil's second click. A mouse click and a reader's press on the same control within
// a second of each other, in either order, are one act, each pairing once; a press alone, or a later one, is
// an act of its own.
constexpr qint64 kSameActMs = 1000;

// Takes the unpaired time of the other kind of input if it lies within one act of now.
bool PairedWith(qint64 &unpaired, qint64 now)
{
    const bool paired = unpaired >= 0 && now - unpaired <= kSameActMs;
    unpaired = -1;
    return paired;
}

} // namespace

bool TActPairing::MouseClick(qint64 now)
{
    if (PairedWith(m_unpairedReaderPress, now))
        return false;
    m_unpairedMouseClick = now;
    return true;
}

bool TActPairing::ReaderPress(qint64 now)
{
    if (PairedWith(m_unpairedMouseClick, now))
        return false;
    m_unpairedReaderPress = now;
    return true;
}

bool TClickable::ReportsClicks() const
{
    static const QMetaMethod clickedSignal = QMetaMethod::fromSignal(&TClickable::clicked);
    return isSignalConnected(clickedSignal);
}

void TClickable::click()
{
    Q_EMIT clicked();
}

void TClickable::mousePressEvent(QMouseEvent *event)
{
    if (!ReportsClicks()) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void TClickable::mouseReleaseEvent(QMouseEvent *event)
{
    if (!ReportsClicks()) {
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasPressed = std::exchange(m_pressed, false);
    if (!wasPressed || !ReleasedOverSelf(event->position().toPoint()))
        return;
    if (ActOwner()->m_acts.MouseClick(ClickTime()))
        Q_EMIT clicked();
}

void TClickable::PressByReader()
{
    if (ActOwner()->m_acts.ReaderPress(ClickTime()))
        click();
}

TClickable *TClickable::ActOwner()
{
    auto *box = qobject_cast<TClickable *>(parentWidget());
    return box != nullptr && box->ReportsClicks() ? box : this;
}

void TClickable::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!ReportsClicks()) {
        event->ignore();
        return;
    }
    m_pressed = false;
}

bool TClickable::ReleasedOverSelf(const QPoint &pos) const
{
    if (!rect().contains(pos))
        return false;
    // The control the pupil sees under the pointer must be this one: not a clickable control inside it (a
    // cell's label), nor one lying in front of it (the help box over the board).
    const QWidget *top = window();
    for (const QWidget *under = top->childAt(mapTo(top, pos)); under != nullptr && under != top;
         under = under->parentWidget()) {
        if (under == this)
            return true;
        if (const auto *clickable = qobject_cast<const TClickable *>(under);
            clickable && clickable->ReportsClicks())
            return false;
    }
    return false;
}

TGroupBox::TGroupBox(QWidget *parent) : TClickable(parent)
{
    // A box fills all of itself, so what lies behind it need not be painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGroupBox::SetCell(int task, TCellRole role, int tag)
{
    m_task = task;
    m_role = role;
    m_tag = tag;
}

void TGroupBox::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TGroupBox::SetColor(TColor color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void TGroupBox::resizeEvent(QResizeEvent *event)
{
    // A box that had no width shows what it holds from now on.
    if (!size().isEmpty())
        for (TLabel *label : findChildren<TLabel *>())
            label->MeasureIfSeen();
    TClickable::resizeEvent(event);
}

void TGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorValue(m_color));

    const int right = width() - 1;
    const int bottom = height() - 1;
    const QColor frame = GroupFrameColor();
    if (m_caption.isEmpty()) {
        DrawFrame(painter, rect(), frame);
        return;
    }

    // The caption stands on the top edge, a little in; the frame's top line runs through its middle and stops
    // behind it.
    const QFontMetrics metrics = fontMetrics();
    const int captionLeft = m_captionIndent;
    const int captionRight = captionLeft + metrics.horizontalAdvance(m_caption);
    const int frameTop = metrics.height() / 2;
    const int sideHeight = bottom - frameTop + 1;
    painter.fillRect(0, frameTop, 1, sideHeight, frame);
    painter.fillRect(0, bottom, width(), 1, frame);
    painter.fillRect(right, frameTop, 1, sideHeight, frame);
    painter.fillRect(0, frameTop, captionLeft, 1, frame);
    if (captionRight <= right)
        painter.fillRect(captionRight, frameTop, right - captionRight + 1, 1, frame);

    painter.setPen(ColorValue(clWindowText));
    painter.drawText(captionLeft, metrics.ascent(), m_caption);
}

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

const QStringList &TLabel::Lines() const
{
    // Measuring keeps the label where and as it would have been had it measured at once.
    if (m_measurePending)
        const_cast<TLabel *>(this)->Measure();
    return m_lines;
}

void TLabel::Measure()
{
    m_measurePending = false;
    const QFontMetrics metrics = fontMetrics();
    if (m_wordWrap) {
        m_lines = WrapText(m_caption, metrics, width());
        resize(width(), metrics.lineSpacing() * static_cast<int>(m_lines.size()));
    } else {
        m_lines = QStringList{m_caption};
        if (m_autoSize)
            resize(metrics.horizontalAdvance(m_caption), height());
    }
    update();
}

void TLabel::paintEvent(QPaintEvent *)
{
    // An emptied cell's label has nothing to draw.
    if (m_caption.isEmpty())
        return;
    // Only drawn on its own (QWidget::render) can a label be painted that cannot be seen.
    if (m_measurePending)
        Measure();
    QPainter painter(this);
    painter.setPen(m_textColor);
    const QFontMetrics metrics = fontMetrics();
    int baseline = metrics.ascent();
    for (const QString &line : std::as_const(m_lines)) {
        const int left = m_centered ? (width() - metrics.horizontalAdvance(line)) / 2 : 0;
        painter.drawText(left, baseline, line);
        baseline += metrics.lineSpacing();
    }
}

TPanel::TPanel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorValue(clWhite));
    DrawFrame(painter, rect(), WindowFrameColor());
    painter.setPen(ColorValue(clWindowText));
    painter.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignCenter, m_caption);
}

TBitBtn::TBitBtn(QWidget *parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
    // Tab reaches a button; a press takes the focus in mousePressEvent, for the left button only.
    setFocusPolicy(Qt::TabFocus);
    setAutoDefault(false);
}

void TBitBtn::mousePressEvent(QMouseEvent *event)
{
    // Only the left button clicks a button, so only it moves the focus there; the toolkit's click focus would
    // follow the right and middle buttons too.
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    QPushButton::mousePressEvent(event);
}

void TBitBtn::paintEvent(QPaintEvent *)
{
    QColor face = ButtonColor(bcFace);
    QColor border = ButtonColor(bcBorder);
    if (isDown()) {
        face = ButtonColor(bcPressedFace);
        border = ButtonColor(bcPressedBorder);
    } else if (underMouse()) {
        face = ButtonColor(bcHotFace);
        border = ButtonColor(bcHotBorder);
    } else if (hasFocus()) {
        border = ButtonColor(bcHotBorder);
    }

    QPainter painter(this);
    painter.fillRect(rect(), face);
    DrawFrame(painter, rect(), border);
    painter.setPen(ColorValue(clWindowText));
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus() && m_keyboardFocus) {
        QPen dotted(ColorValue(clWindowText), 1, Qt::DotLine);
        painter.setPen(dotted);
        const int inset = m_focusMarkInset;
        painter.drawRect(inset, inset, width() - 2 * inset - 1, height() - 2 * inset - 1);
    }
}

void TBitBtn::keyPressEvent(QKeyEvent *event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers == Qt::NoModifier) {
            click();
            return;
        }
        break;
    case Qt::Key_Space:
    case Qt::Key_Select:
        QPushButton::keyPressEvent(event);
        return;
    default:
        break;
    }
    // No other key does anything here: not even arrows move the focus.
    event->ignore();
}

void TBitBtn::focusInEvent(QFocusEvent *event)
{
    // The focus that comes back with the window brings the mark back as it was when the window was left.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QPushButton::focusInEvent(event);
}

void TBitBtn::focusOutEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_keyboardFocus = false;
    QPushButton::focusOutEvent(event);
}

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
