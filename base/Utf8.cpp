/*
 * Converts text between UTF-8 and UTF-16 by decoding one character at a time to a code point and
 * then encoding it in the other form. Utf8ToWide checks both the structure and the value of each
 * sequence. Utf8CharLengthAt checks only the lead byte and the continuation bytes.
 */
#include "base/Utf8.h"

#include <cstddef>
#include <cstdint>

namespace base {

std::wstring Utf8ToWide(std::string_view utf8) {
    std::wstring wide;
    // Each input byte yields at most one UTF-16 unit, and a four-byte sequence yields two, so this
    // size is an upper bound.
    wide.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    while (p < end) {
        const unsigned char lead = *p;
        std::uint32_t c = 0xFFFD;
        std::size_t length = 1;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xF4) {
            length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            // Rejects overlong forms: E0 80 80 decodes to 0, below 0x800, so it becomes U+FFFD and
            // consumes all three bytes.
            minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
            c = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
            bool whole = static_cast<std::size_t>(end - p) >= length;
            for (std::size_t i = 1; whole && i < length; ++i) {
                whole = (p[i] & 0xC0) == 0x80;
                // Bits from a byte that failed the test are shifted in anyway, but the branch
                // below discards them.
                c = (c << 6) | (p[i] & 0x3F);
            }
            if (!whole) {
                // Only the lead byte is consumed, so each following byte is decoded again as its
                // own character.
                length = 1;
                c = 0xFFFD;
            } else if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                c = 0xFFFD;
            }
        }
        p += length;
        // For U+1F600 this leaves 0xF600, which gives D83D then DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            wide += static_cast<wchar_t>(0xD800 + (c >> 10));
            wide += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(c);
        }
    }
    return wide;
}

std::string WideToUtf8(std::wstring_view wide) {
    std::string utf8;
    // Only a lower bound, since a unit can take up to three bytes.
    utf8.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        std::uint32_t c = static_cast<std::uint16_t>(wide[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
            const std::uint32_t low = static_cast<std::uint16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

std::size_t Utf8CharLengthAt(std::string_view text, std::size_t pos) noexcept {
    // Requires pos < text.size().
    const auto lead = static_cast<unsigned char>(text[pos]);
    // Leads below C2 (ASCII, continuation bytes, C0, C1) and F5 or above count as one byte.
    const std::size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    if (length > text.size() - pos) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return 1;
    return length;
}

}  // namespace base
