// SPDX-License-Identifier: GPL-3.0-or-later
// What Windows itself says about a program's window, for the tests under Wine:
//
//   kvarn_wininfo TITLE     one line of key=value pairs about the shown top-level window with that caption
//   kvarn_wininfo --colours the system colours the programs paint with
//
// The X side shows only what Wine makes of a window; its frame, its styles and the system colours a program
// reads are Windows' own. Exit code 1 when no such window is shown.

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

void PrintColour(const char *name, int index)
{
    const COLORREF c = GetSysColor(index);
    std::printf(" %s=%u,%u,%u", name, GetRValue(c), GetGValue(c), GetBValue(c));
}

void PrintColours()
{
    PrintColour("btnface", COLOR_BTNFACE);
    PrintColour("inactivecaption", COLOR_INACTIVECAPTION);
    PrintColour("window", COLOR_WINDOW);
    PrintColour("windowtext", COLOR_WINDOWTEXT);
    std::printf("\n");
}

} // namespace

// wmain: the caption arrives as the UTF-16 it is, not in the ANSI code page (which has no Cyrillic on
// an English system).
int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvarn_wininfo TITLE | --colours\n");
        return 2;
    }
    if (std::wcscmp(argv[1], L"--colours") == 0) {
        PrintColours();
        return 0;
    }
    const HWND window = FindWindowW(nullptr, argv[1]);
    if (window == nullptr || !IsWindowVisible(window))
        return 1;
    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    std::printf("frame=%ld,%ld,%ld,%ld client=%ld,%ld,%ld,%ld", frame.left, frame.top, frame.right - frame.left,
                frame.bottom - frame.top, origin.x, origin.y, client.right, client.bottom);
    std::printf(" caption=%d sysmenu=%d minimize=%d maximize=%d sizable=%d topmost=%d",
                (style & WS_CAPTION) == WS_CAPTION, (style & WS_SYSMENU) != 0, (style & WS_MINIMIZEBOX) != 0,
                (style & WS_MAXIMIZEBOX) != 0, (style & WS_THICKFRAME) != 0, (exStyle & WS_EX_TOPMOST) != 0);
    PrintColours();
    return 0;
}
