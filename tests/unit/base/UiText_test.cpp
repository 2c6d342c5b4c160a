#include "base/UiText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using base::UiText;

constexpr Language kLanguages[] = {Language::kChinese, Language::kEnglish};

const char* NameOf(Language language) { return language == Language::kEnglish ? "English" : "Chinese"; }

// Every id of the enum, in order.
std::vector<UiText> AllIds() {
    std::vector<UiText> ids;
    for (unsigned i = 0; i < static_cast<unsigned>(UiText::kCount); ++i)
        ids.push_back(static_cast<UiText>(i));
    return ids;
}

// The placeholders a text holds ("%1" to "%3"), each as often as it appears.
std::multiset<char> Placeholders(const std::string& text) {
    std::multiset<char> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '3') found.insert(text[i + 1]);
    return found;
}

// The access key of a menu item or button text: the letter after a single '&', upper-cased; 0
// for none ("&&" is a literal '&').
char AccessKeyOf(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c != '&') continue;
        if (c[1] == '&') {
            ++c;
            continue;
        }
        const char key = c[1];
        return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
    }
    return 0;
}

class UiTextTest : public ::testing::Test {
protected:
    void TearDown() override { base::SetUiLanguage(Language::kChinese); }
};

TEST_F(UiTextTest, EveryIdHasATextInBothLanguages) {
    for (const Language language : kLanguages)
        for (const UiText id : AllIds())
            EXPECT_GT(std::strlen(base::SayIn(language, id)), 0u)
                << NameOf(language) << " text " << static_cast<unsigned>(id);
}

// A part the code fills in must have its place in both languages, or one of them loses it.
TEST_F(UiTextTest, BothLanguagesHoldTheSamePlaceholders) {
    for (const UiText id : AllIds())
        EXPECT_EQ(Placeholders(base::SayIn(Language::kChinese, id)),
                  Placeholders(base::SayIn(Language::kEnglish, id)))
            << "text " << static_cast<unsigned>(id) << ": " << base::SayIn(Language::kEnglish, id);
}

// Every text is UTF-8, as the program's texts are: a byte of another code page in a table would
// reach the screen as U+FFFD.
TEST_F(UiTextTest, EveryTextIsUtf8) {
    for (const Language language : {Language::kChinese, Language::kEnglish})
        for (const UiText id : AllIds()) {
            const char* text = base::SayIn(language, id);
            EXPECT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0), 0) << text;
        }
}

TEST_F(UiTextTest, PlaceholdersSubstituteInBothLanguages) {
    struct Case {
        UiText id;
        std::vector<std::string> parts;
        const char* chinese;
        const char* english;
    };
    const Case cases[] = {
        {UiText::kShortcutCreated,
         {"Steam - bob"},
         "已在桌面创建“Steam - bob”，打开它即切换到这个账户",
         "\"Steam - bob\" is on the desktop. Open it to switch to this account."},
        {UiText::kGameShortcutCreated,
         {"bob - Dota 2", "Dota 2"},
         "已在桌面创建“bob - Dota 2”，打开它即切换到这个账户并启动 Dota 2",
         "\"bob - Dota 2\" is on the desktop. Open it to switch to this account and start Dota 2."},
        {UiText::kForgetFailed,
         {"C:\\Steam\\config\\loginusers.vdf", "只读"},
         "无法移除账户：C:\\Steam\\config\\loginusers.vdf（只读）",
         "Can't remove account: C:\\Steam\\config\\loginusers.vdf (只读)"},
        {UiText::kDatePattern, {"2024", "3", "15"}, "2024年3月15日", "2024-3-15"},
        {UiText::kNameWithDetail, {"alice", "Alice"}, "alice（Alice）", "alice (Alice)"},
        {UiText::kSettingsUnparsedLine, {"12"}, "第 12 行无法识别", "line 12 isn't understood"},
        // A part that holds a placeholder itself is taken as it stands.
        {UiText::kWithReason, {"%2", "100%"}, "%2：100%", "%2: 100%"},
    };
    for (const Case& c : cases) {
        const std::string_view first = c.parts.size() > 0 ? c.parts[0] : std::string_view();
        const std::string_view second = c.parts.size() > 1 ? c.parts[1] : std::string_view();
        const std::string_view third = c.parts.size() > 2 ? c.parts[2] : std::string_view();
        EXPECT_EQ(base::FillText(base::SayIn(Language::kChinese, c.id), first, second, third), c.chinese);
        EXPECT_EQ(base::FillText(base::SayIn(Language::kEnglish, c.id), first, second, third), c.english);
    }
    EXPECT_EQ(base::FillText(std::string_view("%2 to %1 (%3)"), "a", "b"), "b to a ()");
    EXPECT_EQ(base::FillText(std::string_view("50% %"), "x"), "50% %");
}

