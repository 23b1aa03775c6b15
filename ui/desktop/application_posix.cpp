// SPDX-License-Identifier: GPL-3.0-or-later
// The application object on POSIX desktops: the session bus, the display platform and the runtime folder the
// toolkit finds in the environment.
#include "application.h"

#include <cstdlib>
#include <QFileInfo>
#include <unistd.h>

namespace {

// An empty variable counts as not given, the same as one that is not set.
bool Given(const char *value)
{
    return value != nullptr && *value != '\0';
}

} // namespace

void TApplication::PrepareEnvironment()
{
    // Each helper returns a value only where the user gave none, so a setting already in the
    // environment is never overwritten.
    if (const auto address = SessionBusAddress(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                               std::getenv("XDG_RUNTIME_DIR"), getuid()))
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(*address));
    if (const auto platform = PreferredPlatform(std::getenv("QT_QPA_PLATFORM"),
                                                std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
    if (const auto folder = UserRuntimeFolder(std::getenv("XDG_RUNTIME_DIR"), getuid()))
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(*folder));
}

bool TApplication::StartsWithoutRuntimeFolder()
{
    // Unset and empty both count. After PrepareEnvironment this is true only if no folder was
    // given and UserRuntimeFolder found none fit.
    return qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR");
}

// The window's own flags say it all to an X window manager (ui/window: a main window with a close box only).
void TApplication::FrameMainWindow(QWidget *) {}

std::optional<std::string> PreferredPlatform(const char *chosen, const char *waylandDisplay,
                                             const char *display)
{
    // With nothing chosen, "wayland-0" and ":0" give "xcb"; without a DISPLAY the choice stays
    // with the toolkit.
    if (Given(chosen) || !Given(waylandDisplay) || !Given(display))
        return std::nullopt;
    return "xcb";
}

std::optional<std::string> SessionBusAddress(const char *given, const char *runtimeDir, unsigned uid)
{
    if (Given(given))
        return std::nullopt;
    // For uid 1000 and no runtime folder given, the address is unix:path=/run/user/1000/bus.
    // Whether a socket exists there is not checked.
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
    // Qt also reports what the current user may do, in flags of its own; masking with these nine
    // bits drops them, or the comparison with ownerOnly would fail even for mode 0700.
    constexpr QFile::Permissions anyone = ownerOnly | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // isDir follows a link to its target, so links need a test of their own. Mode 0750 fails by
    // its group bits, 0500 by the missing owner write.
    if (!info.isDir() || info.isSymLink() || info.ownerId() != uid ||
        (info.permissions() & anyone) != ownerOnly)
        return std::nullopt;
    return folder;
}
