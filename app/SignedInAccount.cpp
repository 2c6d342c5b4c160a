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

bool IsClientOfSession(const ClientProcessFacts& facts, std::uint32_t ownSession) noexcept {
    if (!facts.running || !facts.sessionKnown || facts.session != ownSession) return false;
    const std::wstring_view path = facts.imagePathWide;
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    constexpr std::wstring_view kClient = L"steam.exe";
    if (name.size() != kClient.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        wchar_t c = name[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != kClient[i]) return false;
    }
    return true;
}
