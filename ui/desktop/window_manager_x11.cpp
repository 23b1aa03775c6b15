// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_manager.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <xcb/xcb.h>

namespace {

xcb_connection_t *Connection()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // Other platforms offer the interface too, without a connection.
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The atoms the requests name, interned together on first use, in one round trip to the X server, and kept
// for the run: an atom never changes while the server runs.
enum TAtom
{
    atNetSupported,
    atNetSupportingWmCheck,
    atNetWmState,
    atNetWmStateMaximizedVert,
    atNetWmStateMaximizedHorz,
    atNetWmStateFullscreen,
    atNetWmStateHidden,
    atNetMoveResizeWindow,
    atCount,
};

constexpr std::array<const char *, atCount> kAtomNames = {
    "_NET_SUPPORTED",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_STATE",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_HIDDEN",
    "_NET_MOVERESIZE_WINDOW",
};

xcb_atom_t AtomOnX(xcb_connection_t *connection, TAtom atom)
{
    static xcb_connection_t *internedOn = nullptr;
    static std::array<xcb_atom_t, atCount> atoms{};
    if (internedOn != connection) {
        std::array<xcb_intern_atom_cookie_t, atCount> cookies{};
        for (std::size_t i = 0; i < atCount; ++i)
            cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(kAtomNames[i])),
                                         kAtomNames[i]);
        for (std::size_t i = 0; i < atCount; ++i) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
            atoms[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
            std::free(reply);
        }
        internedOn = connection;
    }
    return atoms[atom];
}

