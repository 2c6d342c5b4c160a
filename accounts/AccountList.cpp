#include "accounts/AccountList.h"

#include <cstdlib>
#include <cstring>
#include <utility>

const SteamAccount& AccountRecords::At(std::size_t position) const noexcept {
    // A position outside the list is a fault of the program.
    if (position == 0 || position > count_) std::abort();
    return Slot(position - 1);
}

SteamAccount& AccountRecords::AddRecord() {
    if (count_ == blocks_.size() * kRecordsPerBlock)
        blocks_.push_back(std::unique_ptr<SteamAccount[]>(new SteamAccount[kRecordsPerBlock]));
    SteamAccount& record = Slot(count_++);
    record = SteamAccount{};
    return record;
}

void AccountRecords::KeepText(std::unique_ptr<char[]> block) {
    if (block) texts_.push_back(std::move(block));
}

void AccountRecords::Append(const SteamAccount& account) {
    std::string_view SteamAccount::*const fields[] = {
        &SteamAccount::AccountName, &SteamAccount::PersonaName, &SteamAccount::RememberPassword,
        &SteamAccount::MostRecent,  &SteamAccount::Timestamp,   &SteamAccount::SteamId,
    };
    std::size_t size = 0;
    for (const auto field : fields) size += (account.*field).size();
    std::unique_ptr<char[]> block(new char[size + 1]);
    SteamAccount& record = AddRecord();
    char* at = block.get();
    for (const auto field : fields) {
        const std::string_view text = account.*field;
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        record.*field = std::string_view(at, text.size());
        at += text.size();
    }
    texts_.push_back(std::move(block));
}

void AccountRecords::TakeFrom(AccountRecords&& other) {
    if (count_ == 0) {
        *this = std::move(other);
        other.Clear();
        return;
    }
    for (std::size_t position = 1; position <= other.Count(); ++position) AddRecord() = other.At(position);
    for (std::unique_ptr<char[]>& block : other.texts_) texts_.push_back(std::move(block));
    other.Clear();
}

void AccountRecords::Clear() noexcept {
    // The room goes too: a list of many accounts is cleared once, when the program ends.
    std::vector<std::unique_ptr<SteamAccount[]>>().swap(blocks_);
    std::vector<std::unique_ptr<char[]>>().swap(texts_);
    count_ = 0;
}
