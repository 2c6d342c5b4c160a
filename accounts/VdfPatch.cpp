#include "accounts/VdfPatch.h"

#include "accounts/AccountList.h"
#include "accounts/SteamId.h"

// Memory: every planner reads the text with VdfReader, which holds a position and a count of
// open blocks, nothing per token. Besides the text and the edits, a planner keeps only what one
// record or one level needs (offsets and flags of the record being read). Where a record's role
// is needed before its fields are read (the sign-in marks come before or after AccountName), the
// planner reads the record ahead once with a copy of the reader: each record is read twice, so
// the time stays linear. Edits are collected as the text is read and all dropped when it turns
// out not to read further on.

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The rules that hold for the text as a whole: its size and no zero byte. Any other byte between
// quotes is the file's own: Steam's writer cuts names at a byte count, inside a character, so a
// text that is not UTF-8 is still one Steam wrote and reads back.
bool TextAllowed(std::string_view text) noexcept {
    return text.size() <= kVdfPatchLimit && text.find('\0') == std::string_view::npos;
}

// A quoted token starting at text[pos] (the opening quote): sets the bytes between the quotes
// and moves pos past the closing quote. False when the quote is not closed.
bool ReadQuoted(std::string_view text, std::size_t& pos, std::size_t& begin, std::size_t& length) noexcept {
    begin = pos + 1;
    for (std::size_t at = begin; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;  // the escaped byte, whatever it is
            continue;
        }
        if (text[at] == '"') {
            length = at - begin;
            pos = at + 1;
            return true;
        }
    }
    return false;
}

// One step of the text: a key with its value, a key opening a block, a block's closing brace.
struct VdfToken {
    enum class Kind : unsigned char { kValue, kOpen, kClose };
    Kind kind = Kind::kValue;
    std::size_t depth = 0;        // blocks around the key (for kClose: around the block closed)
    std::string_view key;         // kValue, kOpen: the key's bytes between its quotes
    std::size_t keyQuote = 0;     // kValue, kOpen: the key's opening quote
    std::size_t valueOffset = 0;  // kValue: the value's first byte inside its quotes
    std::size_t valueLength = 0;  // kValue: its bytes between the quotes
    std::size_t brace = 0;        // kOpen, kClose: the brace's offset
};

// Reads the token pairs of a text one at a time. It holds the position and the count of open
// blocks only; a copy reads on from the same place without disturbing the original. The caller
// checks TextAllowed first.
class VdfReader {
public:
    explicit VdfReader(std::string_view text) noexcept : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    }

    // The next token; false at the end (Failed() tells whether the text read to it) or when the
    // text does not read.
    bool Next(VdfToken& token) noexcept {
        if (failed_) return false;
        SkipBlanks();
        if (pos_ == text_.size()) {
            failed_ = depth_ != 0;  // a block not closed
            return false;
        }
        if (text_[pos_] == '}') {
            if (depth_ == 0) return Fail();
            token.kind = VdfToken::Kind::kClose;
            token.brace = pos_++;
            token.depth = --depth_;
            return true;
        }
        if (text_[pos_] != '"') return Fail();
        token.keyQuote = pos_;
        token.depth = depth_;
        std::size_t keyBegin = 0, keyLength = 0;
        if (!ReadQuoted(text_, pos_, keyBegin, keyLength)) return Fail();
        token.key = text_.substr(keyBegin, keyLength);
        SkipBlanks();
        if (pos_ == text_.size()) return Fail();
        if (text_[pos_] == '{') {
            token.kind = VdfToken::Kind::kOpen;
            token.brace = pos_++;
            ++depth_;
            return true;
        }
        if (text_[pos_] != '"') return Fail();
        token.kind = VdfToken::Kind::kValue;
        if (!ReadQuoted(text_, pos_, token.valueOffset, token.valueLength)) return Fail();
        return true;
    }

    bool Failed() const noexcept { return failed_; }

private:
    void SkipBlanks() noexcept {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    }
    bool Fail() noexcept {
        failed_ = true;
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
    bool failed_ = false;
};

