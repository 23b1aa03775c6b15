// SPDX-License-Identifier: GPL-3.0-or-later
// What Windows itself says about a program's window, for the tests under Wine:
//
//   kvarn_wininfo TITLE     one line of key=value pairs about the shown top-level window with that caption
//   kvarn_wininfo --colours the system colours the programs paint with
//   kvarn_wininfo --uia TITLE  that window's name through UI Automation, as a screen reader asks for it,
//                           and how many children UI Automation finds below it
//
// The X side shows only what Wine makes of a window; its frame, its styles and the system colours a program
// reads are Windows' own. Exit code 1 when no such window is shown.

#include <cstdio>
#include <cwchar>
#include <windows.h>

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

// The flat client API of UI Automation (UIAutomationCoreApi.h), loaded at run time: MinGW-w64's headers
// declare it only in part and bring no import library for it.
using HUIANODE = void *;
using PROPERTYID = int;
constexpr PROPERTYID kUiaNamePropertyId = 30005;
constexpr int kNavigateFirstChild = 2;
constexpr int kNavigateNextSibling = 3;
struct UiaCondition
{
    int ConditionType; // 0: true
};
struct UiaCacheRequest
{
    UiaCondition *pViewCondition;
    int Scope; // 1: the element
    PROPERTYID *pProperties;
    int cProperties;
    int *pPatterns;
    int cPatterns;
    int automationElementMode; // 1: full
};
using NodeFromHandle = HRESULT(WINAPI *)(HWND, HUIANODE *);
using GetPropertyValue = HRESULT(WINAPI *)(HUIANODE, PROPERTYID, VARIANT *);
using Navigate = HRESULT(WINAPI *)(HUIANODE, int, UiaCondition *, UiaCacheRequest *, SAFEARRAY **, BSTR *);
using NodeFromVariant = HRESULT(WINAPI *)(VARIANT *, HUIANODE *);

// Through void (*)(), the one function type any other may be cast from without a warning.
template <typename Function> Function Load(HMODULE library, const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

void PrintUtf8(const wchar_t *text)
{
    char buffer[1024];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
    std::fputs(buffer, stdout);
}

int PrintAutomation(HWND window)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
    const auto fromHandle = Load<NodeFromHandle>(core, "UiaNodeFromHandle");
    const auto getProperty = Load<GetPropertyValue>(core, "UiaGetPropertyValue");
    const auto navigate = Load<Navigate>(core, "UiaNavigate");
    const auto fromVariant = Load<NodeFromVariant>(core, "UiaHUiaNodeFromVariant");
    HUIANODE root = nullptr;
    if (!fromHandle || !getProperty || !navigate || !fromVariant || FAILED(fromHandle(window, &root)))
        return 3;
    VARIANT name;
    VariantInit(&name);
    std::printf("name=");
    if (SUCCEEDED(getProperty(root, kUiaNamePropertyId, &name)) && name.vt == VT_BSTR)
        PrintUtf8(name.bstrVal);
    UiaCondition all{0};
    PROPERTYID properties[] = {kUiaNamePropertyId};
    UiaCacheRequest request{&all, 1, properties, 1, nullptr, 0, 1};
    int children = 0;
    HUIANODE node = root;
    for (int direction = kNavigateFirstChild; children < 1000; direction = kNavigateNextSibling) {
        SAFEARRAY *data = nullptr;
        BSTR tree = nullptr;
        if (FAILED(navigate(node, direction, &all, &request, &data, &tree)) || data == nullptr)
            break;
        LONG index[2] = {0, 0};
        VARIANT element;
        VariantInit(&element);
        SafeArrayGetElement(data, index, &element);
        HUIANODE next = nullptr;
        if (FAILED(fromVariant(&element, &next)) || next == nullptr)
            break;
        node = next;
        ++children;
    }
    std::printf("\nchildren=%d\n", children);
    return 0;
}

} // namespace

// wmain: the caption arrives as the UTF-16 it is, not in the ANSI code page (which has no Cyrillic on
// an English system).
int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kvarn_wininfo TITLE | --colours | --uia TITLE\n");
        return 2;
    }
    if (std::wcscmp(argv[1], L"--colours") == 0) {
        PrintColours();
        return 0;
    }
    const bool automation = std::wcscmp(argv[1], L"--uia") == 0;
    if (automation && argc != 3)
        return 2;
    const HWND window = FindWindowW(nullptr, argv[automation ? 2 : 1]);
    if (window == nullptr || !IsWindowVisible(window))
        return 1;
    if (automation)
        return PrintAutomation(window);
    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    std::printf("frame=%ld,%ld,%ld,%ld client=%ld,%ld,%ld,%ld", frame.left, frame.top,
                frame.right - frame.left, frame.bottom - frame.top, origin.x, origin.y, client.right,
                client.bottom);
    std::printf(" caption=%d sysmenu=%d minimize=%d maximize=%d sizable=%d topmost=%d",
                (style & WS_CAPTION) == WS_CAPTION, (style & WS_SYSMENU) != 0, (style & WS_MINIMIZEBOX) != 0,
                (style & WS_MAXIMIZEBOX) != 0, (style & WS_THICKFRAME) != 0, (exStyle & WS_EX_TOPMOST) != 0);
    PrintColours();
    return 0;
}
