#include "accounts/AccountList.h"

#include <cstdlib>
#include <cstring>
#include <utility>

SteamAccount AccountRecords::At(std::size_t position) const noexcept {
    // A position outside the list is a fault of the program.
    if (position == 0 || position > count_) std::abort();
    const Stored& stored = Slot(position - 1);
    const char* const text = text_.get();
    auto view = [text](Text t) { return std::string_view(text + t.offset, t.length); };
    return SteamAccount{view(stored.accountName), view(stored.personaName), view(stored.rememberPassword),
                        view(stored.mostRecent),  view(stored.timestamp),   view(stored.steamId)};
}

AccountRecords::Stored& AccountRecords::AddStored() {
    if (count_ == blocks_.size() * kRecordsPerBlock)
        blocks_.push_back(std::unique_ptr<Stored[]>(new Stored[kRecordsPerBlock]));
    Stored& stored = Slot(count_++);
    stored = Stored{};
    return stored;
}

AccountRecords::Stored& AccountRecords::StoredAt(std::size_t position) noexcept {
    if (position == 0 || position > count_) std::abort();
    return Slot(position - 1);
}

void AccountRecords::SetText(std::unique_ptr<char[]> text, std::size_t size) noexcept {
    text_ = std::move(text);
    textSize_ = size;
    textCapacity_ = size;
}

void AccountRecords::ReserveText(std::size_t more) {
    if (textCapacity_ - textSize_ >= more) return;
    // Offsets are 32 bits: a list's text stays below 4 GB (the reader refuses larger files first).
    if (more > 0xFFFFFFFFu - textSize_) std::abort();
    std::size_t capacity = textCapacity_ < 64 ? 64 : textCapacity_;
    while (capacity - textSize_ < more) capacity = capacity > 0x7FFFFFFFu ? 0xFFFFFFFFu : capacity * 2;
    std::unique_ptr<char[]> larger(new char[capacity]);
    if (textSize_ != 0) std::memcpy(larger.get(), text_.get(), textSize_);
    text_ = std::move(larger);
    textCapacity_ = capacity;
}

AccountRecords::Text AccountRecords::AppendText(std::string_view text) {
    const Text at{static_cast<std::uint32_t>(textSize_), static_cast<std::uint32_t>(text.size())};
    if (!text.empty()) std::memcpy(text_.get() + textSize_, text.data(), text.size());
    textSize_ += text.size();
    return at;
}

void AccountRecords::Append(const SteamAccount& account) {
    ReserveText(account.AccountName.size() + account.PersonaName.size() + account.RememberPassword.size() +
                account.MostRecent.size() + account.Timestamp.size() + account.SteamId.size());
    Stored& stored = AddStored();
    stored.accountName = AppendText(account.AccountName);
    stored.personaName = AppendText(account.PersonaName);
    stored.rememberPassword = AppendText(account.RememberPassword);
    stored.mostRecent = AppendText(account.MostRecent);
    stored.timestamp = AppendText(account.Timestamp);
    stored.steamId = AppendText(account.SteamId);
}

void AccountRecords::TakeFrom(AccountRecords&& other) {
    if (count_ == 0 && textSize_ == 0) {
        *this = std::move(other);
        other.Clear();
        return;
    }
    ReserveText(other.textSize_);
    const auto base = static_cast<std::uint32_t>(textSize_);
    if (other.textSize_ != 0) std::memcpy(text_.get() + textSize_, other.text_.get(), other.textSize_);
    textSize_ += other.textSize_;
    for (std::size_t i = 0; i < other.count_; ++i) {
        Stored& stored = AddStored();
        stored = other.Slot(i);
        for (Text* t : {&stored.accountName, &stored.personaName, &stored.rememberPassword,
                        &stored.mostRecent, &stored.timestamp, &stored.steamId})
            t->offset += base;
    }
    other.Clear();
}

void AccountRecords::Clear() noexcept {
    // The room goes too: a list of many accounts is cleared once, when the program ends.
    std::vector<std::unique_ptr<Stored[]>>().swap(blocks_);
    count_ = 0;
    text_.reset();
    textSize_ = 0;
    textCapacity_ = 0;
}
