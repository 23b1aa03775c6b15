// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "built_in_pixels.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <QBackingStore>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QScopedValueRollback>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

namespace {

bool Given(const char *value)
{
    return value != nullptr && *value != '\0';
}

QtMessageHandler toolkitMessageHandler = nullptr;
bool toolkitStarting = false;
bool runtimeLookupUnderNull = false;

// Writes what the toolkit says, but for what IsQuietToolkitMessage keeps off stderr. A program the toolkit
// cannot start (no display to show on) is ended by aborting, which reads as a crash and may leave a core
// dump. Its message has been written by then; end the ordinary way instead. Any other fatal message, the
// program's own checks of a broken build among them, aborts as the toolkit does.
void HandleToolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (IsQuietToolkitMessage(type, message, runtimeLookupUnderNull))
        return;
    toolkitMessageHandler(type, context, message);
    if (type == QtFatalMsg && toolkitStarting && QGuiApplication::platformName().isEmpty()) {
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
}

// The owl of the menu entries, at the sizes a taskbar, a window switcher or a title bar asks for; each drawn
// for its size, not scaled from another. Not the 256 px one: it would be three quarters of the icon the
// window hands the X server at every start, for window switchers that scale the 128 px one just as well. The
// pixels are built in as the window system takes them (ui/CMakeLists.txt says why and which sizes), and each
// pixmap shows them where they lie in the program's image, without a copy.
QIcon OwlIcon()
{
    QIcon icon;
    for (const int size : {KVARN_WINDOW_ICON_SIZES}) {
        const QImage image = BuiltInPixels(QResource(QStringLiteral(":/icons/owl-%1.argb").arg(size)),
                                           QSize(size, size), QImage::Format_ARGB32);
        // Only a broken build lacks them.
        if (image.isNull())
            qFatal("the window icon's %d px pixels are missing from the program", size);
        icon.addPixmap(QPixmap::fromImage(image, Qt::NoFormatConversion));
    }
    return icon;
}

xcb_atom_t AtomOnX(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

xcb_window_t RootOf(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

bool WindowManagerSupports(xcb_connection_t *connection, xcb_atom_t atom)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, RootOf(connection), AtomOnX(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    bool supported = false;
    if (reply != nullptr && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        supported = std::find(atoms, atoms + xcb_get_property_value_length(reply) / 4, atom) !=
                    atoms + xcb_get_property_value_length(reply) / 4;
    }
    std::free(reply);
    return supported;
}

// An EWMH request about window, as a client message of that type to the root window.
void AskWindowManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type,
                      std::initializer_list<uint32_t> data)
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

// Asks the window manager once more to take the states the window refuses away, by the EWMH message the
// toolkit sends for a state change: the toolkit sends none for a window it believes has none of them, which
// awesome leaves it to believe while it keeps a window maximised.
void AskNormalStateOnX(QWidget *window)
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t state = AtomOnX(connection, "_NET_WM_STATE");
    constexpr uint32_t remove = 0, fromApplication = 1;
    for (const auto &[first, second] :
         {std::pair{"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"},
          std::pair{"_NET_WM_STATE_FULLSCREEN", ""}})
        AskWindowManager(connection, static_cast<xcb_window_t>(window->winId()), state,
                         {remove, AtomOnX(connection, first),
                          *second != '\0' ? AtomOnX(connection, second) : xcb_atom_t{XCB_ATOM_NONE},
                          fromApplication});
}

// Asks the window manager to put the window's frame at framePlace, or where it cannot be told so, its client
// area at clientPlace (both in the window's own pixels). The toolkit asks nothing for a window that it
// believes stands there already, which awesome leaves it to believe after full screen, and its move asks
// for the frame's place by the window's gravity, which xfwm4, icewm, jwm and fluxbox take as the client
// area's once the window is shown. The EWMH request carries the gravity with it.
void AskForPlace(QWidget *window, QPoint framePlace, std::optional<QPoint> clientPlace)
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        window->move(framePlace);
        return;
    }
    xcb_connection_t *connection = x11->connection();
    const auto native = [ratio = window->devicePixelRatioF()](int logical) {
        return static_cast<uint32_t>(qRound(logical * ratio));
    };
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t moveResize = AtomOnX(connection, "_NET_MOVERESIZE_WINDOW");
    if (moveResize != XCB_ATOM_NONE && WindowManagerSupports(connection, moveResize)) {
        constexpr uint32_t northWest = 1, xGiven = 1U << 8, yGiven = 1U << 9, fromApplication = 1U << 12;
        AskWindowManager(
            connection, id, moveResize,
            {northWest | xGiven | yGiven | fromApplication, native(framePlace.x()), native(framePlace.y())});
    } else {
        const QPoint place = clientPlace.value_or(framePlace);
        const std::array<uint32_t, 2> values = {native(place.x()), native(place.y())};
        xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values.data());
    }
    xcb_flush(connection);
}

