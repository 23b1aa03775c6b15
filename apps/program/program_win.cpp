// SPDX-License-Identifier: GPL-3.0-or-later
#include "program.h"

// Windows reads the program's icon from the .exe (IDI_ICON1, apps/windows/program.rc.in): Explorer, the Start
// menu and the taskbar show it. The window, in its dialog frame, shows none in its title bar, which a window
// icon of its own would put there; and Windows knows no desktop file name.
void PresentProgram() {}
