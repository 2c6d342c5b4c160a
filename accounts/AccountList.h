#pragma once
// The accounts that signed in on this PC, as read from loginusers.vdf, in file order.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// One record. Its texts are views into storage the AccountRecords that holds it owns: they stay
// valid as long as that list (also when the list is moved) and until it is cleared.
struct SteamAccount {
    std::string_view AccountName;
    std::string_view PersonaName;
    std::string_view RememberPassword;
    std::string_view MostRecent;
    std::string_view Timestamp;
    // The record's key in the file as written: for a real account its SteamID64 (see SteamId.h).
    // The window never shows it, so records compare equal without it.
    std::string_view SteamId;
};

[[nodiscard]] inline bool operator==(const SteamAccount& a, const SteamAccount& b) noexcept {
    return a.AccountName == b.AccountName && a.PersonaName == b.PersonaName &&
           a.RememberPassword == b.RememberPassword && a.MostRecent == b.MostRecent &&
           a.Timestamp == b.Timestamp;
}

// Records in file order; positions count from 1. Duplicates are kept.
//
// The records sit in blocks of a fixed size, so a growing list never moves (nor touches again)
// the records it has; their texts sit in blocks of text the list keeps.
class AccountRecords {
public:
    AccountRecords() = default;
    AccountRecords(AccountRecords&&) noexcept = default;
    AccountRecords& operator=(AccountRecords&&) noexcept = default;
    AccountRecords(const AccountRecords&) = delete;
    AccountRecords& operator=(const AccountRecords&) = delete;

    [[nodiscard]] std::size_t Count() const noexcept { return count_; }
    // position runs from 1 to Count().
    [[nodiscard]] const SteamAccount& At(std::size_t position) const noexcept;
    [[nodiscard]] SteamAccount& At(std::size_t position) noexcept {
        return const_cast<SteamAccount&>(static_cast<const AccountRecords&>(*this).At(position));
    }

    // Appends a record with copies of account's texts, kept by the list.
    void Append(const SteamAccount& account);

    // For the reader, which puts the texts of many records into one block: a new empty record at
    // the end, and the block of text the records point into, kept by the list from now on.
    [[nodiscard]] SteamAccount& AddRecord();
    void KeepText(std::unique_ptr<char[]> block);
    // Moves other's records behind this list's, with the texts they point into; other is left
    // empty.
    void TakeFrom(AccountRecords&& other);

    void Clear() noexcept;

private:
    static constexpr std::size_t kRecordsPerBlock = 4096;
    [[nodiscard]] SteamAccount& Slot(std::size_t index) const noexcept {
        return blocks_[index / kRecordsPerBlock][index % kRecordsPerBlock];
    }

    std::vector<std::unique_ptr<SteamAccount[]>> blocks_;
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<char[]>> texts_;
};
