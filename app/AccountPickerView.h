#pragma once
// The picker logic apart from the toolkit: what it needs of the drop-down list and of the two
// labels beneath it, so that it can be driven by a stand-in as well as by the real controls.
#include <functional>
#include <string>
#include <string_view>

#include "accounts/AccountList.h"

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
};

// Lists the records whose RememberPassword is "1" and makes the last of them whose MostRecent
// is "1" current, with its details shown.
void FillAccountPicker(const AccountRecords& accounts, AccountPickerView& view);
// Shows persona name and last sign-in date of the last record named like the current item.
void ShowAccountDetails(const AccountRecords& accounts, AccountPickerView& view);
