#pragma once
// The texts the input box works with, apart from the dialog itself. Plain C++.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The size of the field's text buffer and of the dialog's content text, in bytes.
inline constexpr std::size_t kInputBoxTextSize = 512;

// What the result holds when the dialog was not closed with its first button: 512 blanks.
[[nodiscard]] const std::string& UntouchedInputBoxResult();

// The prompt padded with blanks, or cut between characters and padded, to exactly 512 bytes:
// the dialog is then wide and tall enough for the field whatever the prompt.
[[nodiscard]] std::string InputBoxContent(std::string_view prompt);

struct InputBoxTexts {
    std::string title;
    std::string prompt;
    std::string firstButton;
    std::string secondButton;
};

// The texts with the defaults for those left empty: title "输入框", prompt "请输入内容" and,
// when fewer than two button texts are given, "确认" and "取消". Only two buttons are used.
[[nodiscard]] InputBoxTexts InputBoxTextsWithDefaults(std::string_view title, std::string_view prompt,
                                                      const std::vector<std::string>& buttonTexts);