TEST_F(UiTextTest, TheLookupFollowsTheChosenLanguage) {
    EXPECT_STREQ(base::Say(UiText::kLaunchButton), "启动");
    base::SetUiLanguage(Language::kEnglish);
    EXPECT_EQ(base::UiLanguage(), Language::kEnglish);
    EXPECT_STREQ(base::Say(UiText::kLaunchButton), "Launch");
    EXPECT_EQ(base::SayWith(UiText::kSwitchingTip, "bob"), "Switching to bob…");
    base::SetUiLanguage(Language::kChinese);
    EXPECT_STREQ(base::Say(UiText::kLaunchButton), "启动");
    EXPECT_EQ(base::SayWith(UiText::kSwitchingTip, "bob"), "正在切换到 bob…");
}

// The fixed items of every menu and box. OK and Cancel carry no key: Enter and Esc reach them.
struct Menu {
    const char* name;
    std::vector<UiText> items;
};
const Menu kMenus[] = {
    {"account menu",
     {UiText::kCreateShortcut, UiText::kCreateInvisibleShortcut, UiText::kSignInInvisible, UiText::kSignInOffline,
      UiText::kSignInOnline, UiText::kPlayGame, UiText::kCreateGameShortcut, UiText::kNoteItem, UiText::kPinItem,
      UiText::kHideItem, UiText::kShowHiddenItem, UiText::kDefaultStateItem, UiText::kLaunchArgumentsItem,
      UiText::kForgetItem}},
    {"account menu of a hidden account",
     {UiText::kCreateShortcut, UiText::kCreateInvisibleShortcut, UiText::kSignInInvisible, UiText::kSignInOffline,
      UiText::kSignInOnline, UiText::kPlayGame, UiText::kCreateGameShortcut, UiText::kNoteItem, UiText::kPinItem,
      UiText::kUnhideItem, UiText::kShowHiddenItem, UiText::kDefaultStateItem, UiText::kLaunchArgumentsItem,
      UiText::kForgetItem}},
    {"default sign-in state",
     {UiText::kStateNotSetItem, UiText::kStateOnlineItem, UiText::kStateInvisibleItem, UiText::kStateOfflineItem}},
    {"forced-end box", {UiText::kForceQuit, UiText::kCancel}},
    {"forget box", {UiText::kForgetAccept, UiText::kCancel}},
    {"notification area",
     {UiText::kMoreAccounts, UiText::kOpenSorvella, UiText::kPlayByGame, UiText::kStartAtSignIn, UiText::kExit}},
};

// Within one menu (or box) every access key leads to one item only, in both languages.
TEST_F(UiTextTest, AccessKeysAreUniqueWithinEachMenu) {
    for (const Language language : kLanguages) {
        for (const Menu& menu : kMenus) {
            std::set<char> keys;
            for (const UiText id : menu.items) {
                const char key = AccessKeyOf(base::SayIn(language, id));
                if (key == 0) continue;
                EXPECT_TRUE(keys.insert(key).second) << NameOf(language) << " " << menu.name << ": '" << key
                                                     << "' twice, again in " << base::SayIn(language, id);
            }
        }
    }
}

