#include "accounts/VdfPatch.h"

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (static_cast<std::size_t>(end - p) < length) return false;
        if (p[1] < low || p[1] > high) return false;
        for (std::size_t i = 2; i < length; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        p += length;
    }
    return true;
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

std::string_view ValueOf(std::string_view text, const VdfEntry& entry) noexcept {
    return text.substr(entry.valueOffset, entry.valueLength);
}

// Adds an edit that sets the entry's value, unless it already holds it.
void SetValue(std::string_view text, const VdfEntry& entry, std::string_view value,
              std::vector<VdfEdit>& edits) {
    if (ValueOf(text, entry) == value) return;
    edits.push_back({entry.valueOffset, entry.valueLength, std::string(value)});
}

// The depth of each entry: 0 at the top.
std::vector<int> Depths(const std::vector<VdfEntry>& entries) {
    std::vector<int> depths(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].parent >= 0) depths[i] = depths[static_cast<std::size_t>(entries[i].parent)] + 1;
    return depths;
}

bool AsciiCaseEqual(std::string_view a, std::string_view b) noexcept { return VdfKeyEquals(a, b); }

// For each entry: whether it is a record (a block one level inside a top-level block) and, for
// a record, whether its AccountName is the account's. One pass: a block comes before its fields.
enum class Role : unsigned char { kOther, kRecord, kTargetRecord };

std::vector<Role> RecordRoles(std::string_view text, const std::vector<VdfEntry>& entries,
                              std::string_view accountNameUtf8) {
    const std::vector<int> depths = Depths(entries);
    std::vector<Role> roles(entries.size(), Role::kOther);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const VdfEntry& entry = entries[i];
        if (entry.isBlock && depths[i] == 1) roles[i] = Role::kRecord;
        if (entry.isBlock || entry.parent < 0) continue;
        const auto parent = static_cast<std::size_t>(entry.parent);
        if (roles[parent] == Role::kRecord && VdfKeyEquals(entry.key, "AccountName") &&
            AsciiCaseEqual(UnescapeVdf(ValueOf(text, entry)), accountNameUtf8))
            roles[parent] = Role::kTargetRecord;
    }
    return roles;
}

// The role of the record an entry stands in directly (kOther when it is no record's field).
Role FieldOf(const std::vector<VdfEntry>& entries, const std::vector<Role>& roles, std::size_t i) {
    const VdfEntry& entry = entries[i];
    if (entry.isBlock || entry.parent < 0) return Role::kOther;
    return roles[static_cast<std::size_t>(entry.parent)];
}

}  // namespace

bool VdfKeyEquals(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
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

bool ParseVdf(std::string_view text, std::vector<VdfEntry>& entries) {
    entries.clear();
    if (text.size() > kVdfPatchLimit) return false;
    if (text.find('\0') != std::string_view::npos || !IsUtf8(text)) return false;
    std::size_t pos = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    int open = -1;  // the innermost open block
    for (;;) {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        if (pos == text.size()) break;
        if (text[pos] == '}') {
            if (open < 0) return false;
            open = entries[static_cast<std::size_t>(open)].parent;
            ++pos;
            continue;
        }
        if (text[pos] != '"') return false;
        VdfEntry entry;
        entry.parent = open;
        std::size_t keyBegin = 0, keyLength = 0;
        if (!ReadQuoted(text, pos, keyBegin, keyLength)) return false;
        entry.key = text.substr(keyBegin, keyLength);
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        if (pos == text.size()) return false;
        if (text[pos] == '{') {
            entry.isBlock = true;
            entry.valueOffset = pos;
            ++pos;
            entries.push_back(entry);
            open = static_cast<int>(entries.size() - 1);
            continue;
        }
        if (text[pos] != '"') return false;
        if (!ReadQuoted(text, pos, entry.valueOffset, entry.valueLength)) return false;
        entries.push_back(entry);
    }
    if (open >= 0) {
        entries.clear();
        return false;
    }
    return true;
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
    std::vector<VdfEntry> entries;
    if (!ParseVdf(text, entries)) return false;
    const std::string now = std::to_string(request.nowUnixSeconds);
    const std::vector<Role> roles = RecordRoles(text, entries, request.accountNameUtf8);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Role role = FieldOf(entries, roles, i);
        if (role == Role::kOther) continue;
        const VdfEntry& entry = entries[i];
        const bool target = role == Role::kTargetRecord;
        if (VdfKeyEquals(entry.key, "AutoLogin") || VdfKeyEquals(entry.key, "MostRecent")) {
            SetValue(text, entry, target ? "1" : "0", edits);
        } else if (!target) {
            continue;
        } else if (VdfKeyEquals(entry.key, "AllowAutoLogin")) {
            SetValue(text, entry, "1", edits);
        } else if (VdfKeyEquals(entry.key, "Timestamp")) {
            SetValue(text, entry, now, edits);
        } else if (VdfKeyEquals(entry.key, "WantsOfflineMode") && request.state != SignInState::Keep) {
            SetValue(text, entry, request.state == SignInState::Offline ? "1" : "0", edits);
        } else if (VdfKeyEquals(entry.key, "SkipOfflineModeWarning") &&
                   request.state == SignInState::Offline) {
            SetValue(text, entry, "1", edits);
        }
    }
    return true;
}

