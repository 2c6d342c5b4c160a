#pragma once
// The account menu's two game submenus: "启动游戏(&G)" starts a game as the shown account,
// "创建游戏快捷方式(&C)" puts a shortcut for it on the desktop. Both list the installed games (at
// most 20), those the account played first, newest first, then the others by name.
#include <windows.h>

#include <cstdint>
#include <string>

#include "accounts/AccountList.h"

// The submenus' items: the first command plus the game's place in the list.
constexpr UINT kLaunchGameFirstCommand = 100;
constexpr UINT kGameShortcutFirstCommand = 200;

// Appends the two submenus to menu for the account the picker shows (its AccountName, UTF-8
// text; empty: none), one of accounts, read from steamDirectoryWide. With an account shown the
// games are read (the first time; later only when Steam's files say they changed, see
// KeptInstalledGames) and listed, or "无已安装的游戏" greyed when there are none; without one both
// items are greyed and nothing is read.
void AppendGameSubmenus(HMENU menu, const std::string& shownAccount, const AccountRecords& accounts,
                        const std::wstring& steamDirectoryWide);

// Starts a game as the account shown: the window's switch (app/Switch.h), handed in by the menu.
using GameLaunchFunction = void (*)(std::uint32_t appId);

// Carries out a command of the submenus for the account shown now (its AccountName, UTF-8
// text): a switch that starts the game (startGame), or its shortcut. False for any other command,
// and for a list made for another account.
bool CarryOutGameCommand(UINT command, const std::string& account, GameLaunchFunction startGame);
