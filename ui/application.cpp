// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool Given(const char *value)
{
    return value != nullptr && *value != '\0';
}

QtMessageHandler toolkitMessageHandler = nullptr;

// A program the toolkit cannot start (no display to show on) is ended by aborting, which reads as a crash
// and may leave a core dump. Its message has been written by then; end the ordinary way instead.
void EndQuietlyOnFatal(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    toolkitMessageHandler(type, context, message);
    if (type == QtFatalMsg) {
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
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
    toolkitMessageHandler = qInstallMessageHandler(EndQuietlyOnFatal);
    if (const auto address = SessionBusAddress(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                               std::getenv("XDG_RUNTIME_DIR"), getuid()))
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(*address));
    if (const auto platform = PreferredPlatform(std::getenv("QT_QPA_PLATFORM"),
                                                std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
    m_application = std::make_unique<QApplication>(m_argc, m_argv);
}

int TApplication::Run()
{
    if (!m_forms.empty())
        m_forms.front()->show();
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
