#include <cstddef>
#include <string>

#include "app/AccountPickerView.h"
#include "app/DateText.h"

void FillAccountPicker(const AccountRecords& accounts, AccountPickerView& view) {
    // Each record signed in "most recently" would become current in turn, and only the last one
    // stays; choosing it once at the end shows the same and keeps the fill linear.
    int mostRecentItem = 0;
    for (std::size_t position = 1; position <= accounts.Count(); ++position) {
        const SteamAccount& account = accounts.At(position);
        if (account.RememberPassword != "1") continue;
        view.AddItem(account.AccountName);
        if (account.MostRecent == "1") mostRecentItem = view.ItemCount();
    }
    if (mostRecentItem == 0) return;
    view.SetCurrentIndex(mostRecentItem);
    ShowAccountDetails(accounts, view);
}

void ShowAccountDetails(const AccountRecords& accounts, AccountPickerView& view) {
    const int current = view.CurrentIndex();
    if (current == 0) return;
    const std::string name = view.ItemText(current);
    // Several records may carry the name; the last of them decides, listed or not.
    const SteamAccount* shown = nullptr;
    for (std::size_t position = 1; position <= accounts.Count(); ++position) {
        if (accounts.At(position).AccountName == name) shown = &accounts.At(position);
    }
    if (shown == nullptr) return;
    view.SetNicknameText(std::string("用户昵称: ").append(shown->PersonaName));
    view.SetLastLoginText("上次登入: " + TimestampToDateText(std::string(shown->Timestamp)));
}
