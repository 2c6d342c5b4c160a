#include "accounts/VdfRewrite.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRootKey = "\"users\"";

// What to put right behind the quote or closing brace at p, given the bytes that follow it up to
// end: ':' after an account key whose block opens on the next line and between a field's name
// and value, ',' after a value that another field follows and between two account blocks, else
// nothing (0). Each of the five patterns starts with its quote or brace and holds no other one,
// so their matches never overlap and inserting one never makes or breaks another.
char Insertion(const char* p, const char* end) noexcept {
    const char* const a = p + 1;
    const std::ptrdiff_t left = end - a;
    if (*p == '}') return left >= 3 && a[0] == '\n' && a[1] == '\t' && a[2] == '"' ? ',' : 0;
    if (left >= 3 && a[0] == '\n' && a[1] == '\t') {
        if (a[2] == '{') return ':';
        if (a[2] == '\t') return ',';
    }
    return left >= 2 && a[0] == '\t' && a[1] == '\t' ? ':' : 0;
}

constexpr std::array<bool, 256> MakeSpecials() {
    std::array<bool, 256> specials{};
    specials['"'] = specials['}'] = true;
    return specials;
}
// The bytes the body's rewrite looks at: quotes and closing braces decide an insertion.
constexpr std::array<bool, 256> kSpecial = MakeSpecials();

// Whether any of eight bytes is a quote or a closing brace.
bool HasSpecial(std::uint64_t word) noexcept {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    return (hasZero(word ^ (kOnes * '"')) | hasZero(word ^ (kOnes * '}'))) != 0;
}

}  // namespace

// The root key "users" goes, so that its braces become the root object. Only the key itself:
// a persona or account that happens to be named users must keep its value, or the rest of
// the file no longer parses and every account is lost. The key is the first quoted word of
// the file, after an optional UTF-8 byte-order mark and white space. The other replacements
// only ever add a byte behind a quote, so they neither make nor hide that key.
std::size_t VdfJsonStream::Rewrite(std::string_view piece, bool last, char* out,
                                   std::size_t& written) noexcept {
    const char* const begin = piece.data();
    const char* const end = begin + piece.size();
    const char* p = begin;
    char* o = out;
    auto copy = [&o](const char* from, const char* to) {
        std::memcpy(o, from, static_cast<std::size_t>(to - from));
        o += to - from;
    };
    written = 0;
    if (stage_ == Stage::kByteOrderMark) {
        if (piece.size() < kByteOrderMark.size() && !last && kByteOrderMark.substr(0, piece.size()) == piece)
            return 0;
        if (piece.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            copy(p, p + kByteOrderMark.size());
            p += kByteOrderMark.size();
        }
        stage_ = Stage::kBlanks;
    }
    if (stage_ == Stage::kBlanks) {
        const char* const blanks = p;
        while (p < end && IsBlank(*p)) ++p;
        copy(blanks, p);
        // The key and the three bytes behind it decide.
        if ((p == end || static_cast<std::size_t>(end - p) < kRootKey.size() + 3) && !last) {
            written = static_cast<std::size_t>(o - out);
            return static_cast<std::size_t>(p - begin);
        }
        if (std::string_view(p, static_cast<std::size_t>(end - p)).substr(0, kRootKey.size()) == kRootKey) {
            // The key goes, but what its closing quote is followed by still counts.
            const char* const close = p + kRootKey.size() - 1;
            if (const char insertion = Insertion(close, end)) *o++ = insertion;
            p += kRootKey.size();
        }
        stage_ = Stage::kBody;
    }
    while (p < end) {
        // Eight bytes at a time while none of them is looked at: long values go fast.
        for (std::uint64_t word; end - p >= 8; p += 8, o += 8) {
            std::memcpy(&word, p, 8);
            if (HasSpecial(word)) break;
            std::memcpy(o, &word, 8);
        }
        while (p < end && !kSpecial[static_cast<unsigned char>(*p)]) *o++ = *p++;
        if (p == end) break;
        if (end - p <= 3 && !last) break;  // the bytes behind it are not here yet
        *o++ = *p;
        if (const char insertion = Insertion(p, end)) *o++ = insertion;
        ++p;
    }
    written = static_cast<std::size_t>(o - out);
    return static_cast<std::size_t>(p - begin);
}

std::size_t VdfJsonStream::Rewrite(std::string_view piece, bool last, std::string& out) {
    const std::size_t at = out.size();
    out.resize(at + RoomFor(piece.size()));
    std::size_t written = 0;
    const std::size_t taken = Rewrite(piece, last, out.data() + at, written);
    out.resize(at + written);
    return taken;
}

std::string RewriteVdfAsJson(std::string_view vdf) {
    std::string text;
    text.reserve(vdf.size() + vdf.size() / 8);
    VdfJsonStream stream;
    (void)stream.Rewrite(vdf, /*last=*/true, text);
    return text;
}

void TrimTail(std::string& text) noexcept {
    for (std::size_t removed = 0; removed < kTrimmedTailMax && !text.empty() && text.back() != '}'; ++removed)
        text.pop_back();
}
