// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen_fit.h"

#include "fixed_frame.h"
#include "window_manager.h"

#include <algorithm>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

// kLargestFrame in the screen's logical pixels.
QSize LargestFrameOn(const QScreen &screen)
{
    return (QSizeF(kLargestFrame) / screen.devicePixelRatio()).toSize();
}

class TScreenFollower : public QObject
{
public:
    TScreenFollower(QWidget *window, QSize designedClientSize, qreal builtFactor,
                    std::function<void(qreal)> buildAt)
        : QObject(window), m_window(window), m_designed(designedClientSize), m_factor(builtFactor),
          m_buildAt(std::move(buildAt))
    {
        QWindow *handle = window->windowHandle();
        connect(handle, &QWindow::screenChanged, this, [this](QScreen *screen) {
            Watch(screen);
            Schedule();
        });
        Watch(handle->screen());
        window->installEventFilter(this);
    }

    // A window minimised when its screen changed is fitted once it is shown again.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_fitWhenBack && watched == m_window && event->type() == QEvent::WindowStateChange &&
            !(m_window->windowState() & kPlacelessStates))
            Schedule();
        return false;
    }

private:
    void Watch(QScreen *screen)
    {
        if (m_screen != nullptr)
            disconnect(m_screen, nullptr, this, nullptr);
        m_screen = screen;
        if (screen == nullptr)
            return;
        connect(screen, &QScreen::geometryChanged, this, &TScreenFollower::Schedule);
        connect(screen, &QScreen::availableGeometryChanged, this, &TScreenFollower::Schedule);
    }

    // The toolkit reports a new screen size and the work area that follows from it one after the other:
    // the window is built once, for both, after the signals of the moment have all come.
    void Schedule()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, &TScreenFollower::Fit, Qt::QueuedConnection);
    }

    void Fit()
    {
        m_pending = false;
        const QScreen *screen = m_window->screen();
        if (screen == nullptr)
            return;
        if (const qreal factor = FitFactorOn(*screen, m_designed); factor != m_factor) {
            m_factor = factor;
            m_buildAt(factor);
        }
        m_fitWhenBack = bool(m_window->windowState() & Qt::WindowMinimized);
        if (m_fitWhenBack)
            return;
        // Maximised or in full screen, the window is on its way back to its own place, or kept so by the
        // window manager: its keeper fits it to the screen once the window manager is done with it
        // (KeepFixedSize). By the window system's word too: awesome leaves the toolkit to believe the
        // window in no state while it keeps it maximised.
        if ((m_window->windowState() & kEnlargedStates) || HasPlacelessState(m_window)) {
            ScreenChangedWhileEnlarged(m_window);
            return;
        }
        MoveInsideScreen(m_window);
    }

    QWidget *m_window;
    QSize m_designed;
    qreal m_factor;
    std::function<void(qreal)> m_buildAt;
    QPointer<QScreen> m_screen;
    bool m_pending = false;
    bool m_fitWhenBack = false;
};

} // namespace

QPoint NearestPlaceInside(QPoint wanted, QSize outerSize, const QRect &available)
{
    const auto nearest = [](int wantedAt, int length, int first, int room) {
        return std::max(first, std::min(wantedAt, first + room - length));
    };
    return {nearest(wanted.x(), outerSize.width(), available.left(), available.width()),
            nearest(wanted.y(), outerSize.height(), available.top(), available.height())};
}

qreal FitFactor(QSize clientSize, QSize frame, const QRect &available)
{
    const qreal across = qreal(available.width() - frame.width()) / clientSize.width();
    const qreal down = qreal(available.height() - frame.height()) / clientSize.height();
    return std::clamp(std::min(across, down), kSmallestFitFactor, qreal(1));
}

qreal FitFactorOn(const QScreen &screen, QSize clientSize)
{
    return FitFactor(clientSize, LargestFrameOn(screen), screen.availableGeometry());
}

qreal FitFactorOnScreen(QSize clientSize)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? FitFactorOn(*screen, clientSize) : 1;
}

QPoint PlaceInside(const QScreen &screen, QPoint framePlace, QSize clientSize)
{
    return NearestPlaceInside(framePlace, clientSize + LargestFrameOn(screen), screen.availableGeometry());
}

bool MoveInsideScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (screen == nullptr)
        return false;
    const QPoint framePlace = window->pos();
    const QPoint place = PlaceInside(*screen, framePlace, window->minimumSize());
    if (place == framePlace)
        return false;
    const QPoint clientPlace = place + (window->geometry().topLeft() - framePlace);
    PlacedByProgram(window, place, clientPlace);
    AskForPlace(window, {place, clientPlace});
    return true;
}

void FollowScreen(QWidget *window, QSize designedClientSize, qreal builtFactor,
                  std::function<void(qreal factor)> buildAt)
{
    if (window->windowHandle() == nullptr)
        return;
    new TScreenFollower(window, designedClientSize, builtFactor, std::move(buildAt));
}
