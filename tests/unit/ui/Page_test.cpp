// The top-level window and its skin: style, place, caption behaviour.
#include "UiTestSupport.h"

namespace {

// WM_NCHITTEST takes screen coordinates, so the client point is converted first.
LRESULT HitTest(HWND window, int x, int y) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    return SendMessageW(window, WM_NCHITTEST, 0, uitest::At(point.x, point.y));
}

TEST(Page, TopLevelWindowIsAFixedPopupInTheTaskbar) {
    uitest::TestPage host(false);
    ASSERT_NE(host.window, nullptr);
    // The page's parent handle is the top-level window itself.
    EXPECT_EQ(host.page.ParentHandle(), host.window);

    wchar_t title[32] = {};
    GetWindowTextW(host.window, title, 32);
    EXPECT_STREQ(title, L"Sorvella V1.4");

    const LONG_PTR style = GetWindowLongPtrW(host.window, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_CLIPCHILDREN);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    // With no system caption and no frame, moving the window relies on the page answering
    // HTCAPTION, which CaptionStripMovesTheWindowExceptOnItsButtons checks.
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_TRUE(GetWindowLongPtrW(host.window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(GetWindow(host.window, GW_OWNER), nullptr);
    EXPECT_FALSE(IsWindowVisible(host.window));

    RECT window, client;
    GetWindowRect(host.window, &window);
    GetClientRect(host.window, &client);
    // Window and client are both 272 by 215, so there is no non-client border at all.
    EXPECT_EQ(window.right - window.left, 272);
    EXPECT_EQ(window.bottom - window.top, 215);
    EXPECT_EQ(client.right, 272);
    EXPECT_EQ(client.bottom, 215);

    // Centred in the work area (to a pixel: odd remainders round down).
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // Equal margins on both sides, within one pixel.
    EXPECT_NEAR(window.left - area.left, area.right - window.right, 1);
    EXPECT_NEAR(window.top - area.top, area.bottom - window.bottom, 1);
}

TEST(Page, ShowMakesTheWindowVisible) {
    uitest::TestPage host(false);
    host.page.Show(SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(host.window));
    EXPECT_FALSE(IsIconic(host.window));
}

TEST(Page, CaptionStripMovesTheWindowExceptOnItsButtons) {
    uitest::TestPage host;
    struct Case {
        int x, y;
        LRESULT expected;
    };
    // The close button fills x 239 to 271 and y 0 to 25 at the right edge of the 272-wide client.
    // The minimise button fills x 211 to 238. Everything else above y = 36 is caption, so (210,13)
    // and (271,26) are caption.
    const Case cases[] = {
        {10, 10, HTCAPTION},  {150, 35, HTCAPTION}, {200, 30, HTCAPTION},  // strip below the buttons
        {150, 36, HTCLIENT},  {10, 100, HTCLIENT},                         // below the strip
        {255, 13, HTCLIENT},  {239, 0, HTCLIENT},   {271, 25, HTCLIENT},   // close button 33x26
        {230, 13, HTCLIENT},  {211, 0, HTCLIENT},                          // minimise button 28x26
        {210, 13, HTCAPTION}, {271, 26, HTCAPTION},                        // just beside them
    };
    for (const Case& c : cases) EXPECT_EQ(HitTest(host.window, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(Page, CloseButtonDestroysTheWindow) {
    uitest::TestPage host;
    // (255,13) lies inside the close button. Once the window is destroyed, the page also drops its
    // handle.
    uitest::Click(host.window, 255, 13);
    EXPECT_FALSE(IsWindow(host.window));
    EXPECT_EQ(host.page.ParentHandle(), nullptr);
}

TEST(Page, PressOnCloseReleasedElsewhereKeepsTheWindow) {
    uitest::TestPage host;
    // Pressed on close, released over minimise. Neither button may act, since the release is
    // outside the pressed button.
    uitest::LeftDown(host.window, 255, 13);
    uitest::LeftUp(host.window, 230, 13);
    EXPECT_TRUE(IsWindow(host.window));
    EXPECT_FALSE(IsIconic(host.window));
}

TEST(Page, MinimiseButtonMinimisesAndRestoreBringsItBack) {
    uitest::TestPage host(true);
    // (225,13) lies inside the minimise button. Restoring afterwards must bring back the exact 272
    // by 215 size.
    uitest::Click(host.window, 225, 13);
    EXPECT_TRUE(IsIconic(host.window));
    SendMessageW(host.window, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(host.window));
    RECT window;
    GetWindowRect(host.window, &window);
    EXPECT_EQ(window.right - window.left, 272);
    EXPECT_EQ(window.bottom - window.top, 215);
}

TEST(Page, NeitherDoubleClickOnCaptionNorMaximiseChangesTheSize) {
    uitest::TestPage host;
    RECT before;
    GetWindowRect(host.window, &before);
    POINT inCaption{100, 15};
    ClientToScreen(host.window, &inCaption);
    // Both a caption double-click and an explicit maximise command are tried. Neither may zoom or
    // resize the window.
    SendMessageW(host.window, WM_NCLBUTTONDBLCLK, HTCAPTION, uitest::At(inCaption.x, inCaption.y));
    SendMessageW(host.window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_FALSE(IsZoomed(host.window));
    RECT after;
    GetWindowRect(host.window, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST(Page, ShadowFollowsTheWindowAndNeverCoversIt) {
    uitest::TestPage host(true);
    // The window is moved first, so the shadow is checked after following a move.
    SetWindowPos(host.window, nullptr, 100, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND shadow = FindWindowW(ui::detail::kShadowClass, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(IsWindowVisible(shadow));
    RECT page, around;
    GetWindowRect(host.window, &page);
    GetWindowRect(shadow, &around);
    EXPECT_LT(around.left, page.left);
    EXPECT_LT(around.top, page.top);
    EXPECT_GT(around.right, page.right);
    EXPECT_GT(around.bottom, page.bottom);
    // The shadow window is cut to a ring: nothing of it lies over the page.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(shadow, region), ERROR);
    // The page's centre (136,100), expressed in the shadow's own coordinates, must lie outside the
    // ring. (2,2), near the shadow's outer corner, must lie inside it.
    EXPECT_FALSE(PtInRegion(region, page.left - around.left + 136, page.top - around.top + 100));
    EXPECT_TRUE(PtInRegion(region, 2, 2));
    DeleteObject(region);

    // Hiding the page must hide its shadow too.
    ShowWindow(host.window, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(shadow));
}

TEST(Page, ReleaseDestroysTheWindowAndLeavesControlsDetached) {
    uitest::TestPage host;
    ui::Button button;
    int clicks = 0;
    // The button is created on the page's window, so Release below destroys the button's parent
    // out from under it.
    button.Create(host.page.ParentHandle(), 28, 130, 80, 40, "启动");
    button.OnClick([&] { ++clicks; });
    HWND window = host.window;
    host.page.Release();
    EXPECT_FALSE(IsWindow(window));
    // The button outlives the page (the program releases the page first) without harm.
    button.Release();
    EXPECT_EQ(clicks, 0);
}

}  // namespace
