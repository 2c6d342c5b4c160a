#pragma once
// The notification-area resident (-tray): no window at start, an icon with a menu of the recent
// accounts, the window built anew on request. Ends with "退出" or the Windows session.
#include <windows.h>

#include <memory>

#include "tray/TrayIcon_win.h"

// The resident's hidden top-level window (message-only windows never hear TaskbarCreated) and
// its icon. One per process.
class ResidentWindow {
public:
    // The icon's image comes from iconModule (the program itself); notify stands for the
    // notification area in tests (null: the real one). While it exists, the icon is also removed
    // by EndProgram.
    explicit ResidentWindow(HMODULE iconModule, TrayIcon::NotifyFunction notify = nullptr);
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

// Runs the resident and dispatches messages until "退出"; returns 0. When one already runs on
// this Windows session it asks that one to show its icon and its window instead: 0 once asked,
// 1 when no resident's window turned up within 5 s.
int RunResident();
