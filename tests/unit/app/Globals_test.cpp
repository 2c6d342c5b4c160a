#include "app/Globals.h"

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "ui/Toolkit.h"

namespace {

// Releasing the state empties every global and destroys the window; the toolkit goes last, after
// the controls that hold its objects. A second release (EndProgram after a failed one) is harmless.
TEST(ReleaseGlobalState, EmptiesEverythingAndCanRunTwice) {
    ASSERT_TRUE(ui::StartModule());
    ui::SetDefaultFont("微软雅黑", 12, 5);
    RequestedUserWide = L"alice";
    CommandArgsWide = {L"-user=alice", L"-a"};
    PassThroughArgumentsWide = L" -a";
    AccountList.Append(SteamAccount{"alice", "Alice", "1", "1", "1700000000"});
    BuildMainWindow();
    const HWND window = MainWindow;
    ASSERT_TRUE(IsWindow(window));

    ReleaseGlobalState();
    EXPECT_TRUE(RequestedUserWide.empty());
    EXPECT_TRUE(CommandArgsWide.empty());
    EXPECT_TRUE(PassThroughArgumentsWide.empty());
    EXPECT_EQ(MainWindow, nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(AccountList.Count(), 0u);

    ReleaseGlobalState();
    EXPECT_EQ(AccountList.Count(), 0u);
}

// The loop tests the window before every wait: a message that destroys the window ends it at
// once. If it waited for another message instead, it would return the WM_QUIT posted as a
// back-stop, whose wParam tells the two apart.
TEST(RunMessageLoop, EndsRightAfterTheWindowIsDestroyed) {
    constexpr UINT kDestroyMe = WM_APP + 1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == kDestroyMe) {
            DestroyWindow(w);
            return 0;
        }
        return DefWindowProcW(w, m, wp, lp);
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LoopTestWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, kDestroyMe, 42, 0);
    PostQuitMessage(99);  // the back-stop: retrieved only after the posted message
    EXPECT_EQ(RunMessageLoop(window, 1), 42u);
    EXPECT_FALSE(IsWindow(window));

    // The back-stop is still there, unread by the loop.
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 99u);
}

TEST(RunMessageLoop, LeavesOnQuitAndReturnsItsCode) {
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    PostQuitMessage(3);
    EXPECT_EQ(RunMessageLoop(window, 1), 3u);
    DestroyWindow(window);
}

}  // namespace
