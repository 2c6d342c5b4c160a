#pragma once
// The resident's icon in the notification area: added when made, removed when it goes.
#include <windows.h>

// After <windows.h>, which it builds on.
#include <shellapi.h>

#include <string>

#include "base/Handles.h"

class TrayIcon {
public:
    // Adds the icon (version 4, tooltip "Sorvella") for window, identified by id; its events come
    // to window as callbackMessage. The image is icon group 129 of iconModule at the small-icon
    // size of the primary monitor's DPI. When the notification area does not exist yet, Add()
    // later (on TaskbarCreated) adds it.
    TrayIcon(HWND window, UINT id, UINT callbackMessage, HMODULE iconModule);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Adds the icon again (the notification area was made anew); true when it is there.
    bool Add();
    // Removes it (also at the session's end, before the program goes).
    void Remove() noexcept;
    // The tooltip, UTF-16.
    void SetTip(const std::wstring& tipWide);
    // A sharp frame for the small-icon size at this DPI (the primary monitor's changed).
    void ChangeDpi(int dpi);
    [[nodiscard]] bool Added() const noexcept { return added_; }
    // The side of the frame shown, in pixels.
    [[nodiscard]] int IconSide() const noexcept { return side_; }
    [[nodiscard]] HICON Icon() const noexcept { return icon_.Get(); }

    // The DPI of the primary monitor.
    [[nodiscard]] static int PrimaryMonitorDpi() noexcept;

private:
    void LoadFrame(int dpi);
    [[nodiscard]] NOTIFYICONDATAW Data(UINT flags) const noexcept;

    HWND window_;
    UINT id_;
    UINT callbackMessage_;
    HMODULE iconModule_;
    base::UniqueIcon icon_;
    int side_ = 0;
    std::wstring tipWide_ = L"Sorvella";
    bool added_ = false;
};
