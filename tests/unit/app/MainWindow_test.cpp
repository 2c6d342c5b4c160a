// The main window as BuildMainWindow makes it: the real toolkit, the real globals.
#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include "app/Globals.h"
#include "ui/Host_win.h"
#include "ui/Toolkit.h"
#include "ui/Window_win.h"

namespace {

// Each test gets a freshly built window made of the global controls. TearDown releases that global
// state so the next SetUp can build again.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui::StartModule());
        ui::SetDefaultFont("微软雅黑", 12, 5);
        BuildMainWindow();
        ASSERT_NE(MainWindow, nullptr);
    }
    void TearDown() override { ReleaseGlobalState(); }
};

TEST_F(MainWindowTest, WindowIsBuiltHiddenWithItsTitleAndSize) {
    wchar_t title[32] = {};
    GetWindowTextW(MainWindow, title, 32);
    EXPECT_STREQ(title, L"Sorvella V1.4");
    RECT rect;
    GetWindowRect(MainWindow, &rect);
    // GetWindowRect measures the outer size, frame included. The window stays hidden until
    // ShowMainWindow is called.
    EXPECT_EQ(rect.right - rect.left, 272);
    EXPECT_EQ(rect.bottom - rect.top, 215);
    EXPECT_FALSE(IsWindowVisible(MainWindow));
    EXPECT_EQ(MainPage.ParentHandle(), MainWindow);
    EXPECT_FALSE(GetWindowLongPtrW(MainWindow, GWL_STYLE) & WS_MAXIMIZEBOX);
}

TEST_F(MainWindowTest, SixControlsInTheirPlacesAndOrder) {
    ui::detail::Host* host = ui::detail::Host::FromWindow(MainWindow);
    ASSERT_NE(host, nullptr);
    // Rectangles given as left, top, right, bottom, in creation order.
    const RECT expected[] = {
        {30, 40, 210, 60},     // AccountPicker
        {30, 70, 230, 90},     // NicknameLabel
        {30, 100, 190, 120},   // LastLoginLabel
        {28, 130, 108, 170},   // LaunchButton
        {122, 130, 162, 170},  // NewButton
        {172, 130, 212, 170},  // AboutButton
        {222, 92, 262, 132},   // AvatarPicture, in the free space beside them
    };
    const auto& elements = host->Elements();
    // At least seven elements are needed before subtracting, or the unsigned index would wrap.
    // With three caption buttons, for example, ten elements give first = 3.
    ASSERT_GE(elements.size(), 7u);
    // The caption's own buttons come first; the program's controls follow in creation order.
    const std::size_t first = elements.size() - 7;
    for (std::size_t i = 0; i < 7; ++i) {
        const RECT& bounds = elements[first + i]->Bounds();
        EXPECT_TRUE(EqualRect(&bounds, &expected[i]))
            << "control " << i << ": " << bounds.left << "," << bounds.top << "," << bounds.right << ","
            << bounds.bottom;
    }
}

TEST_F(MainWindowTest, ControlsStartWithTheirTexts) {
    EXPECT_EQ(NicknameLabel.Text(), "用户昵称: ");
    EXPECT_EQ(LastLoginLabel.Text(), "上次登入: ");
    EXPECT_EQ(AccountPicker.ItemCount(), 0);
    // The pick test below counts items from 1, so an empty picker reports 0.
    EXPECT_EQ(AccountPicker.CurrentIndex(), 0);
}

TEST_F(MainWindowTest, OnlyTheNewButtonHasATooltip) {
    EXPECT_TRUE(NewButton.HasTooltip());
    EXPECT_FALSE(LaunchButton.HasTooltip());
    EXPECT_FALSE(AboutButton.HasTooltip());
}

TEST_F(MainWindowTest, PickingAnAccountShowsItsDetails) {
    AccountList.Append(SteamAccount{"alice", "Alice", "1", "0", "1700020800"});
    AccountList.Append(SteamAccount{"bob", "鲍勃", "1", "0", "1700020800"});
    AccountPicker.AddItem("alice", 0);
    AccountPicker.AddItem("bob", 0);
    AccountPicker.SetCurrentIndex(1);
    // SetCurrentIndex moves the selection without running the pick handler, so the labels keep
    // their empty texts.
    EXPECT_EQ(NicknameLabel.Text(), "用户昵称: ");  // setting the item is no pick

    // The point (100, 50) lies inside the picker's rectangle 30,40–210,60, so the press opens its
    // drop list popup.
    SendMessageW(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 50));
    HWND popup = FindWindowW(ui::detail::kDropListClass, nullptr);
    ASSERT_NE(popup, nullptr);
    // The press and release land 1 + 24 + 12 pixels down the popup, which the test expects to hit
    // the second row, bob. Both messages together make the pick.
    SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 1 + 24 + 12));
    SendMessageW(popup, WM_LBUTTONUP, 0, MAKELPARAM(20, 1 + 24 + 12));
    EXPECT_EQ(AccountPicker.CurrentIndex(), 2);
    EXPECT_EQ(NicknameLabel.Text(), "用户昵称: 鲍勃");
    // Both records carry 1700020800, so the date shown matches whichever account is picked.
    EXPECT_EQ(LastLoginLabel.Text(), "上次登入: 2023年11月15日");
}

TEST_F(MainWindowTest, ShowMainWindowShowsItNormally) {
    ShowMainWindow();
    EXPECT_TRUE(IsWindowVisible(MainWindow));
    // A normal show leaves the window neither minimised nor maximised.
    EXPECT_FALSE(IsIconic(MainWindow));
    EXPECT_FALSE(IsZoomed(MainWindow));
}

}  // namespace
