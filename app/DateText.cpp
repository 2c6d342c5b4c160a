/*
 * Turns a loginusers.vdf timestamp text into a FILETIME number with plain arithmetic. Full-width
 * digits and signs become ASCII, and the text is read as a clamped 64-bit decimal. Its digit count
 * then decides whether it is scaled as seconds or as milliseconds before the 1601 offset is added.
 */
#include "app/DateTextSteps.h"

#include <cmath>
#include <limits>

#include "base/Utf8.h"

std::string FullWidthToHalfWidth(std::string_view text) {
    std::string half;
    half.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = base::Utf8CharLengthAt(text, pos);
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
        // U+FF01 to U+FF5E are EF BC 81 to EF BC BF and EF BD 80 to EF BD 9E; U+3000 is E3 80 80.
        if (length == 3 && byte(0) == 0xEF && byte(1) == 0xBC && byte(2) >= 0x81)
            half += static_cast<char>(byte(2) - 0x81 + 0x21);  // "０" U+FF10 is "0", "－" U+FF0D is "-"
        else if (length == 3 && byte(0) == 0xEF && byte(1) == 0xBD && byte(2) <= 0x9E)
            half += static_cast<char>(byte(2) - 0x80 + 0x60);
        else if (length == 3 && byte(0) == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80)
            half += ' ';
        else
            half.append(text.substr(pos, length));
        pos += length;
    }
    return half;
}

std::int64_t ReadDecimal(std::string_view text) noexcept {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    // Accumulated as a magnitude; the limit is one larger on the negative side.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        const auto digit = static_cast<std::uint64_t>(text[pos] - '0');
        // Same test as magnitude*10+digit > limit, without overflowing; on overflow the value
        // clamps and reading stops, so 9223372036854775808 gives INT64_MAX.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) return static_cast<std::int64_t>(magnitude);
    // Negating 2^63 as int64 would overflow, so that one magnitude is returned as INT64_MIN
    // directly.
    return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                 : -static_cast<std::int64_t>(magnitude);
}

int DigitCount(std::int64_t value) noexcept {
    int digits = 1;
    // Example: 1700000000 divides down to 1 and then to 0, counting 10 digits; a negative value
    // truncates toward zero and is below 1 at once.
    for (double rest = static_cast<double>(value);;) {
        rest = std::trunc(rest / 10.0);
        if (rest < 1) return digits;
        ++digits;
    }
}

std::int64_t TimestampToFileTime(std::int64_t timestamp) noexcept {
    constexpr double kFileTimeOf1970 = 116444736000000000.0;
    constexpr double kTwoTo63 = 9223372036854775808.0;
    double scale = 1;
    // A 10-digit seconds value is scaled by 10^7 and a 13-digit millisecond value by 10^4, both to
    // 100-nanosecond units; 17 or more digits stay unscaled. Example: 1700000000 becomes 1.7e16
    // plus the offset.
    for (int n = DigitCount(timestamp); n < 17; ++n) scale *= 10;
    const double fileTime = static_cast<double>(timestamp) * scale + kFileTimeOf1970;
    // Converting a double outside the 64-bit range is undefined in C++; x86 gives INT64_MIN.
    if (!(fileTime >= -kTwoTo63 && fileTime < kTwoTo63)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(fileTime);
}
