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
#include "base/UiText.h"

int PickerItemOf(const AccountRecords& accounts, std::size_t position) noexcept {
    if (position < 1 || position > accounts.Count() || !IsListed(accounts.At(position))) return 0;
    int item = 0;
    for (std::size_t before = 1; before <= position; ++before)
        if (IsListed(accounts.At(before))) ++item;
    return item;
}

void FillPickerView(const AccountRecords& accounts, AccountPickerView& view) {
    AccountOrder order;
    order.Build(accounts, Settings(), /*showHidden=*/false);
    FillPickerViewInOrder(accounts, order, view);
}

void FillPickerViewInOrder(const AccountRecords& accounts, const AccountOrder& order, AccountPickerView& view) {
    // The items are the shown records' names, read from the records whenever the list needs one.
    // Each record signed in "most recently" would become current in turn, and only the last one
    // stays; the order knows it, so it is chosen once and the fill stays linear.
    view.SetItems(order.Count(),
                  [&accounts, order](int index) { return accounts.At(order.PositionOf(index)).AccountName; });
    const int preselected = order.Preselected();
    if (preselected == 0) return;
    view.SetCurrentIndex(preselected);
    ShowPickerViewDetails(accounts, view);
}

void ShowPickerViewDetails(const AccountRecords& accounts, AccountPickerView& view) {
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
    view.SetNicknameText(std::string(base::Say(base::UiText::kNicknameLabel)).append(account.PersonaName));
    view.SetLastLoginText(base::Say(base::UiText::kLastLoginLabel) +
                          TimestampToDateText(std::string(account.Timestamp)));
    // Only a key of 17 digits may name a file; any other shows no picture.
    const std::string_view key = account.SteamId;
    view.SetPicture(IsSteamId64Key(key) ? key : std::string_view(), account.PersonaName);
}

std::vector<ItemAvatar> ItemsWithCachedAvatars(const AccountRecords& accounts,
                                               const std::vector<std::uint64_t>& cachedKeys) {
    AccountOrder order;
    order.Build(accounts, Settings(), /*showHidden=*/false);
    return ItemsWithCachedAvatars(accounts, order, cachedKeys);
}

std::vector<ItemAvatar> ItemsWithCachedAvatars(const AccountRecords& accounts, const AccountOrder& order,
                                               const std::vector<std::uint64_t>& cachedKeys) {
    std::vector<ItemAvatar> items;
    if (cachedKeys.empty()) return items;
    for (int index = 1; index <= order.Count(); ++index) {
        const std::size_t position = order.PositionOf(index);
        std::uint64_t key = 0;
        if (SteamId64KeyValue(accounts.SteamIdAt(position), key) &&
            std::binary_search(cachedKeys.begin(), cachedKeys.end(), key))
            items.push_back(ItemAvatar{index, position});
    }
    return items;
}

std::string ItemMarkText(bool signedIn, bool hidden) {
    std::string text;
    const auto add = [&text](base::UiText mark) {
        if (!text.empty()) text += " · ";
        text += base::Say(mark);
    };
    if (signedIn) add(base::UiText::kSignedInMark);
    if (hidden) add(base::UiText::kHiddenMark);
    return text;
}
