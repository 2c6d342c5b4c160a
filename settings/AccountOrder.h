#pragma once
// The order and visibility of the accounts in the picker, from Steam's records and Sorvella's
// own settings. Plain C++.
//
// The picker lists the records Steam keeps credentials for (IsListed): the pinned ones first, by
// pin (ties in file order), then the others in file order. Hidden accounts are left out unless
// the window shows them. The preselection is the record Steam signed in last (the last listed one
// marked "most recent"); when that one is hidden and not shown, the next shown item in the list's
// order is preselected, else the last shown one before it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "accounts/AccountList.h"
#include "settings/SettingsFile.h"

// An account's settings: those of the section named by the record's key; null for none.
[[nodiscard]] const AccountSettings* SettingsOfRecord(const AccountRecords& accounts, std::size_t position,
                                                      const Settings& settings);

// The settings of the first record whose AccountName is nameUtf8 (A to Z folded): what -user=
// and the notification area use; null for none.
// The section of the first account of that name (A to Z folded): its key; empty when none.
[[nodiscard]] std::string SectionOfName(const AccountRecords& accounts, std::string_view nameUtf8);
[[nodiscard]] const AccountSettings* SettingsOfName(const AccountRecords& accounts, std::string_view nameUtf8,
                                                    const Settings& settings);

class AccountOrder {
public:
    // The shown records, item by item.
    void Build(const AccountRecords& accounts, const Settings& settings, bool showHidden);

    [[nodiscard]] int Count() const noexcept { return count_; }
    // The record of an item (from 1); 0 for none.
    [[nodiscard]] std::size_t PositionOf(int item) const noexcept;
    // The item of a record; 0 when it is not shown.
    [[nodiscard]] int ItemOf(std::size_t position) const noexcept;
    // The item preselected; 0 for none.
    [[nodiscard]] int Preselected() const noexcept { return preselected_; }

private:
    int count_ = 0;
    // Empty while items and listed records are the same (nothing reordered, nothing left out
    // before the first record that is not listed): a list of many accounts keeps no copy then.
    bool same_ = true;
    std::vector<std::uint32_t> positions_;
    int preselected_ = 0;
};

// The item to show after the order changed from before to after while item was shown: the same
// record where it is still shown; else the next item of before that is still shown, else the
// last one before it that is; 0 when none is.
[[nodiscard]] int ItemAfterChange(const AccountOrder& before, int item, const AccountOrder& after);
