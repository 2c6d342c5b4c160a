// The account field's context menu: its items in order, greyed while no account is shown,
// opened by the mouse and the keyboard; its last item asks in a box before anything is forgotten.
#include "app/AccountMenu.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AccountPicker.h"
#include "app/ForgetQuestion.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/Switch.h"
#include "base/UiText.h"
#include "base/Utf8.h"
#include "tests/support/QuietSwitchEnvironment.h"
#include "ui/Toolkit.h"
#include "unit/ui/AccessibleReader.h"

namespace {

class AccountFieldMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui::StartModule());
        ui::SetDefaultFont("微软雅黑", 12, 5);
        BuildMainWindow();
        ASSERT_NE(MainWindow, nullptr);
    }
    void TearDown() override {
        base::SetUiLanguage(Language::kChinese);
        ReleaseGlobalState();
    }
};

struct MenuSeen {
    bool shown = false;
    int count = -1;
    std::wstring text;
    UINT state = 0;
    UINT forgetState = 0;
    RECT rect{};
};
MenuSeen g_menuSeen;
int g_menuTimerTicks = 0;

// Runs inside the menu's own loop: records the open menu, then closes it.
void CALLBACK InspectOpenMenu(HWND, UINT, UINT_PTR, DWORD) {
    // Popup menus are windows of the system class #32768.
    HWND window = FindWindowW(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0x8000)), nullptr);
    if (window != nullptr && IsWindowVisible(window)) {
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
        g_menuSeen.shown = true;
        g_menuSeen.count = GetMenuItemCount(menu);
        wchar_t text[64] = {};
        GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
        g_menuSeen.text = text;
        g_menuSeen.state = GetMenuState(menu, kCreateShortcutCommand, MF_BYCOMMAND);
        g_menuSeen.forgetState = GetMenuState(menu, kForgetAccountCommand, MF_BYCOMMAND);
        GetWindowRect(window, &g_menuSeen.rect);
        EndMenu();
    } else if (++g_menuTimerTicks > 100) {
        EndMenu();  // never wait forever on a menu that cannot be seen
    }
}

// Asks the main window for a context menu the way the system does and returns what opened.
MenuSeen OpenContextMenu(LPARAM lParam) {
    g_menuSeen = MenuSeen{};
    g_menuTimerTicks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, InspectOpenMenu);
    SendMessageW(MainWindow, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(MainWindow), lParam);
    KillTimer(nullptr, timer);
    return g_menuSeen;
}

POINT ScreenPoint(int x, int y) {
    POINT point{x, y};
    ClientToScreen(MainWindow, &point);
    return point;
}

// The picker's names with their records: two SteamID64s and a key that is none.
AccountRecords MenuRecords() {
    AccountRecords records;
    records.Append(SteamAccount{"alice", "Alice", "1", "0", "", "76561197960265729"});
    records.Append(SteamAccount{"bob", "Bob", "1", "1", "", "76561198012345678"});
    records.Append(SteamAccount{"odd", "Odd", "1", "0", "", "1234"});
    return records;
}

