#pragma once
// The program's text is UTF-8 (Steam's files and the program's settings are UTF-8 too); it
// becomes UTF-16 only where the system's W functions, GDI+ or the screen readers take it, and
// UTF-16 from the system becomes UTF-8 where the program takes it. No Windows calls.
#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// A byte that does not start a whole, shortest-form sequence (or one of a surrogate or beyond
// U+10FFFF) becomes U+FFFD; characters beyond U+FFFF become surrogate pairs.
[[nodiscard]] std::wstring Utf8ToWide(std::string_view utf8);

// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
[[nodiscard]] std::string WideToUtf8(std::wstring_view wide);

// Length of the character that starts at text[pos]: what its lead byte says (2 to 4), as long as
// that many bytes remain and the ones after it are continuation bytes; otherwise 1. Stepping by
// it never stops inside a whole character, so a cut made there never halves one.
[[nodiscard]] std::size_t Utf8CharLengthAt(std::string_view text, std::size_t pos) noexcept;

}  // namespace base
