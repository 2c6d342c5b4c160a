#pragma once
// The accounts that signed in on this PC, as read from loginusers.vdf, in file order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// One record, as AccountRecords::At gives it: views into the text of the list it comes from,
// valid while that list is unchanged.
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
// Every text of every record lies in one block of text the list owns; a record holds six 32-bit
// offsets and lengths into it (48 bytes, on 32-bit and 64-bit builds alike). Records sit in
// blocks of a fixed count, so a growing list never moves (nor touches again) those it has.
class AccountRecords {
public:
    // A text in the block.
    struct Text {
        std::uint32_t offset;
        std::uint32_t length;
    };
    // A record as kept: where its texts lie.
    struct Stored {
        Text accountName, personaName, rememberPassword, mostRecent, timestamp, steamId;
    };

    AccountRecords() = default;
    AccountRecords(AccountRecords&&) noexcept = default;
    AccountRecords& operator=(AccountRecords&&) noexcept = default;
    AccountRecords(const AccountRecords&) = delete;
    AccountRecords& operator=(const AccountRecords&) = delete;

    [[nodiscard]] std::size_t Count() const noexcept { return count_; }
    // position runs from 1 to Count(). The views stay valid while the list is unchanged.
    [[nodiscard]] SteamAccount At(std::size_t position) const noexcept;

    // Appends a record with copies of account's texts.
    void Append(const SteamAccount& account);
    // Moves other's records behind this list's, with their texts; other is left empty.
    void TakeFrom(AccountRecords&& other);
    void Clear() noexcept;

    // For the reader, which writes the texts of all its records into one block itself: the
    // block and its size, for a list without texts, and records whose texts lie in it.
    void SetText(std::unique_ptr<char[]> text, std::size_t size) noexcept;
    [[nodiscard]] Stored& AddStored();
    [[nodiscard]] Stored& StoredAt(std::size_t position) noexcept;

private:
    static constexpr std::size_t kRecordsPerBlock = 4096;
    [[nodiscard]] Stored& Slot(std::size_t index) const noexcept {
        return blocks_[index / kRecordsPerBlock][index % kRecordsPerBlock];
    }
    // Room for more bytes of text behind textSize_, the text moved into a larger block if need be.
    void ReserveText(std::size_t more);
    [[nodiscard]] Text AppendText(std::string_view text);

    std::vector<std::unique_ptr<Stored[]>> blocks_;
    std::size_t count_ = 0;
    std::unique_ptr<char[]> text_;
    std::size_t textSize_ = 0;
    std::size_t textCapacity_ = 0;
};