// Each language marks its keys its own way. English: every fixed item but OK and Cancel has one,
// a letter of its own words marked where it stands ("&Play game", "Sign in as in&visible"), never
// "(&X)" after the text. Chinese: a key is "(&X)" after the text, before a closing "…", an ASCII
// capital. Either way one "&" per text at most.
TEST_F(UiTextTest, AccessKeysFollowEachLanguagesConvention) {
    for (const Menu& menu : kMenus) {
        for (const UiText id : menu.items) {
            const std::string english = base::SayIn(Language::kEnglish, id);
            const std::string chinese = base::SayIn(Language::kChinese, id);
            EXPECT_LE(std::count(english.begin(), english.end(), '&'), 1) << english;
            EXPECT_LE(std::count(chinese.begin(), chinese.end(), '&'), 1) << chinese;
            const std::size_t amp = english.find('&');
            if (id != UiText::kCancel) {
                ASSERT_NE(amp, std::string::npos) << menu.name << ": no key in " << english;
                const char key = english[amp + 1];
                EXPECT_TRUE((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) << english;
                EXPECT_EQ(english.find('('), std::string::npos) << english;
            } else {
                EXPECT_EQ(amp, std::string::npos) << english;
            }
            const std::size_t at = chinese.find("(&");
            if (chinese.find('&') == std::string::npos) continue;
            ASSERT_NE(at, std::string::npos) << chinese;
            const char key = chinese[at + 2];
            EXPECT_TRUE(key >= 'A' && key <= 'Z') << chinese;
            const std::string after = chinese.substr(at + 3);
            EXPECT_TRUE(after == ")" || after == ")…") << chinese;
        }
    }
}

// "quit" for ending Steam, "Exit" for ending Sorvella, "Profile name" for the persona name.
TEST_F(UiTextTest, EnglishWordsAreOnePerThing) {
    for (const UiText id : AllIds()) {
        const std::string english = base::SayIn(Language::kEnglish, id);
        for (const char* word : {"Closing", "Nickname", "Exit Steam", "did not", "Cannot", "cannot", "does not"})
            EXPECT_EQ(english.find(word), std::string::npos) << english;
    }
    EXPECT_STREQ(base::SayIn(Language::kEnglish, UiText::kNicknameLabel), "Profile name: ");
    EXPECT_STREQ(base::SayIn(Language::kEnglish, UiText::kClosingSteam), "Quitting Steam\u2026");
    EXPECT_STREQ(base::SayIn(Language::kEnglish, UiText::kForceQuit), "&Force quit");
}

// The texts in UTF-16 for the system, and the out-of-memory box's copy into a fixed buffer: cut
// to fit and always ended, never past the buffer.
TEST_F(UiTextTest, WideTextsForTheSystem) {
    base::SetUiLanguage(Language::kEnglish);
    EXPECT_EQ(base::SayWideWith(UiText::kGameShortcutDescription, L"bob", L"\u30A2"),
              L"Switch to Steam account bob and start \u30A2");
    base::SetUiLanguage(Language::kChinese);
    EXPECT_EQ(base::SayWide(UiText::kOutOfMemory), L"\u5185\u5B58\u4E0D\u8DB3");
    for (const Language language : kLanguages) {
        base::SetUiLanguage(language);
        const std::wstring whole = base::SayWide(UiText::kOutOfMemory);
        for (const int units : {64, 14, 5, 3, 1}) {
            wchar_t buffer[66];
            std::fill(std::begin(buffer), std::end(buffer), L'#');
            base::SayWideInto(UiText::kOutOfMemory, buffer, units);
            const std::wstring copied(buffer);
            EXPECT_LT(copied.size(), static_cast<std::size_t>(units)) << units;
            EXPECT_EQ(whole.compare(0, copied.size(), copied), 0) << units;
            if (static_cast<std::size_t>(units) > whole.size()) {
                EXPECT_EQ(copied, whole);
            }
            EXPECT_EQ(buffer[units], L'#') << units;
        }
    }
}

}  // namespace
