#include "base/Utf8.h"

#include <cstddef>
#include <cstdint>

namespace base {

std::wstring Utf8ToWide(std::string_view utf8) {
    std::wstring wide;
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
            minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
            c = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
            bool whole = static_cast<std::size_t>(end - p) >= length;
            for (std::size_t i = 1; whole && i < length; ++i) {
                whole = (p[i] & 0xC0) == 0x80;
                c = (c << 6) | (p[i] & 0x3F);
            }
            if (!whole) {
                length = 1;
                c = 0xFFFD;
            } else if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                c = 0xFFFD;
            }
        }
        p += length;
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

}  // namespace base
