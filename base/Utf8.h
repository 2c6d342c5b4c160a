#pragma once
// UTF-8 as UTF-16, without the system: Steam's files and the program's settings are UTF-8, and
// their texts reach the system's W functions whole.
#include <string>
#include <string_view>

namespace base {

// A byte that does not start a whole, shortest-form sequence (or one of a surrogate or beyond
// U+10FFFF) becomes U+FFFD; characters beyond U+FFFF become surrogate pairs.
[[nodiscard]] std::wstring Utf8ToWide(std::string_view utf8);

}  // namespace base
