#include <algorithm>
#include <cstddef>

#include "accounts/AvatarCache.h"
#include "accounts/SteamId.h"
#include "app/AccountPickerView.h"
#include "app/DateText.h"

bool IsListed(const SteamAccount& account) noexcept { return account.RememberPassword == "1"; }

void FillAccountPicker(const AccountRecords& accounts, AccountPickerView& view) {
    // Each record signed in "most recently" would become current in turn, and only the last one
    // stays; choosing it once at the end shows the same and keeps the fill linear.
    int mostRecentItem = 0;
    for (std::size_t position = 1; position <= accounts.Count(); ++position) {
        const SteamAccount& account = accounts.At(position);
        if (!IsListed(account)) continue;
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
    view.SetNicknameText("用户昵称: " + shown->PersonaName);
    view.SetLastLoginText("上次登入: " + TimestampToDateText(shown->Timestamp));
    // Only a key of 17 digits may name a file; any other shows no picture.
    const std::string_view key = shown->SteamId;
    view.SetPicture(IsSteamId64Key(key) ? key : std::string_view(), shown->PersonaName);
}

std::vector<ItemAvatar> ItemsWithCachedAvatars(const AccountRecords& accounts,
                                               const std::vector<std::uint64_t>& cachedKeys) {
    std::vector<ItemAvatar> items;
    if (cachedKeys.empty()) return items;
    int index = 0;
    for (std::size_t position = 1; position <= accounts.Count(); ++position) {
        const SteamAccount& account = accounts.At(position);
        if (!IsListed(account)) continue;
        ++index;
        std::uint64_t key = 0;
        if (SteamId64KeyValue(account.SteamId, key) &&
            std::binary_search(cachedKeys.begin(), cachedKeys.end(), key))
            items.push_back(ItemAvatar{index, position});
    }
    return items;
}
