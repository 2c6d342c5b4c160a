// The drop-down list: items from 1, the current item, and the user's pick through the popup.
#include <string>
#include <string_view>
#include <vector>

// After <windows.h> (through the helpers), which it builds on.
#include "AccessibleReader.h"
#include "UiTestSupport.h"

#include <imm.h>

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

// A list of many items made on demand holds none of their texts: it asks for the few it draws,
// reads or is asked for, when it needs them; items added later follow them.
TEST(DropDownList, ItemsMadeOnDemandAreAskedForWhenNeeded) {
    std::vector<std::string> names;
    for (int i = 1; i <= 100000; ++i) names.push_back("user" + std::to_string(i));
    Picker picker({"stale"});
    int asked = 0;
    picker.list.SetCurrentIndex(1);
    picker.list.SetItems(static_cast<int>(names.size()), [&](int index) {
        ++asked;
        return std::string_view(names[static_cast<std::size_t>(index) - 1]);
    });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(picker.list.CurrentIndex(), 0);
    EXPECT_EQ(picker.list.ItemCount(), 100000);
    EXPECT_EQ(picker.list.AddItem("added", 0), 100001);
    EXPECT_EQ(picker.list.ItemText(100001), "added");
    EXPECT_EQ(picker.list.ItemText(99999), "user99999");
    EXPECT_EQ(picker.list.ItemText(100002), "");

    asked = 0;
    picker.list.SetCurrentIndex(100000);
    EXPECT_EQ(asked, 0);

    HWND popup = picker.Open();
    ASSERT_NE(popup, nullptr);
    asked = 0;
    RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_GE(asked, 1);
    EXPECT_LE(asked, 8);  // the rows shown
    picker.PickRow(popup, 1);
    EXPECT_EQ(picker.events.back(), picker.list.CurrentIndex());
    EXPECT_EQ(picker.list.ItemText(picker.list.CurrentIndex()),
              picker.list.CurrentIndex() == 100001 ? "added" : names[picker.list.CurrentIndex() - 1]);
    // A typed letter finds the next item starting with it, over the items made on demand too.
    uitest::Type(picker.host.window, L'a');
    EXPECT_EQ(picker.list.CurrentIndex(), 100001);
    // After another key, a name's start typed letter by letter.
    uitest::Key(picker.host.window, VK_HOME);
    for (const wchar_t character : std::wstring(L"USER7770")) uitest::Type(picker.host.window, character);
    EXPECT_EQ(picker.list.CurrentIndex(), 7770);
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

// Keys on the closed field make another item current, with the same event as a pick: once per
// change, none when the key changes nothing.
TEST(DropDownList, KeysOnTheClosedFieldChangeTheCurrentItemOnce) {
    struct Case {
        const char* name;
        int start;
        std::vector<WPARAM> keys;
        int current;
        std::vector<int> events;
    };
    const Case cases[] = {
        {"Down", 1, {VK_DOWN}, 2, {2}},
        {"Up", 2, {VK_UP}, 1, {1}},
        {"Right and Left", 1, {VK_RIGHT, VK_RIGHT, VK_LEFT}, 2, {2, 3, 2}},
        {"Up at the first", 1, {VK_UP}, 1, {}},
        {"Down at the last", 3, {VK_DOWN}, 3, {}},
        {"Home", 3, {VK_HOME}, 1, {1}},
        {"End", 1, {VK_END}, 3, {3}},
        {"Page Down past the end", 1, {VK_NEXT}, 3, {3}},
        {"Page Up past the start", 3, {VK_PRIOR}, 1, {1}},
        {"Down with none current", 0, {VK_DOWN}, 1, {1}},
        {"Up with none current", 0, {VK_UP}, 1, {1}},
        {"End with none current", 0, {VK_END}, 3, {3}},
        {"Escape", 2, {VK_ESCAPE}, 2, {}},
        {"Enter", 2, {VK_RETURN}, 2, {}},
    };
    for (const Case& c : cases) {
        Picker picker({"alice", "bob", "carol"});
        picker.list.SetCurrentIndex(c.start);
        for (WPARAM key : c.keys) uitest::Key(picker.host.window, key);
        EXPECT_EQ(picker.list.CurrentIndex(), c.current) << c.name;
        EXPECT_EQ(picker.events, c.events) << c.name;
        EXPECT_EQ(FindWindowW(ui::detail::kDropListClass, nullptr), nullptr) << c.name;
    }
}

TEST(DropDownList, ATypedCharacterMakesTheNextItemStartingWithItCurrent) {
    struct Case {
        const char* name;
        int start;
        std::wstring typed;
        int current;
        std::vector<int> events;
    };
    const Case cases[] = {
        {"next with the letter", 1, L"b", 2, {2}},    {"any case", 1, L"C", 4, {4}},
        {"round to the first", 3, L"a", 1, {1}},      {"again: the next one", 1, L"aa", 1, {3, 1}},
        {"no item starts with it", 1, L"x", 1, {}},   {"the only one is current", 2, L"b", 2, {}},
        {"none current yet", 0, L"a", 1, {1}},        {"Chinese", 1, L"爱", 5, {5}},
        {"the start of a name", 2, L"al", 1, {3, 1}}, {"a start that fits the current one", 1, L"an", 3, {3}},
        {"a start no item has", 1, L"ax", 3, {3}},
    };
    for (const Case& c : cases) {
        Picker picker({"alice", "bob", "Anna", "carol", "爱丽丝"});
        picker.list.SetCurrentIndex(c.start);
        for (wchar_t character : c.typed) uitest::Type(picker.host.window, character);
        EXPECT_EQ(picker.list.CurrentIndex(), c.current) << c.name;
        EXPECT_EQ(picker.events, c.events) << c.name;
    }
}

// With a Chinese input method in full-width mode the letters come as U+FF01 to U+FF5E: each finds
// the item as its ASCII character does, in either case, and an item's own full-width letters are
// found by ASCII ones.
TEST(DropDownList, FullWidthCharactersFindTheirASCIIItems) {
    const struct {
        const char* name;
        std::wstring typed;
        int current;
    } cases[] = {
        {"a full-width letter", L"ｑ", 3},
        {"a full-width capital", L"Ｑ", 3},
        {"a full-width start of a name", L"ｚｈａｎｇ＿", 4},
        {"a full-width low line", L"＿", 2},
        {"a full-width digit", L"９", 6},
        {"mixed with ASCII", L"zｈ", 4},
        {"ASCII finds an item's full-width letters", L"wi", 5},
        {"no item starts with it", L"ｘ", 1},
        {"full-width finds full-width", L"ｗＩ", 5},
        // Items are UTF-8: whole characters of any length are compared, never a part of one.
        {"a Korean start", L"\uAC8C\uC784", 8},
        {"one Korean letter, past the item that starts with an emoji", L"\uAC8C", 8},
        // Surrogate halves are not typed to find: nothing moves.
        {"an emoji", L"\U0001F3AE", 1},
    };
    for (const auto& c : cases) {
        Picker picker(
            {"alice", "_tester", "quill", "zhang_wei_88", "ｗｉｄｅ", "9lives", "🎮pad", "게임🎮 Gogurt"});
        picker.list.SetCurrentIndex(1);
        for (wchar_t character : c.typed) uitest::Type(picker.host.window, character);
        EXPECT_EQ(picker.list.CurrentIndex(), c.current) << c.name;
    }
}

// The page's window and the open list run without an input-method context: a Chinese input
// method hands their letters over instead of composing them.
TEST(DropDownList, TheWindowAndTheOpenListHaveNoInputMethod) {
    Picker picker({"alice", "bob"});
    EXPECT_EQ(ImmGetContext(picker.host.window), nullptr);
    const HWND popup = picker.Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(ImmGetContext(popup), nullptr);
}

// A second text (an account's note) finds its item as the item's own text does, case folded;
// SetItems drops it.
TEST(DropDownList, AnItemsFindTextFindsItToo) {
    {
        Picker picker({"alice", "bob", "carol"});
        picker.list.SetItemFindText(3, "Main");
        picker.list.SetCurrentIndex(1);
        for (const wchar_t character : std::wstring(L"ma")) uitest::Type(picker.host.window, character);
        EXPECT_EQ(picker.list.CurrentIndex(), 3);
    }
    {
        Picker picker({"alice", "bob", "carol"});
        picker.list.SetItemFindText(3, "main");
        picker.list.SetItems(3, [](int index) -> std::string_view { return index == 1 ? "x" : "y"; });
        picker.list.SetCurrentIndex(1);
        uitest::Type(picker.host.window, L'm');
        EXPECT_EQ(picker.list.CurrentIndex(), 1);
    }
}

// A note of an item: shown at the end of its row and of the field, read as the description of
// the list item and of the field while the item is current; it goes with the items.
TEST(DropDownList, AnItemsNoteIsItsDescription) {
    Picker picker({"alice", "bob", "carol"});
    picker.list.SetCurrentIndex(2);
    picker.list.SetItemNote(2, "已登录");
    picker.list.SetItemNote(4, "nobody");  // no such item: nothing
    uitest::AccessibleRef client = uitest::ClientObject(picker.host.window);
    ASSERT_TRUE(client);
    EXPECT_EQ(uitest::Facts(client.get(), 1).description, L"已登录");
    picker.list.SetCurrentIndex(1);
    EXPECT_EQ(uitest::Facts(client.get(), 1).description, L"");

    HWND popup = picker.Open();
    ASSERT_NE(popup, nullptr);
    uitest::AccessibleRef list = uitest::ClientObject(popup);
    ASSERT_TRUE(list);
    EXPECT_EQ(uitest::Facts(list.get(), 1).description, L"");
    EXPECT_EQ(uitest::Facts(list.get(), 2).description, L"已登录");
    EXPECT_EQ(uitest::Facts(list.get(), 3).description, L"");
    // Moved to another item while the list is open.
    picker.list.SetItemNote(2, "");
    picker.list.SetItemNote(3, "已登录");
    EXPECT_EQ(uitest::Facts(list.get(), 2).description, L"");
    EXPECT_EQ(uitest::Facts(list.get(), 3).description, L"已登录");
    uitest::Key(picker.host.window, VK_ESCAPE);
    EXPECT_TRUE(picker.events.empty());

    // A note and a mark: both read, the note first; either alone as it is.
    picker.list.SetItemNote(3, "Main account", "Signed in");
    picker.list.SetItemNote(1, "", "Hidden");
    picker.list.SetCurrentIndex(3);
    EXPECT_EQ(uitest::Facts(client.get(), 1).description, L"Main account \u00B7 Signed in");
    picker.list.SetCurrentIndex(1);
    EXPECT_EQ(uitest::Facts(client.get(), 1).description, L"Hidden");

    picker.list.SetItems(3, [](int) { return std::string_view("x"); });
    picker.list.SetCurrentIndex(3);
    EXPECT_EQ(uitest::Facts(client.get(), 1).description, L"");
}

TEST(DropDownList, AltDownAltUpAndF4OpenTheList) {
    struct Case {
        const char* name;
        int modifier;  // 0: none
        WPARAM key;
    };
    const Case cases[] = {{"F4", 0, VK_F4}, {"Alt+Down", VK_MENU, VK_DOWN}, {"Alt+Up", VK_MENU, VK_UP}};
    for (const Case& c : cases) {
        Picker picker({"alice", "bob", "carol"});
        picker.list.SetCurrentIndex(2);
        {
            uitest::HeldKeys held({c.modifier != 0 ? c.modifier : VK_NONAME});
            uitest::Key(picker.host.window, c.key);
        }
        EXPECT_NE(FindWindowW(ui::detail::kDropListClass, nullptr), nullptr) << c.name;
        EXPECT_EQ(picker.list.CurrentIndex(), 2) << c.name;
        EXPECT_TRUE(picker.events.empty()) << c.name;
    }
    // Alt+F4 is the window's, not the list's.
    Picker picker({"alice", "bob"});
    uitest::HeldKeys alt({VK_MENU});
    uitest::KeyDown(picker.host.window, VK_F4);
    EXPECT_EQ(FindWindowW(ui::detail::kDropListClass, nullptr), nullptr);
}

// In the open list the keys move the highlight as in a system combo box; Enter (or F4 again)
// picks it, Escape closes the list and keeps what was current.
TEST(DropDownList, KeysInTheOpenListMoveTheHighlight) {
    struct Case {
        const char* name;
        std::vector<WPARAM> keys;
        std::vector<int> events;
    };
    const Case cases[] = {
        {"Enter at once", {VK_RETURN}, {3}},
        {"Down, Down", {VK_DOWN, VK_DOWN, VK_RETURN}, {5}},
        {"Up", {VK_UP, VK_RETURN}, {2}},
        {"Home", {VK_HOME, VK_RETURN}, {1}},
        {"End", {VK_END, VK_RETURN}, {12}},
        {"Page Down: seven rows on", {VK_NEXT, VK_RETURN}, {10}},
        {"Page Down twice stops at the end", {VK_NEXT, VK_NEXT, VK_RETURN}, {12}},
        {"Page Up stops at the start", {VK_PRIOR, VK_RETURN}, {1}},
        {"F4 closes with the highlighted item", {VK_DOWN, VK_F4}, {4}},
        {"Escape picks nothing", {VK_DOWN, VK_DOWN, VK_ESCAPE}, {}},
        {"other keys do nothing", {'A', VK_SPACE, VK_DELETE, VK_RETURN}, {3}},
    };
    for (const Case& c : cases) {
        Picker picker({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", "a11", "a12"});
        picker.list.SetCurrentIndex(3);
        uitest::Key(picker.host.window, VK_F4);
        ASSERT_NE(FindWindowW(ui::detail::kDropListClass, nullptr), nullptr) << c.name;
        for (WPARAM key : c.keys) uitest::Key(picker.host.window, key);
        EXPECT_EQ(picker.events, c.events) << c.name;
        EXPECT_EQ(picker.list.CurrentIndex(), c.events.empty() ? 3 : c.events.back()) << c.name;
        EXPECT_EQ(FindWindowW(ui::detail::kDropListClass, nullptr), nullptr) << c.name;
    }
}

TEST(DropDownList, ATypedCharacterInTheOpenListMovesTheHighlight) {
    Picker picker({"alice", "bob", "Anna", "carol"});
    picker.list.SetCurrentIndex(1);
    uitest::Key(picker.host.window, VK_F4);
    uitest::Type(picker.host.window, L'a');
    EXPECT_TRUE(picker.events.empty());
    uitest::Key(picker.host.window, VK_RETURN);
    EXPECT_EQ(picker.events, std::vector<int>{3});
}

TEST(DropDownList, HandlerThatReleasesTheListIsSafe) {
    Picker picker({"alice", "bob"});
    picker.list.OnSelectionChanged([&] { picker.list.Release(); });
    picker.PickRow(picker.Open(), 2);
    EXPECT_EQ(picker.list.ItemCount(), 0);

    Picker byKey({"alice", "bob"});
    byKey.list.OnSelectionChanged([&] { byKey.list.Release(); });
    uitest::Key(byKey.host.window, VK_DOWN);
    EXPECT_EQ(byKey.list.ItemCount(), 0);
}

}  // namespace
