#include "games/GameMenu.h"

#include <vector>

#include "accounts/SteamId.h"
#include "base/Handles.h"
#include "base/UiText.h"
#include "base/Utf8.h"
#include "games/DesktopShortcut.h"
#include "games/InstalledGames.h"

namespace {

// The games the last menu listed, and for which account: a command refers to them.
struct ListedGames {
    std::string account;
    std::vector<InstalledGame> games;
};
ListedGames Listed;

// The account id of the record shown for the account: the last record with that name, the rule
// of the details beneath the picker. False when it has no SteamID64 key.
bool AccountIdOf(const AccountRecords& accounts, const std::string& account, std::uint64_t& accountId) {
    for (std::size_t position = accounts.Count(); position >= 1; --position) {
        const SteamAccount record = accounts.At(position);
        if (record.AccountName == account) return AccountIdOfKey(record.SteamId, accountId);
    }
    return false;
}

base::UniqueMenu GameSubmenu(UINT firstCommand) {
    base::UniqueMenu submenu(CreatePopupMenu());
    if (!submenu) return submenu;
    if (Listed.games.empty()) {
        AppendMenuW(submenu.Get(), MF_STRING | MF_GRAYED, firstCommand,
                    base::SayWide(base::UiText::kNoInstalledGames).c_str());
        return submenu;
    }
    // Names straight from Steam's UTF-8 to UTF-16, ™, ® and kana included.
    for (std::size_t i = 0; i < Listed.games.size(); ++i)
        AppendMenuW(submenu.Get(), MF_STRING, firstCommand + static_cast<UINT>(i),
                    GameMenuText(Listed.games[i].nameUtf8).c_str());
    return submenu;
}

void AppendSubmenu(HMENU menu, base::UniqueMenu submenu, UINT state, const char* text) {
    if (!submenu) return;
    if (AppendMenuW(menu, MF_POPUP | MF_STRING | state, reinterpret_cast<UINT_PTR>(submenu.Get()),
                    base::Utf8ToWide(text).c_str()))
        (void)submenu.Release();  // the menu owns it now
}

}  // namespace

void AppendGameSubmenus(HMENU menu, const std::string& shownAccount, const AccountRecords& accounts,
                        const std::wstring& steamDirectoryWide) {
    Listed = ListedGames{};
    const bool accountShown = !shownAccount.empty();
    if (accountShown) {
        Listed.account = shownAccount;
        std::uint64_t accountId = 0;
        const std::vector<GamePlayed> none;
        const std::vector<GamePlayed>& played = AccountIdOf(accounts, Listed.account, accountId)
                                                    ? KeptLastPlayed(steamDirectoryWide, accountId)
                                                    : none;
        Listed.games = OrderGamesForMenu(KeptInstalledGames(steamDirectoryWide), played);
    }
    const UINT state = accountShown ? MF_ENABLED : MF_GRAYED;
    AppendSubmenu(menu, GameSubmenu(kLaunchGameFirstCommand), state, base::Say(base::UiText::kPlayGame));
    AppendSubmenu(menu, GameSubmenu(kGameShortcutFirstCommand), state,
                  base::Say(base::UiText::kCreateGameShortcut));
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
