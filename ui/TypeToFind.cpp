#include "ui/TypeToFind.h"

#include <algorithm>

namespace ui {

int TypeToFind::Type(wchar_t character, std::uint32_t now, int count, int from,
                     const StartsWith& startsWith) {
    // Unsigned: right across the clock's wrap.
    if (!typed_.empty() && now - last_ > kPauseMs) typed_.clear();
    last_ = now;
    typed_.push_back(character);
    if (count <= 0) return -1;

    const bool oneCharacter =
        std::all_of(typed_.begin(), typed_.end(), [&](wchar_t typed) { return typed == typed_.front(); });
    const std::wstring_view wanted = oneCharacter ? std::wstring_view(typed_).substr(0, 1) : typed_;
    // A new look starts after the current item; a longer text may still be the current one's.
    const int first = from < 0 ? 0 : oneCharacter ? from + 1 : from;
    for (int step = 0; step < count; ++step) {
        const int row = (first + step) % count;
        if (startsWith(row, wanted)) return row;
    }
    return -1;
}

}  // namespace ui
