// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixed_frame.h"

#include "screen_fit.h"
#include "window_manager.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

// An event of a kind of its own, registered with the toolkit on first use.
template <typename TDerived> class TOwnEvent : public QEvent
{
public:
    TOwnEvent() : QEvent(Kind()) {}
    static QEvent::Type Kind()
    {
        static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
        return kind;
    }
};

// The program's own move of a window, told to the window, where its keeper sees it.
class TPlacedEvent : public TOwnEvent<TPlacedEvent>
{
public:
    explicit TPlacedEvent(const TFramedPlace &place) : Place(place) {}
    TFramedPlace Place;
};

// The screen changed while the window was maximised or in full screen, told to the window.
class TScreenChangedEvent : public TOwnEvent<TScreenChangedEvent>
{};

// Sees every resize of a window of fixed size and asks for that size back when TFixedSizeKeeper says so.
class TFixedSizeFilter : public QObject
{
public:
    explicit TFixedSizeFilter(QWidget *window)
        : QObject(window), m_window(window), m_keeper(window->minimumSize()), m_placeKeeper(window->pos())
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == TPlacedEvent::Kind()) {
            const TFramedPlace &place = static_cast<const TPlacedEvent *>(event)->Place;
            m_placeKeeper.Placed(place.Frame, place.Client);
            return true;
        }
        if (event->type() == TScreenChangedEvent::Kind()) {
            m_fitWhenCalm = true;
            return true;
        }
        // The window's own size is its fixed size now, which changes when it is built for another screen.
        const QSize ownSize = m_window->minimumSize();
        if (ownSize != m_keeper.FixedSize())
            m_keeper.FixedSizeChanged(ownSize);
        const bool hasOwnSize = m_window->size() == ownSize;
        // Only a move tells where the window stands: the toolkit reports a resize with the place it last
        // knew, which awesome changes right after.
        if (event->type() == QEvent::Move) {
            if (m_placeKeeper.Seen(m_window->pos(), m_window->geometry().topLeft(), hasOwnSize)) {
                AskNormalState(m_window);
                AskForPlace(m_window, PlaceToAsk());
            }
            SettleLater();
        }
        // A window manager that maximises a window ignores its requests for another size until it has the
        // window's own state back, which brings the window's own size with it. Leaving the state, awesome
        // keeps the window at the screen's corner and no longer in front, and xfwm4, icewm, jwm and fluxbox
        // leave it elsewhere than it was, often with its title bar above the screen: its place and its
        // stays-on-top are asked back right after the state, which the window manager takes in that order.
        if (event->type() == QEvent::WindowStateChange && (m_window->windowState() & kEnlargedStates)) {
            if (m_placeKeeper.StateTaken(m_window->pos(), m_window->geometry().topLeft(), hasOwnSize)) {
                FitPlaceToScreen();
                m_window->setWindowState(m_window->windowState() & ~kEnlargedStates);
                AskInFrontAgain();
                AskForPlace(m_window, PlaceToAsk());
            }
        } else if (event->type() == QEvent::Resize) {
            if (!hasOwnSize)
                m_placeKeeper.SizeTaken();
            if (m_keeper.AskBack(m_window->size()))
                m_window->resize(ownSize);
        }
        if (m_placeKeeper.Disturbed() && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                          event->type() == QEvent::WindowStateChange))
            m_calm.start(kCalmMs, this);
        return false;
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != m_calm.timerId()) {
            QObject::timerEvent(event);
            return;
        }
        m_calm.stop();
        if ((m_window->windowState() & kPlacelessStates) || HasPlacelessState(m_window))
            return;
        const bool ownSize = m_window->size() == m_window->minimumSize();
        // Where the window manager has put the window back by itself (awesome, taking away the maximise it
        // kept), it may stand outside a screen that changed meanwhile. Only then: just back, the toolkit may
        // still reckon the frame with the full screen's margins, at the client area's place, and a window
        // that fits by its own frame would be moved for want of room for the largest one.
        if (std::exchange(m_fitWhenCalm, false) && ownSize && MoveInsideScreen(m_window))
            return;
        m_placeKeeper.Calm(m_window->pos(), m_window->geometry().topLeft(), ownSize);
    }

