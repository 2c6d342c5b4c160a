/*
 * Turns a caption with "&" markings into the text that is read and the key it marks; both walk the
 * caption alike, taking "&&" as one literal "&".
 */
#include "ui/AccessKey.h"

std::wstring CaptionWithoutAccessKey(std::wstring_view caption) {
    std::wstring read;
    read.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // "&&" stands for one "&"; a lone "&" at the end is dropped.
        if (caption[i] == L'&') {
            if (i + 1 < caption.size() && caption[i + 1] == L'&') read += L'&';
            ++i;
            if (i < caption.size() && caption[i] != L'&') read += caption[i];
            continue;
        }
        read += caption[i];
    }
    return read;
}

unsigned AccessKeyOf(std::wstring_view caption) noexcept {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        const wchar_t key = caption[i + 1];
        if (key == L'&') {
            ++i;
            continue;
        }
        // Only the first single "&" counts: in "a&&b &x &y" the pair is skipped and x gives 'X'; a
        // mark before any other character ends the search with 0.
        if (key >= L'a' && key <= L'z') return static_cast<unsigned>(key - L'a' + L'A');
        if ((key >= L'A' && key <= L'Z') || (key >= L'0' && key <= L'9')) return static_cast<unsigned>(key);
        return 0;
    }
    return 0;
}
