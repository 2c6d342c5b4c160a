#pragma once
// Decimal digits for file names and values, made here: std::to_wstring goes through the wide
// printf family, which would bring its whole machinery into the program. Plain C++.
#include <cstdint>
#include <string>

namespace base {

[[nodiscard]] inline std::wstring DecimalWide(std::uint64_t value) {
    std::wstring digits;
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

}  // namespace base
