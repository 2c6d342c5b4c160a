#include "base/Cp936.h"

namespace base {

std::string FoldAsciiCase(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = CharLengthAt(text, pos);
        if (len == 1)
            folded += FoldAsciiUpper(text[pos]);
        else
            folded.append(text.substr(pos, 2));
        pos += len;
    }
    return folded;
}

namespace {
// Whether needle stands at text[pos], comparing character by character so that a two-byte
// character of text is never matched half.
bool MatchesAt(std::string_view text, std::size_t pos, std::string_view needle, bool foldCase) noexcept {
    std::size_t t = pos;
    for (std::size_t n = 0; n < needle.size();) {
        if (t >= text.size()) return false;
        const std::size_t len = CharLengthAt(text, t);
        if (len == 2) {
            if (n + 2 > needle.size() || text.compare(t, 2, needle.substr(n, 2)) != 0) return false;
        } else {
            const char a = foldCase ? FoldAsciiUpper(text[t]) : text[t];
            const char b = foldCase ? FoldAsciiUpper(needle[n]) : needle[n];
            if (a != b) return false;
        }
        t += len;
        n += len;
    }
    return true;
}
}  // namespace

std::size_t FindAtCharBoundary(std::string_view text, std::string_view needle, std::size_t from,
                               bool foldCase) noexcept {
    if (needle.empty()) return std::string_view::npos;
    for (std::size_t pos = from; pos < text.size(); pos += CharLengthAt(text, pos)) {
        if (MatchesAt(text, pos, needle, foldCase)) return pos;
    }
    return std::string_view::npos;
}

}  // namespace base
