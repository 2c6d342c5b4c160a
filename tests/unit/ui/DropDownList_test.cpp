// The drop-down list: items from 1, the current item, and the user's pick through the popup.
#include <vector>

#include "UiTestSupport.h"

namespace {

constexpr int kRowHeight = 24;

struct Picker {
    uitest::TestPage host;
    ui::DropDownList list;
    std::vector<int> events;  // the current index seen by each selection event

    explicit Picker(std::initializer_list<const char*> items) {
        list.Create(host.page.ParentHandle(), 30, 40, 180, 20);
        for (const char* item : items) list.AddItem(item, 0);
        list.OnSelectionChanged([this] { events.push_back(list.CurrentIndex()); });
    }

    // A press on the field opens the popup list; its release lands on the field.
    HWND Open() {
        uitest::Click(host.window, 100, 50);
        return FindWindowW(ui::detail::kDropListClass, nullptr);
    }
    // The user picks the item in the given 1-based row of the open list.
    void PickRow(HWND popup, int row) {
        const int y = 1 + (row - 1) * kRowHeight + kRowHeight / 2;
        uitest::Click(popup, 20, y);
    }
};

TEST(DropDownList, StartsEmptyWithNothingCurrent) {
    Picker picker({});
    EXPECT_EQ(picker.list.ItemCount(), 0);
    EXPECT_EQ(picker.list.CurrentIndex(), 0);
    EXPECT_EQ(picker.list.ItemText(0), "");
    EXPECT_EQ(picker.list.ItemText(1), "");
    EXPECT_EQ(picker.Open(), nullptr);  // nothing to choose from
}

TEST(DropDownList, ItemsCountFromOneInTheOrderAdded) {
    Picker picker({});
    EXPECT_EQ(picker.list.AddItem("alice", 0), 1);
    EXPECT_EQ(picker.list.AddItem("爱丽丝", 7), 2);
    EXPECT_EQ(picker.list.AddItem("alice", 0), 3);  // equal texts are separate items
    EXPECT_EQ(picker.list.ItemCount(), 3);
    EXPECT_EQ(picker.list.ItemText(1), "alice");
    EXPECT_EQ(picker.list.ItemText(2), "爱丽丝");
    EXPECT_EQ(picker.list.ItemText(3), "alice");
    EXPECT_EQ(picker.list.ItemText(4), "");
    EXPECT_EQ(picker.list.ItemText(-1), "");
}

TEST(DropDownList, SettingTheCurrentItemRaisesNoEvent) {
    Picker picker({"alice", "bob", "carol"});
    picker.list.SetCurrentIndex(2);
    EXPECT_EQ(picker.list.CurrentIndex(), 2);
    picker.list.SetCurrentIndex(2);
    picker.list.SetCurrentIndex(3);
    EXPECT_EQ(picker.list.CurrentIndex(), 3);
    EXPECT_TRUE(picker.events.empty());
}

TEST(DropDownList, IndexOutsideTheItemsLeavesNoneCurrent) {
    Picker picker({"alice", "bob"});
    picker.list.SetCurrentIndex(1);
    picker.list.SetCurrentIndex(3);
    EXPECT_EQ(picker.list.CurrentIndex(), 0);
    picker.list.SetCurrentIndex(1);
    picker.list.SetCurrentIndex(-1);
    EXPECT_EQ(picker.list.CurrentIndex(), 0);
}

TEST(DropDownList, UserPickRaisesTheEventOnceTheItemIsCurrent) {
    Picker picker({"alice", "bob", "carol"});
    picker.list.SetCurrentIndex(1);
    HWND popup = picker.Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_TRUE(picker.events.empty());  // opening is no pick

    picker.PickRow(popup, 3);
    EXPECT_EQ(picker.events, std::vector<int>{3});
    EXPECT_EQ(picker.list.CurrentIndex(), 3);
    EXPECT_EQ(FindWindowW(ui::detail::kDropListClass, nullptr), nullptr);  // closed by the pick
}

TEST(DropDownList, RepickingTheCurrentItemRaisesTheEventAgain) {
    Picker picker({"alice", "bob"});
    picker.list.SetCurrentIndex(2);
    picker.PickRow(picker.Open(), 2);
    picker.PickRow(picker.Open(), 2);
    EXPECT_EQ(picker.events, (std::vector<int>{2, 2}));
}

TEST(DropDownList, ListClosesWithoutAPick) {
    struct Case {
        const char* name;
        void (*close)(Picker&, HWND popup);
    };
    const Case cases[] = {
        {"Escape", [](Picker& p, HWND) { SendMessageW(p.host.window, WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"click elsewhere", [](Picker&, HWND popup) { uitest::Click(popup, -60, 80); }},
        {"click on the field again", [](Picker&, HWND popup) { uitest::Click(popup, 50, -10); }},
        {"page loses activation",
         [](Picker& p, HWND) { SendMessageW(p.host.window, WM_ACTIVATE, WA_INACTIVE, 0); }},
    };
    for (const Case& c : cases) {
        Picker picker({"alice", "bob"});
        picker.list.SetCurrentIndex(1);
        HWND popup = picker.Open();
        ASSERT_NE(popup, nullptr) << c.name;
        c.close(picker, popup);
        EXPECT_FALSE(IsWindow(popup)) << c.name;
        EXPECT_TRUE(picker.events.empty()) << c.name;
        EXPECT_EQ(picker.list.CurrentIndex(), 1) << c.name;
    }
}

TEST(DropDownList, ReleaseOfTheOpeningPressOutsideTheListPicksNothing) {
    Picker picker({"alice", "bob"});
    uitest::LeftDown(picker.host.window, 100, 50);
    HWND popup = FindWindowW(ui::detail::kDropListClass, nullptr);
    ASSERT_NE(popup, nullptr);
    // The popup holds the mouse: the release arrives there, above its first row.
    SendMessageW(popup, WM_LBUTTONUP, 0, uitest::At(70, -10));
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_TRUE(picker.events.empty());
}

TEST(DropDownList, KeyboardPicksInTheOpenList) {
    Picker picker({"alice", "bob", "carol"});
    picker.list.SetCurrentIndex(1);
    ASSERT_NE(picker.Open(), nullptr);
    SendMessageW(picker.host.window, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(picker.host.window, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(picker.events, std::vector<int>{2});
}

TEST(DropDownList, LongListScrollsAndStillPicksTheRightItem) {
    Picker picker({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", "a11", "a12"});
    HWND popup = picker.Open();
    ASSERT_NE(popup, nullptr);
    RECT client;
    GetClientRect(popup, &client);
    EXPECT_EQ(client.bottom, 8 * kRowHeight + 2);  // eight rows show at a time
    SendMessageW(popup, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    picker.PickRow(popup, 1);  // the first row shown, after a scroll of three
    EXPECT_EQ(picker.events, std::vector<int>{4});
    EXPECT_EQ(picker.list.ItemText(picker.list.CurrentIndex()), "a4");
}

TEST(DropDownList, HandlerThatReleasesTheListIsSafe) {
    Picker picker({"alice", "bob"});
    picker.list.OnSelectionChanged([&] { picker.list.Release(); });
    picker.PickRow(picker.Open(), 2);
    EXPECT_EQ(picker.list.ItemCount(), 0);
}

}  // namespace
