#include "accounts/BuildAccountList.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "accounts/VdfRewrite.h"

namespace {

// The fields a record reads. Older clients write mostrecent, newer ones MostRecent; the
// lower-case one wins whenever it is not empty. Since 2026 the client writes neither and marks
// the account signed in last with AutoLogin "1" instead. (AllowAutoLogin is another setting.)
enum FieldName : unsigned char {
    kAccountName,
    kPersonaName,
    kRememberPassword,
    kMostRecentLower,
    kMostRecent,
    kAutoLogin,
    kTimestamp,
    kFieldCount,
    kOtherField = kFieldCount,
};

constexpr std::size_t kLongestFieldName = 16;  // RememberPassword

// A field name's meaning: a switch on the length leaves at most two names to compare.
FieldName FieldNamed(std::string_view name) noexcept {
    switch (name.size()) {
        case 9:
            return name == "AutoLogin" ? kAutoLogin : name == "Timestamp" ? kTimestamp : kOtherField;
        case 10:
            return name == "mostrecent" ? kMostRecentLower : name == "MostRecent" ? kMostRecent : kOtherField;
        case 11:
            return name == "AccountName" ? kAccountName : name == "PersonaName" ? kPersonaName : kOtherField;
        case 16:
            return name == "RememberPassword" ? kRememberPassword : kOtherField;
        default:
            return kOtherField;
    }
}

using Text = AccountRecords::Text;

}  // namespace

class AccountTextParser::Builder final : public JsonStream::Handler {
public:
    Builder(std::size_t capacity, HashKey key)
        : block_(new char[capacity == 0 ? 1 : capacity]),
          start_(block_.get()),
          at_(start_),
          // The records' offsets are 32 bits: a string beyond them does not fit, as beyond the room.
          end_(start_ + (capacity < 0xFFFFFFFFu ? capacity : 0xFFFFFFFFu)),
          hashKey_(key) {}

    void BeginString(JsonStream::Role role, JsonStream::Room& room) override {
        switch (role) {
            case JsonStream::Role::kRootName:
                EndRecord();
                room.at = at_;
                room.end = end_;
                break;
            case JsonStream::Role::kFieldName:
                room.at = name_;
                room.end = name_ + kLongestFieldName;
                break;
            case JsonStream::Role::kFieldValue:
                if (field_ == kOtherField) break;
                room.at = at_;
                room.end = end_;
                break;
            case JsonStream::Role::kNone:
                break;
        }
    }

    void EndString(JsonStream::Role role, const JsonStream::Room& room) override {
        switch (role) {
            case JsonStream::Role::kRootName: {
                const Text key = Kept(room);
                if (records_.Count() != 0 && !(previousKey_ < View(key))) keysAscending_ = false;
                previousKey_ = View(key);
                inRecord_ = true;
                key_ = key;
                seen_ = 0;
                field_ = kOtherField;
                for (Text& value : values_) value = Text{0, 0};
                break;
            }
            case JsonStream::Role::kFieldName: {
                // Only the first field of a name counts, whether its value is a string or not.
                field_ = room.lost != 0 ? kOtherField : FieldNamed(std::string_view(name_, room.at - name_));
                if (field_ != kOtherField) {
                    const unsigned bit = 1u << field_;
                    if ((seen_ & bit) != 0) {
                        field_ = kOtherField;
                    } else {
                        seen_ |= bit;
                    }
                }
                break;
            }
            case JsonStream::Role::kFieldValue:
                if (field_ != kOtherField) values_[field_] = Kept(room);
                field_ = kOtherField;
                break;
            case JsonStream::Role::kNone:
                break;
        }
    }

    // The records with their block, once the text has parsed; false when the block ran short.
    [[nodiscard]] bool Finish(AccountRecords& list) {
        EndRecord();
        if (overflowed_) return false;
        records_.SetText(std::move(block_), static_cast<std::size_t>(at_ - start_));
        if (!keysAscending_) ShowFirstOfEqualKeys();
        list.TakeFrom(std::move(records_));
        return true;
    }

private:
    // The text a kept string took in the block.
    Text Kept(const JsonStream::Room& room) {
        if (room.lost != 0) overflowed_ = true;
        const Text text{static_cast<std::uint32_t>(at_ - start_), static_cast<std::uint32_t>(room.at - at_)};
        at_ = room.at;
        return text;
    }
    [[nodiscard]] std::string_view View(Text text) const noexcept {
        return std::string_view(start_ + text.offset, text.length);
    }

