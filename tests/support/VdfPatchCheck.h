#pragma once
// The properties every patch of Steam's files must keep, checked by the unit tests and the fuzz
// target: the result differs from the input only inside values the plan may change, it reads
// back to the same entries with the marks moved, and a removal takes exactly the account's
// records and not another byte. Each check returns what is wrong, or "".
//
// The checks read texts with a reader of their own (ReadEntries: a list of every entry, built the
// simple way), so they do not share the planners' streaming reader.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/VdfPatch.h"

namespace vdfcheck {

inline bool IsDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Reads the whole text into a list of entries by the rules ParseVdf states (the oracle the
// planners' streaming reader is checked against: same texts taken, same entries).
inline bool ReadEntries(std::string_view text, std::vector<VdfEntry>& entries) {
    entries.clear();
    if (text.size() > kVdfPatchLimit || text.find('\0') != std::string_view::npos) return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // A quoted token at text[pos]: its bytes between the quotes; pos past the closing quote.
    const auto quoted = [&](std::size_t& pos, std::size_t& begin, std::size_t& length) {
        begin = pos + 1;
        for (std::size_t at = begin; at < text.size(); ++at) {
            if (text[at] == '\\') {
                ++at;
                continue;
            }
            if (text[at] == '"') {
                length = at - begin;
                pos = at + 1;
                return true;
            }
        }
        return false;
    };
    std::size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    int open = -1;
    for (;;) {
        while (pos < text.size() && blank(text[pos])) ++pos;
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
        if (!quoted(pos, keyBegin, keyLength)) return false;
        entry.key = text.substr(keyBegin, keyLength);
        while (pos < text.size() && blank(text[pos])) ++pos;
        if (pos == text.size()) return false;
        if (text[pos] == '{') {
            entry.isBlock = true;
            entry.valueOffset = pos++;
            entries.push_back(entry);
            open = static_cast<int>(entries.size() - 1);
            continue;
        }
        if (text[pos] != '"' || !quoted(pos, entry.valueOffset, entry.valueLength)) return false;
        entries.push_back(entry);
    }
    return open < 0;
}

inline std::string_view ValueOf(std::string_view text, const VdfEntry& entry) {
    return text.substr(entry.valueOffset, entry.valueLength);
}

// The depth of each entry: 0 at the top.
inline std::vector<int> Depths(const std::vector<VdfEntry>& entries) {
    std::vector<int> depths(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].parent >= 0) depths[i] = depths[static_cast<std::size_t>(entries[i].parent)] + 1;
    return depths;
}

// For each entry: 1 when it is a record (a block inside a top-level block) whose AccountName (a
// value directly in it) is the account, A to Z folded.
inline std::vector<char> TargetRecords(std::string_view text, const std::vector<VdfEntry>& entries,
                                       std::string_view accountUtf8) {
    const std::vector<int> depth = Depths(entries);
    std::vector<char> target(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].isBlock || entries[i].parent < 0) continue;
        const auto parent = static_cast<std::size_t>(entries[i].parent);
        if (depth[parent] == 1 && VdfKeyEquals(entries[i].key, "AccountName") &&
            VdfKeyEquals(UnescapeVdf(ValueOf(text, entries[i])), accountUtf8))
            target[parent] = 1;
    }
    return target;
}

// The records a forget takes out: those whose first AccountName, the key exactly so as the account
// list reads it, names the account (A to Z folded). A later "accountName" or AccountName does
// not count: the list never shows it.
inline std::vector<char> RemovalTargetRecords(std::string_view text, const std::vector<VdfEntry>& entries,
                                              std::string_view accountUtf8) {
    const std::vector<int> depth = Depths(entries);
    std::vector<char> target(entries.size(), 0), named(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].isBlock || entries[i].parent < 0) continue;
        const auto parent = static_cast<std::size_t>(entries[i].parent);
        if (depth[parent] != 1 || entries[i].key != "AccountName" || named[parent]) continue;
        named[parent] = 1;
        target[parent] = VdfKeyEquals(UnescapeVdf(ValueOf(text, entries[i])), accountUtf8) ? 1 : 0;
    }
    return target;
}

// What a plan may change: asked for each edit with the input's entries and the value the edit
// lies in; true when the plan may set that span.
using EditAllowed = std::function<bool(std::string_view input, const std::vector<VdfEntry>& entries,
                                       std::size_t value, const VdfEdit& edit)>;

inline bool WholeValue(const VdfEntry& entry, const VdfEdit& edit) {
    return edit.offset == entry.valueOffset && edit.length == entry.valueLength;
}