// Sees every resize of a window of fixed size and asks for that size back when TFixedSizeKeeper says so.
class TFixedSizeFilter : public QObject
{
    Q_OBJECT

public:
    explicit TFixedSizeFilter(QWidget *window)
        : QObject(window), m_window(window), m_keeper(window->minimumSize()), m_placeKeeper(window->pos())
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        constexpr Qt::WindowStates enlarged = Qt::WindowMaximized | Qt::WindowFullScreen;
        const QSize ownSize = m_window->minimumSize();
        const bool hasOwnSize = m_window->size() == ownSize;
        // Only a move tells where the window stands: the toolkit reports a resize with the place it last
        // knew, which awesome changes right after.
        if (event->type() == QEvent::Move &&
            m_placeKeeper.Seen(m_window->pos(), m_window->geometry().topLeft(), hasOwnSize)) {
            AskNormalStateOnX(m_window);
            AskForPlace(m_window, m_placeKeeper.FramePlace(), m_placeKeeper.ClientPlace());
        }
        // A window manager that maximises a window ignores its requests for another size until it has the
        // window's own state back, which brings the window's own size with it. Leaving the state, awesome
        // keeps the window at the screen's corner and no longer in front, and xfwm4, icewm, jwm and fluxbox
        // leave it elsewhere than it was, often with its title bar above the screen: its place and its
        // stays-on-top are asked back right after the state, which the window manager takes in that order.
        if (event->type() == QEvent::WindowStateChange && (m_window->windowState() & enlarged)) {
            if (m_placeKeeper.StateTaken(m_window->geometry().topLeft(), hasOwnSize)) {
                m_window->setWindowState(m_window->windowState() & ~enlarged);
                AskInFrontAgain();
                AskForPlace(m_window, m_placeKeeper.FramePlace(), m_placeKeeper.ClientPlace());
            }
        } else if (event->type() == QEvent::Resize && m_keeper.AskBack(m_window->size())) {
            m_window->resize(ownSize);
        }
        return false;
    }

private:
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
};

// Qt 6.4 publishes a window's icon text as _NET_WM_ICON_NAME only; window managers and taskbars that follow
// the older ICCCM read WM_ICON_NAME.
void PublishIconNameOnX(QWidget *window, const QString &name)
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // Other platforms offer the interface too, without a connection.
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    const QByteArray text = name.toLatin1();
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8, static_cast<uint32_t>(text.size()),
                        text.constData());
}

// kLargestFrame in the screen's logical pixels.
QSize LargestFrameOn(const QScreen &screen)
{
    return (QSizeF(kLargestFrame) / screen.devicePixelRatio()).toSize();
}

} // namespace

TApplication::TApplication(const char *programPath) : m_programPath(programPath ? programPath : "")
{
    m_argv[0] = m_programPath.data();
}

TApplication::~TApplication()
{
    // The windows go before the application object they live in, the main window last.
    while (!m_forms.empty())
        m_forms.pop_back();
    m_application.reset();
}

void TApplication::Initialize()
{
    toolkitMessageHandler = qInstallMessageHandler(HandleToolkitMessage);
    if (const auto address = SessionBusAddress(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                               std::getenv("XDG_RUNTIME_DIR"), getuid()))
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(*address));
    if (const auto platform = PreferredPlatform(std::getenv("QT_QPA_PLATFORM"),
                                                std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
    if (const auto folder = UserRuntimeFolder(std::getenv("XDG_RUNTIME_DIR"), getuid()))
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(*folder));

    StartToolkit();

    QApplication::setWindowIcon(OwlIcon());
    QGuiApplication::setDesktopFileName(DesktopEntryId(ProgramName()));
}

void TApplication::StartToolkit()
{
    const QScopedValueRollback starting(toolkitStarting, true);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        StartToolkitWithoutRuntimeFolder();
    else
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
}

void TApplication::StartToolkitWithoutRuntimeFolder()
{
    // Qt 6.4 looks for "flatpak-info" in the runtime folder while its application object starts, the only
    // time the program asks for that folder. Without XDG_RUNTIME_DIR it says so on stderr and makes
    // $TMPDIR/runtime-<user>. Under /dev/null no folder can be made: the lookup finds nothing, as it should
    // outside a sandbox, and its two warnings about that are dropped.
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray temp = qgetenv("TMPDIR");
    const auto restoreTemp = qScopeGuard([&] {
        if (hadTemp)
            qputenv("TMPDIR", temp);
        else
            qunsetenv("TMPDIR");
    });
    qputenv("TMPDIR", "/dev/null");
    const QScopedValueRollback quiet(runtimeLookupUnderNull, true);
    m_application = std::make_unique<QApplication>(m_argc, m_argv);
}

