#include "games/GameMenu.h"

#include <vector>

#include "accounts/SteamId.h"
#include "base/Handles.h"
#include "base/UiText.h"
#include "base/Utf8.h"
#include "games/DesktopShortcut.h"
#include "games/GameRead.h"
#include "games/InstalledGames.h"

namespace {

// The games the last menu listed, and for which account: a command refers to them.
struct ListedGames {
    std::string account;
    std::wstring steamDirectoryWide;
    std::uint64_t accountId = 0;
    bool hasId = false;
    std::vector<InstalledGame> games;
};
ListedGames Listed;
// The open menu's two submenus, while they show "正在读取游戏…".
HMENU WaitingLaunch = nullptr;
HMENU WaitingShortcut = nullptr;

// The account id of the record shown for the account: the last record with that name, the rule
// of the details beneath the picker. False when it has no SteamID64 key.
bool AccountIdOf(const AccountRecords& accounts, const std::string& account, std::uint64_t& accountId) {
    for (std::size_t position = accounts.Count(); position >= 1; --position) {
        const SteamAccount record = accounts.At(position);
        if (record.AccountName == account) return AccountIdOfKey(record.SteamId, accountId);
    }
    return false;
}

// Lists the games in the submenu, or the one greyed line that says why there are none.
void FillGameSubmenu(HMENU submenu, UINT firstCommand, bool reading) {
    while (GetMenuItemCount(submenu) > 0) DeleteMenu(submenu, 0, MF_BYPOSITION);
    if (reading || Listed.games.empty()) {
        AppendMenuW(submenu, MF_STRING | MF_GRAYED, firstCommand,
                    base::SayWide(reading ? base::UiText::kReadingGames : base::UiText::kNoInstalledGames).c_str());
        return;
    }
    // Names straight from Steam's UTF-8 to UTF-16, ™, ® and kana included.
    for (std::size_t i = 0; i < Listed.games.size(); ++i)
        AppendMenuW(submenu, MF_STRING, firstCommand + static_cast<UINT>(i),
                    GameMenuText(Listed.games[i].nameUtf8).c_str());
}

// The games of the shown account from the last finished read; false while none has finished.
bool ListShownAccountsGames() {
    const GameShelf* shelf = ReadGames(Listed.steamDirectoryWide);
    if (shelf == nullptr) return false;
    const std::vector<GamePlayed>* played = Listed.hasId ? PlayTimesOf(*shelf, Listed.accountId) : nullptr;
    Listed.games = OrderGamesForMenu(shelf->games, played != nullptr ? *played : std::vector<GamePlayed>());
    return true;
}

// A read that finished while the menu was open: the submenus that waited for it list the games.
void FillWaitingSubmenus() {
    if (!ListShownAccountsGames()) return;
    if (WaitingLaunch != nullptr && IsMenu(WaitingLaunch)) FillGameSubmenu(WaitingLaunch, kLaunchGameFirstCommand, false);
    if (WaitingShortcut != nullptr && IsMenu(WaitingShortcut))
        FillGameSubmenu(WaitingShortcut, kGameShortcutFirstCommand, false);
    WaitingLaunch = WaitingShortcut = nullptr;
    WhenGamesRead(nullptr);
}

void AppendSubmenu(HMENU menu, base::UniqueMenu submenu, UINT state, const char* text) {
    if (!submenu) return;
    if (AppendMenuW(menu, MF_POPUP | MF_STRING | state, reinterpret_cast<UINT_PTR>(submenu.Get()),
                    base::Utf8ToWide(text).c_str()))
        (void)submenu.Release();  // the menu owns it now
}

}  // namespace

std::vector<std::uint64_t> ListedAccountIds(const AccountRecords& accounts) {
    std::vector<std::size_t> positions;
    for (std::size_t position = 1; position <= accounts.Count(); ++position)
        if (IsListed(accounts.At(position))) positions.push_back(position);
    return AccountIdsAt(accounts, positions);
}

void StartListedGameRead(const std::wstring& steamDirectoryWide, const AccountRecords& accounts) {
    StartGameRead(steamDirectoryWide, ListedAccountIds(accounts));
}

void AppendGameSubmenus(HMENU menu, const std::string& shownAccount, const AccountRecords& accounts,
                        const std::wstring& steamDirectoryWide) {
    Listed = ListedGames{};
    EndGameSubmenus();
    bool reading = false;
    const bool accountShown = !shownAccount.empty();
    if (accountShown) {
        Listed.account = shownAccount;
        Listed.steamDirectoryWide = steamDirectoryWide;
        Listed.hasId = AccountIdOf(accounts, Listed.account, Listed.accountId);
        // Whatever changed on disk since the last read is read again meanwhile.
        StartListedGameRead(steamDirectoryWide, accounts);
        reading = !ListShownAccountsGames();
    }
    base::UniqueMenu launch(CreatePopupMenu());
    base::UniqueMenu shortcut(CreatePopupMenu());
    if (launch) FillGameSubmenu(launch.Get(), kLaunchGameFirstCommand, reading);
    if (shortcut) FillGameSubmenu(shortcut.Get(), kGameShortcutFirstCommand, reading);
    if (reading) {
        WaitingLaunch = launch.Get();
        WaitingShortcut = shortcut.Get();
        WhenGamesRead(FillWaitingSubmenus);
    }
    const UINT state = accountShown ? MF_ENABLED : MF_GRAYED;
    AppendSubmenu(menu, std::move(launch), state, base::Say(base::UiText::kPlayGame));
    AppendSubmenu(menu, std::move(shortcut), state, base::Say(base::UiText::kCreateGameShortcut));
}

void EndGameSubmenus() noexcept {
    WaitingLaunch = WaitingShortcut = nullptr;
    WhenGamesRead(nullptr);
}

bool CarryOutGameCommand(UINT command, const std::string& account, GameLaunchFunction startGame) {
    const bool launch =
        command >= kLaunchGameFirstCommand && command < kLaunchGameFirstCommand + kGameMenuLimit;
    const bool shortcut =
        command >= kGameShortcutFirstCommand && command < kGameShortcutFirstCommand + kGameMenuLimit;
    if (!launch && !shortcut) return false;
    const std::size_t index = command - (launch ? kLaunchGameFirstCommand : kGameShortcutFirstCommand);
    if (account != Listed.account || index >= Listed.games.size()) return true;
    const InstalledGame game = Listed.games[index];
    if (launch)
        startGame(game.appId);
    else
        CreateGameDesktopShortcut(account, game.nameUtf8, game.appId);
    return true;
}
