#pragma once
// The notification-area resident (-tray): no window at start, an icon with a menu of the recent
// accounts, the window built anew on request. Ends with "退出" or the Windows session.
#include <windows.h>

#include <memory>

class TrayIcon;

// The resident's hidden top-level window (message-only windows never hear TaskbarCreated) and
// its icon. One per process.
class ResidentWindow {
public:
    // The icon's image comes from iconModule (the program itself).
    explicit ResidentWindow(HMODULE iconModule);
    ~ResidentWindow();
    ResidentWindow(const ResidentWindow&) = delete;
    ResidentWindow& operator=(const ResidentWindow&) = delete;

    [[nodiscard]] HWND Window() const noexcept { return window_; }
    [[nodiscard]] const TrayIcon& Icon() const noexcept { return *icon_; }

    struct Handlers;

private:
    HWND window_ = nullptr;
    std::unique_ptr<TrayIcon> icon_;
};

// The icon's number and the message its events come as.
inline constexpr UINT kTrayIconId = 1;
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;

// Runs the resident: ends at once when one already runs on this Windows session; otherwise
// dispatches messages until "退出". Returns 0.
int RunResident();
