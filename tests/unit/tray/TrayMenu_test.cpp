// The notification-area menu as a table: accounts in, items out.
#include "tray/TrayMenu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/UiText.h"

namespace {

AccountRecords Records(const std::vector<SteamAccount>& accounts) {
    AccountRecords list;
    for (const SteamAccount& account : accounts) list.Append(account);
    return list;
}

// Each item as one short line: "-" a separator, "[x] " before a checked item, "(...)" around a
// greyed one, "#N" after an account for its record.
std::vector<std::string> Lines(const std::vector<TrayMenuItem>& items) {
    std::vector<std::string> lines;
    for (const TrayMenuItem& item : items) {
        if (item.kind == TrayMenuItem::Kind::Separator) {
            lines.push_back("-");
            continue;
        }
        std::string line = item.checked ? "[x] " : "";
        line += item.greyed ? "(" + item.text + ")" : item.text;
        if (item.kind == TrayMenuItem::Kind::Account) line += " #" + std::to_string(item.position);
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> WithTail(std::vector<std::string> head, bool switching = false,
                                  bool startsAtSignIn = false, bool noSteamFolder = false) {
    if (!switching) head.push_back("-");
    head.push_back("打开 Sorvella");
    head.push_back(switching || noSteamFolder ? "(按游戏启动(&G))" : "按游戏启动(&G)");
    std::string start = startsAtSignIn ? "[x] " : "";
    start += switching ? "(开机时启动)" : "开机时启动";
    head.push_back(start);
    head.push_back("-");
    head.push_back(switching ? "(退出)" : "退出");
    return head;
}

SteamAccount Listed(const char* name, const char* persona, const char* timestamp,
                    const char* mostRecent = "0") {
    return SteamAccount{name, persona, "1", mostRecent, timestamp};
}

// Signed in first, then the preselection, then newest first; unreadable Timestamps count as 0,
// ties keep the file's order, each name once, records Steam keeps no password for are left out.
TEST(TrayMenu, OrderSignedInThenPreselectionThenNewest) {
    const AccountRecords accounts = Records({
        Listed("a", "A", "100"),                  // 1
        Listed("b", "", "x1"),                    // 2: unreadable, counts as 0
        Listed("c", "C", "50", "1"),              // 3: the preselection
        SteamAccount{"d", "D", "0", "0", "999"},  // 4: not listed
        Listed("e", "E", "300"),                  // 5
        Listed("f", "F", "100"),                  // 6: ties with a
        Listed("g", "G", ""),                     // 7: 0, ties with b
        Listed("a", "A2", "400"),                 // 8: a second record of a
    });
    const struct {
        const char* what;
        std::size_t signedIn;
        std::vector<std::string> expected;
    } cases[] = {
        {"e signed in", 5, {"[x] e（E） #5", "c（C） #3", "a（A2） #8", "f（F） #6", "b #2", "g（G） #7"}},
        {"nobody signed in", 0, {"c（C） #3", "a（A2） #8", "e（E） #5", "f（F） #6", "b #2", "g（G） #7"}},
        {"the preselection signed in",
         3,
         {"[x] c（C） #3", "a（A2） #8", "e（E） #5", "f（F） #6", "b #2", "g（G） #7"}},
        {"a record that is not listed",
         4,
         {"c（C） #3", "a（A2） #8", "e（E） #5", "f（F） #6", "b #2", "g（G） #7"}},
        {"the older record of a name",
         1,
         {"[x] a（A） #1", "c（C） #3", "e（E） #5", "f（F） #6", "b #2", "g（G） #7"}},
        {"beyond the list", 99, {"c（C） #3", "a（A2） #8", "e（E） #5", "f（F） #6", "b #2", "g（G） #7"}},
    };
    for (const auto& c : cases) {
        TrayMenuState state;
        state.signedInPosition = c.signedIn;
        EXPECT_EQ(Lines(BuildTrayMenu(accounts, state)), WithTail(c.expected)) << c.what;
    }
}

// At most ten accounts, the signed-in one and the preselection among them however old, then
// "更多账户…" only when some are left out.
TEST(TrayMenu, TenAccountsAtMostThenMore) {
    for (const int count : {9, 10, 11, 12}) {
        std::vector<std::string> names;
        std::vector<std::string> stamps;
        for (int i = 0; i < count; ++i) {
            names.push_back("n" + std::to_string(i));
            stamps.push_back(std::to_string(1000 + i));  // the later in the file, the newer
        }
        AccountRecords accounts;
        for (int i = 0; i < count; ++i)
            accounts.Append(SteamAccount{names[i], "", "1", i == 1 ? "1" : "0", i <= 1 ? "1" : stamps[i]});
        TrayMenuState state;
        state.signedInPosition = 1;  // n0, the oldest
        const std::vector<TrayMenuItem> items = BuildTrayMenu(accounts, state);
        std::vector<std::string> expected = {"[x] n0 #1", "n1 #2"};
        for (int i = count - 1; i >= 2 && expected.size() < kTrayMenuAccounts; --i)
            expected.push_back("n" + std::to_string(i) + " #" + std::to_string(i + 1));
        if (count > 10) expected.push_back("更多账户…");
        EXPECT_EQ(Lines(items), WithTail(expected)) << count;
    }
}

// Ten listed records of fewer names: no "更多账户…", since no name is left out.
TEST(TrayMenu, RepeatedNamesLeaveNothingOut) {
    AccountRecords accounts;
    for (int i = 0; i < 12; ++i) accounts.Append(SteamAccount{i % 2 == 0 ? "x" : "y", "", "1", "0", "5"});
    EXPECT_EQ(Lines(BuildTrayMenu(accounts, TrayMenuState{})), WithTail({"x #1", "y #2"}));
}

// The texts: the persona name in full-width brackets when there is one, every "&" doubled (a
// single one would underline the next character and vanish).
TEST(TrayMenu, ItemTexts) {
    const struct {
        const char* name;
        const char* persona;
        const char* text;
    } cases[] = {
        {"alice", "爱丽丝", "alice（爱丽丝）"},
        {"bob", "", "bob"},
        {"r&d", "Tom & Jerry", "r&&d（Tom && Jerry）"},
        {"&&", "&", "&&&&（&&）"},
        {"中文名", "表", "中文名（表）"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrayAccountText(c.name, c.persona), c.text) << c.name;
}

// Without accounts to show, one greyed note says why; nothing else changes.
TEST(TrayMenu, EachReasonForNoAccounts) {
    const AccountRecords none;
    const AccountRecords unlisted =
        Records({SteamAccount{"a", "A", "0", "1", "5"}, SteamAccount{"b", "", "", "", ""}});
    const AccountRecords some = Records({Listed("a", "A", "5")});
    const struct {
        const char* what;
        const AccountRecords* accounts;
        TrayAccounts read;
        const char* note;
    } cases[] = {
        {"no Steam directory", &none, TrayAccounts::NoSteamDirectory, "(Steam目录读取失败)"},
        {"no Steam directory, records left", &some, TrayAccounts::NoSteamDirectory, "(Steam目录读取失败)"},
        {"not parsed", &none, TrayAccounts::NotParsed, "(数据解析失败)"},
        {"no records", &none, TrayAccounts::Read, "(无任何账户)"},
        {"none listed", &unlisted, TrayAccounts::Read, "(无任何账户)"},
    };
    for (const auto& c : cases) {
        TrayMenuState state;
        state.accounts = c.read;
        EXPECT_EQ(Lines(BuildTrayMenu(*c.accounts, state)),
                  WithTail({c.note}, false, false, c.read == TrayAccounts::NoSteamDirectory))
            << c.what;
    }
}

// While a switch runs: no accounts (and no note), "开机时启动" and "退出" greyed, the check kept.
TEST(TrayMenu, WhileASwitchRuns) {
    const AccountRecords accounts = Records({Listed("a", "A", "5", "1")});
    for (const bool on : {false, true}) {
        TrayMenuState state;
        state.switchUnderWay = true;
        state.startsAtSignIn = on;
        state.signedInPosition = 1;
        EXPECT_EQ(Lines(BuildTrayMenu(accounts, state)), WithTail({}, true, on)) << on;
        state.switchUnderWay = false;
        EXPECT_EQ(Lines(BuildTrayMenu(accounts, state)), WithTail({"[x] a（A） #1"}, false, on)) << on;
    }
}

// The same menu in English: the notes, the persona name in plain brackets, the fixed items.
TEST(TrayMenu, EnglishTexts) {
    base::SetUiLanguage(Language::kEnglish);
    const auto withTail = [](std::vector<std::string> head, bool switching, bool noSteamFolder) {
        if (!switching) head.push_back("-");
        head.push_back("&Open Sorvella");
        head.push_back(switching || noSteamFolder ? "(Play by &game)" : "Play by &game");
        head.push_back(switching ? "(&Start at sign-in)" : "&Start at sign-in");
        head.push_back("-");
        head.push_back(switching ? "(E&xit)" : "E&xit");
        return head;
    };
    const AccountRecords none;
    const AccountRecords accounts = Records({Listed("a", "A", "5", "1")});
    const struct {
        const char* what;
        const AccountRecords* accounts;
        TrayAccounts read;
        bool switching;
        std::vector<std::string> head;
    } cases[] = {
        {"no Steam directory",
         &none,
         TrayAccounts::NoSteamDirectory,
         false,
         {"(Can't read the Steam folder)"}},
        {"not parsed", &none, TrayAccounts::NotParsed, false, {"(Can't read the account list)"}},
        {"no records", &none, TrayAccounts::Read, false, {"(No accounts)"}},
        {"an account", &accounts, TrayAccounts::Read, false, {"[x] a (A) #1"}},
        {"a switch under way", &accounts, TrayAccounts::Read, true, {}},
    };
    for (const auto& c : cases) {
        TrayMenuState state;
        state.accounts = c.read;
        state.switchUnderWay = c.switching;
        state.signedInPosition = 1;
        EXPECT_EQ(Lines(BuildTrayMenu(*c.accounts, state)),
                  withTail(c.head, c.switching, c.read == TrayAccounts::NoSteamDirectory))
            << c.what;
    }
    EXPECT_EQ(TrayAccountText("r&d", "Tom & Jerry"), "r&&d (Tom && Jerry)");
    // The same name twice is said once; a name that differs in case is another name.
    EXPECT_EQ(TrayAccountText("bob", "bob"), "bob");
    EXPECT_EQ(TrayAccountText("bob", "Bob"), "bob (Bob)");
    EXPECT_EQ(TrayAccountText("r&d", "r&d"), "r&&d");
    base::SetUiLanguage(Language::kChinese);
}

// "按游戏启动(&G)": the games newest play first over the accounts the tray shows; each game's
// accounts: those that played it newest first, a separator, the others in the tray's order, ten at
// most, hidden ones only while signed in, named as the tray names them.
TEST(TrayMenu, GamesWithTheirAccounts) {
    std::vector<SteamAccount> records = {
        SteamAccount{"a", "A", "1", "1", "100", "76561198000000001"},  // 1: the preselection
        SteamAccount{"b", "B", "1", "0", "300", "76561198000000002"},  // 2: hidden
        SteamAccount{"c", "C", "1", "0", "200", "76561198000000003"},  // 3: a note
        SteamAccount{"d", "D", "0", "0", "900", "76561198000000004"},  // 4: not listed
    };
    std::vector<std::string> names;  // the records' texts live here
    for (int i = 5; i <= 14; ++i) names.push_back("n" + std::to_string(i));
    for (const std::string& name : names) records.push_back(SteamAccount{name, "", "1", "0", "1"});
    const AccountRecords accounts = Records(records);
    Settings settings;
    std::size_t line = 0;
    ASSERT_EQ(ParseSettings("[76561198000000002]\nhidden=1\n[76561198000000003]\nnote=main & alt\n", settings, line),
              SettingsProblem::None);
    const std::vector<InstalledGame> games = {{440, "Team Fortress 2"}, {570, "R&D\tGame"}, {1, "Aardvark"}};
    const std::vector<AccountPlayTimes> played = {
        {2, {{570, 900}}},              // hidden: counts only while signed in
        {3, {{440, 500}, {570, 400}}},  //
        {4, {{1, 999}}},                // not listed
        {1, {{440, 600}}},
    };
    TrayMenuState state;
    state.settings = &settings;
    state.noteText = [](std::string_view note) { return std::string(note); };
    const auto lines = [&](const std::vector<TrayGame>& menu) {
        std::vector<std::string> out;
        for (const TrayGame& game : menu) {
            out.push_back(std::to_string(game.appId) + " " + game.text);
            for (const std::string& item : Lines(game.accounts)) out.push_back("  " + item);
        }
        return out;
    };
    // n5 to n12 (or n11): the others in the tray's order after a and c.
    const auto others = [](int last) {
        std::vector<std::string> out;
        for (int i = 5; i <= last; ++i) out.push_back("  n" + std::to_string(i) + " #" + std::to_string(i));
        return out;
    };
    const auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    EXPECT_EQ(lines(BuildTrayGames(accounts, state, games, played)),
              join({{"440 Team Fortress 2", "  a（A） #1", "  c（main && alt） #3", "  -"},
                    others(12),
                    {"570 R&&D Game", "  c（main && alt） #3", "  -", "  a（A） #1"},
                    others(12),
                    {"1 Aardvark", "  a（A） #1", "  c（main && alt） #3"},
                    others(12)}));
    // Signed in, the hidden account shows, checked and marked, and its play counts.
    state.signedInPosition = 2;
    EXPECT_EQ(lines(BuildTrayGames(accounts, state, {games[1]}, played)),
              join({{"570 R&&D Game", "  [x] b（B） · 已隐藏 #2", "  c（main && alt） #3", "  -", "  a（A） #1"},
                    others(11)}));
    // During a switch or without accounts: nothing.
    state.switchUnderWay = true;
    EXPECT_TRUE(BuildTrayGames(accounts, state, games, played).empty());
    state.switchUnderWay = false;
    state.accounts = TrayAccounts::NotParsed;
    EXPECT_TRUE(BuildTrayGames(accounts, state, games, played).empty());
}

TEST(TrayMenu, TimestampSeconds) {
    const struct {
        const char* text;
        std::uint64_t seconds;
    } cases[] = {
        {"1783400000", 1783400000},
        {"0", 0},
        {"", 0},
        {"12a", 0},
        {"-5", 0},
        {" 5", 0},
        {"5 ", 0},
        {"1e9", 0},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", 0},
        {"99999999999999999999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TimestampSeconds(c.text), c.seconds) << c.text;
}

// Sorvella's settings from the text of a file.
Settings Parse(const std::string& text) {
    Settings settings;
    std::size_t line = 0;
    EXPECT_EQ(ParseSettings(text, settings, line), SettingsProblem::None);
    return settings;
}

TEST(TrayMenuWithSettings, SignedInFirstThenPinnedThenTodaysOrderHiddenOnlyWhileSignedIn) {
    AccountRecords records;
    // The file's sections are SteamID64s.
    records.Append(SteamAccount{"a", "A", "1", "0", "300", "76561198000000001"});
    records.Append(SteamAccount{"b", "B", "1", "1", "100", "76561198000000002"});  // preselected
    records.Append(SteamAccount{"c", "C", "1", "0", "200", "76561198000000003"});
    records.Append(SteamAccount{"h", "H", "1", "0", "400", "76561198000000004"});
    records.Append(SteamAccount{"p", "P", "1", "0", "50", "76561198000000005"});
    const Settings settings = Parse(
        "[76561198000000005]\npin=1\nnote=mine\n[76561198000000003]\npin=2\n[76561198000000004]\nhidden=1\n");
    const struct {
        const char* name;
        std::size_t signedIn;
        std::vector<std::string> accounts;
    } cases[] = {
        {"nobody signed in: the hidden one left out", 0, {"p（mine）", "c（C）", "b（B）", "a（A）"}},
        {"the hidden one signed in: first, checked and marked",
         4,
         {"[x] h（H） · 已隐藏", "p（mine）", "c（C）", "b（B）", "a（A）"}},
        {"a pinned one signed in comes first", 3, {"[x] c（C）", "p（mine）", "b（B）", "a（A）"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrayMenuState state;
        state.signedInPosition = c.signedIn;
        state.settings = &settings;
        state.noteText = [](std::string_view note) { return std::string(note); };
        std::vector<std::string> accounts;
        for (const TrayMenuItem& item : BuildTrayMenu(records, state))
            if (item.kind == TrayMenuItem::Kind::Account)
                accounts.push_back((item.checked ? "[x] " : "") + item.text);
        EXPECT_EQ(accounts, c.accounts);
    }
}

}  // namespace
