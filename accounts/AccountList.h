#pragma once
// The accounts that signed in on this PC, as read from loginusers.vdf, in file order.
#include <cstddef>
#include <string>
#include <vector>

struct SteamAccount {
    std::string AccountName;
    std::string PersonaName;
    std::string RememberPassword;
    std::string MostRecent;
    std::string Timestamp;
    // The record's key in the file as written: for a real account its SteamID64 (see SteamId.h).
    // The window never shows it, so records compare equal without it.
    std::string SteamId{};
};

[[nodiscard]] inline bool operator==(const SteamAccount& a, const SteamAccount& b) noexcept {
    return a.AccountName == b.AccountName && a.PersonaName == b.PersonaName &&
           a.RememberPassword == b.RememberPassword && a.MostRecent == b.MostRecent &&
           a.Timestamp == b.Timestamp;
}

// Records in file order; positions count from 1. Duplicates are kept.
class AccountRecords {
public:
    [[nodiscard]] std::size_t Count() const noexcept { return records_.size(); }
    // position runs from 1 to Count().
    [[nodiscard]] const SteamAccount& At(std::size_t position) const { return records_.at(position - 1); }
    void Append(SteamAccount account) { records_.push_back(std::move(account)); }
    // Room for count more records, so that appending them moves none.
    void Reserve(std::size_t count) { records_.reserve(records_.size() + count); }
    void Clear() noexcept {
        records_.clear();
        records_.shrink_to_fit();
    }

private:
    std::vector<SteamAccount> records_;
};
