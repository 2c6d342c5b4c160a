/*
 * Keeps the records of a list in three kinds of storage: all texts in one owned text block, each
 * record's place in that block as a run of variable-length numbers in 64 KB directory blocks, and
 * one 32-bit index entry per record saying where its run starts. Append and the reader's AddRecord
 * write runs, Read decodes one back into offsets and lengths, and At turns them into views. At
 * takes the fields of an earlier record wherever shown_ names one. The text block moves only in
 * ReserveText, so the views At gives go stale after an Append. Clear frees every block.
 */
#include "accounts/AccountList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Numbers of 7 bits a byte, lowest first; a byte below 0x80 ends one.
char* PutNumber(char* p, std::uint32_t value) noexcept {
    // Seven bits go out per byte, with the high bit set while more follow. For example, 300 is
    // written as 0xAC (0x2C with the high bit set), then 0x02. A full 32-bit value takes 5 bytes.
    while (value >= 0x80) {
        *p++ = static_cast<char>(value | 0x80);
        value >>= 7;
    }
    *p++ = static_cast<char>(value);
    return p;
}

// Undoes PutNumber: the bytes 0xAC 0x02 give 0x2C | 2 << 7 = 300. It stops only at a byte below
// 0x80, so p must point at a number PutNumber wrote.
const char* GetNumber(const char* p, std::uint32_t& value) noexcept {
    value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return p;
    }
}

constexpr std::size_t kKey = 5;  // the key's place in Texts

}  // namespace

// A run holds the key's offset and length, then a distance and a length for each of the five
// fields. An empty field was written with distance 0, so it reads back at the key's offset with
// length 0.
void AccountRecords::Read(std::size_t index, Texts& texts) const noexcept {
    const std::uint32_t at = IndexAt(index);
    // An index entry is block * kDirectoryBlock plus the place inside that block, so the division
    // and the remainder recover both.
    const char* p = directories_[at / kDirectoryBlock].get() + at % kDirectoryBlock;
    p = GetNumber(p, texts[kKey].offset);
    p = GetNumber(p, texts[kKey].length);
    for (std::size_t field = 0; field < kKey; ++field) {
        std::uint32_t distance = 0;
        p = GetNumber(p, distance);
        p = GetNumber(p, texts[field].length);
        texts[field].offset = texts[kKey].offset + distance;
    }
}

SteamAccount AccountRecords::At(std::size_t position) const noexcept {
    // A position outside the list is a fault of the program.
    if (position == 0 || position > count_) std::abort();
    Texts texts;
    Read(position - 1, texts);
    // shown_ rises by record, so lower_bound with (record, 0) lands on this record's entry if it
    // has one.
    if (!shown_.empty()) {
        const auto record = static_cast<std::uint32_t>(position - 1);
        const auto found =
            std::lower_bound(shown_.begin(), shown_.end(), std::make_pair(record, std::uint32_t{0}));
        if (found != shown_.end() && found->first == record) {
            // Only the fields are redirected; the record keeps its own key.
            const Text key = texts[kKey];
            Read(found->second, texts);
            texts[kKey] = key;
        }
    }
    const char* const text = text_.get();
    auto view = [text](Text t) { return std::string_view(text + t.offset, t.length); };
    return SteamAccount{view(texts[0]), view(texts[1]), view(texts[2]),
                        view(texts[3]), view(texts[4]), view(texts[kKey])};
}

// Decodes only the first two numbers of the run and leaves the ten field numbers unread. It
// ignores shown_, which never changes a key.
std::string_view AccountRecords::SteamIdAt(std::size_t position) const noexcept {
    if (position == 0 || position > count_) std::abort();
    const std::uint32_t at = IndexAt(position - 1);
    Text key;
    GetNumber(GetNumber(directories_[at / kDirectoryBlock].get() + at % kDirectoryBlock, key.offset),
              key.length);
    return std::string_view(text_.get() + key.offset, key.length);
}

void AccountRecords::AddRecord(const Texts& texts) {
    // The index is full, or there is none yet (count 0, no blocks): a new block of 16384 entries
    // is added.
    if (count_ == index_.size() * kIndexPerBlock)
        index_.push_back(std::unique_ptr<std::uint32_t[]>(new std::uint32_t[kIndexPerBlock]));
    // Sixty bytes hold twelve numbers of up to 5 bytes, so a run never crosses the end of a block.
    // directoryUsed_ starts at kDirectoryBlock, so the first call always allocates a block.
    if (kDirectoryBlock - directoryUsed_ < kLongestDirectory) {
        directories_.push_back(std::unique_ptr<char[]>(new char[kDirectoryBlock]));
        directoryUsed_ = 0;
    }
    const std::size_t block = directories_.size() - 1;
    char* const start = directories_[block].get() + directoryUsed_;
    char* p = PutNumber(start, texts[kKey].offset);
    p = PutNumber(p, texts[kKey].length);
    for (std::size_t field = 0; field < kKey; ++field) {
        // An empty field's offset does not matter: it is written as the key's.
        p = PutNumber(p, texts[field].length == 0 ? 0 : texts[field].offset - texts[kKey].offset);
        p = PutNumber(p, texts[field].length);
    }
    // For example, the third block (2) with 100 bytes used gives 2 * 65536 + 100 = 131172.
    index_[count_ / kIndexPerBlock][count_ % kIndexPerBlock] =
        static_cast<std::uint32_t>(block * kDirectoryBlock + directoryUsed_);
    directoryUsed_ += static_cast<std::size_t>(p - start);
    ++count_;
}