xcb_window_t RootOf(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// A property of window of that type and 32-bit format, as a list of its values; empty where it has none.
template <typename TValue>
std::vector<TValue> Property32(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                               xcb_atom_t type)
{
    static_assert(sizeof(TValue) == 4);
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, 4096);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::vector<TValue> values;
    if (reply != nullptr && reply->format == 32 && reply->type == type) {
        const auto *first = static_cast<const TValue *>(xcb_get_property_value(reply));
        values.assign(first, first + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// Whether a window manager runs that supports the EWMH request atom. _NET_SUPPORTED on the root window may be
// left behind by a window manager that has gone, or been replaced by one that knows no EWMH; a running one
// proves itself by a check window whose own _NET_SUPPORTING_WM_CHECK names that window again.
bool WindowManagerSupports(xcb_connection_t *connection, xcb_atom_t atom)
{
    const xcb_atom_t check = AtomOnX(connection, atNetSupportingWmCheck);
    const auto checkWindow = Property32<xcb_window_t>(connection, RootOf(connection), check, XCB_ATOM_WINDOW);
    if (checkWindow.size() != 1 ||
        Property32<xcb_window_t>(connection, checkWindow.front(), check, XCB_ATOM_WINDOW) != checkWindow)
        return false;
    const auto supported = Property32<xcb_atom_t>(connection, RootOf(connection),
                                                  AtomOnX(connection, atNetSupported), XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), atom) != supported.end();
}

// An EWMH request about window, as a client message of that type to the root window: five words of data.
void AskWindowManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type,
                      const std::array<uint32_t, 5> &data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(connection, 0, RootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
}

} // namespace

// The toolkit sends no EWMH message for a window it believes has none of these states, which awesome leaves
// it to believe while it keeps a window maximised.
void AskNormalState(QWidget *window)
{
    xcb_connection_t *connection = Connection();
    if (connection == nullptr)
        return;
    constexpr uint32_t remove = 0, fromApplication = 1;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = AtomOnX(connection, atNetWmState);
    AskWindowManager(connection, id, state,
                     {remove, AtomOnX(connection, atNetWmStateMaximizedVert),
                      AtomOnX(connection, atNetWmStateMaximizedHorz), fromApplication, 0});
    AskWindowManager(
        connection, id, state,
        {remove, AtomOnX(connection, atNetWmStateFullscreen), XCB_ATOM_NONE, fromApplication, 0});
}

namespace {

// The toolkit's logical pixels keep each screen's top-left corner where the X server has it and scale the
// distance from it.
struct TPixels
{
    QPoint Origin;
    qreal Ratio = 1;

    explicit TPixels(const QWidget *window) : Ratio(window->devicePixelRatioF())
    {
        if (const QScreen *screen = window->screen())
            Origin = screen->geometry().topLeft();
    }
    QPoint Native(QPoint logical) const { return Origin + (logical - Origin) * Ratio; }
};

// The window's gravity, by which a window manager reads the place of a ConfigureRequest (ICCCM 4.1.5): the
// toolkit writes NorthWest for a window moved before it was made on the display and Static once it has moved
// or resized the native window itself.
uint32_t GravityOf(xcb_connection_t *connection, xcb_window_t window)
{
    constexpr uint32_t winGravityGiven = 1U << 9;
    constexpr std::size_t flags = 0, winGravity = 17;
    const auto hints =
        Property32<uint32_t>(connection, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    if (hints.size() > winGravity && (hints[flags] & winGravityGiven))
        return hints[winGravity];
    return XCB_GRAVITY_NORTH_WEST;
}

} // namespace

bool HasPlacelessState(QWidget *window)
{
    xcb_connection_t *connection = Connection();
    if (connection == nullptr)
        return bool(window->windowState() & kPlacelessStates);
    const auto states = Property32<xcb_atom_t>(connection, static_cast<xcb_window_t>(window->winId()),
                                               AtomOnX(connection, atNetWmState), XCB_ATOM_ATOM);
    return std::any_of(states.begin(), states.end(), [connection](xcb_atom_t state) {
        for (const TAtom placeless : {atNetWmStateMaximizedVert, atNetWmStateMaximizedHorz,
                                      atNetWmStateFullscreen, atNetWmStateHidden})
            if (state == AtomOnX(connection, placeless))
                return true;
        return false;
    });
}

// The toolkit asks nothing for a window that it believes stands there already, which awesome leaves it to
// believe after full screen, and the place its move asks for is reckoned from the frame's margins it last
// knew, which may be those of the full screen. The EWMH request names the frame's place with its gravity;
// a window manager without it (awesome) reads a bare ConfigureRequest by the gravity the window has now.
void AskForPlace(QWidget *window, const TFramedPlace &place)
{
    xcb_connection_t *connection = Connection();
    if (connection == nullptr) {
        window->move(place.Frame);
        return;
    }
    const TPixels pixels(window);
    const QPoint frame = pixels.Native(place.Frame);
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t moveResize = AtomOnX(connection, atNetMoveResizeWindow);
    if (moveResize != XCB_ATOM_NONE && WindowManagerSupports(connection, moveResize)) {
        constexpr uint32_t northWest = 1, xGiven = 1U << 8, yGiven = 1U << 9, fromApplication = 1U << 12;
        AskWindowManager(connection, id, moveResize,
                         {northWest | xGiven | yGiven | fromApplication, static_cast<uint32_t>(frame.x()),
                          static_cast<uint32_t>(frame.y()), 0, 0});
    } else {
        const QPoint at =
            GravityOf(connection, id) == XCB_GRAVITY_STATIC ? pixels.Native(place.Client) : frame;
        const std::array<uint32_t, 2> values = {static_cast<uint32_t>(at.x()), static_cast<uint32_t>(at.y())};
        xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values.data());
    }
    xcb_flush(connection);
}

// Qt 6.4 publishes a window's icon text as _NET_WM_ICON_NAME only; window managers and taskbars that follow
// the older ICCCM read WM_ICON_NAME.
void PublishIconName(QWidget *window, const QString &name)
{
    xcb_connection_t *connection = Connection();
    if (connection == nullptr)
        return;
    const QByteArray text = name.toLatin1();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8, static_cast<uint32_t>(text.size()),
                        text.constData());
}