    void EndRecord() noexcept {
        if (!inRecord_) return;
        inRecord_ = false;
        const AccountRecords::Texts texts = {
            values_[kAccountName],
            values_[kPersonaName],
            values_[kRememberPassword],
            values_[kMostRecentLower].length != 0 ? values_[kMostRecentLower]
            : values_[kMostRecent].length != 0    ? values_[kMostRecent]
                                                  : values_[kAutoLogin],
            values_[kTimestamp],
            key_,
        };
        records_.AddRecord(texts);
    }

    // The keys as the KeyIndex reads them.
    static std::string_view KeyOf(const void* context, std::size_t position) {
        return static_cast<const AccountRecords*>(context)->SteamIdAt(position + 1);
    }

    // A key given twice reads the first block of that key, as a look-up by key would.
    void ShowFirstOfEqualKeys() {
        std::vector<std::uint32_t> first;
        KeyIndex index;
        index.Build(records_.Count(), KeyOf, &records_, hashKey_, &first);
        for (std::size_t i = 0; i < first.size(); ++i)
            if (first[i] != i) records_.ShowFieldsOf(i + 1, first[i] + 1);
    }

    std::unique_ptr<char[]> block_;
    char* const start_;
    char* at_;
    char* end_;
    HashKey hashKey_;
    bool overflowed_ = false;
    AccountRecords records_;
    bool inRecord_ = false;  // a root member's block is being read
    Text key_ = {0, 0};      // its key
    bool keysAscending_ = true;
    std::string_view previousKey_;
    char name_[kLongestFieldName];
    FieldName field_ = kOtherField;  // the field whose value comes next, when kept
    unsigned seen_ = 0;              // the fields met in this block, one bit each
    Text values_[kFieldCount] = {};
};

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

AccountTextParser::AccountTextParser(std::size_t capacity, HashKey key)
    : builder_(std::make_unique<Builder>(capacity, key)), stream_(*builder_) {}

AccountTextParser::~AccountTextParser() = default;

void AccountTextParser::Feed(std::string_view piece) {
    // The last kTrimmedTailMax bytes wait: TrimTail may drop them once the end is known.
    if (piece.size() >= kTrimmedTailMax) {
        FeedStream(tail_);
        FeedStream(piece.substr(0, piece.size() - kTrimmedTailMax));
        tail_.assign(piece.substr(piece.size() - kTrimmedTailMax));
        return;
    }
    tail_.append(piece);
    if (tail_.size() > kTrimmedTailMax) {
        const std::size_t ready = tail_.size() - kTrimmedTailMax;
        FeedStream(std::string_view(tail_).substr(0, ready));
        tail_.erase(0, ready);
    }
}

bool AccountTextParser::Finish(AccountRecords& list) {
    // The tail holds the text's last bytes (all of them when it is shorter), as many as TrimTail
    // ever drops.
    TrimTail(tail_);
    FeedStream(tail_);
    // A text that ended inside what began like a byte-order mark: those bytes were its text.
    if (markMatched_ < kByteOrderMark.size()) (void)stream_.Feed(kByteOrderMark.substr(0, markMatched_));
    return stream_.Finish() && builder_->Finish(list);
}

void AccountTextParser::FeedStream(std::string_view text) {
    // A byte-order mark before the text is no part of it (the file's bytes are kept as they are,
    // so the rewrite leaves it there). Its bytes wait until they are known to be one.
    while (markMatched_ < kByteOrderMark.size() && !text.empty()) {
        if (text.front() != kByteOrderMark[markMatched_]) {
            (void)stream_.Feed(kByteOrderMark.substr(0, markMatched_));
            markMatched_ = kByteOrderMark.size() + 1;
            break;
        }
        ++markMatched_;
        text.remove_prefix(1);
    }
    (void)stream_.Feed(text);
}

bool ParseAccountText(std::string text, AccountRecords& list) {
    // A fixed key: this whole-text path serves the tests; the program reads its file through
    // AccountTextParser with a key drawn at random.
    AccountTextParser parser(text.size(), HashKey{0x536f7276656c6c61ULL, 0x4163636f756e7473ULL});
    parser.Feed(text);
    return parser.Finish(list);
}
