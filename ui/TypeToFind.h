#pragma once
// Finding an item of a list by typing the start of its text. Plain C++: the caller folds what is
// typed and the items (full-width forms, then case), and gives the time.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ui {

// The full-width forms U+FF01 to U+FF5E, which a Chinese input method types in its full-width
// mode ("ｑ", "＿"), stand for the ASCII characters 0xFEE0 below them: typed or in an item's
// text, they are folded to those before the case is.
[[nodiscard]] constexpr wchar_t FoldFullWidth(wchar_t character) noexcept {
    return character >= 0xFF01 && character <= 0xFF5E ? static_cast<wchar_t>(character - 0xFEE0) : character;
}

class TypeToFind {
public:
    // Characters typed within this long of the one before make one text.
    static constexpr std::uint32_t kPauseMs = 1000;
    // Whether the item in a row (from 0) starts with a text, case folded as the typed text is.
    using StartsWith = std::function<bool(int row, std::wstring_view text)>;

    // A character typed at now (milliseconds on a clock that may wrap, as GetTickCount's does),
    // in a list of count rows of which row from is current (-1: none). Returns the row to make
    // current, or -1 when no item matches and the current one stays:
    // - the first character (or the first after a pause) looks for the next item starting with it
    //   after the current one, going round to the first;
    // - while every character typed so far is the same one, each looks for the next item
    //   starting with that character, so a repeated letter steps through its items;
    // - otherwise the whole text typed so far is looked for, from the current item on.
    [[nodiscard]] int Type(wchar_t character, std::uint32_t now, int count, int from,
                           const StartsWith& startsWith);
    // The next character starts a text of its own (another key moved the current item, the list
    // lost the focus).
    void Reset() noexcept { typed_.clear(); }
    [[nodiscard]] std::wstring_view Typed() const noexcept { return typed_; }

private:
    std::wstring typed_;
    std::uint32_t last_ = 0;
};

}  // namespace ui
