#include "app/TrayIcon_win.h"

#include <cwchar>

#include "base/SystemLibrary.h"
#include "res/Resource.h"
#include "ui/Dpi_win.h"

namespace {

// MDT_EFFECTIVE_DPI of GetDpiForMonitor.
constexpr int kEffectiveDpi = 0;

// Shell_NotifyIconW, with shell32 loaded only by the resident: the window alone never needs it.
// Without it the icon is not there, as when the notification area refuses it.
BOOL NotifyIcon(DWORD message, NOTIFYICONDATAW* data) noexcept {
    static const auto notify =
        base::SystemFunction<decltype(&::Shell_NotifyIconW)>(L"shell32.dll", "Shell_NotifyIconW");
    return notify != nullptr && notify(message, data);
}

}  // namespace

int TrayIcon::PrimaryMonitorDpi() noexcept {
    // GetDpiForMonitor (Windows 8.1 on) follows a scale change of the primary monitor at once;
    // the system DPI stays as it was at sign-in. Looked up at run time, as on older systems
    // every monitor has the system's DPI.
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const GetDpiForMonitorFunction getDpiForMonitor = [] {
        HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return shcore == nullptr ? nullptr
                                 : reinterpret_cast<GetDpiForMonitorFunction>(
                                       reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    }();
    if (getDpiForMonitor != nullptr) {
        UINT x = 0;
        UINT y = 0;
        HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        if (SUCCEEDED(getDpiForMonitor(primary, kEffectiveDpi, &x, &y)) && x > 0) return static_cast<int>(x);
    }
    return ui::detail::SystemDpi();
}

TrayIcon::TrayIcon(HWND window, UINT id, UINT callbackMessage, HMODULE iconModule)
    : window_(window), id_(id), callbackMessage_(callbackMessage), iconModule_(iconModule) {
    LoadFrame(PrimaryMonitorDpi());
    (void)Add();
}

TrayIcon::~TrayIcon() { Remove(); }

void TrayIcon::LoadFrame(int dpi) {
    const int side = ui::detail::SystemMetricForDpi(SM_CXSMICON, dpi);
    // The frame drawn for this size; the system scales another only where none is drawn.
    auto* icon = static_cast<HICON>(
        LoadImageW(iconModule_, MAKEINTRESOURCEW(IDI_SORVELLA), IMAGE_ICON, side, side, 0));
    if (icon == nullptr) {
        icon = static_cast<HICON>(CopyImage(LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)),
                                            IMAGE_ICON, side, side, 0));
    }
    if (icon == nullptr) return;
    icon_.Reset(icon);
    side_ = side;
}

NOTIFYICONDATAW TrayIcon::Data(UINT flags) const noexcept {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    // Identified by its number: an icon's GUID is tied to the program's path, and this program
    // is carried from folder to folder.
    data.uID = id_;
    data.uFlags = flags;
    data.uCallbackMessage = callbackMessage_;
    data.hIcon = icon_.Get();
    wcsncpy(data.szTip, tipWide_.c_str(), sizeof data.szTip / sizeof data.szTip[0] - 1);
    data.uVersion = NOTIFYICON_VERSION_4;
    return data;
}

bool TrayIcon::Add() {
    // Version 4 shows no standard tooltip without NIF_SHOWTIP.
    NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    if (!NotifyIcon(NIM_ADD, &data)) {
        // Still there from before (the notification area came back without losing it).
        added_ = NotifyIcon(NIM_MODIFY, &data) != FALSE;
        if (!added_) return false;
    }
    added_ = true;
    data = Data(0);
    (void)NotifyIcon(NIM_SETVERSION, &data);
    return true;
}

void TrayIcon::Remove() noexcept {
    if (!added_) return;
    NOTIFYICONDATAW data = Data(0);
    (void)NotifyIcon(NIM_DELETE, &data);
    added_ = false;
}

void TrayIcon::SetTip(const std::wstring& tipWide) {
    tipWide_ = tipWide;
    if (!added_) return;
    NOTIFYICONDATAW data = Data(NIF_TIP | NIF_SHOWTIP);
    (void)NotifyIcon(NIM_MODIFY, &data);
}

void TrayIcon::ChangeDpi(int dpi) {
    LoadFrame(dpi);
    if (!added_) return;
    NOTIFYICONDATAW data = Data(NIF_ICON);
    (void)NotifyIcon(NIM_MODIFY, &data);
}
