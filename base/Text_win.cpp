/*
 * Converts between UTF-16 and code page 936 in two Win32 calls. The first call, with no output
 * buffer, measures the result, and the second fills a string of exactly that size. Any null, empty
 * or failing input gives an empty string.
 */
#include "base/Text.h"

#include <windows.h>

namespace base {

namespace {
constexpr UINT kCp936 = 936;
}

std::string WideToCp936(const wchar_t* wide, int units) {
    if (wide == nullptr || units <= 0) return {};
    const int size = WideCharToMultiByte(kCp936, WC_COMPOSITECHECK, wide, units, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    const int written =
        WideCharToMultiByte(kCp936, WC_COMPOSITECHECK, wide, units, text.data(), size, nullptr, nullptr);
    // Keeps only what the second call reports as written, so a failure there (0) yields an empty
    // string instead of size zero bytes.
    text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return text;
}

std::string WideToCp936(std::wstring_view wide) {
    return WideToCp936(wide.data(), static_cast<int>(wide.size()));
}

std::wstring Cp936ToWide(std::string_view text) {
    if (text.empty()) return {};
    // Passing a null buffer of 0 units asks only for the count of UTF-16 units the text would
    // need.
    const int units = MultiByteToWideChar(kCp936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    const int written =
        MultiByteToWideChar(kCp936, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
    wide.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return wide;
}

}  // namespace base
