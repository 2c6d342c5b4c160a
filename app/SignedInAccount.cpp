#include "app/SignedInAccount.h"

#include "accounts/SteamId.h"
#include "app/AccountPickerView.h"

std::size_t SignedInPosition(const AccountRecords& records, std::uint32_t activeUser,
                             bool clientRunsHere) noexcept {
    if (activeUser == 0 || !clientRunsHere) return 0;
    for (std::size_t position = 1; position <= records.Count(); ++position) {
        // The key first: it is read alone, and only the record it names is read whole.
        std::uint64_t accountId = 0;
        if (!AccountIdOfKey(records.SteamIdAt(position), accountId) || accountId != activeUser) continue;
        if (IsListed(records.At(position))) return position;
    }
    return 0;
}
