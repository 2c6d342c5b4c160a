#include "app/AccountSettingsMenu.h"

#include <string>

#include "app/AccountMenu.h"
#include "app/AccountPicker.h"
#include "app/Globals.h"
#include "app/Switch.h"
#include "base/Decimal.h"
#include "base/Handles.h"
#include "base/UiText.h"
#include "base/Utf8.h"
#include "settings/AccountOrder.h"
#include "settings/SettingInputBox.h"
#include "settings/SettingsFileIo.h"
#include "switching/SwitchEnvironment.h"

namespace {

// The shown account's record, 0 for none.
std::size_t ShownRecord() {
    const int index = AccountPicker.CurrentIndex();
    if (index == 0 || AccountPicker.ItemText(index).empty()) return 0;
    return RecordOfItem(index);
}

// The settings of the shown account as the window read them; null for none.
const AccountSettings* ShownSettings() {
    return SettingsOfRecord(AccountList, ShownRecord(), ProgramSettings.settings);
}

void TellNotSaved(const SettingsRead& read) {
    ShowProgramMessage(base::Say(base::UiText::kNotSavedTitle),
                       base::SayWith(base::UiText::kNotSaved, SettingsProblemDetail(read)));
}

// The file as it is now, when it can be written; otherwise told, and false. A read-only file
// is refused here, before any input box opens: what the user would type could not be saved.
bool FileCanBeChanged(SettingsRead& now) {
    ReadSettingsFile(now);
    if (now.problem == SettingsProblem::None && now.readOnly) now.problem = SettingsProblem::ReadOnly;
    if (now.problem == SettingsProblem::None && !now.pathWide.empty()) return true;
    if (now.problem == SettingsProblem::None) {
        now.problem = SettingsProblem::SystemError;
        now.systemError = ERROR_PATH_NOT_FOUND;
    }
    TellNotSaved(now);
    return false;
}

// Writes one key of the section and lists the accounts as the file says now. decide fills the
// change's key and value from the file as it is at the moment of writing.
template <typename Decide>
void Change(const std::string& section, Decide&& decide) {
    SettingsRead result;
    const bool written = ChangeSettingsFile(
        [&](const Settings& now, SettingChange& change) {
            change.section = section;
            decide(now, change);
        },
        result);
    if (!written) {
        TellNotSaved(result);
        return;
    }
    ProgramSettings = std::move(result);
    ListAccountsAgain();
}

// The value of a key as the file holds it now for the section.
const AccountSettings* SettingsNow(const SettingsRead& now, const std::string& section) {
    return now.settings.Find(section);
}

// A text key (note, args) through its input box.
void AskAndChangeText(const std::string& section, SettingKey key, const char* title, const char* prompt,
                      std::size_t maxCodePoints, const char* tooLong) {
    SettingsRead now;
    if (!FileCanBeChanged(now)) return;
    const AccountSettings* own = SettingsNow(now, section);
    const std::string& currentUtf8 = own == nullptr            ? std::string()
                                     : key == SettingKey::Note ? own->noteUtf8
                                                               : own->argsUtf8;
    std::wstring valueWide = Utf8ToWide(currentUtf8);
    if (!AskSettingText(MainWindow, title, prompt, valueWide, maxCodePoints, tooLong ? tooLong : "")) return;
    // Blanks and tabs at either end are no part of a value in the file: they would not read back.
    const std::string valueUtf8 = WideToUtf8(TrimBlanks(valueWide));
    Change(section, [&](const Settings&, SettingChange& change) {
        change.key = key;
        change.remove = valueUtf8.empty();
        change.valueUtf8 = valueUtf8;
    });
}

}  // namespace

