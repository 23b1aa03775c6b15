// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Who the program is to the desktop, said once its application object exists: its menu entry's id as the
// application's desktop file name (its app id on Wayland, its class hint's companion on X), and the owl of
// the menu entries as its windows' icon. On Windows the .exe carries both itself: the owl as its icon
// resource, its name and version in its version resource.

#include <QString>

void PresentProgram();

// The id of the menu entry of a program of that file name: io.github.kvarniki.<name>.
QString DesktopEntryId(const QString &programName);
