// Clicks on windowless buttons, from mouse messages as the system sends them to the page.
#include <string>

#include "UiTestSupport.h"

namespace {

using uitest::LeftDown;
using uitest::LeftUp;
using uitest::MouseMove;

// The three buttons where the main window has them.
struct ButtonRow {
    // Each test or case builds a fresh row, so all three counters start at zero.
    uitest::TestPage host;
    ui::Button launch, create, about;
    int launchClicks = 0, createClicks = 0, aboutClicks = 0;

    ButtonRow() {
        // Create takes x, y, width and height in page coordinates. Launch covers x 28..107 and y
        // 130..169, New covers x 122..161, and About covers x 172..211.
        launch.Create(host.page.ParentHandle(), 28, 130, 80, 40, "启动");
        create.Create(host.page.ParentHandle(), 122, 130, 40, 40, "新建");
        about.Create(host.page.ParentHandle(), 172, 130, 40, 40, "关于");
        launch.OnClick([this] { ++launchClicks; });
        create.OnClick([this] { ++createClicks; });
        about.OnClick([this] { ++aboutClicks; });
    }
    // Gives the counts as launch/new/about, so one string comparison checks all three buttons and
    // prints them on failure.
    [[nodiscard]] std::string Counts() const {
        return std::to_string(launchClicks) + "/" + std::to_string(createClicks) + "/" +
               std::to_string(aboutClicks);
    }
};

// Points are in the page's client coordinates. The first three are button centres, for example
// Launch at 28+40 by 130+20. The background point lies below and to the right of every button.
constexpr POINT kLaunch{68, 150};
constexpr POINT kNew{142, 150};
constexpr POINT kAbout{192, 150};
constexpr POINT kBackground{240, 190};
constexpr POINT kLaunchEdge{28, 130};          // top-left pixel: inside
constexpr POINT kJustRightOfLaunch{108, 150};  // first pixel past the right edge

struct PressCase {
    const char* name;
    POINT press;
    POINT release;
    const char* expected;  // clicks of launch/new/about
};

// A click needs the press and the release on the same button. Releasing on another button, beside
// it or on the background cancels, and a press on the background never becomes a click.
const PressCase kPressCases[] = {
    {"press and release on Launch", kLaunch, kLaunch, "1/0/0"},
    {"press and release on New", kNew, kNew, "0/1/0"},
    {"press and release on About", kAbout, kAbout, "0/0/1"},
    {"on the button's top-left pixel", kLaunchEdge, kLaunchEdge, "1/0/0"},
    {"press on Launch, release on New", kLaunch, kNew, "0/0/0"},
    {"press on New, release on About", kNew, kAbout, "0/0/0"},
    {"press on Launch, release beside it", kLaunch, kJustRightOfLaunch, "0/0/0"},
    {"press on Launch, release on the background", kLaunch, kBackground, "0/0/0"},
    {"press on the background, release on Launch", kBackground, kLaunch, "0/0/0"},
};

TEST(Button, ClickFiresOnlyWhenReleasedOverTheButtonPressed) {
    for (const PressCase& c : kPressCases) {
        // A fresh row per case, so a press left over from an earlier case cannot carry over.
        ButtonRow row;
        LeftDown(row.host.window, c.press.x, c.press.y);
        LeftUp(row.host.window, c.release.x, c.release.y);
        EXPECT_EQ(row.Counts(), c.expected) << c.name;
    }
}

// The pressed button is remembered across moves over other buttons and the background; only where
// the release lands counts.
TEST(Button, LeavingAndComingBackBeforeTheReleaseStillClicksOnce) {
    ButtonRow row;
    LeftDown(row.host.window, kLaunch.x, kLaunch.y);
    MouseMove(row.host.window, kNew.x, kNew.y);
    MouseMove(row.host.window, kBackground.x, kBackground.y);
    LeftUp(row.host.window, kLaunch.x, kLaunch.y);
    EXPECT_EQ(row.Counts(), "1/0/0");
}

// Each of three back-to-back clicks counts; none is merged with the one before.
TEST(Button, QuickSuccessiveClicksAreEachAClick) {
    ButtonRow row;
    for (int i = 0; i < 3; ++i) uitest::Click(row.host.window, kNew.x, kNew.y);
    EXPECT_EQ(row.Counts(), "0/3/0");
}

// A release with no earlier press on a button is not a click.
TEST(Button, ReleaseWithoutPressDoesNothing) {
    ButtonRow row;
    LeftUp(row.host.window, kLaunch.x, kLaunch.y);
    EXPECT_EQ(row.Counts(), "0/0/0");
}

// After Release the button no longer clicks at its old place.
TEST(Button, ReleasedButtonNoLongerClicks) {
    ButtonRow row;
    row.launch.Release();
    uitest::Click(row.host.window, kLaunch.x, kLaunch.y);
    EXPECT_EQ(row.Counts(), "0/0/0");
}

TEST(Button, HandlerRunsAfterThePageLetGoOfTheMouse) {
    // A click handler may run its own message loop (message box, task dialog): by then the
    // page must no longer hold the mouse.
    ButtonRow row;
    // Starts as a non-null value, so a handler that never ran fails the check instead of passing
    // with null.
    HWND captureDuringHandler = reinterpret_cast<HWND>(1);
    row.launch.OnClick([&] { captureDuringHandler = GetCapture(); });
    uitest::Click(row.host.window, kLaunch.x, kLaunch.y);
    EXPECT_EQ(captureDuringHandler, nullptr);
}

// HasTooltip is true only for the button that was given tooltip text.
TEST(Button, TooltipOnlyWhereOneWasGiven) {
    ButtonRow row;
    row.create.SetTooltip("新建用于快速切换的账户");
    EXPECT_TRUE(row.create.HasTooltip());
    EXPECT_FALSE(row.launch.HasTooltip());
    EXPECT_FALSE(row.about.HasTooltip());
}

// The pointer rests on a button until the tooltip's delay has passed (the timer message is
// delivered directly instead of waited for).
HWND RestOn(ButtonRow& row, POINT point) {
    MouseMove(row.host.window, point.x, point.y);
    SendMessageW(row.host.window, WM_TIMER, ui::detail::kTooltipTimer, 0);
    // The tooltip window belongs to the page's Host. It is null when no host is found, or when no
    // tip has been shown on the page.
    ui::detail::Host* host = ui::detail::Host::FromWindow(row.host.window);
    return host != nullptr ? host->TooltipWindow() : nullptr;
}

TEST(Button, TooltipShowsWhileThePointerRestsAndHidesWhenItLeaves) {
    ButtonRow row;
    row.create.SetTooltip("新建用于快速切换的账户");
    HWND tip = RestOn(row, kNew);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(IsWindowVisible(tip));
    wchar_t text[64] = {};
    GetWindowTextW(tip, text, 64);
    EXPECT_STREQ(text, L"新建用于快速切换的账户");
    // The tip is owned by the page window, so the system keeps it above that window and destroys
    // it along with it.
    EXPECT_EQ(GetWindow(tip, GW_OWNER), row.host.window);

    // Moving onto the background hides the tip at once, without waiting for a timer.
    MouseMove(row.host.window, kBackground.x, kBackground.y);
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST(Button, NoTooltipOnButtonsWithoutOne) {
    ButtonRow row;
    row.create.SetTooltip("新建用于快速切换的账户");
    // Resting on buttons that have no tooltip creates no tip window at all, even though New has
    // one.
    EXPECT_EQ(RestOn(row, kLaunch), nullptr);
    EXPECT_EQ(RestOn(row, kAbout), nullptr);
}

TEST(Button, PressHidesTheTooltip) {
    ButtonRow row;
    row.create.SetTooltip("新建用于快速切换的账户");
    HWND tip = RestOn(row, kNew);
    ASSERT_NE(tip, nullptr);
    // The press hides the tip, and the click still counts once the release lands on New.
    LeftDown(row.host.window, kNew.x, kNew.y);
    EXPECT_FALSE(IsWindowVisible(tip));
    LeftUp(row.host.window, kNew.x, kNew.y);
    EXPECT_EQ(row.Counts(), "0/1/0");
}

}  // namespace
