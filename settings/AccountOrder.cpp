/*
 * Maps the picker's items (from 1) to record positions (from 1). While same_ holds, item n is
 * record n up to count_ and no vector is kept. Build keeps that identity until the first record
 * that is not listed, then copies the earlier positions into positions_. When the settings
 * reorder, it always builds an explicit list: pinned records sorted by pin, then the rest, with
 * hidden ones dropped unless showHidden. PositionOf and ItemOf translate between the two
 * numberings. ItemAfterChange uses them to carry a shown item from one order to another.
 */
#include "settings/AccountOrder.h"

#include <algorithm>

const AccountSettings* SettingsOfRecord(const AccountRecords& accounts, std::size_t position,
                                        const Settings& settings) {
    // Positions run from 1 to Count(); 0 or a larger one gives null, as do empty settings.
    if (settings.Empty() || position < 1 || position > accounts.Count()) return nullptr;
    return settings.Find(accounts.SteamIdAt(position));
}

std::string SectionOfName(const AccountRecords& accounts, std::string_view nameUtf8) {
    // The first record whose name matches decides; later ones of the same name are never looked
    // at.
    for (std::size_t position = 1; position <= accounts.Count(); ++position)
        if (VdfKeyEquals(accounts.At(position).AccountName, nameUtf8))
            return std::string(accounts.SteamIdAt(position));
    return {};
}

const AccountSettings* SettingsOfName(const AccountRecords& accounts, std::string_view nameUtf8,
                                      const Settings& settings) {
    if (settings.Empty()) return nullptr;
    for (std::size_t position = 1; position <= accounts.Count(); ++position)
        if (VdfKeyEquals(accounts.At(position).AccountName, nameUtf8))
            return settings.Find(accounts.SteamIdAt(position));
    return nullptr;
}

void AccountOrder::Build(const AccountRecords& accounts, const Settings& settings, bool showHidden) {
    // Every piece of state is reset, so Build may be called again on the same object.
    count_ = 0;
    same_ = true;
    positions_.clear();
    preselected_ = 0;
    std::size_t mostRecent = 0;
    const bool reorders = settings.Reorders();
    struct Pinned {
        std::uint64_t pin;
        std::uint32_t position;
    };
    std::vector<Pinned> pinned;
    // Every listed record, hidden or not, in the list's order: where a hidden preselection stands.
    std::vector<std::uint32_t> all;
    std::vector<bool> allShown;
    for (std::size_t position = 1; position <= accounts.Count(); ++position) {
        const SteamAccount account = accounts.At(position);
        if (!IsListed(account)) {
            // Records before the first unlisted one were all listed, so 1..position-1 are copied
            // as they stand; records 1, 2 listed, 3 not, 4 listed give {1, 2, 4} and count 3.
            if (same_) {
                same_ = false;
                for (std::size_t before = 1; before < position; ++before)
                    positions_.push_back(static_cast<std::uint32_t>(before));
            }
            continue;
        }
        // A later marked record overwrites an earlier one, so the last listed one marked wins.
        if (account.MostRecent == "1") mostRecent = position;
        // On this path the hidden flag is never consulted and showHidden has no effect.
        if (!reorders) {
            ++count_;
            if (!same_) positions_.push_back(static_cast<std::uint32_t>(position));
            continue;
        }
        const AccountSettings* own = settings.Find(account.SteamId);
        // A pin of 0 counts as not pinned.
        if (own != nullptr && own->pin != 0) {
            pinned.push_back({own->pin, static_cast<std::uint32_t>(position)});
        } else {
            all.push_back(static_cast<std::uint32_t>(position));
        }
    }
    if (reorders) {
        // Equal pins keep the file's order.
        std::sort(pinned.begin(), pinned.end(), [](const Pinned& a, const Pinned& b) {
            // Pins 2 at record 5, 1 at record 7 and 1 at record 3 give the order 3, 7, 5.
            return a.pin != b.pin ? a.pin < b.pin : a.position < b.position;
        });
        std::vector<std::uint32_t> ordered;
        ordered.reserve(pinned.size() + all.size());
        for (const Pinned& p : pinned) ordered.push_back(p.position);
        ordered.insert(ordered.end(), all.begin(), all.end());
        // Set even when the result matches the file's order, because positions_ is always filled
        // here.
        same_ = false;
        positions_.clear();
        int mostRecentIndex = -1;
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            const AccountSettings* own = settings.Find(accounts.SteamIdAt(ordered[i]));
            // A record without settings is always shown.
            const bool shown = showHidden || own == nullptr || !own->hidden;
            allShown.push_back(shown);
            if (ordered[i] == mostRecent) mostRecentIndex = static_cast<int>(i);
            if (shown) positions_.push_back(ordered[i]);
        }
        count_ = static_cast<int>(positions_.size());
        // No listed record is marked most recent: nothing is preselected.
        if (mostRecentIndex < 0) return;
        // The preselection itself, or the next shown one after it, or the last shown before it.
        for (std::size_t i = static_cast<std::size_t>(mostRecentIndex); i < ordered.size(); ++i) {
            if (allShown[i]) {
                preselected_ = ItemOf(ordered[i]);
                return;
            }
        }
        for (int i = mostRecentIndex - 1; i >= 0; --i) {
            if (allShown[static_cast<std::size_t>(i)]) {
                preselected_ = ItemOf(ordered[static_cast<std::size_t>(i)]);
                return;
            }
        }
        return;
    }
    // Without reordering, the most recent record is listed and therefore shown, so ItemOf finds
    // it.
    if (mostRecent != 0) preselected_ = ItemOf(mostRecent);
}

std::size_t AccountOrder::PositionOf(int item) const noexcept {
    if (item < 1 || item > count_) return 0;
    // positions_ holds exactly count_ entries whenever same_ is false, so the index is in range.
    return same_ ? static_cast<std::size_t>(item) : positions_[static_cast<std::size_t>(item) - 1];
}

int AccountOrder::ItemOf(std::size_t position) const noexcept {
    if (position == 0) return 0;
    if (same_) return position <= static_cast<std::size_t>(count_) ? static_cast<int>(position) : 0;
    // A linear search: cost grows with the number of shown items.
    const auto found = std::find(positions_.begin(), positions_.end(), static_cast<std::uint32_t>(position));
    return found == positions_.end() ? 0 : static_cast<int>(found - positions_.begin()) + 1;
}

int ItemAfterChange(const AccountOrder& before, int item, const AccountOrder& after) {
    // An item outside before's range is only clamped to after's count: 9 with 5 shown after gives
    // 5, and 0 stays 0.
    if (item < 1 || item > before.Count()) return std::min(item, after.Count());
    // Starts at item itself, so the same record wins when it is still shown.
    for (int next = item; next <= before.Count(); ++next)
        if (const int found = after.ItemOf(before.PositionOf(next)); found != 0) return found;
    for (int previous = item - 1; previous >= 1; --previous)
        if (const int found = after.ItemOf(before.PositionOf(previous)); found != 0) return found;
    return 0;
}
