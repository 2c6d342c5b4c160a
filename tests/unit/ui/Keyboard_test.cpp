// The keyboard on a page shaped like the main window: the focused control, the Tab order, the
// default button, Enter and Space on buttons, and the focus cue's Windows convention.
#include "UiTestSupport.h"

namespace {

using uitest::ControlsPage;

TEST(Keyboard, FocusStartsOnTheFieldAndTabGoesRoundInLayoutOrder) {
    ControlsPage page;
    EXPECT_EQ(page.Focused(), "field");
    struct Step {
        bool shift;
        const char* expected;
    };
    const Step steps[] = {
        {false, "launch"}, {false, "new"}, {false, "about"}, {false, "field"},  // round once, wrapping
        {true, "about"},   {true, "new"},  {true, "launch"}, {true, "field"},   // and back
        {true, "about"},                                                        // wrapping backwards
    };
    int index = 0;
    for (const Step& step : steps) {
        if (step.shift) {
            // The hold lasts only for this block, so Shift is up again before the next step's
            // plain Tab.
            uitest::HeldKeys shift({VK_SHIFT});
            page.Key(VK_TAB);
        } else {
            page.Key(VK_TAB);
        }
        // The index only labels a failing step.
        EXPECT_EQ(page.Focused(), step.expected) << "step " << index;
        ++index;
    }
    // Tabbing only moves the focus: it neither clicks a button nor picks from the field's list.
    EXPECT_TRUE(page.clicks.empty());
    EXPECT_TRUE(page.picks.empty());
}

TEST(Keyboard, FocusCueHiddenUntilTabOrAnArrowKey) {
    struct Case {
        const char* name;
        void (*act)(ControlsPage&);
        bool cueShown;
    };
    const Case cases[] = {
        {"nothing yet", [](ControlsPage&) {}, false},
        {"click on a button", [](ControlsPage& p) { uitest::Click(p.host.window, 142, 150); }, false},
        {"Escape", [](ControlsPage& p) { p.Key(VK_ESCAPE); }, false},
        {"a typed letter", [](ControlsPage& p) { uitest::Type(p.host.window, L'c'); }, false},
        {"Tab", [](ControlsPage& p) { p.Key(VK_TAB); }, true},
        {"Down", [](ControlsPage& p) { p.Key(VK_DOWN); }, true},
        {"Left", [](ControlsPage& p) { p.Key(VK_LEFT); }, true},
    };
    // Each case starts from a new page, so a cue shown by one case cannot carry into the next.
    for (const Case& c : cases) {
        ControlsPage page;
        c.act(page);
        EXPECT_EQ(!page.Host().FocusCueHidden(), c.cueShown) << c.name;
        // The host's own flag and the window's answer to WM_QUERYUISTATE must agree: the cue shows
        // exactly when UISF_HIDEFOCUS is clear.
        const LRESULT uiState = SendMessageW(page.host.window, WM_QUERYUISTATE, 0, 0);
        EXPECT_EQ((uiState & UISF_HIDEFOCUS) == 0, c.cueShown) << c.name;
    }
}

TEST(Keyboard, TheSystemsUiStateMessagesShowAndHideTheCue) {
    ControlsPage page;
    // Clearing UISF_HIDEFOCUS shows the cue and a later UIS_SET through WM_UPDATEUISTATE hides it
    // again, so both system messages reach the host's flag.
    SendMessageW(page.host.window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    EXPECT_FALSE(page.Host().FocusCueHidden());
    SendMessageW(page.host.window, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    EXPECT_TRUE(page.Host().FocusCueHidden());
}

TEST(Keyboard, ClickingAControlFocusesIt) {
    ControlsPage page;
    // The click both focuses the button and counts as its press.
    uitest::Click(page.host.window, 192, 150);
    EXPECT_EQ(page.Focused(), "about");
    EXPECT_EQ(page.clicks, std::vector<std::string>{"about"});
    // A label and the empty page take no focus.
    uitest::Click(page.host.window, 60, 80);
    uitest::Click(page.host.window, 250, 100);
    EXPECT_EQ(page.Focused(), "about");
    // A press on the field opens its list and focuses it.
    uitest::LeftDown(page.host.window, 100, 50);
    EXPECT_EQ(page.Focused(), "field");
    EXPECT_NE(page.List(), nullptr);
    // Escape closes the list, but the focus stays on the field that opened it.
    page.Key(VK_ESCAPE);
    EXPECT_EQ(page.List(), nullptr);
    EXPECT_EQ(page.Focused(), "field");
}

TEST(Keyboard, EnterPressesTheDefaultButtonUnlessAnotherButtonHasTheFocus) {
    struct Case {
        int tabs;
        const char* focus;
        const char* pressed;
    };
    const Case cases[] = {
        {0, "field", "launch"},
        {1, "launch", "launch"},
        {2, "new", "new"},
        {3, "about", "about"},
    };
    for (const Case& c : cases) {
        ControlsPage page;
        // Each Tab moves one step along field, launch, new, about, so the count picks the focused
        // control.
        for (int i = 0; i < c.tabs; ++i) page.Key(VK_TAB);
        ASSERT_EQ(page.Focused(), c.focus);
        page.Key(VK_RETURN);
        EXPECT_EQ(page.clicks, std::vector<std::string>{c.pressed}) << "focus on " << c.focus;
        // With the field focused, Enter goes to the default button and never picks from the
        // field's list.
        EXPECT_TRUE(page.picks.empty()) << "focus on " << c.focus;
        // Pressing a button by Enter leaves the focus where it was.
        EXPECT_EQ(page.Focused(), c.focus);
    }
}

TEST(Keyboard, SpaceClicksTheFocusedButtonOnceWhenItComesUp) {
    ControlsPage page;
    page.Key(VK_TAB);
    page.Key(VK_TAB);
    ASSERT_EQ(page.Focused(), "new");
    // Held down, the key repeats: still no click until it comes up, then one.
    for (int i = 0; i < 3; ++i) uitest::KeyDown(page.host.window, VK_SPACE);
    EXPECT_TRUE(page.clicks.empty());
    // The release alone makes the click, so the three repeated presses above add up to a single
    // click.
    uitest::KeyUp(page.host.window, VK_SPACE);
    EXPECT_EQ(page.clicks, std::vector<std::string>{"new"});
    // Moving on while it is down clicks nothing.
    uitest::KeyDown(page.host.window, VK_SPACE);
    // Tab moves the focus to about while Space is still down, so the release that follows clicks
    // neither button.
    page.Key(VK_TAB);
    uitest::KeyUp(page.host.window, VK_SPACE);
    EXPECT_EQ(page.clicks, std::vector<std::string>{"new"});
    EXPECT_EQ(page.Focused(), "about");
    // Space on the field is no click either.
    page.Key(VK_TAB);
    page.Key(VK_SPACE);
    EXPECT_EQ(page.clicks, std::vector<std::string>{"new"});
}

TEST(Keyboard, EscapeWithNothingOpenDoesNothing) {
    ControlsPage page;
    // Tabbing to launch first shows that Escape moves no focus, presses nothing and leaves the
    // field's current item at 1.
    page.Key(VK_TAB);
    page.Key(VK_ESCAPE);
    EXPECT_TRUE(IsWindow(page.host.window));
    EXPECT_EQ(page.Focused(), "launch");
    EXPECT_TRUE(page.clicks.empty());
    EXPECT_TRUE(page.picks.empty());
    EXPECT_EQ(page.field.CurrentIndex(), 1);
}

TEST(Keyboard, TabInTheOpenListKeepsTheHighlightedItemAndMovesOn) {
    ControlsPage page;
    page.Key(VK_F4);
    ASSERT_NE(page.List(), nullptr);
    // Down moves the highlight from the current item 1 to item 2, and Tab then picks that item as
    // it moves on.
    page.Key(VK_DOWN);
    page.Key(VK_TAB);
    EXPECT_EQ(page.List(), nullptr);
    EXPECT_EQ(page.picks, std::vector<int>{2});
    EXPECT_EQ(page.Focused(), "launch");
}

TEST(Keyboard, MovingTheFocusAwayClosesTheList) {
    ControlsPage page;
    page.Key(VK_F4);
    ASSERT_NE(page.List(), nullptr);
    // The focus moves through the host straight to the element at (68, 150), with no key pressed,
    // and that alone closes the list with no pick.
    page.Host().SetFocus(page.Host().ElementAt(POINT{68, 150}));
    EXPECT_EQ(page.List(), nullptr);
    EXPECT_TRUE(page.picks.empty());
}

}  // namespace
