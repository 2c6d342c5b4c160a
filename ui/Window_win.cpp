// Window classes and the screen's work area, for every window of the toolkit.
#include "ui/Window_win.h"

#include "base/SystemLibrary.h"

namespace ui::detail {

void WithoutInputMethod(HWND window) noexcept {
    // ImmAssociateContextEx(window, null, 0): no context for this window alone.
    using AssociateContextFunction = BOOL(WINAPI*)(HWND, HANDLE, DWORD);
    // The lookup runs once, on the first call, and its result stays in this local static; when it
    // yields null, every call does nothing.
    static const auto associateContext =
        base::SystemFunction<AssociateContextFunction>(L"imm32.dll", "ImmAssociateContextEx");
    if (associateContext != nullptr && window != nullptr) (void)associateContext(window, nullptr, 0);
}

bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure, UINT style, HICON icon,
                         HICON smallIcon) noexcept {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // A class already registered under this name in the process's module counts as success, so a
    // second call changes neither procedure, style nor icons.
    if (GetClassInfoExW(instance, name, &existing)) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    // IDC_ARROW is an integer resource id, hence the cast.
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

RECT WorkAreaNear(HWND window) noexcept {
    // Without a window, the point (0,0) is used, which lies on the primary monitor.
    HMONITOR monitor = window != nullptr ? MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)
                                         : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    // The whole screen is the start value: if SPI_GETWORKAREA fails too, it is what is returned.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

}  // namespace ui::detail
