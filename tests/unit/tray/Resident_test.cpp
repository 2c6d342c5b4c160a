// The resident's window and icon in-process: the icon is added (tried again while the
// notification area refuses it), comes back on TaskbarCreated, takes the frame for the new scale
// on WM_DPICHANGED, and goes with the window or the program's end.
#include "tray/Resident.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "base/ProgramEnd.h"
#include "tests/support/BuiltProgramTest.h"
#include "tray/TrayIcon_win.h"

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

// A notification area that refuses adds: what the icon sent it and what it answered.
struct NotifyCall {
    DWORD message;
    UINT flags;
    std::wstring tip;
};
struct FakeArea {
    std::vector<NotifyCall> calls;
    int addsToRefuse = 0;      // this many NIM_ADDs fail
    bool refusedLand = false;  // a refused add (a timeout) puts the icon there all the same
    bool present = false;
    bool printDeletes = false;
};
FakeArea g_area;

BOOL FakeNotify(DWORD message, NOTIFYICONDATAW* data) {
    g_area.calls.push_back({message, data->uFlags, data->szTip});
    switch (message) {
        case NIM_ADD:
            if (g_area.addsToRefuse > 0) {
                --g_area.addsToRefuse;
                if (g_area.refusedLand) g_area.present = true;
                return FALSE;
            }
            g_area.present = true;
            return TRUE;
        case NIM_MODIFY:
            return g_area.present ? TRUE : FALSE;
        case NIM_DELETE:
            if (g_area.printDeletes) std::fputs("NIM_DELETE sent\n", stderr);
            g_area.present = false;
            return TRUE;
        default:
            return TRUE;
    }
}

int CountOf(DWORD message) {
    int count = 0;
    for (const NotifyCall& call : g_area.calls) count += call.message == message ? 1 : 0;
    return count;
}

// Adds refused N times: the timer tries every 2 s for 2 minutes (60 more tries), TaskbarCreated
// tries anew; whatever the adds gave, the icon's end sends NIM_DELETE, and every change carries
// the tooltip.
TEST_F(ResidentTest, AddsAreTriedAgainAndTheIconAlwaysRemoved) {
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    const struct {
        const char* name;
        int refused;
        bool refusedLand;
        int ticks;            // WM_TIMER ticks of the add timer
        bool taskbarCreated;  // after the ticks
        bool added;
        int adds;
    } cases[] = {
        {"added at once", 0, false, 3, false, true, 1},
        {"refused 3 times, then added by the timer", 3, false, 10, false, true, 4},
        {"timed out but landed: it answers to a change", 1, true, 3, false, true, 1},
        {"refused for two minutes: 60 more tries, then none", 1000, false, 100, false, false, 61},
        {"TaskbarCreated after the tries: tried again", 61, false, 100, true, true, 62},
        {"TaskbarCreated while refused: tries anew", 1000, false, 30, true, false, 32},
    };
    for (const auto& c : cases) {
        g_area = FakeArea{};
        g_area.addsToRefuse = c.refused;
        g_area.refusedLand = c.refusedLand;
        {
            const ResidentWindow resident(module_, FakeNotify);
            for (int i = 0; i < c.ticks; ++i)
                SendMessageW(resident.Window(), WM_TIMER, TrayIcon::kAddTimer, 0);
            if (c.taskbarCreated) SendMessageW(resident.Window(), taskbarCreated, 0, 0);
            EXPECT_EQ(resident.Icon().Added(), c.added) << c.name;
            EXPECT_EQ(CountOf(NIM_ADD), c.adds) << c.name;
            if (c.added) {
                EXPECT_FALSE(resident.Icon().Retrying()) << c.name;
            }
            // Changes: the frame for a scale, and for the settings.
            RECT suggested{0, 0, 0, 0};
            SendMessageW(resident.Window(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                         reinterpret_cast<LPARAM>(&suggested));
            SendMessageW(resident.Window(), WM_SETTINGCHANGE, 0, 0);
            int frameChanges = 0;
            for (const NotifyCall& call : g_area.calls)
                frameChanges += call.message == NIM_MODIFY && (call.flags & NIF_MESSAGE) == 0 ? 1 : 0;
            EXPECT_EQ(frameChanges, c.added ? 2 : 0) << c.name;
        }
        ASSERT_FALSE(g_area.calls.empty()) << c.name;
        EXPECT_EQ(g_area.calls.back().message, static_cast<DWORD>(NIM_DELETE)) << c.name;
        for (const NotifyCall& call : g_area.calls) {
            if (call.message != NIM_MODIFY) continue;
            EXPECT_EQ(call.flags & (NIF_TIP | NIF_SHOWTIP), static_cast<UINT>(NIF_TIP | NIF_SHOWTIP))
                << c.name;
            EXPECT_EQ(call.tip, L"Sorvella") << c.name;
        }
    }
}

// The session's end leaves through EndProgram (ExitProcess runs no destructors): the icon goes
// all the same.
TEST_F(ResidentTest, TheSessionsEndRemovesTheIcon) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_area = FakeArea{};
            g_area.printDeletes = true;
            const ResidentWindow resident(module_, FakeNotify);
            SendMessageW(resident.Window(), WM_ENDSESSION, TRUE, 0);
        },
        ::testing::ExitedWithCode(0), "NIM_DELETE sent");
}

