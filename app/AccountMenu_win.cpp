#include "app/AccountMenu.h"

#include <vector>

#include "accounts/VdfPatch.h"
#include "app/AccountSettingsMenu.h"
#include "app/ActiveProcess_win.h"

#include "app/ForgetQuestion.h"
#include "app/Globals.h"
#include "app/Switch.h"
#include "base/UiText.h"
#include "base/Utf8.h"
#include "games/DesktopShortcut.h"
#include "games/GameMenu.h"
#include "switching/ProcessControl.h"
#include "switching/SwitchEnvironment.h"
#include "ui/Toolkit.h"

namespace {

// The account the menu acts on: the picker's current item. An empty name counts as none: a
// shortcut for it would open the window instead of switching, and no record is forgotten by it.
[[nodiscard]] bool AccountShown() {
    const int index = AccountPicker.CurrentIndex();
    return index != 0 && !AccountPicker.ItemText(index).empty();
}

// Whether a Steam client of this Windows session runs now: forgetting then stops it first. When
// the system gives no list of processes nobody knows; the box then says the client will quit
// rather than have it quit unannounced.
[[nodiscard]] bool ClientOfThisSessionRuns() {
    std::vector<ProcessEntry> found;
    if (!ListProcessesByName(kSteamProcessName, found)) return true;
    return !SortBySession(found, CurrentSessionId()).own.empty();
}

// Whether the client has signed in that account now (the rule of the signed-in mark): the record
// signed in carries the name, A to Z folded as the removal compares it.
[[nodiscard]] bool AccountSignedInNow(const std::string& account) {
    const SignedInAccount signedIn = ReadSignedInAccount(AccountList);
    return signedIn.position != 0 && VdfKeyEquals(AccountList.At(signedIn.position).AccountName, account);
}

}  // namespace

base::UniqueMenu BuildAccountFieldMenu() {
    base::UniqueMenu menu(CreatePopupMenu());
    if (!menu) return menu;
    const bool shown = AccountShown();
    const UINT state = shown ? MF_ENABLED : MF_GRAYED;
    const auto item = [&](UINT command, base::UiText text) {
        AppendMenuW(menu.Get(), MF_STRING | state, command, base::SayWide(text).c_str());
    };
    item(kCreateShortcutCommand, base::UiText::kCreateShortcut);
    item(kCreateInvisibleShortcutCommand, base::UiText::kCreateInvisibleShortcut);
    AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    item(kSignInInvisibleCommand, base::UiText::kSignInInvisible);
    item(kSignInOfflineCommand, base::UiText::kSignInOffline);
    item(kSignInOnlineCommand, base::UiText::kSignInOnline);
    const std::string shownAccount =
        shown ? AccountPicker.ItemText(AccountPicker.CurrentIndex()) : std::string();
    AppendGameSubmenus(menu.Get(), shownAccount, AccountList, SteamDirectoryWide);
    AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    AppendAccountSettingsItems(menu.Get(), shown);
    // Last and apart from the rest: the one item that takes something away.
    AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    item(kForgetAccountCommand, base::UiText::kForgetItem);
    return menu;
}

void ShowAccountFieldMenu(POINT screen) {
    const base::UniqueMenu menu = BuildAccountFieldMenu();
    if (!menu) return;
    const UINT command = ui::TrackMenu(
        menu.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, screen, MainWindow);
    EndGameSubmenus();
    if (command != 0) CarryOutAccountMenuCommand(command);
}

void CarryOutAccountMenuCommand(UINT command) {
    // Read after the menu: its loop dispatched messages meanwhile.
    if (CarryOutAccountSettingsCommand(command)) return;
    if (!AccountShown()) return;
    const std::string account = AccountPicker.ItemText(AccountPicker.CurrentIndex());
    if (CarryOutGameCommand(command, account,
                            [](std::uint32_t appId) { LaunchSelectedAccountAs(SignInState::Keep, appId); }))
        return;
    switch (command) {
        case kCreateShortcutCommand:
        case kCreateInvisibleShortcutCommand:
            CreateDesktopShortcut(account, command == kCreateInvisibleShortcutCommand);
            break;
        case kSignInInvisibleCommand:
            LaunchSelectedAccountAs(SignInState::Invisible);
            break;
        case kSignInOfflineCommand:
            LaunchSelectedAccountAs(SignInState::Offline);
            break;
        case kSignInOnlineCommand:
            LaunchSelectedAccountAs(SignInState::Online);
            break;
        case kForgetAccountCommand:
            AskToForgetAccount(account);
            break;
        default:
            break;
    }
}

void AskToForgetAccount(const std::string& account) {
    if (SwitchUnderWay()) return;
    const bool signedInNow = AccountSignedInNow(account);
    const std::string text = ForgetQuestion(account, ClientOfThisSessionRuns(), signedInNow);
    const ui::BoxChoice choice = ui::AskMessageBox(MainWindow, text, base::Say(base::UiText::kForgetTitle),
                                                   MB_ICONWARNING, base::Say(base::UiText::kForgetAccept),
                                                   base::Say(base::UiText::kCancel), ui::BoxChoice::kCancel);
    if (choice != ui::BoxChoice::kAccept) return;
    // The box's loop dispatched messages: the account forgotten is the one shown now, which is
    // still the one asked about unless something changed the picker meanwhile.
    if (!AccountShown() || AccountPicker.ItemText(AccountPicker.CurrentIndex()) != account) return;
    ForgetShownAccount();
}