bool PlanConfigEdits(std::string_view text, std::vector<VdfEdit>& edits) {
    edits.clear();
    std::vector<VdfEntry> entries;
    if (!ParseVdf(text, entries)) return false;
    for (const VdfEntry& entry : entries)
        if (!entry.isBlock && VdfKeyEquals(entry.key, "AlwaysShowUserChooser") && ValueOf(text, entry) == "1")
            SetValue(text, entry, "0", edits);
    return true;
}

bool CountVdfRecords(std::string_view text, std::size_t& count) {
    std::vector<VdfEntry> entries;
    if (!ParseVdf(text, entries)) return false;
    const std::vector<int> depths = Depths(entries);
    count = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].isBlock && depths[i] == 1) ++count;
    return true;
}

bool FindLoginUsersAccount(std::string_view text, std::string_view accountNameUtf8,
                           LoginUsersAccountInfo& info) {
    info = {};
    std::vector<VdfEntry> entries;
    if (!ParseVdf(text, entries)) return false;
    const std::vector<Role> roles = RecordRoles(text, entries, accountNameUtf8);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (roles[i] == Role::kTargetRecord && !info.found) {
            info.found = true;
            info.steamIdKey = UnescapeVdf(entries[i].key);
        }
        if (FieldOf(entries, roles, i) != Role::kTargetRecord) continue;
        const VdfEntry& entry = entries[i];
        if (VdfKeyEquals(entry.key, "WantsOfflineMode")) {
            info.hasWantsOfflineMode = true;
            if (ValueOf(text, entry) == "1") info.wantsOfflineModeIsOne = true;
        } else if (VdfKeyEquals(entry.key, "SkipOfflineModeWarning")) {
            info.hasSkipOfflineModeWarning = true;
        }
    }
    return true;
}

bool PlanLocalConfigEdits(std::string_view text, std::uint64_t accountId, int personaState,
                          std::vector<VdfEdit>& edits, unsigned& found) {
    edits.clear();
    found = 0;
    std::vector<VdfEntry> entries;
    if (!ParseVdf(text, entries)) return false;
    const std::vector<int> depths = Depths(entries);
    const std::string state = std::to_string(personaState);
    const std::string prefsKey = "FriendStoreLocalPrefs_" + std::to_string(accountId);
    // The JSON inside the value is itself escaped: its quotes stand as \".
    constexpr std::string_view kStateName = "\\\"ePersonaState\\\":";
    for (const VdfEntry& entry : entries) {
        if (entry.isBlock || entry.parent < 0) continue;
        const VdfEntry& block = entries[static_cast<std::size_t>(entry.parent)];
        if (depths[static_cast<std::size_t>(entry.parent)] != 1) continue;
        if (VdfKeyEquals(block.key, "friends") && VdfKeyEquals(entry.key, "PersonaStateDesired")) {
            found |= kPersonaStateDesiredFound;
            SetValue(text, entry, state, edits);
        } else if (VdfKeyEquals(block.key, "WebStorage") && VdfKeyEquals(entry.key, prefsKey)) {
            const std::string_view json = ValueOf(text, entry);
            const std::size_t name = json.find(kStateName);
            if (name == std::string_view::npos) continue;
            std::size_t digits = name + kStateName.size();
            while (digits < json.size() && json[digits] == ' ') ++digits;
            std::size_t end = digits;
            while (end < json.size() && json[end] >= '0' && json[end] <= '9') ++end;
            if (end == digits) continue;
            found |= kFriendStorePrefsFound;
            if (json.substr(digits, end - digits) != state)
                edits.push_back({entry.valueOffset + digits, end - digits, state});
        }
    }
    return true;
}
