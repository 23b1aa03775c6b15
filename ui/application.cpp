// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "built_in_pixels.h"

#include <cstdio>
#include <cstdlib>
#include <QBackingStore>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QScopedValueRollback>
#include <QScopeGuard>
#include <QWindow>
#include <unistd.h>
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

// Sees every resize of a window of fixed size and asks for that size back when TFixedSizeKeeper says so.
class TFixedSizeFilter : public QObject
{
    Q_OBJECT

public:
    explicit TFixedSizeFilter(QWidget *window)
        : QObject(window), m_window(window), m_keeper(window->minimumSize())
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        constexpr Qt::WindowStates enlarged = Qt::WindowMaximized | Qt::WindowFullScreen;
        // A window manager that maximises a window ignores its requests for another size until it has the
        // window's own state back, which brings the window's own size with it. The state is asked back once
        // for each time it is taken.
        if (event->type() == QEvent::WindowStateChange && (m_window->windowState() & enlarged))
            m_window->setWindowState(m_window->windowState() & ~enlarged);
        else if (event->type() == QEvent::Resize && m_keeper.AskBack(m_window->size()))
            m_window->resize(m_window->minimumSize());
        return false;
    }

private:
    QWidget *m_window;
    TFixedSizeKeeper m_keeper;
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
