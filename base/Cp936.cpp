/*
 * Folds ASCII A to Z to lower case in GBK text, stepping over whole characters so that a trail
 * byte in that range stays unchanged.
 */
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

}  // namespace base