int TApplication::Run()
{
    if (!m_forms.empty()) {
        QWidget *mainForm = m_forms.front().get();
        // At its own place where it fits the screen, otherwise as near to it as the screen allows, before
        // the window is made on the display: a window manager would choose a place of its own.
        if (const QScreen *screen = mainForm->screen())
            mainForm->move(NearestPlaceInside(mainForm->pos(), mainForm->size() + LargestFrameOn(*screen),
                                              screen->availableGeometry()));
        // What a taskbar that shows icon names shows; the title bar keeps the window's caption.
        mainForm->setWindowIconText(ProgramName());
        PublishIconNameOnX(mainForm, ProgramName());
        if (mainForm->minimumSize() == mainForm->maximumSize())
            KeepFixedSize(mainForm);
        mainForm->show();
        PrepareBackingStore(mainForm);
    }
    return QApplication::exec();
}

std::optional<std::string> PreferredPlatform(const char *chosen, const char *waylandDisplay,
                                             const char *display)
{
    if (Given(chosen) || !Given(waylandDisplay) || !Given(display))
        return std::nullopt;
    return "xcb";
}

std::optional<std::string> SessionBusAddress(const char *given, const char *runtimeDir, unsigned uid)
{
    if (Given(given))
        return std::nullopt;
    const std::string folder =
        Given(runtimeDir) ? std::string(runtimeDir) : "/run/user/" + std::to_string(uid);
    return "unix:path=" + folder + "/bus";
}

std::optional<std::string> UserRuntimeFolder(const char *given, unsigned uid, const std::string &base)
{
    if (Given(given))
        return std::nullopt;
    const std::string folder = base + "/" + std::to_string(uid);
    const QFileInfo info(QString::fromStdString(folder));
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr QFile::Permissions anyone = ownerOnly | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (!info.isDir() || info.isSymLink() || info.ownerId() != uid ||
        (info.permissions() & anyone) != ownerOnly)
        return std::nullopt;
    return folder;
}

bool IsQuietToolkitMessage(QtMsgType type, QStringView message, bool runtimeLookupUnderNull)
{
    // Qt writes it with a plain qWarning(), in the default category: only its text tells it apart.
    if (type == QtWarningMsg && message.startsWith(u"QSpiApplication::keyEventError "))
        return true;
    return runtimeLookupUnderNull &&
           ((type == QtWarningMsg &&
             message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/dev/null/")) ||
            (type == QtCriticalMsg &&
             message.startsWith(u"QStandardPaths: error creating runtime directory '/dev/null/")));
}

QString ProgramName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString DesktopEntryId(const QString &programName)
{
    return QStringLiteral("io.github.kvarniki.") + programName;
}

bool TPlaceKeeper::StateTaken(QPoint clientPlace, bool ownSize)
{
    if (m_returning && !Back(clientPlace, ownSize))
        return false;
    m_returning = true;
    m_askedAgain = false;
    return true;
}

bool TPlaceKeeper::Seen(QPoint framePlace, QPoint clientPlace, bool ownSize)
{
    if (!m_clientPlace && framePlace == m_framePlace && clientPlace != framePlace)
        m_clientPlace = clientPlace;
    if (!m_returning || !ownSize)
        return false;
    if (Back(clientPlace, ownSize)) {
        m_returning = false;
        return false;
    }
    if (m_askedAgain)
        return false;
    m_askedAgain = true;
    return true;
}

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

qreal FitFactorOnScreen(QSize clientSize)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? FitFactor(clientSize, LargestFrameOn(*screen), screen->availableGeometry())
                             : 1;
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

void KeepFixedSize(QWidget *window)
{
    window->installEventFilter(new TFixedSizeFilter(window));
}

void PrepareBackingStore(QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    QBackingStore *store = window->backingStore();
    if (handle == nullptr || handle->isExposed() || store == nullptr)
        return;
    store->resize(window->size());
    store->beginPaint(QRegion(window->rect()));
    if (QPaintDevice *device = store->paintDevice();
        device != nullptr && device->devType() == QInternal::Image)
        static_cast<QImage *>(device)->fill(window->palette().color(QPalette::Window));
    store->endPaint();
}

#include "application.moc"