// Reads a whole text, handing every token to visit; false when the text does not read (visit
// may have seen tokens by then).
template <typename Visit>
bool ReadVdf(std::string_view text, Visit&& visit) {
    if (!TextAllowed(text)) return false;
    VdfReader reader(text);
    VdfToken token;
    while (reader.Next(token)) visit(token);
    return !reader.Failed();
}

std::string_view ValueOf(std::string_view text, const VdfToken& token) noexcept {
    return text.substr(token.valueOffset, token.valueLength);
}

// Adds an edit that sets the token's value, unless it already holds it.
void SetValue(std::string_view text, const VdfToken& token, std::string_view value,
              std::vector<VdfEdit>& edits) {
    if (ValueOf(text, token) == value) return;
    edits.push_back({token.valueOffset, token.valueLength, std::string(value)});
}

char FoldAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether a value as written (escapes and all) decodes to the name, A to Z folded. Same rule as
// VdfKeyEquals(UnescapeVdf(raw), name), without a copy.
bool RawValueNames(std::string_view raw, std::string_view name) noexcept {
    std::size_t at = 0;
    for (std::size_t i = 0; i < raw.size(); ++i, ++at) {
        char c = raw[i];
        if (c == '\\' && i + 1 < raw.size()) {
            const char next = raw[++i];
            c = next == 'n' ? '\n' : next == 't' ? '\t' : next;
        }
        if (at == name.size() || FoldAscii(c) != FoldAscii(name[at])) return false;
    }
    return at == name.size();
}

// A record is a block one level inside a top-level block; its fields are the values directly in it.
bool IsRecord(const VdfToken& token) noexcept {
    return token.kind == VdfToken::Kind::kOpen && token.depth == 1;
}
bool IsField(const VdfToken& token) noexcept {
    return token.kind == VdfToken::Kind::kValue && token.depth == 2;
}

bool IsAccountNameOf(std::string_view text, const VdfToken& token,
                     std::string_view accountNameUtf8) noexcept {
    return IsField(token) && VdfKeyEquals(token.key, "AccountName") &&
           RawValueNames(ValueOf(text, token), accountNameUtf8);
}

// Reads the record whose opening token the reader has just given, on a copy of the reader: whether
// one of its fields is an AccountName naming the account. A text that does not read gives false
// (the caller's own reader finds the fault).
bool RecordIsTarget(std::string_view text, VdfReader ahead, std::string_view accountNameUtf8) noexcept {
    VdfToken token;
    bool target = false;
    while (ahead.Next(token)) {
        if (token.kind == VdfToken::Kind::kClose && token.depth == 1) break;
        if (IsAccountNameOf(text, token, accountNameUtf8)) target = true;
    }
    return target;
}

}  // namespace

bool VdfKeyEquals(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::string UnescapeVdf(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const char next = raw[++i];
            text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
            continue;
        }
        text += raw[i];
    }
    return text;
}

// A list of every entry, for tests and tools; the planners read with VdfReader instead.
bool ParseVdf(std::string_view text, std::vector<VdfEntry>& entries) {
    entries.clear();
    std::vector<int> open;  // the open blocks' entries, innermost last
    const bool reads = ReadVdf(text, [&](const VdfToken& token) {
        if (token.kind == VdfToken::Kind::kClose) {
            open.pop_back();
            return;
        }
        VdfEntry entry;
        entry.parent = open.empty() ? -1 : open.back();
        entry.key = token.key;
        if (token.kind == VdfToken::Kind::kOpen) {
            entry.isBlock = true;
            entry.valueOffset = token.brace;
            entries.push_back(entry);
            open.push_back(static_cast<int>(entries.size() - 1));
            return;
        }
        entry.valueOffset = token.valueOffset;
        entry.valueLength = token.valueLength;
        entries.push_back(entry);
    });
    if (!reads) entries.clear();
    return reads;
}

std::string ApplyVdfEdits(std::string_view text, const std::vector<VdfEdit>& edits) {
    std::string out;
    out.reserve(text.size() + 64);
    std::size_t at = 0;
    for (const VdfEdit& edit : edits) {
        out.append(text.substr(at, edit.offset - at));
        out += edit.value;
        at = edit.offset + edit.length;
    }
    out.append(text.substr(at));
    return out;
}