TEST_F(AccountFieldMenuTest, ItemsInOrderAllGreyedWhileNoAccountIsCurrent) {
    struct Case {
        const char* name;
        std::vector<const char*> items;
        int current;
        bool greyed;
        // Sorvella's own settings need the account's SteamID64, the name of its section.
        bool settingsGreyed;
    };
    const Case cases[] = {
        {"empty list", {}, 0, true, true},
        {"accounts, none current", {"alice", "bob"}, 0, true, true},
        {"an account current", {"alice", "bob"}, 2, false, false},
        {"an account without a SteamID64 current", {"alice", "odd"}, 2, false, true},
        // A shortcut for an empty name would open the window instead of switching.
        {"an empty name current", {"alice", ""}, 2, true, true},
    };

    for (const Language language : {Language::kChinese, Language::kEnglish})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const bool english = language == Language::kEnglish;
            SCOPED_TRACE(english ? "English" : "Chinese");
            base::SetUiLanguage(language);
            AccountPicker.Release();
            AccountPicker.Create(MainPage.ParentHandle(), 30, 40, 180, 20);
            if (std::string(c.name).rfind("an account", 0) == 0) {
                // The settings items follow the record behind the picker's item: the picker
                // is filled from the list, and the named account shown.
                AccountList = MenuRecords();
                FillAccountPicker();
                const std::string shown = c.items[static_cast<std::size_t>(c.current) - 1];
                for (int index = 1; index <= AccountPicker.ItemCount(); ++index)
                    if (AccountPicker.ItemText(index) == shown) AccountPicker.SetCurrentIndex(index);
                ASSERT_EQ(AccountPicker.ItemText(AccountPicker.CurrentIndex()), shown);
            } else {
                AccountList = MenuRecords();
                for (const char* item : c.items) AccountPicker.AddItem(item, 0);
                AccountPicker.SetCurrentIndex(c.current);
            }

            const base::UniqueMenu menu = BuildAccountFieldMenu();
            ASSERT_TRUE(menu);
            constexpr UINT kSubmenu = 0xFFFF;
            const struct {
                UINT command;  // 0: the separator; kSubmenu: a submenu
                const char* chinese;
                const char* english;
            } expected[] = {
                {kCreateShortcutCommand, "创建桌面快捷方式", "Create &desktop shortcut"},
                {kCreateInvisibleShortcutCommand, "创建隐身登录快捷方式", "Create &invisible shortcut"},
                {0, "", ""},
                {kSignInInvisibleCommand, "隐身登录", "Sign in as in&visible"},
                {kSignInOfflineCommand, "离线模式登录", "Sign in &offline"},
                {kSignInOnlineCommand, "在线登录", "Sign in on&line"},
                {kSubmenu, "启动游戏(&G)", "&Play game"},
                {kSubmenu, "创建游戏快捷方式(&C)", "&Create game shortcut"},
                {0, "", ""},
                {kNoteCommand, "备注(&N)…", "&Note…"},
                {kPinCommand, "置顶(&P)", "Pin to &top"},
                {kHideCommand, "隐藏此账户(&H)", "&Hide this account"},
                {kShowHiddenCommand, "显示隐藏的账户(&V)", "Sho&w hidden accounts"},
                {UINT(-1), "默认登录状态(&S)", "Default sign-in &state"},  // the submenu
                {kLaunchArgumentsCommand, "启动参数(&A)…", "Launch &arguments…"},
                {0, "", ""},
                {kForgetAccountCommand, "从此电脑移除账户…", "&Remove account from this PC…"}};
            const int count = static_cast<int>(sizeof expected / sizeof expected[0]);
            ASSERT_EQ(GetMenuItemCount(menu.Get()), count);
            for (int position = 0; position < count; ++position) {
                const auto& item = expected[position];
                const char* itemText = english ? item.english : item.chinese;
                if (item.command == kSubmenu) {
                    // The unit tests' prefix has no Steam folder: no game, one greyed line.
                    HMENU submenu = GetSubMenu(menu.Get(), position);
                    ASSERT_NE(submenu, nullptr) << itemText;
                    EXPECT_EQ(GetMenuItemCount(submenu), 1);
                    wchar_t none[64] = {};
                    GetMenuStringW(submenu, 0, none, 64, MF_BYPOSITION);
                    EXPECT_EQ(std::wstring(none),
                              base::Utf8ToWide(english ? "No installed games" : "无已安装的游戏"));
                    EXPECT_NE(GetMenuState(submenu, 0, MF_BYPOSITION) & MF_GRAYED, 0u);
                } else if (item.command == 0) {
                    EXPECT_NE(GetMenuState(menu.Get(), position, MF_BYPOSITION) & MF_SEPARATOR, 0u);
                    continue;
                }
                if (item.command != kSubmenu) EXPECT_EQ(GetMenuItemID(menu.Get(), position), item.command);
                wchar_t text[64] = {};
                GetMenuStringW(menu.Get(), position, text, 64, MF_BYPOSITION);
                EXPECT_EQ(std::wstring(text), base::Utf8ToWide(itemText));
                // Showing the hidden accounts is the window's own, with or without an account.
                const bool settingsItem = item.command == kNoteCommand || item.command == kPinCommand ||
                                          item.command == kHideCommand || item.command == UINT(-1) ||
                                          item.command == kLaunchArgumentsCommand;
                const bool greyed =
                    item.command != kShowHiddenCommand && (settingsItem ? c.settingsGreyed : c.greyed);
                EXPECT_EQ((GetMenuState(menu.Get(), position, MF_BYPOSITION) & MF_GRAYED) != 0, greyed)
                    << itemText;
            }
            // The default state's radio items, 不指定 chosen for an account without settings.
            HMENU states = GetSubMenu(menu.Get(), count - 4);
            ASSERT_NE(states, nullptr);
            ASSERT_EQ(GetMenuItemCount(states), 4);
            const char* stateTexts[2][4] = {{"不指定(&D)", "在线(&O)", "隐身(&I)", "离线(&F)"},
                                            {"&Not set", "&Online", "&Invisible", "O&ffline"}};
            for (int position = 0; position < 4; ++position) {
                wchar_t text[64] = {};
                GetMenuStringW(states, position, text, 64, MF_BYPOSITION);
                EXPECT_EQ(std::wstring(text), base::Utf8ToWide(stateTexts[english ? 1 : 0][position]));
                EXPECT_EQ((GetMenuState(states, position, MF_BYPOSITION) & MF_CHECKED) != 0, position == 0);
            }
        }
}

