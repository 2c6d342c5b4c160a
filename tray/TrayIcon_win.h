#pragma once
// The resident's icon in the notification area: added when made, removed when it goes.
#include <windows.h>

// After <windows.h>, which it builds on.
#include <shellapi.h>

#include <string>

#include "base/Handles.h"

class TrayIcon {
public:
    // Shell_NotifyIconW's shape: the notification area, or a test's stand-in.
    using NotifyFunction = BOOL (*)(DWORD message, NOTIFYICONDATAW* data);
    // A failed add is tried again on the window's timer kAddTimer, every kAddRetryMs, kAddRetries
    // times: two minutes, long enough for an Explorer still busy with the sign-in.
    static constexpr UINT_PTR kAddTimer = 1;
    static constexpr UINT kAddRetryMs = 2000;
    static constexpr int kAddRetries = 60;

    // Adds the icon (version 4, tooltip "Sorvella") for window, identified by id; its events come
    // to window as callbackMessage. The image is icon group 129 of iconModule at the small-icon
    // size of the primary monitor's DPI. notify null: Shell_NotifyIconW.
    TrayIcon(HWND window, UINT id, UINT callbackMessage, HMODULE iconModule, NotifyFunction notify = nullptr);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Adds the icon; true when it is there. When the notification area refuses (or does not
    // answer in time), the timer tries again.
    bool Add();
    // The timer's tick (WM_TIMER with kAddTimer): one more try; the timer stops when the icon is
    // there or after the last try.
    void OnAddTimer();
    // The notification area was made anew (TaskbarCreated): the frame for the scale now, and the
    // icon added again, with two more minutes of tries when that fails.
    void Recreate();
    // Removes it, whatever the add returned: an add that timed out may have landed all the same.
    // Allocates nothing, so it may run at the program's end from any state.
    void Remove() noexcept;
    // The tooltip, UTF-16.
    void SetTip(const std::wstring& tipWide);
    // A sharp frame for the small-icon size at this DPI (the primary monitor's changed).
    void ChangeDpi(int dpi);
    // The primary monitor's scale may have changed (WM_SETTINGCHANGE, WM_DISPLAYCHANGE): its frame.
    void FollowScale() { ChangeDpi(PrimaryMonitorDpi()); }
    // The keyboard focus back to the notification area (its menu was cancelled with Esc).
    void ReturnFocus() noexcept;
    [[nodiscard]] bool Added() const noexcept { return added_; }
    // Whether the timer is still trying to add it.
    [[nodiscard]] bool Retrying() const noexcept { return retriesLeft_ > 0; }
    // The side of the frame shown, in pixels.
    [[nodiscard]] int IconSide() const noexcept { return side_; }
    [[nodiscard]] HICON Icon() const noexcept { return icon_.Get(); }

    // The DPI of the primary monitor.
    [[nodiscard]] static int PrimaryMonitorDpi() noexcept;

private:
    void LoadFrame(int dpi);
    // One add (or, when it was there already, a change of it).
    bool TryAdd() noexcept;
    void StopRetrying() noexcept;
    // Sends a message with these flags; every change carries the tooltip too.
    bool Notify(DWORD message, UINT flags) const noexcept;

    HWND window_;
    UINT id_;
    UINT callbackMessage_;
    HMODULE iconModule_;
    NotifyFunction notify_;
    base::UniqueIcon icon_;
    int side_ = 0;
    std::wstring tipWide_ = L"Sorvella";
    bool added_ = false;
    int retriesLeft_ = 0;
};
