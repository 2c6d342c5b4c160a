#pragma once
// The two properties every patch of Steam's files must keep, checked by the unit tests and the
// fuzz target: the result differs from the input only inside the changed values, and it reads
// back to the same entries with the marks moved. Each check returns what is wrong, or "".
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

// output is input with edits applied; each edit lies inside one value's quotes of input and
// holds digits only; output reads to the same keys, blocks and nesting, and every value no edit
// touched is the same.
inline std::string CheckOnlyValuesChanged(std::string_view input, const std::vector<VdfEdit>& edits,
                                          std::string_view output) {
    std::vector<VdfEntry> before, after;
    if (!ParseVdf(input, before)) return "the input does not read";
    if (!ParseVdf(output, after)) return "the result does not read";
    if (before.size() != after.size()) return "the result has another number of entries";
    // The bytes outside the edits, in order, are the same.
    std::size_t in = 0, out = 0, previousEnd = 0;
    for (const VdfEdit& edit : edits) {
        if (edit.offset < previousEnd) return "edits overlap or are out of order";
        if (!IsDigits(edit.value)) return "an edit sets more than digits";
        bool insideValue = false;
        for (const VdfEntry& entry : before)
            if (!entry.isBlock && edit.offset >= entry.valueOffset &&
                edit.offset + edit.length <= entry.valueOffset + entry.valueLength)
                insideValue = true;
        if (!insideValue) return "an edit lies outside a value";
        const std::size_t same = edit.offset - in;
        if (input.substr(in, same) != output.substr(out, same)) return "a byte outside the values changed";
        in = edit.offset + edit.length;
        out += same + edit.value.size();
        previousEnd = in;
    }
    if (input.substr(in) != output.substr(out)) return "a byte after the last value changed";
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
    if (!ParseVdf(output, entries)) return "the result does not read";
    std::vector<int> depth(entries.size(), 0);
    std::vector<char> target(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].parent >= 0) depth[i] = depth[static_cast<std::size_t>(entries[i].parent)] + 1;
        if (entries[i].isBlock || entries[i].parent < 0) continue;
        const auto parent = static_cast<std::size_t>(entries[i].parent);
        if (depth[parent] == 1 && VdfKeyEquals(entries[i].key, "AccountName") &&
            VdfKeyEquals(UnescapeVdf(output.substr(entries[i].valueOffset, entries[i].valueLength)), accountUtf8))
            target[parent] = 1;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const VdfEntry& entry = entries[i];
        if (entry.isBlock || entry.parent < 0 || depth[static_cast<std::size_t>(entry.parent)] != 1) continue;
        if (!VdfKeyEquals(entry.key, "AutoLogin") && !VdfKeyEquals(entry.key, "MostRecent")) continue;
        const std::string_view value = output.substr(entry.valueOffset, entry.valueLength);
        if (value != (target[static_cast<std::size_t>(entry.parent)] ? "1" : "0")) return "a mark was not moved";
    }
    return "";
}

}  // namespace vdfcheck
