#pragma once
// The accounts that signed in on this PC, as read from loginusers.vdf, in file order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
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
    std::string_view SteamId{};
};

[[nodiscard]] inline bool operator==(const SteamAccount& a, const SteamAccount& b) noexcept {
    return a.AccountName == b.AccountName && a.PersonaName == b.PersonaName &&
           a.RememberPassword == b.RememberPassword && a.MostRecent == b.MostRecent &&
           a.Timestamp == b.Timestamp;
}

// Whether the picker lists the record: Steam keeps its credentials (RememberPassword exactly "1").
[[nodiscard]] inline bool IsListed(const SteamAccount& account) noexcept { return account.RememberPassword == "1"; }

// Records in file order; positions count from 1. Duplicates are kept.
//
// Every text of every record lies in one block of text the list owns. A record is a few bytes
// that say where its texts lie in it: its key's offset and length, and for each field its
// distance from the key and its length, each a variable-length number (about 15 bytes a record),
// kept in blocks of a fixed size that a growing list never moves, and a 4-byte index entry. A
// record may instead show the fields of an earlier one (a key given twice reads the first block
// of that key).
class AccountRecords {
public:
    // A text in the block.
    struct Text {
        std::uint32_t offset;
        std::uint32_t length;
    };
    // The texts of a record, in the order of SteamAccount's members, the key last.
    using Texts = Text[6];

    AccountRecords() = default;
    AccountRecords(AccountRecords&&) noexcept = default;
    AccountRecords& operator=(AccountRecords&&) noexcept = default;
    AccountRecords(const AccountRecords&) = delete;
    AccountRecords& operator=(const AccountRecords&) = delete;

    [[nodiscard]] std::size_t Count() const noexcept { return count_; }
    // position runs from 1 to Count(). The views stay valid while the list is unchanged.
    [[nodiscard]] SteamAccount At(std::size_t position) const noexcept;
    // At(position).SteamId alone, without the fields.
    [[nodiscard]] std::string_view SteamIdAt(std::size_t position) const noexcept;

    // Appends a record with copies of account's texts.
    void Append(const SteamAccount& account);
    // Moves other's records behind this list's, with their texts; other is left empty.
    void TakeFrom(AccountRecords&& other);
    void Clear() noexcept;

    // For the reader, which writes the texts of all its records into one block itself: that
    // block and its size, for a list without texts; a record whose texts lie in it, each field
    // at or behind the key (or empty); and a record that shows the fields of an earlier one,
    // positions rising from one call to the next.
    void SetText(std::unique_ptr<char[]> text, std::size_t size) noexcept;
    void AddRecord(const Texts& texts);
    void ShowFieldsOf(std::size_t position, std::size_t earlier);

private:
    static constexpr std::size_t kIndexPerBlock = 16384;
    static constexpr std::size_t kDirectoryBlock = 64 * 1024;
    static constexpr std::size_t kLongestDirectory = 12 * 5;  // twelve numbers of up to 5 bytes

    [[nodiscard]] std::uint32_t IndexAt(std::size_t index) const noexcept {
        return index_[index / kIndexPerBlock][index % kIndexPerBlock];
    }
    // The texts of the record at index (from 0), fields as stored (not redirected).
    void Read(std::size_t index, Texts& texts) const noexcept;
    // Room for more bytes of text behind textSize_, the text moved into a larger block if need be.
    void ReserveText(std::size_t more);
    [[nodiscard]] Text AppendText(std::string_view text);

    std::size_t count_ = 0;
    std::vector<std::unique_ptr<std::uint32_t[]>> index_;         // per record, where its numbers start
    std::vector<std::unique_ptr<char[]>> directories_;            // the numbers
    std::size_t directoryUsed_ = kDirectoryBlock;                 // in the last block
    std::vector<std::pair<std::uint32_t, std::uint32_t>> shown_;  // (record, earlier record), rising
    std::unique_ptr<char[]> text_;
    std::size_t textSize_ = 0;
    std::size_t textCapacity_ = 0;
};