bool PlanLoginUsersEdits(std::string_view text, const LoginUsersRequest& request,
                         std::vector<VdfEdit>& edits) {
    edits.clear();
    if (!TextAllowed(text)) return false;
    const std::string now = std::to_string(request.nowUnixSeconds);
    VdfReader reader(text);
    VdfToken token;
    bool target = false;  // the record being read is the target's
    while (reader.Next(token)) {
        if (IsRecord(token)) target = RecordIsTarget(text, reader, request.accountNameUtf8);
        if (!IsField(token)) continue;
        if (VdfKeyEquals(token.key, "AutoLogin") || VdfKeyEquals(token.key, "MostRecent")) {
            SetValue(text, token, target ? "1" : "0", edits);
        } else if (!target) {
            continue;
        } else if (VdfKeyEquals(token.key, "AllowAutoLogin")) {
            SetValue(text, token, "1", edits);
        } else if (VdfKeyEquals(token.key, "Timestamp")) {
            SetValue(text, token, now, edits);
        } else if (VdfKeyEquals(token.key, "WantsOfflineMode") && request.state != SignInState::Keep) {
            SetValue(text, token, request.state == SignInState::Offline ? "1" : "0", edits);
        } else if (VdfKeyEquals(token.key, "SkipOfflineModeWarning") &&
                   request.state == SignInState::Offline) {
            SetValue(text, token, "1", edits);
        }
    }
    if (reader.Failed()) edits.clear();
    return !reader.Failed();
}

bool PlanLoginUsersRemoval(std::string_view text, std::string_view accountNameUtf8,
                           std::vector<VdfEdit>& edits, std::size_t& removed) {
    edits.clear();
    removed = 0;
    std::size_t keyQuote = 0;  // the record being read: its key's opening quote
    bool target = false;
    bool nameSeen = false;  // the record's first AccountName, the one the list shows, was read
    const bool reads = ReadVdf(text, [&](const VdfToken& token) {
        if (IsRecord(token)) {
            keyQuote = token.keyQuote;
            target = nameSeen = false;
        } else if (IsField(token) && token.key == "AccountName") {
            // The key as the list reads it: exactly so, the first one in the record.
            if (!nameSeen) target = RawValueNames(ValueOf(text, token), accountNameUtf8);
            nameSeen = true;
        } else if (token.kind == VdfToken::Kind::kClose && token.depth == 1 && target) {
            // The whole lines when the record stands alone on them, else its tokens only.
            std::size_t begin = keyQuote;
            while (begin > 0 && (text[begin - 1] == ' ' || text[begin - 1] == '\t')) --begin;
            std::size_t end = token.brace + 1;
            while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
            std::size_t lineEnd = 0;
            if (end < text.size() && text[end] == '\n') lineEnd = end + 1;
            if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') lineEnd = end + 2;
            const bool ownLines = (begin == 0 || text[begin - 1] == '\n') && lineEnd != 0;
            if (ownLines)
                edits.push_back({begin, lineEnd - begin, std::string()});
            else
                edits.push_back({keyQuote, token.brace + 1 - keyQuote, std::string()});
            ++removed;
            target = false;
        }
    });
    if (!reads) {
        edits.clear();
        removed = 0;
    }
    return reads;
}

bool PlanConfigEdits(std::string_view text, std::vector<VdfEdit>& edits) {
    edits.clear();
    const bool reads = ReadVdf(text, [&](const VdfToken& token) {
        if (token.kind == VdfToken::Kind::kValue && VdfKeyEquals(token.key, "AlwaysShowUserChooser") &&
            ValueOf(text, token) == "1")
            SetValue(text, token, "0", edits);
    });
    if (!reads) edits.clear();
    return reads;
}

bool CountVdfRecords(std::string_view text, std::size_t& count) {
    std::size_t records = 0;
    if (!ReadVdf(text, [&](const VdfToken& token) { records += IsRecord(token) ? 1 : 0; })) return false;
    count = records;
    return true;
}

