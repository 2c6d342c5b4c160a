#include "tray/TrayIcon_win.h"

#include <cwchar>

#include "base/SystemLibrary.h"
#include "res/Resource.h"
#include "ui/Dpi_win.h"

namespace {

// MDT_EFFECTIVE_DPI of GetDpiForMonitor.
constexpr int kEffectiveDpi = 0;

// Shell_NotifyIconW, with shell32 loaded only by the resident: the window alone never needs it.
// Without it the icon is not there, as when the notification area refuses it.
BOOL NotifyIcon(DWORD message, NOTIFYICONDATAW* data) {
    static const auto notify =
        base::SystemFunction<decltype(&::Shell_NotifyIconW)>(L"shell32.dll", "Shell_NotifyIconW");
    return notify != nullptr ? notify(message, data) : FALSE;
}

}  // namespace

int TrayIcon::PrimaryMonitorDpi() noexcept {
    // GetDpiForMonitor (Windows 8.1 on) follows a scale change of the primary monitor at once;
    // the system DPI stays as it was at sign-in. Looked up at run time, as on older systems
    // every monitor has the system's DPI.
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto getDpiForMonitor =
        base::SystemFunction<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
    if (getDpiForMonitor != nullptr) {
        UINT x = 0;
        UINT y = 0;
        HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        if (SUCCEEDED(getDpiForMonitor(primary, kEffectiveDpi, &x, &y)) && x > 0) return static_cast<int>(x);
    }
    return ui::detail::SystemDpi();
}

TrayIcon::TrayIcon(HWND window, UINT id, UINT callbackMessage, HMODULE iconModule, NotifyFunction notify)
    : window_(window),
      id_(id),
      callbackMessage_(callbackMessage),
      iconModule_(iconModule),
      notify_(notify != nullptr ? notify : NotifyIcon) {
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

bool TrayIcon::Notify(DWORD message, UINT flags) const noexcept {
    // A version-4 change without the tooltip's flags may lose the tooltip.
    if (message == NIM_MODIFY) flags |= NIF_TIP | NIF_SHOWTIP;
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
    return notify_(message, &data) != FALSE;
}

bool TrayIcon::TryAdd() noexcept {
    // Version 4 shows no standard tooltip without NIF_SHOWTIP.
    constexpr UINT kAll = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    // An add refused because the icon is there already (the notification area came back without
    // losing it, an earlier add that timed out landed): it answers to a change.
    added_ = Notify(NIM_ADD, kAll) || Notify(NIM_MODIFY, kAll);
    if (added_) (void)Notify(NIM_SETVERSION, 0);
    return added_;
}

void TrayIcon::StopRetrying() noexcept {
    if (retriesLeft_ > 0 && window_ != nullptr) KillTimer(window_, kAddTimer);
    retriesLeft_ = 0;
}

bool TrayIcon::Add() {
    if (TryAdd()) {
        StopRetrying();
        return true;
    }
    // At sign-in a busy Explorer lets an add time out: tried again for two minutes.
    retriesLeft_ = kAddRetries;
    if (window_ != nullptr) SetTimer(window_, kAddTimer, kAddRetryMs, nullptr);
    return false;
}

void TrayIcon::OnAddTimer() {
    if (retriesLeft_ <= 0) {
        StopRetrying();
        return;
    }
    --retriesLeft_;
    if (TryAdd() || retriesLeft_ == 0) StopRetrying();
}

void TrayIcon::Recreate() {
    LoadFrame(PrimaryMonitorDpi());
    (void)Add();
}

void TrayIcon::Remove() noexcept {
    StopRetrying();
    (void)Notify(NIM_DELETE, 0);
    added_ = false;
}

void TrayIcon::SetTip(const std::wstring& tipWide) {
    tipWide_ = tipWide;
    if (added_) (void)Notify(NIM_MODIFY, 0);
}

void TrayIcon::ChangeDpi(int dpi) {
    LoadFrame(dpi);
    if (added_) (void)Notify(NIM_MODIFY, NIF_ICON);
}

void TrayIcon::ReturnFocus() noexcept {
    if (added_) (void)Notify(NIM_SETFOCUS, 0);
}
