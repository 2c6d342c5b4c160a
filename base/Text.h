#pragma once
// Conversions between UTF-16 and code-page-936 text. Code page 936 is named explicitly, so the
// results are the same whatever the system's ANSI code page is.
#include <string>
#include <string_view>

namespace base {

// One UTF-16 word of the given number of code units as code-page-936 text (WC_COMPOSITECHECK,
// the system's default character for what the code page lacks). Empty when nothing converts.
[[nodiscard]] std::string WideToCp936(const wchar_t* wide, int units);
[[nodiscard]] std::string WideToCp936(std::wstring_view wide);

// Code-page-936 text as UTF-16, for the system's W functions and GDI+.
[[nodiscard]] std::wstring Cp936ToWide(std::string_view text);

}  // namespace base
