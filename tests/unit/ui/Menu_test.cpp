// Popup menus in the palette: in the dark palette every item is the toolkit's to draw, and still
// tells a screen reader its text (MSAAMENUINFO first in its data) and answers its access key
// (WM_MENUCHAR); in the light palette the menu stays the system's.
#include <oleacc.h>

#include <string>

#include "UiTestSupport.h"
#include "base/Handles.h"
#include "ui/Palette_win.h"

namespace {

class AppsDark {
public:
    explicit AppsDark(DWORD light) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
        RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&light),
                       sizeof light);
        RegCloseKey(key);
        ui::ReadTheme();
    }
    ~AppsDark() {
        (void)RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme");
        ui::ReadTheme();
    }
    AppsDark(const AppsDark&) = delete;
    AppsDark& operator=(const AppsDark&) = delete;

private:
    static constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
};

// What was seen of the open menu from inside its loop.
struct Seen {
    HWND owner = nullptr;
    bool shown = false;
    bool ownerDrawn[4] = {};
    std::wstring readText[4];  // through MSAAMENUINFO, as a screen reader reads it
    LRESULT keyT = 0, keyN = 0, keyX = 0;
    WPARAM typed = 0;  // a key typed into the menu at the end (0: closed with Esc)
    int ticks = 0;
};
Seen g_seen;

void CALLBACK Inspect(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND window = FindWindowW(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0x8000)), nullptr);
    if (window == nullptr || !IsWindowVisible(window)) {
        if (++g_seen.ticks > 100) KillTimer(nullptr, timer);
        return;
    }
    KillTimer(nullptr, timer);
    g_seen.shown = true;
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
    for (int i = 0; i < 4 && i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        g_seen.ownerDrawn[i] = (info.fType & MFT_OWNERDRAW) != 0;
        const auto* msaa = reinterpret_cast<const MSAAMENUINFO*>(info.dwItemData);
        if (g_seen.ownerDrawn[i] && msaa != nullptr && msaa->dwMSAASignature == MSAA_MENU_SIG)
            g_seen.readText[i].assign(msaa->pszWText, msaa->cchWText);
    }
    const auto menuChar = [menu](wchar_t c) {
        return SendMessageW(g_seen.owner, WM_MENUCHAR, MAKEWPARAM(c, MF_POPUP), reinterpret_cast<LPARAM>(menu));
    };
    g_seen.keyT = menuChar(L't');
    g_seen.keyN = menuChar(L'N');
    g_seen.keyX = menuChar(L'x');
    PostMessageW(window, WM_KEYDOWN, g_seen.typed != 0 ? g_seen.typed : VK_ESCAPE, 1);
}

struct Menu {
    base::UniqueMenu menu{CreatePopupMenu()};
    HMENU sub = CreatePopupMenu();
    Menu() {
        AppendMenuW(sub, MF_STRING, 20, L"&Online");
        AppendMenuW(menu.Get(), MF_STRING, 10, L"&Play game");
        AppendMenuW(menu.Get(), MF_STRING | MF_CHECKED, 11, L"Pin to &top");
        AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"Default sign-in &state");
    }
};

UINT Track(uitest::TestPage& page, HMENU menu, WPARAM typed) {
    g_seen = Seen{};
    g_seen.owner = page.window;
    g_seen.typed = typed;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Inspect);
    RECT box{};
    GetWindowRect(page.window, &box);
    const UINT command = ui::TrackMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, POINT{box.left + 40, box.top + 60},
                                       page.window);
    KillTimer(nullptr, timer);
    return command;
}

TEST(Menu, DarkItemsAreDrawnHereAndStillReadAndKeyed) {
    const AppsDark dark(0);
    uitest::TestPage page;
    ASSERT_EQ(ui::detail::CurrentTheme(), ui::Theme::kDark);
    const auto procedure = GetWindowLongPtrW(page.window, GWLP_WNDPROC);
    Menu m;
    EXPECT_EQ(Track(page, m.menu.Get(), 0), 0u);
    ASSERT_TRUE(g_seen.shown);
    // The separator (third) stays the system's.
    const wchar_t* texts[] = {L"&Play game", L"Pin to &top", L"", L"Default sign-in &state"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_seen.ownerDrawn[i], i != 2) << i;
        EXPECT_EQ(g_seen.readText[i], texts[i]) << i;
    }
    EXPECT_EQ(g_seen.keyT, MAKELRESULT(1, MNC_EXECUTE));
    EXPECT_EQ(g_seen.keyN, MAKELRESULT(0, MNC_IGNORE)) << "no item has N here";
    EXPECT_EQ(g_seen.keyX, MAKELRESULT(0, MNC_IGNORE));
    // The owner's own procedure is back once the menu has closed.
    EXPECT_EQ(GetWindowLongPtrW(page.window, GWLP_WNDPROC), procedure);
}

// The access key typed into the open menu chooses its item, as in a menu the system draws.
TEST(Menu, TheAccessKeyChoosesTheItem) {
    const AppsDark dark(0);
    uitest::TestPage page;
    EXPECT_EQ(Track(page, Menu().menu.Get(), 'P'), 10u);
    EXPECT_EQ(Track(page, Menu().menu.Get(), 'T'), 11u);
}

TEST(Menu, LightMenusStayTheSystems) {
    const AppsDark light(1);
    uitest::TestPage page;
    Menu m;
    (void)Track(page, m.menu.Get(), 0);
    ASSERT_TRUE(g_seen.shown);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(g_seen.ownerDrawn[i]) << i;
    wchar_t text[64] = {};
    GetMenuStringW(m.menu.Get(), 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&Play game");
}

}  // namespace
