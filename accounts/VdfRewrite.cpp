#include "accounts/VdfRewrite.h"

#include <algorithm>
#include <cstddef>

namespace {

// Every occurrence of find, scanning from the start; the scan goes on behind each match, so
// matches never overlap.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
    std::string result;
    result.reserve(text.size() + text.size() / 8);
    std::size_t from = 0;
    for (std::size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
        result.append(text, from, at - from);
        result.append(replacement);
        from = at + find.size();
    }
    result.append(text, from, std::string_view::npos);
    return result;
}

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The root key "users" goes, so that its braces become the root object. Only the key itself:
// a persona or account that happens to be named users must keep its value, or the rest of
// the file no longer parses and every account is lost. The key is the first quoted word of
// the file, after an optional UTF-8 byte-order mark and white space.
std::string RemoveRootKey(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    constexpr std::string_view kRootKey = "\"users\"";
    std::size_t pos = text.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (text.substr(pos, kRootKey.size()) != kRootKey) return std::string(text);
    std::string result(text.substr(0, pos));
    result.append(text.substr(pos + kRootKey.size()));
    return result;
}

}  // namespace

std::string RewriteVdfAsJson(std::string_view vdf) {
    // A colon after each account key whose block opens on the next line.
    std::string text = ReplaceAll(vdf, "\"\n\t{", "\":\n\t{");
    // A comma after each value that another field follows.
    text = ReplaceAll(text, "\"\n\t\t", "\",\n\t\t");
    // A colon between a field name and its value.
    text = ReplaceAll(text, "\"\t\t", "\":\t\t");
    text = RemoveRootKey(text);
    // A comma between two account blocks.
    text = ReplaceAll(text, "}\n\t\"", "},\n\t\"");
    text.erase(std::remove(text.begin(), text.end(), '?'), text.end());
    return text;
}

void RemoveQuestionMarks(std::string& text) noexcept {
    text.erase(std::remove(text.begin(), text.end(), '?'), text.end());
}

void TrimTail(std::string& text) noexcept {
    for (int removed = 0; removed < 100 && !text.empty() && text.back() != '}'; ++removed) text.pop_back();
}
