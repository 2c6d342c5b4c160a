#pragma once
// The notification-area icon's menu, as a list of items made from the accounts. Plain C++: the
// resident (tray/Resident_win.cpp) shows it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/AccountList.h"
#include "games/InstalledGames.h"
#include "settings/SettingsFile.h"

// At most this many accounts in the menu; "更多账户…" opens the window for the others.
inline constexpr std::size_t kTrayMenuAccounts = 10;

struct TrayMenuItem {
    enum class Kind {
        Account,       // switches to the record at position
        MoreAccounts,  // "更多账户…": opens the window
        Note,          // greyed: why no account is shown
        Separator,
        OpenWindow,     // "打开 Sorvella"
        PlayByGame,     // "按游戏启动(&G)": the games' submenu
        StartAtSignIn,  // "开机时启动"
        Exit,           // "退出"
    };
    Kind kind = Kind::Separator;
    // UTF-8 text as the menu shows it ("&" doubled); empty for a separator.
    std::string text;
    bool checked = false;
    bool greyed = false;
    // For an account: its record's position in the list (from 1).
    std::size_t position = 0;
};

// What the accounts' reading gave when the menu opened.
enum class TrayAccounts {
    Read,              // the list holds the file's records (maybe none)
    NoSteamDirectory,  // "Steam目录读取失败"
    NotParsed,         // "数据解析失败"
};

struct TrayMenuState {
    TrayAccounts accounts = TrayAccounts::Read;
    // The record of the account signed in now (from 1), 0 for none.
    std::size_t signedInPosition = 0;
    // A switch runs: no accounts, and neither "退出" nor "开机时启动" can be chosen.
    bool switchUnderWay = false;
    // The Run value names this program.
    bool startsAtSignIn = false;
    // Sorvella's own settings (null: none): pinned accounts come after the one signed in, by pin;
    // hidden ones are left out unless signed in (then marked); a note takes the persona name's
    // place, shown as noteText gives it (UTF-8).
    const Settings* settings = nullptr;
    std::function<std::string(std::string_view noteUtf8)> noteText;
};

// The menu's items: the listed accounts (the picker's: RememberPassword "1"), the one signed in
// first and checked, then the pinned ones by pin, then the picker's preselection, then the others
// newest Timestamp first (a
// Timestamp that does not read as a number counts as 0; ties keep the file's order), each name
// once, at most kTrayMenuAccounts of them, then "更多账户…" when some are left out; or the one
// greyed note that says why there are none. Then a separator, "打开 Sorvella", "按游戏启动(&G)"
// (greyed during a switch and without a Steam folder), "开机时启动", a separator and "退出".
[[nodiscard]] std::vector<TrayMenuItem> BuildTrayMenu(const AccountRecords& accounts,
                                                      const TrayMenuState& state);

// A game of "按游戏启动(&G)": its item's text and the accounts its own submenu lists (Account
// items, and a Separator between those that played it and the others).
struct TrayGame {
    std::uint32_t appId = 0;
    std::string text;  // UTF-8, "&" doubled, control characters as blanks
    std::vector<TrayMenuItem> accounts;
};

// The games of "按游戏启动(&G)": at most kGameMenuLimit installed games, newest play over the
// accounts the tray shows first, then by name; each with at most kTrayMenuAccounts accounts:
// those that played it, newest first, a separator, then the others in the tray's order. The tray's
// rules hold: hidden accounts only while signed in, each name once, named as the tray names them.
// played: the play times of the listed records, by position.
[[nodiscard]] std::vector<TrayGame> BuildTrayGames(const AccountRecords& accounts, const TrayMenuState& state,
                                                   const std::vector<InstalledGame>& games,
                                                   const std::vector<AccountPlayTimes>& played);

// An account's item text: "NAME（PERSONA）", or "NAME" without a persona name or with one equal
// to the name, every "&" doubled so that the menu shows it and underlines nothing.
[[nodiscard]] std::string TrayAccountText(std::string_view accountName, std::string_view personaName);

// A Timestamp as a number of seconds: decimal digits only, else 0 (also when it overflows).
[[nodiscard]] std::uint64_t TimestampSeconds(std::string_view timestamp) noexcept;