TEST_F(AccountFieldMenuTest, RightClickAndKeyboardOpenTheMenuOnTheField) {
    ShowMainWindow();
    struct Case {
        const char* name;
        LPARAM lParam;
        POINT at;  // where the menu's top-left corner belongs
    };
    const POINT pointer = ScreenPoint(100, 50);
    const POINT fieldCorner = ScreenPoint(30, 60);
    const Case cases[] = {
        {"right-click on the field", MAKELPARAM(pointer.x, pointer.y), pointer},
        {"Shift+F10 or the menu key", -1, fieldCorner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuSeen seen = OpenContextMenu(c.lParam);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.count, 17);
        EXPECT_EQ(seen.text, base::Utf8ToWide("创建桌面快捷方式"));
        EXPECT_NE(seen.state & MF_GRAYED, 0u);  // the list is empty
        EXPECT_NE(seen.forgetState & MF_GRAYED, 0u);
        EXPECT_EQ(seen.rect.left, c.at.x);
        EXPECT_EQ(seen.rect.top, c.at.y);
    }
    // A right-click beside the field opens no menu of the program's.
    const POINT beside = ScreenPoint(240, 110);
    EXPECT_FALSE(OpenContextMenu(MAKELPARAM(beside.x, beside.y)).shown);
}

// What the box showed when the forget item was carried out, read as a screen reader reads it;
// then the keys a user presses in it.
struct AskSeen {
    bool shown = false;
    bool rescued = false;
    bool ownerEnabled = true;
    HWND owner = nullptr;
    std::wstring text;
    std::wstring focused;
    std::vector<WPARAM> keys;
};
AskSeen g_askSeen;
int g_askTicks = 0;

void CALLBACK AnswerAsk(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowW(nullptr, base::Utf8ToWide(base::Say(base::UiText::kForgetTitle)).c_str());
    if (box == nullptr || !IsWindowVisible(box)) return;
    if (g_askSeen.shown) {
        // A way out for a box a fault keeps open, so the test fails instead of hanging.
        if (++g_askTicks > 300) {
            g_askSeen.rescued = true;
            DestroyWindow(box);
        }
        return;
    }
    g_askSeen.shown = true;
    g_askSeen.owner = GetWindow(box, GW_OWNER);
    g_askSeen.ownerEnabled = IsWindowEnabled(MainWindow) != FALSE;
    if (uitest::AccessibleRef client = uitest::ClientObject(box)) {
        g_askSeen.text = uitest::Facts(client.get(), 1).name;
        VARIANT focus;
        VariantInit(&focus);
        if (client->get_accFocus(&focus) == S_OK && focus.vt == VT_I4)
            g_askSeen.focused = uitest::Facts(client.get(), focus.lVal).name;
        VariantClear(&focus);
    }
    for (WPARAM key : g_askSeen.keys) PostMessageW(box, WM_KEYDOWN, key, 1);
}