// loginusers.vdf: whole values of record fields only; the sign-in marks in any record, the
// other fields only in the target's records and only those the state names.
inline EditAllowed LoginUsersPlan(std::string account, SignInState state) {
    return [account = std::move(account), state](std::string_view input, const std::vector<VdfEntry>& entries,
                                                 std::size_t value, const VdfEdit& edit) {
        const VdfEntry& entry = entries[value];
        if (!WholeValue(entry, edit) || entry.parent < 0) return false;
        const std::vector<int> depth = Depths(entries);
        const auto record = static_cast<std::size_t>(entry.parent);
        if (depth[record] != 1) return false;
        if (VdfKeyEquals(entry.key, "AutoLogin") || VdfKeyEquals(entry.key, "MostRecent")) return true;
        if (!TargetRecords(input, entries, account)[record]) return false;
        if (VdfKeyEquals(entry.key, "AllowAutoLogin") || VdfKeyEquals(entry.key, "Timestamp")) return true;
        if (VdfKeyEquals(entry.key, "WantsOfflineMode")) return state != SignInState::Keep;
        if (VdfKeyEquals(entry.key, "SkipOfflineModeWarning")) return state == SignInState::Offline;
        return false;
    };
}

// config.vdf: whole values of AlwaysShowUserChooser that were "1".
inline EditAllowed ConfigPlan() {
    return [](std::string_view input, const std::vector<VdfEntry>& entries, std::size_t value,
              const VdfEdit& edit) {
        const VdfEntry& entry = entries[value];
        return WholeValue(entry, edit) && VdfKeyEquals(entry.key, "AlwaysShowUserChooser") &&
               ValueOf(input, entry) == "1";
    };
}

// localconfig.vdf: friends' PersonaStateDesired whole, and digits inside the account's
// FriendStoreLocalPrefs_<id> in WebStorage (both blocks inside the top-level block).
inline EditAllowed LocalConfigPlan(std::uint64_t accountId) {
    return [accountId](std::string_view, const std::vector<VdfEntry>& entries, std::size_t value,
                       const VdfEdit& edit) {
        const VdfEntry& entry = entries[value];
        if (entry.parent < 0) return false;
        const std::vector<int> depth = Depths(entries);
        const VdfEntry& block = entries[static_cast<std::size_t>(entry.parent)];
        if (depth[static_cast<std::size_t>(entry.parent)] != 1) return false;
        if (VdfKeyEquals(block.key, "friends") && VdfKeyEquals(entry.key, "PersonaStateDesired"))
            return WholeValue(entry, edit);
        return VdfKeyEquals(block.key, "WebStorage") &&
               VdfKeyEquals(entry.key, "FriendStoreLocalPrefs_" + std::to_string(accountId));
    };
}

// The property every edit list keeps, whatever it changes: the edits are spans of input in
// ascending order, not overlapping; output is input with each span replaced by its bytes, every
// byte outside the spans the same; and output reads.
inline std::string CheckOnlySpansChanged(std::string_view input, const std::vector<VdfEdit>& edits,
                                         std::string_view output) {
    std::string expected;
    std::size_t at = 0;
    for (const VdfEdit& edit : edits) {
        if (edit.offset < at) return "edits overlap or are out of order";
        if (edit.offset > input.size() || edit.length > input.size() - edit.offset)
            return "an edit runs past the text";
        expected.append(input.substr(at, edit.offset - at));
        expected += edit.value;
        at = edit.offset + edit.length;
    }
    expected.append(input.substr(at));
    if (expected != output) return "a byte outside the edits changed";
    std::vector<VdfEntry> entries;
    if (!ReadEntries(output, entries)) return "the result does not read";
    return "";
}

// A value patch: the span property, each edit inside one value's quotes of input that the
// plan may change, holding digits only; output reads to the same keys, blocks and nesting.
inline std::string CheckOnlyValuesChanged(std::string_view input, const std::vector<VdfEdit>& edits,
                                          std::string_view output, const EditAllowed& allowed) {
    std::vector<VdfEntry> before, after;
    if (!ReadEntries(input, before)) return "the input does not read";
    const std::string spans = CheckOnlySpansChanged(input, edits, output);
    if (!spans.empty()) return spans;
    if (!ReadEntries(output, after)) return "the result does not read";
    if (before.size() != after.size()) return "the result has another number of entries";
    for (const VdfEdit& edit : edits) {
        if (!IsDigits(edit.value)) return "an edit sets more than digits";
        std::size_t value = before.size();
        for (std::size_t i = 0; i < before.size(); ++i)
            if (!before[i].isBlock && edit.offset >= before[i].valueOffset &&
                edit.offset + edit.length <= before[i].valueOffset + before[i].valueLength)
                value = i;
        if (value == before.size()) return "an edit lies outside a value";
        if (!allowed(input, before, value, edit)) return "an edit changes a value the plan does not name";
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].key != after[i].key || before[i].isBlock != after[i].isBlock ||
            before[i].parent != after[i].parent)
            return "an entry's key or nesting changed";
    }
    return "";
}

