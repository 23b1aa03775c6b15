// SPDX-License-Identifier: GPL-3.0-or-later
// A cell's name as UI Automation hands it to a Windows screen reader: its words with plain spaces. The
// joiners and the closing comma are for Orca's flat review, which splits names at whitespace; a Windows
// reader reads the name of the element it is on as one.
#include "spoken_form.h"

QString ReviewItem(const QString &spoken)
{
    return spoken.simplified();
}