bool FindLoginUsersAccount(std::string_view text, std::string_view accountNameUtf8,
                           LoginUsersAccountInfo& info) {
    info = {};
    // The record being read: its key and what it holds, added to info when it closes as the target's.
    std::string_view key;
    bool target = false, hasWants = false, wantsOne = false, hasSkip = false;
    const bool reads = ReadVdf(text, [&](const VdfToken& token) {
        if (IsRecord(token)) {
            key = token.key;
            target = hasWants = wantsOne = hasSkip = false;
        } else if (IsField(token)) {
            if (IsAccountNameOf(text, token, accountNameUtf8)) target = true;
            if (VdfKeyEquals(token.key, "WantsOfflineMode")) {
                hasWants = true;
                if (ValueOf(text, token) == "1") wantsOne = true;
            } else if (VdfKeyEquals(token.key, "SkipOfflineModeWarning")) {
                hasSkip = true;
            }
        } else if (token.kind == VdfToken::Kind::kClose && token.depth == 1 && target) {
            if (!info.found) info.steamIdKey = UnescapeVdf(key);
            info.found = true;
            info.hasWantsOfflineMode = info.hasWantsOfflineMode || hasWants;
            info.wantsOfflineModeIsOne = info.wantsOfflineModeIsOne || wantsOne;
            info.hasSkipOfflineModeWarning = info.hasSkipOfflineModeWarning || hasSkip;
            target = false;
        }
    });
    if (!reads) info = {};
    return reads;
}

bool IsListedRecordWithId(std::string_view text, std::string_view accountNameUtf8, std::uint64_t accountId) {
    // The record being read: its key and fields as the picker reads them, and whether it is named so.
    SteamAccount record;
    std::string key;
    bool target = false, rememberSeen = false, found = false;
    const bool reads = ReadVdf(text, [&](const VdfToken& token) {
        if (IsRecord(token)) {
            record = {};
            key = UnescapeVdf(token.key);
            target = rememberSeen = false;
        } else if (IsField(token)) {
            if (IsAccountNameOf(text, token, accountNameUtf8)) target = true;
            if (!rememberSeen && token.key == "RememberPassword") {
                rememberSeen = true;
                record.RememberPassword = ValueOf(text, token);
            }
        } else if (token.kind == VdfToken::Kind::kClose && token.depth == 1 && target) {
            record.SteamId = key;
            std::uint64_t id = 0;
            if (IsListed(record) && AccountIdOfKey(record.SteamId, id) && id == accountId) found = true;
            target = false;
        }
    });
    return reads && found;
}

bool PlanLocalConfigEdits(std::string_view text, std::uint64_t accountId, int personaState,
                          std::vector<VdfEdit>& edits, unsigned& found) {
    edits.clear();
    found = 0;
    const std::string state = std::to_string(personaState);
    const std::string prefsKey = "FriendStoreLocalPrefs_" + std::to_string(accountId);
    // The JSON inside the value is itself escaped: its quotes stand as \".
    constexpr std::string_view kStateName = "\\\"ePersonaState\\\":";
    std::string_view block;  // the key of the block open one level inside the top-level block
    const bool reads = ReadVdf(text, [&](const VdfToken& token) {
        if (token.kind == VdfToken::Kind::kOpen && token.depth == 1) block = token.key;
        if (token.kind != VdfToken::Kind::kValue || token.depth != 2) return;
        if (VdfKeyEquals(block, "friends") && VdfKeyEquals(token.key, "PersonaStateDesired")) {
            found |= kPersonaStateDesiredFound;
            SetValue(text, token, state, edits);
        } else if (VdfKeyEquals(block, "WebStorage") && VdfKeyEquals(token.key, prefsKey)) {
            const std::string_view json = ValueOf(text, token);
            const std::size_t name = json.find(kStateName);
            if (name == std::string_view::npos) return;
            std::size_t digits = name + kStateName.size();
            while (digits < json.size() && json[digits] == ' ') ++digits;
            std::size_t end = digits;
            while (end < json.size() && json[end] >= '0' && json[end] <= '9') ++end;
            if (end == digits) return;
            found |= kFriendStorePrefsFound;
            if (json.substr(digits, end - digits) != state)
                edits.push_back({token.valueOffset + digits, end - digits, state});
        }
    });
    if (!reads) {
        edits.clear();
        found = 0;
    }
    return reads;
}
