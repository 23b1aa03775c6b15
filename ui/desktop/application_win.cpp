// SPDX-License-Identifier: GPL-3.0-or-later
// The application object on Windows: the toolkit finds what it needs in the system itself.
#include "application.h"

void TApplication::PrepareEnvironment() {}

bool TApplication::StartsWithoutRuntimeFolder()
{
    return false;
}

// Windows' dialog frame for a window of one fixed size: thin, not resizable, a close box but no minimise or
// maximise box, and no icon in the title bar, which the toolkit leaves out for a dialog without a system menu
// of its own. A dialog without a parent is still a window of its own in the taskbar.
void TApplication::FrameMainWindow(QWidget *mainForm)
{
    mainForm->setWindowFlags((mainForm->windowFlags() & ~Qt::WindowType_Mask & ~Qt::WindowSystemMenuHint) |
                             Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
}
