#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "accounts/AvatarCache.h"
#include "accounts/SteamId.h"
#include "app/AccountPickerView.h"
#include "app/DateText.h"

int PickerItemOf(const AccountRecords& accounts, std::size_t position) noexcept {
    if (position < 1 || position > accounts.Count() || !IsListed(accounts.At(position))) return 0;
    int item = 0;
    for (std::size_t before = 1; before <= position; ++before)
        if (IsListed(accounts.At(before))) ++item;
    return item;
}

void FillAccountPicker(const AccountRecords& accounts, AccountPickerView& view) {
    // The items are the listed records' names, read from the records whenever the list needs
    // one: only the positions of the listed records are kept, and only from the first record
    // that is not listed on (before it, item and position are the same). Each record signed in
    // "most recently" would become current in turn, and only the last one stays; choosing it once
    // at the end shows the same and keeps the fill linear.
    std::vector<std::uint32_t> listed;
    bool samePositions = true;
    std::size_t count = 0;
    int mostRecentItem = 0;
    for (std::size_t position = 1; position <= accounts.Count(); ++position) {
        const SteamAccount account = accounts.At(position);
        if (!IsListed(account)) {
            if (samePositions) {
                samePositions = false;
                listed.reserve(accounts.Count());
                for (std::size_t same = 1; same < position; ++same)
                    listed.push_back(static_cast<std::uint32_t>(same));
            }
            continue;
        }
        if (!samePositions) listed.push_back(static_cast<std::uint32_t>(position));
        ++count;
        if (account.MostRecent == "1") mostRecentItem = static_cast<int>(count);
    }
    view.SetItems(static_cast<int>(count), [&accounts, samePositions, listed = std::move(listed)](int index) {
        const auto item = static_cast<std::size_t>(index);
        return accounts.At(samePositions ? item : listed[item - 1]).AccountName;
    });
    if (mostRecentItem == 0) return;
    view.SetCurrentIndex(mostRecentItem);
    ShowAccountDetails(accounts, view);
}

void ShowAccountDetails(const AccountRecords& accounts, AccountPickerView& view) {
    const int current = view.CurrentIndex();
    if (current == 0) return;
    const std::string name = view.ItemText(current);
    // Several records may carry the name; the last of them decides, listed or not.
    std::size_t shown = 0;
    for (std::size_t position = accounts.Count(); position >= 1 && shown == 0; --position) {
        if (accounts.At(position).AccountName == name) shown = position;
    }
    if (shown == 0) return;
    const SteamAccount account = accounts.At(shown);
    view.SetNicknameText(std::string("用户昵称: ").append(account.PersonaName));
    view.SetLastLoginText("上次登入: " + TimestampToDateText(std::string(account.Timestamp)));
    // Only a key of 17 digits may name a file; any other shows no picture.
    const std::string_view key = account.SteamId;
    view.SetPicture(IsSteamId64Key(key) ? key : std::string_view(), account.PersonaName);
}

std::vector<ItemAvatar> ItemsWithCachedAvatars(const AccountRecords& accounts,
                                               const std::vector<std::uint64_t>& cachedKeys) {
    std::vector<ItemAvatar> items;
    if (cachedKeys.empty()) return items;
    int index = 0;
    for (std::size_t position = 1; position <= accounts.Count(); ++position) {
        const SteamAccount account = accounts.At(position);
        if (!IsListed(account)) continue;
        ++index;
        std::uint64_t key = 0;
        if (SteamId64KeyValue(account.SteamId, key) &&
            std::binary_search(cachedKeys.begin(), cachedKeys.end(), key))
            items.push_back(ItemAvatar{index, position});
    }
    return items;
}
