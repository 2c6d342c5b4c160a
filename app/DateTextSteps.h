#pragma once
// The arithmetic behind TimestampToDateText, apart from the time-zone conversion. Plain C++.
#include <cstdint>
#include <string>
#include <string_view>

// Full-width characters of UTF-8 text (U+FF01 to U+FF5E, and the ideographic space U+3000) as
// their half-width ASCII forms; every other character unchanged.
[[nodiscard]] std::string FullWidthToHalfWidth(std::string_view text);

// The text as a signed 64-bit decimal number the way strtoll reads it: leading white space,
// one optional sign, digits up to the first other character. No digits: 0. Out of range: the
// nearest 64-bit value.
[[nodiscard]] std::int64_t ReadDecimal(std::string_view text) noexcept;

// Decimal digits of value, counted by dividing in double precision; 1 for zero and for
// negative values.
[[nodiscard]] int DigitCount(std::int64_t value) noexcept;

// A Timestamp in seconds or milliseconds since 1970 as a Windows FILETIME value: scaled to
// 17 digits (100-nanosecond units) and moved to 1601, in double precision. A result beyond
// the 64-bit range gives INT64_MIN, which no FILETIME conversion accepts.
[[nodiscard]] std::int64_t TimestampToFileTime(std::int64_t timestamp) noexcept;
