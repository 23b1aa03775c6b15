// SPDX-License-Identifier: GPL-3.0-or-later
// The application object on Windows: the toolkit finds what it needs in the system itself.
#include "application.h"

void TApplication::PrepareEnvironment() {}

bool TApplication::StartsWithoutRuntimeFolder()
{
    return false;
}
