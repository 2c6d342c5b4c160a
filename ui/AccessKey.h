#pragma once
// Access keys in captions, written as system dialogs write them: "&" before the letter ("&&" is
// one "&"). Plain C++.
#include <string>
#include <string_view>

// The caption as it is read (by screen readers, and measured): every marking "&" dropped.
[[nodiscard]] std::wstring CaptionWithoutAccessKey(std::wstring_view caption);

// The key the caption marks, an ASCII letter or digit as its virtual-key code (upper case); 0
// when it marks none.
[[nodiscard]] unsigned AccessKeyOf(std::wstring_view caption) noexcept;