// The open menu, seen from inside its own loop: its default item, then it is closed with the key
// given (0: a click elsewhere, as EndMenu does).
struct MenuSeen {
    bool shown = false;
    std::wstring defaultText;
    WPARAM closeKey = 0;
    int ticks = 0;
};
MenuSeen g_menu;

void CALLBACK InspectTrayMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND window = FindWindowW(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0x8000)), nullptr);
    if (window == nullptr || !IsWindowVisible(window)) {
        if (++g_menu.ticks > 100) KillTimer(nullptr, timer);
        return;
    }
    KillTimer(nullptr, timer);
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
    g_menu.shown = true;
    const UINT item = GetMenuDefaultItem(menu, FALSE, 0);
    wchar_t text[64] = {};
    if (item != static_cast<UINT>(-1)) GetMenuStringW(menu, item, text, 64, MF_BYCOMMAND);
    g_menu.defaultText = text;
    if (g_menu.closeKey != 0) {
        PostMessageW(window, WM_KEYDOWN, g_menu.closeKey, 1);
    } else {
        EndMenu();
    }
}

// "打开 Sorvella" is the menu's default item; a menu cancelled with Esc hands the keyboard back to
// the notification area, one dismissed by a click elsewhere does not.
TEST_F(ResidentTest, MenuDefaultAndFocusBack) {
    const struct {
        const char* name;
        WPARAM closeKey;
        int setFocus;
    } cases[] = {
        {"Esc", VK_ESCAPE, 1},
        {"a click elsewhere", 0, 0},
    };
    for (const auto& c : cases) {
        g_area = FakeArea{};
        g_menu = MenuSeen{};
        g_menu.closeKey = c.closeKey;
        const ResidentWindow resident(module_, FakeNotify);
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, InspectTrayMenu);
        SendMessageW(resident.Window(), kTrayCallbackMessage, MAKEWPARAM(100, 100), WM_CONTEXTMENU);
        KillTimer(nullptr, timer);
        ASSERT_TRUE(g_menu.shown) << c.name;
        EXPECT_EQ(g_menu.defaultText, L"打开 Sorvella") << c.name;
        EXPECT_EQ(CountOf(NIM_SETFOCUS), c.setFocus) << c.name;
    }
}

// A second start while a resident runs (its mutex is taken): it asks the resident to show itself
// and ends with 0; the resident, its icon refused so far, adds it and opens its window. With no
// resident's window within 5 s it ends with 1.
TEST_F(ResidentTest, ASecondStartAsksTheResidentToShow) {
    const base::UniqueKernelHandle running(CreateMutexW(nullptr, FALSE, L"Local\\Sorvella.Resident"));
    ASSERT_TRUE(running);
    {
        g_area = FakeArea{};
        g_area.addsToRefuse = 1;
        const ResidentWindow resident(module_, FakeNotify);
        ASSERT_FALSE(resident.Icon().Added());
        EXPECT_EQ(RunResident(), 0);
        const UINT showRequest = RegisterWindowMessageW(L"Sorvella.Show");
        MSG message{};
        ASSERT_TRUE(PeekMessageW(&message, resident.Window(), showRequest, showRequest, PM_REMOVE));
        DispatchMessageW(&message);
        EXPECT_TRUE(resident.Icon().Added());
        // The window is opened from the resident's own loop; taken away here, so none is built.
        EXPECT_TRUE(PeekMessageW(&message, resident.Window(), WM_APP + 2, WM_APP + 2, PM_REMOVE));
    }
    EXPECT_EQ(RunResident(), 1);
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
