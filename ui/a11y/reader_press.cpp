// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader_press.h"

#include "clickable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QVariant>

namespace {

// Orca's review click (KP_Divide in its desktop layout) clicks the mouse at the item and then compares the
// pointer's place before and after; when that check loses its race with the click (which has arrived all the
// same), Orca clicks again, which comes as a double-click, checks again and, losing again, runs the item's
// Press action as well: one key press of the pupil (leftClickReviewItem in Orca 43's scripts/default.py). In
// Orca's debug log here its second click followed the first 5 ms after it, and the Press comes a few calls
// later still. When at-spi's registry holds the second click back (it did, for 3.0 s), the pointer has moved
// by then and no Press follows, but that click, past the double-click interval, counts as one of its own: it
// cannot be told from the pupil's second click. The mouse and the action reach the program by different
// ways (the X server, the accessibility bus), so either may come first. A mouse click and a reader's press on
// the same control within a second of each other, in either order, are one act, each pairing once; a press
// alone, or a later one, is an act of its own.
constexpr qint64 kSameActMs = 1000;

// Where a control keeps its pairing: properties, so that it goes with the control.
constexpr char kUnpairedMouseClick[] = "kvarnUnpairedMouseClick";
constexpr char kUnpairedReaderPress[] = "kvarnUnpairedReaderPress";

qint64 ActTime()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

// Takes the unpaired time of the other kind of input if it lies within one act of now.
bool PairedWith(qint64 &unpaired, qint64 now)
{
    const bool paired = unpaired >= 0 && now - unpaired <= kSameActMs;
    unpaired = -1;
    return paired;
}

TActPairing PairingOf(const QObject *owner)
{
    const QVariant click = owner->property(kUnpairedMouseClick);
    const QVariant press = owner->property(kUnpairedReaderPress);
    return {click.isValid() ? click.toLongLong() : -1, press.isValid() ? press.toLongLong() : -1};
}

void Keep(QObject *owner, const TActPairing &pairing)
{
    owner->setProperty(kUnpairedMouseClick, pairing.UnpairedMouseClick);
    owner->setProperty(kUnpairedReaderPress, pairing.UnpairedReaderPress);
}

// Sees a release of the left button that makes a click, before the control does, and holds it back when a
// reader's press made it already.
class TMouseClickPairing : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto *control = qobject_cast<TClickable *>(watched);
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        // The release that the control takes for a click (one that reports none lets it go to its parent).
        if (control == nullptr || mouse->button() != Qt::LeftButton || !control->ReportsClicks() ||
            !control->IsDown() || !control->ReleasedOverSelf(mouse->position().toPoint()))
            return false;
        TClickable *owner = control->ActOwner();
        TActPairing pairing = PairingOf(owner);
        const bool own = pairing.MouseClick(ActTime());
        Keep(owner, pairing);
        return !own;
    }
};

} // namespace

bool TActPairing::MouseClick(qint64 now)
{
    if (PairedWith(UnpairedReaderPress, now))
        return false;
    UnpairedMouseClick = now;
    return true;
}

bool TActPairing::ReaderPress(qint64 now)
{
    if (PairedWith(UnpairedMouseClick, now))
        return false;
    UnpairedReaderPress = now;
    return true;
}

void PairMouseClicksWithReaderPresses()
{
    static QPointer<TMouseClickPairing> installed;
    if (installed != nullptr || QCoreApplication::instance() == nullptr)
        return;
    installed = new TMouseClickPairing(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

void PressByReader(TClickable *control)
{
    TClickable *owner = control->ActOwner();
    TActPairing pairing = PairingOf(owner);
    const bool own = pairing.ReaderPress(ActTime());
    Keep(owner, pairing);
    if (own)
        control->click();
}
