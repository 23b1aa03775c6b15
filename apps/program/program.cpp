// SPDX-License-Identifier: GPL-3.0-or-later
#include "program.h"

#include "application.h"
#include "built_in_pixels.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>

namespace {

// The owl of the menu entries, at the sizes a taskbar, a window switcher or a title bar asks for; each drawn
// for its size, not scaled from another. Not the 256 px one: it would be three quarters of the icon the
// window hands the X server at every start, for window switchers that scale the 128 px one just as well. The
// pixels are built in as the window system takes them (apps/program/CMakeLists.txt says why and which sizes),
// and each pixmap shows them where they lie in the program's image, without a copy.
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

} // namespace

void PresentProgram()
{
    QApplication::setWindowIcon(OwlIcon());
    QGuiApplication::setDesktopFileName(DesktopEntryId(ProgramName()));
}
