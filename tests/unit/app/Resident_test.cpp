// The resident's window and icon in-process: the icon is added, comes back on TaskbarCreated,
// takes the frame for the new scale on WM_DPICHANGED, and goes with the window.
#include "app/Resident.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "app/TrayIcon_win.h"
#include "base/Handles.h"
#include "tests/support/BuiltProgramTest.h"

namespace {

// The icon comes from the built program, as the resident takes it from itself.
class ResidentTest : public BuiltProgramTest {};

// The side of an icon's colour bitmap.
int IconBitmapSide(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return 0;
    const base::UniqueBitmap colour(info.hbmColor);
    const base::UniqueBitmap mask(info.hbmMask);
    BITMAP bitmap{};
    GetObjectW(colour.Get(), sizeof bitmap, &bitmap);
    return bitmap.bmWidth == bitmap.bmHeight ? bitmap.bmWidth : -1;
}

// The small-icon frame of each scale, drawn for it: 16 pixels at 100 %, 20 at 125 %, 24 at 150 %,
// 32 at 200 %.
TEST_F(ResidentTest, ScaleChangeGivesTheFrameOfTheNewSize) {
    const ResidentWindow resident(module_);
    ASSERT_NE(resident.Window(), nullptr);
    EXPECT_FALSE(IsWindowVisible(resident.Window()));
    EXPECT_TRUE(resident.Icon().Added());
    const struct {
        int dpi;
        int side;
    } cases[] = {{144, 24}, {120, 20}, {192, 32}, {96, 16}};
    for (const auto& c : cases) {
        RECT suggested{0, 0, 0, 0};
        SendMessageW(resident.Window(), WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        EXPECT_EQ(resident.Icon().IconSide(), c.side) << c.dpi;
        EXPECT_EQ(IconBitmapSide(resident.Icon().Icon()), c.side) << c.dpi;
        EXPECT_TRUE(resident.Icon().Added()) << c.dpi;
    }
}

// TaskbarCreated (the notification area made anew) adds the icon again; the window's icon is
// identified by its number and keeps it.
TEST_F(ResidentTest, IconComesBackOnTaskbarCreated) {
    const ResidentWindow resident(module_);
    ASSERT_TRUE(resident.Icon().Added());
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    ASSERT_NE(taskbarCreated, 0u);
    SendMessageW(resident.Window(), taskbarCreated, 0, 0);
    EXPECT_TRUE(resident.Icon().Added());
    // Still there under its number: a change to it is taken.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = resident.Window();
    data.uID = kTrayIconId;
    data.uFlags = NIF_TIP;
    wcscpy(data.szTip, L"probe");
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
}

// The icon goes with the resident: afterwards nothing answers to its number.
TEST_F(ResidentTest, IconIsRemovedWithTheResident) {
    HWND window = nullptr;
    {
        const ResidentWindow resident(module_);
        window = resident.Window();
        ASSERT_TRUE(resident.Icon().Added());
    }
    EXPECT_FALSE(IsWindow(window));
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kTrayIconId;
    data.uFlags = NIF_TIP;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
}

}  // namespace
