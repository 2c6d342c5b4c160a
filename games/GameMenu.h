#pragma once
// The account menu's two game submenus: "启动游戏(&G)" starts a game as the shown account,
// "创建游戏快捷方式(&C)" puts a shortcut for it on the desktop. Both list the installed games (at
// most 20), those the account played first, newest first, then the others by name.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "accounts/AccountList.h"

// The submenus' items: the first command plus the game's place in the list.
constexpr UINT kLaunchGameFirstCommand = 100;
constexpr UINT kGameShortcutFirstCommand = 200;

// Appends the two submenus to menu for the account the picker shows (its AccountName, UTF-8
// text; empty: none), one of accounts, whose games are under steamDirectoryWide. With an account
// shown they list the games the last read on the games' thread found (GameRead.h), and a new read
// takes up what changed since; before the first read has finished they show "正在读取游戏…"
// greyed and fill themselves when it has; with no games "无已安装的游戏" greyed. Without an
// account both items are greyed and nothing is read.
void AppendGameSubmenus(HMENU menu, const std::string& shownAccount, const AccountRecords& accounts,
                        const std::wstring& steamDirectoryWide);
// After the menu has closed: its submenus wait for no read any more.
void EndGameSubmenus() noexcept;

// The account ids of the listed records (the picker's, hidden ones included).
[[nodiscard]] std::vector<std::uint64_t> ListedAccountIds(const AccountRecords& accounts);
// Starts reading the games under steamDirectoryWide and the listed accounts' play times: the
// window does once shown, the resident when it opens the window.
void StartListedGameRead(const std::wstring& steamDirectoryWide, const AccountRecords& accounts);

// Starts a game as the account shown: the window's switch (app/Switch.h), handed in by the menu.
using GameLaunchFunction = void (*)(std::uint32_t appId);

// Carries out a command of the submenus for the account shown now (its AccountName, UTF-8
// text): a switch that starts the game (startGame), or its shortcut. False for any other command,
// and for a list made for another account.
bool CarryOutGameCommand(UINT command, const std::string& account, GameLaunchFunction startGame);
