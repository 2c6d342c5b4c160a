#pragma once
// The picker logic apart from the toolkit: what it needs of the drop-down list and of the two
// labels beneath it, so that it can be driven by a stand-in as well as by the real controls.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/AccountList.h"
#include "settings/AccountOrder.h"

class AccountPickerView {
public:
    virtual ~AccountPickerView() = default;
    // Replaces the items by count items whose texts text(index) gives when they are needed;
    // items count from 1. Nothing is current afterwards.
    virtual void SetItems(int count, std::function<std::string_view(int index)> text) = 0;
    [[nodiscard]] virtual int ItemCount() const = 0;
    // 0 when no item is current.
    [[nodiscard]] virtual int CurrentIndex() const = 0;
    [[nodiscard]] virtual std::string ItemText(int index) const = 0;
    // Shows the item's text; raises no selection event.
    virtual void SetCurrentIndex(int index) = 0;
    virtual void SetNicknameText(std::string_view text) = 0;
    virtual void SetLastLoginText(std::string_view text) = 0;
    // The avatar beside the details: the shown record's key when it is a SteamID64 of 17 digits,
    // empty for none; the persona name describes it to screen readers.
    virtual void SetPicture(std::string_view steamId64Key, std::string_view personaName) = 0;
};

// Whether the picker lists a record: IsListed (accounts/AccountList.h).

// The picker item (from 1) of the record at position: its place among the listed records; 0
// when the record is not listed.
[[nodiscard]] int PickerItemOf(const AccountRecords& accounts, std::size_t position) noexcept;

// Lists the records whose RememberPassword is "1" and makes the last of them whose MostRecent
// is "1" current, with its details shown.
void FillPickerView(const AccountRecords& accounts, AccountPickerView& view);
// The same in the order given: its items, its preselection.
void FillPickerViewInOrder(const AccountRecords& accounts, const AccountOrder& order, AccountPickerView& view);
// Shows persona name, last sign-in date and avatar of the last record named like the current
// item.
void ShowPickerViewDetails(const AccountRecords& accounts, AccountPickerView& view);

// A picker item whose own record has an avatar in Steam's cache: the item's index (from 1, as
// FillPickerView lists the records) and the record's position in the list.
struct ItemAvatar {
    int index = 0;
    std::size_t position = 0;
};
// The items whose record's key is one of cachedKeys (sorted), by index.
[[nodiscard]] std::vector<ItemAvatar> ItemsWithCachedAvatars(const AccountRecords& accounts,
                                                             const std::vector<std::uint64_t>& cachedKeys);
// The same for the items of an order.
[[nodiscard]] std::vector<ItemAvatar> ItemsWithCachedAvatars(const AccountRecords& accounts,
                                                             const AccountOrder& order,
                                                             const std::vector<std::uint64_t>& cachedKeys);

// The grey mark at the right end of an item: "已登录" and "已隐藏", between them " · "; empty
// for none. The account's note goes between the name and the mark.
[[nodiscard]] std::string ItemMarkText(bool signedIn, bool hidden);
