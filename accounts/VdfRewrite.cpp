#include "accounts/VdfRewrite.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRootKey = "\"users\"";

// What to put right behind the quote or closing brace at p, given the bytes that follow it up to
// end: ':' after an account key whose block opens on the next line and between a field's name
// and value, ',' after a value that another field follows and between two account blocks, else
// nothing (0). Each of the five patterns starts with its quote or brace and holds no other one,
// so their matches never overlap and inserting one never makes or breaks another; the file's
// own question marks still stand between the bytes here, as they do when the replacements run
// one after another before they are removed.
char Insertion(const char* p, const char* end) noexcept {
    const std::string_view after(p + 1, static_cast<std::size_t>(end - p - 1));
    if (*p == '}') return after.substr(0, 3) == "\n\t\"" ? ',' : 0;
    if (after.substr(0, 3) == "\n\t{") return ':';
    if (after.substr(0, 3) == "\n\t\t") return ',';
    if (after.substr(0, 2) == "\t\t") return ':';
    return 0;
}

}  // namespace

// The root key "users" goes, so that its braces become the root object. Only the key itself:
// a persona or account that happens to be named users must keep its value, or the rest of
// the file no longer parses and every account is lost. The key is the first quoted word of
// the file, after an optional UTF-8 byte-order mark and white space. The other replacements
// only ever add a byte behind a quote, so they neither make nor hide that key.
std::size_t VdfJsonStream::Rewrite(std::string_view piece, bool last, std::string& out) {
    const char* const begin = piece.data();
    const char* const end = begin + piece.size();
    const char* p = begin;
    if (stage_ == Stage::kByteOrderMark) {
        if (piece.size() < kByteOrderMark.size() && !last && kByteOrderMark.substr(0, piece.size()) == piece)
            return 0;
        if (piece.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            out.append(kByteOrderMark);
            p += kByteOrderMark.size();
        }
        stage_ = Stage::kBlanks;
    }
    if (stage_ == Stage::kBlanks) {
        const char* const blanks = p;
        while (p < end && IsBlank(*p)) ++p;
        out.append(blanks, static_cast<std::size_t>(p - blanks));
        // The key and the three bytes behind it decide.
        if (p == end && !last) return static_cast<std::size_t>(p - begin);
        if (static_cast<std::size_t>(end - p) < kRootKey.size() + 3 && !last)
            return static_cast<std::size_t>(p - begin);
        if (std::string_view(p, static_cast<std::size_t>(end - p)).substr(0, kRootKey.size()) == kRootKey) {
            // The key goes, but what its closing quote is followed by still counts.
            const char* const close = p + kRootKey.size() - 1;
            if (const char insertion = Insertion(close, end)) out.push_back(insertion);
            p += kRootKey.size();
        }
        stage_ = Stage::kBody;
    }
    while (p < end) {
        const char* const run = p;
        while (p < end && *p != '"' && *p != '}' && *p != '?') ++p;
        out.append(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        if (*p == '?') {
            ++p;
            continue;
        }
        if (end - p <= 3 && !last) break;  // the bytes behind it are not here yet
        out.push_back(*p);
        if (const char insertion = Insertion(p, end)) out.push_back(insertion);
        ++p;
    }
    return static_cast<std::size_t>(p - begin);
}

std::string RewriteVdfAsJson(std::string_view vdf) {
    std::string text;
    text.reserve(vdf.size() + vdf.size() / 8);
    VdfJsonStream stream;
    (void)stream.Rewrite(vdf, /*last=*/true, text);
    return text;
}

void RemoveQuestionMarks(std::string& text) noexcept {
    // Mostly there is none: look for the first one before moving anything.
    const void* first = std::memchr(text.data(), '?', text.size());
    if (first == nullptr) return;
    const auto from = text.begin() + (static_cast<const char*>(first) - text.data());
    text.erase(std::remove(from, text.end(), '?'), text.end());
}

void TrimTail(std::string& text) noexcept {
    for (std::size_t removed = 0; removed < kTrimmedTailMax && !text.empty() && text.back() != '}'; ++removed)
        text.pop_back();
}