// In output every AutoLogin and MostRecent (any case) of a record is "1" exactly when the
// record's AccountName is the account (A to Z folded).
inline std::string CheckMarksMoved(std::string_view output, std::string_view accountUtf8) {
    std::vector<VdfEntry> entries;
    if (!ReadEntries(output, entries)) return "the result does not read";
    const std::vector<int> depth = Depths(entries);
    const std::vector<char> target = TargetRecords(output, entries, accountUtf8);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const VdfEntry& entry = entries[i];
        if (entry.isBlock || entry.parent < 0 || depth[static_cast<std::size_t>(entry.parent)] != 1) continue;
        if (!VdfKeyEquals(entry.key, "AutoLogin") && !VdfKeyEquals(entry.key, "MostRecent")) continue;
        const std::string_view value = ValueOf(output, entry);
        if (value != (target[static_cast<std::size_t>(entry.parent)] ? "1" : "0"))
            return "a mark was not moved";
    }
    return "";
}

// output is input with the removal's edits applied: the edits are empty spans in order, each a
// target record's span by the line rule of PlanLoginUsersRemoval; every byte outside them is
// the same; output reads to input's entries less the
// target's records and everything in them (keys, values, nesting), and removed counts those
// records.
inline std::string CheckRecordsRemoved(std::string_view input, std::string_view accountUtf8,
                                       const std::vector<VdfEdit>& edits, std::size_t removed,
                                       std::string_view output) {
    std::vector<VdfEntry> before, after;
    if (!ReadEntries(input, before)) return "the input does not read";
    const std::string spans = CheckOnlySpansChanged(input, edits, output);
    if (!spans.empty()) return spans;
    if (!ReadEntries(output, after)) return "the result does not read";
    const std::vector<int> depth = Depths(before);
    const std::vector<char> target = RemovalTargetRecords(input, before, accountUtf8);
    std::size_t targets = 0;
    for (const char t : target) targets += t ? 1 : 0;
    if (removed != targets || edits.size() != targets) return "not every record of the account is removed";

    for (const VdfEdit& edit : edits) {
        if (!edit.value.empty()) return "a removal puts bytes in";
        std::size_t key = edit.offset;
        while (key < input.size() && (input[key] == ' ' || input[key] == '\t')) ++key;
        bool atTarget = false;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (target[i] && before[i].key.data() == input.data() + key + 1) atTarget = true;
        if (!atTarget) return "a removal does not start at a record of the account";
        // The span the rule gives for a record from key (its key's quote) to the brace the
        // removal ends at: its whole lines when only blanks and tabs stand beside them, else
        // key to brace.
        const std::size_t end = edit.offset + edit.length;
        if (end > input.size() || end == 0) return "a removal runs past the text";
        std::size_t brace = end - 1;
        if (input[brace] == '\n') {
            if (brace > 0 && input[brace - 1] == '\r') --brace;
            while (brace > key && (input[brace - 1] == ' ' || input[brace - 1] == '\t')) --brace;
            if (brace == key) return "a removal does not end at a closing brace";
            --brace;
        }
        if (brace <= key || input[brace] != '}') return "a removal does not end at a closing brace";
        std::size_t lineStart = key, lineEnd = brace + 1;
        while (lineStart > 0 && (input[lineStart - 1] == ' ' || input[lineStart - 1] == '\t')) --lineStart;
        while (lineEnd < input.size() && (input[lineEnd] == ' ' || input[lineEnd] == '\t')) ++lineEnd;
        const bool startsLine = lineStart == 0 || input[lineStart - 1] == '\n';
        const bool endsLine = input.substr(lineEnd, 1) == "\n" || input.substr(lineEnd, 2) == "\r\n";
        const std::size_t ruleBegin = startsLine && endsLine ? lineStart : key;
        const std::size_t ruleEnd =
            startsLine && endsLine ? lineEnd + (input[lineEnd] == '\r' ? 2 : 1) : brace + 1;
        if (edit.offset != ruleBegin || end != ruleEnd) return "a removal does not follow the line rule";
    }

    // The entries outside the removed records, in order, against the result's.
    std::vector<char> gone(before.size(), 0);
    for (std::size_t i = 0; i < before.size(); ++i)
        gone[i] = target[i] || (before[i].parent >= 0 && gone[static_cast<std::size_t>(before[i].parent)]);
    const std::vector<int> depthAfter = Depths(after);
    std::size_t j = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (gone[i]) continue;
        if (j == after.size()) return "the result lost an entry";
        if (before[i].key != after[j].key || before[i].isBlock != after[j].isBlock ||
            depth[i] != depthAfter[j] ||
            (!before[i].isBlock && ValueOf(input, before[i]) != ValueOf(output, after[j])))
            return "an entry outside the removed records changed";
        ++j;
    }
    if (j != after.size()) return "the result has entries the input had not";
    return "";
}

}  // namespace vdfcheck