// Turns positions that count from 1 into indexes from 0. At finds the entries by binary search, so
// the calls must come with rising positions.
void AccountRecords::ShowFieldsOf(std::size_t position, std::size_t earlier) {
    shown_.emplace_back(static_cast<std::uint32_t>(position - 1), static_cast<std::uint32_t>(earlier - 1));
}

// Capacity is set equal to size, so any later ReserveText that asks for more than zero bytes
// copies the text into a larger block.
void AccountRecords::SetText(std::unique_ptr<char[]> text, std::size_t size) noexcept {
    text_ = std::move(text);
    textSize_ = size;
    textCapacity_ = size;
}

void AccountRecords::ReserveText(std::size_t more) {
    if (textCapacity_ - textSize_ >= more) return;
    // Offsets are 32 bits: a list's text stays below 4 GB (the reader refuses larger files first).
    if (more > 0xFFFFFFFFu - textSize_) std::abort();
    // Doubles from at least 64 until the room fits. With capacity 64, size 60 and more 100, it
    // goes 64 to 128 (room 68) to 256. Past 0x7FFFFFFF it jumps to 0xFFFFFFFF, which the check
    // above guarantees is enough.
    std::size_t capacity = textCapacity_ < 64 ? 64 : textCapacity_;
    while (capacity - textSize_ < more) capacity = capacity > 0x7FFFFFFFu ? 0xFFFFFFFFu : capacity * 2;
    // Moving the text into a larger block ends the validity of every view At gave earlier.
    std::unique_ptr<char[]> larger(new char[capacity]);
    if (textSize_ != 0) std::memcpy(larger.get(), text_.get(), textSize_);
    text_ = std::move(larger);
    textCapacity_ = capacity;
}

// The room must already be reserved; nothing here checks it.
AccountRecords::Text AccountRecords::AppendText(std::string_view text) {
    const Text at{static_cast<std::uint32_t>(textSize_), static_cast<std::uint32_t>(text.size())};
    if (!text.empty()) std::memcpy(text_.get() + textSize_, text.data(), text.size());
    textSize_ += text.size();
    return at;
}

void AccountRecords::Append(const SteamAccount& account) {
    ReserveText(account.AccountName.size() + account.PersonaName.size() + account.RememberPassword.size() +
                account.MostRecent.size() + account.Timestamp.size() + account.SteamId.size());
    Texts texts;
    // The key first: the fields lie behind it.
    texts[kKey] = AppendText(account.SteamId);
    texts[0] = AppendText(account.AccountName);
    texts[1] = AppendText(account.PersonaName);
    texts[2] = AppendText(account.RememberPassword);
    texts[3] = AppendText(account.MostRecent);
    texts[4] = AppendText(account.Timestamp);
    AddRecord(texts);
}

void AccountRecords::TakeFrom(AccountRecords&& other) {
    // An empty list takes other's blocks whole. Otherwise each record is copied through At, so a
    // redirected record becomes a plain copy of the fields it showed.
    if (count_ == 0 && textSize_ == 0) {
        *this = std::move(other);
        // The defaulted move copies other's counters unchanged, so Clear is what resets them.
        other.Clear();
        return;
    }
    for (std::size_t position = 1; position <= other.Count(); ++position) {
        const SteamAccount account = other.At(position);
        Append(account);
    }
    other.Clear();
}

void AccountRecords::Clear() noexcept {
    // The room goes too: a list of many accounts is cleared once, when the program ends.
    count_ = 0;
    // Swapping with empty vectors releases their capacity, which clear() would keep.
    std::vector<std::unique_ptr<std::uint32_t[]>>().swap(index_);
    std::vector<std::unique_ptr<char[]>>().swap(directories_);
    // Makes the next AddRecord start a fresh directory block.
    directoryUsed_ = kDirectoryBlock;
    std::vector<std::pair<std::uint32_t, std::uint32_t>>().swap(shown_);
    text_.reset();
    textSize_ = 0;
    textCapacity_ = 0;
}
