#pragma once
// Byte rules for code-page-936 (GBK) text. A byte of 0x80 or above starts a two-byte
// character; scanning code steps over whole characters so that a match can never begin on a
// second byte. Plain C++: no Windows calls.
#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Length of the character that starts at text[pos]: 2 for a lead byte with a byte after it,
// otherwise 1.
[[nodiscard]] inline std::size_t CharLengthAt(std::string_view text, std::size_t pos) noexcept {
    const auto byte = static_cast<unsigned char>(text[pos]);
    return (byte >= 0x80 && pos + 1 < text.size()) ? 2 : 1;
}

[[nodiscard]] inline char FoldAsciiUpper(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A to Z become a to z; two-byte characters are copied unchanged, both bytes.
[[nodiscard]] std::string FoldAsciiCase(std::string_view text);

}  // namespace base