private:
    // A window manager that maximises a window it cannot resize (fluxbox) moves it first and gives it the
    // state right after: the place is taken as the window's own once the events of the moment have all
    // been handled, and only if the window is then still in no state, by the window system's word too,
    // which has the state before the toolkit has handled the move.
    void SettleLater()
    {
        if (m_settling)
            return;
        m_settling = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_settling = false;
                const QPoint framePlace = m_window->pos();
                const QPoint clientPlace = m_window->geometry().topLeft();
                // Framed: the toolkit knows the frame's margins only then.
                if (m_window->size() == m_window->minimumSize() &&
                    !(m_window->windowState() & kPlacelessStates) && clientPlace != framePlace &&
                    !HasPlacelessState(m_window))
                    m_placeKeeper.Settled(framePlace, clientPlace);
            },
            Qt::QueuedConnection);
    }

    // The screen may have changed while the window was away: the place it returns to lies inside the
    // screen's free area, as near to where it stood as fits.
    void FitPlaceToScreen()
    {
        const QScreen *screen = m_window->screen();
        if (screen == nullptr)
            return;
        const TFramedPlace place = PlaceToAsk();
        const QPoint frame = PlaceInside(*screen, place.Frame, m_window->minimumSize());
        if (frame != place.Frame)
            m_placeKeeper.Placed(frame, place.Client + (frame - place.Frame));
    }

    // The place to return to; where the client area's place there was never seen, the frame's margins as
    // the toolkit knows them tell it.
    TFramedPlace PlaceToAsk() const
    {
        const QPoint frame = m_placeKeeper.FramePlace();
        return {frame, m_placeKeeper.ClientPlace().value_or(
                           frame + (m_window->geometry().topLeft() - m_window->pos()))};
    }

    // The toolkit asks the window manager for the window's stays-on-top whenever the window's flags change:
    // taken away and given again, it is asked for once more.
    void AskInFrontAgain()
    {
        QWindow *handle = m_window->windowHandle();
        if (handle == nullptr || !(handle->flags() & Qt::WindowStaysOnTopHint))
            return;
        handle->setFlags(handle->flags() & ~Qt::WindowStaysOnTopHint);
        handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
    }

    QWidget *m_window;
    TFixedSizeKeeper m_keeper;
    TPlaceKeeper m_placeKeeper;
    QBasicTimer m_calm;
    bool m_fitWhenCalm = false;
    bool m_settling = false;
};

} // namespace

bool TPlaceKeeper::StateTaken(QPoint framePlace, QPoint clientPlace, bool ownSize)
{
    if (m_returning && !Back(framePlace, clientPlace, ownSize))
        return false;
    m_returning = true;
    m_disturbed = true;
    m_askedAgain = false;
    return true;
}

bool TPlaceKeeper::Seen(QPoint framePlace, QPoint clientPlace, bool ownSize)
{
    if (!m_clientPlace && framePlace == m_framePlace && clientPlace != framePlace)
        m_clientPlace = clientPlace;
    if (!m_returning || !ownSize)
        return false;
    if (Back(framePlace, clientPlace, ownSize)) {
        m_returning = false;
        return false;
    }
    if (m_askedAgain)
        return false;
    m_askedAgain = true;
    return true;
}

void TPlaceKeeper::Placed(QPoint framePlace, QPoint clientPlace)
{
    m_framePlace = framePlace;
    m_clientPlace = clientPlace;
}

void TPlaceKeeper::SizeTaken()
{
    m_disturbed = true;
}

void TPlaceKeeper::Calm(QPoint framePlace, QPoint clientPlace, bool ownSize)
{
    if (!Back(framePlace, clientPlace, ownSize))
        return;
    m_returning = false;
    m_disturbed = false;
}

void TPlaceKeeper::Settled(QPoint framePlace, QPoint clientPlace)
{
    // On its way back the toolkit's margins may still be those of the full screen. Nor is the toolkit's
    // word taken before it has seen the window framed at its first place: icewm and fluxbox map it where
    // the toolkit reckons the frame a few pixels from where it is.
    if (m_returning || m_disturbed || !m_clientPlace)
        return;
    m_framePlace = framePlace;
    m_clientPlace = clientPlace;
}

bool TFixedSizeKeeper::AskBack(QSize size)
{
    if (size == m_fixedSize) {
        m_asked = false;
        return false;
    }
    if (m_asked)
        return false;
    m_asked = true;
    return true;
}

void TFixedSizeKeeper::FixedSizeChanged(QSize fixedSize)
{
    m_fixedSize = fixedSize;
    m_asked = false;
}

void KeepFixedSize(QWidget *window)
{
    window->installEventFilter(new TFixedSizeFilter(window));
}

void PlacedByProgram(QWidget *window, QPoint framePlace, QPoint clientPlace)
{
    TPlacedEvent placed({framePlace, clientPlace});
    QCoreApplication::sendEvent(window, &placed);
}

void ScreenChangedWhileEnlarged(QWidget *window)
{
    TScreenChangedEvent changed;
    QCoreApplication::sendEvent(window, &changed);
}