void AppendAccountSettingsItems(HMENU menu, bool accountShown) {
    // An account whose key is no SteamID64 has no section in the file, so no settings.
    const std::size_t shownRecord = accountShown ? ShownRecord() : 0;
    if (accountShown)
        accountShown = shownRecord != 0 && IsSettingsSection(AccountList.SteamIdAt(shownRecord));
    const UINT state = accountShown ? MF_ENABLED : MF_GRAYED;
    const AccountSettings* own = accountShown ? ShownSettings() : nullptr;
    const bool pinned = own != nullptr && own->pin != 0;
    const bool hidden = own != nullptr && own->hidden;
    const auto item = [&](HMENU into, UINT flags, UINT command, base::UiText text) {
        AppendMenuW(into, MF_STRING | flags, command, base::SayWide(text).c_str());
    };
    item(menu, state, kNoteCommand, base::UiText::kNoteItem);
    item(menu, state | (pinned ? MF_CHECKED : MF_UNCHECKED), kPinCommand, base::UiText::kPinItem);
    item(menu, state, kHideCommand, hidden ? base::UiText::kUnhideItem : base::UiText::kHideItem);
    // The window's own view: it shows the hidden accounts also while none is shown.
    item(menu, MF_ENABLED | (ShowingHiddenAccounts() ? MF_CHECKED : MF_UNCHECKED), kShowHiddenCommand,
         base::UiText::kShowHiddenItem);
    HMENU states = CreatePopupMenu();
    if (states != nullptr) {
        item(states, state, kDefaultStateNoneCommand, base::UiText::kStateNotSetItem);
        item(states, state, kDefaultStateOnlineCommand, base::UiText::kStateOnlineItem);
        item(states, state, kDefaultStateInvisibleCommand, base::UiText::kStateInvisibleItem);
        item(states, state, kDefaultStateOfflineCommand, base::UiText::kStateOfflineItem);
        const SignInState current = own != nullptr ? own->state : SignInState::Keep;
        const UINT checked = current == SignInState::Online      ? kDefaultStateOnlineCommand
                             : current == SignInState::Invisible ? kDefaultStateInvisibleCommand
                             : current == SignInState::Offline   ? kDefaultStateOfflineCommand
                                                                 : kDefaultStateNoneCommand;
        CheckMenuRadioItem(states, kDefaultStateNoneCommand, kDefaultStateOfflineCommand, checked,
                           MF_BYCOMMAND);
        // The menu owns the submenu from here and destroys it with itself.
        AppendMenuW(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(states),
                    base::SayWide(base::UiText::kDefaultStateItem).c_str());
    }
    item(menu, state, kLaunchArgumentsCommand, base::UiText::kLaunchArgumentsItem);
}

bool CarryOutAccountSettingsCommand(UINT command) {
    if (command < kNoteCommand || command > kLaunchArgumentsCommand) return false;
    if (SwitchUnderWay()) return true;
    if (command == kShowHiddenCommand) {
        SetShowingHiddenAccounts(!ShowingHiddenAccounts());
        ListAccountsAgain();
        return true;
    }
    const std::size_t record = ShownRecord();
    if (record == 0) return true;
    const std::string section(AccountList.SteamIdAt(record));
    if (!IsSettingsSection(section)) return true;
    // What the menu showed is what the user means to change.
    const AccountSettings* shown = ShownSettings();
    const bool wasPinned = shown != nullptr && shown->pin != 0;
    const bool wasHidden = shown != nullptr && shown->hidden;
    switch (command) {
        case kNoteCommand:
            AskAndChangeText(section, SettingKey::Note, base::Say(base::UiText::kNoteTitle),
                             base::Say(base::UiText::kNotePrompt), kNoteLimit,
                             base::Say(base::UiText::kNoteTooLong));
            return true;
        case kLaunchArgumentsCommand:
            AskAndChangeText(section, SettingKey::Args, base::Say(base::UiText::kArgumentsTitle),
                             base::Say(base::UiText::kArgumentsPrompt), 0, nullptr);
            return true;
        default:
            break;
    }
    SettingsRead now;
    if (!FileCanBeChanged(now)) return true;
    switch (command) {
        case kPinCommand:
            Change(section, [&](const Settings& file, SettingChange& change) {
                change.key = SettingKey::Pin;
                const AccountSettings* own = file.Find(section);
                if (wasPinned) {
                    change.remove = true;
                } else if (own != nullptr && own->pin != 0) {
                    change.none = true;  // pinned meanwhile: it stays where it is
                } else {
                    change.valueUtf8 = base::WideToUtf8(base::DecimalWide(NextPin(file)));
                }
            });
            break;
        case kHideCommand:
            Change(section, [&](const Settings&, SettingChange& change) {
                change.key = SettingKey::Hidden;
                change.remove = wasHidden;
                change.valueUtf8 = "1";
            });
            break;
        default: {
            const SignInState state = command == kDefaultStateOnlineCommand      ? SignInState::Online
                                      : command == kDefaultStateInvisibleCommand ? SignInState::Invisible
                                      : command == kDefaultStateOfflineCommand   ? SignInState::Offline
                                                                                 : SignInState::Keep;
            Change(section, [&](const Settings&, SettingChange& change) {
                change.key = SettingKey::State;
                change.remove = state == SignInState::Keep;
                change.valueUtf8 = SignInStateValue(state);
            });
            break;
        }
    }
    return true;
}
