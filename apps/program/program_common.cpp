// SPDX-License-Identifier: GPL-3.0-or-later
#include "program.h"

// Appends the name unchanged, so an empty one leaves the bare prefix.
QString DesktopEntryId(const QString &programName)
{
    return QStringLiteral("io.github.kvarniki.") + programName;
}