AskSeen CarryOutForget(std::vector<WPARAM> keys) {
    g_askSeen = AskSeen{};
    g_askSeen.keys = std::move(keys);
    g_askTicks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, AnswerAsk);
    CarryOutAccountMenuCommand(kForgetAccountCommand);
    KillTimer(nullptr, timer);
    return g_askSeen;
}

void FillPicker(std::initializer_list<const char*> items, int current) {
    AccountPicker.Release();
    AccountPicker.Create(MainPage.ParentHandle(), 30, 40, 180, 20);
    for (const char* item : items) AccountPicker.AddItem(item, 0);
    AccountPicker.SetCurrentIndex(current);
}

// A system on which the removal is refused (its copy cannot be made): the forget is reached and
// changes nothing.
class RefusingRemoval final : public QuietSwitchEnvironment {
public:
    std::vector<std::wstring> removals;
    SteamFileRead ReadSteamFile(const std::wstring&, std::string& bytes) override {
        bytes = "\"users\"\n{\n\t\"76561197960265729\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n\t}\n}\n";
        return SteamFileRead::Read;
    }
    std::wstring SaveRemovedCopy(const std::wstring& pathWide, const std::string&) override {
        removals.push_back(pathWide);
        return {};
    }
};

TEST_F(AccountFieldMenuTest, ForgetAsksInABoxOverTheWindowAndEveryAnswerReturnsToIt) {
    ShowMainWindow();
    struct Case {
        const char* name;
        std::vector<WPARAM> keys;
        bool removes;
    };
    const Case cases[] = {
        {"Esc", {VK_ESCAPE}, false},
        {"Enter on the default 取消", {VK_RETURN}, false},
        {"Left to 移除, Enter", {VK_LEFT, VK_RETURN}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillPicker({"alice", "bob"}, 2);
        RefusingRemoval system;
        UseSwitchEnvironment(&system);
        const AskSeen seen = CarryOutForget(c.keys);
        UseSwitchEnvironment(nullptr);
        EXPECT_EQ(system.removals.size(), c.removes ? 1u : 0u);
        ASSERT_TRUE(seen.shown);
        EXPECT_FALSE(seen.rescued);
        // The unit tests' prefix runs no Steam client, so nobody is signed in.
        EXPECT_EQ(seen.text, base::Utf8ToWide(ForgetQuestion("bob", false, false)));
        EXPECT_EQ(seen.focused, base::Utf8ToWide(base::Say(base::UiText::kCancel)));
        EXPECT_EQ(seen.owner, MainWindow);
        EXPECT_FALSE(seen.ownerEnabled);
        EXPECT_TRUE(IsWindowEnabled(MainWindow));
        EXPECT_EQ(FindWindowW(nullptr, base::Utf8ToWide(base::Say(base::UiText::kForgetTitle)).c_str()),
                  nullptr);
        EXPECT_EQ(AccountPicker.CurrentIndex(), 2);
    }
}

TEST_F(AccountFieldMenuTest, ForgetAsksNothingWhileNoAccountIsShown) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> items;
        int current;
    };
    const Case cases[] = {
        {"empty list", {}, 0},
        {"none current", {"alice"}, 0},
        {"an empty name current", {"alice", ""}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillPicker(c.items, c.current);
        EXPECT_FALSE(CarryOutForget({VK_ESCAPE}).shown);
    }
}

}  // namespace
