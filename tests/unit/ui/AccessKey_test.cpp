// Access keys in captions: what screen readers read and which key presses the button.
#include "ui/AccessKey.h"

#include <gtest/gtest.h>

namespace {

// Each case gives a caption, the text a screen reader hears for it, and the virtual key that
// presses the button; a key of 0 means the caption marks none.
TEST(AccessKey, CaptionsAsReadAndTheirKeys) {
    const struct {
        const wchar_t* caption;
        const wchar_t* read;
        // A letter maps to its upper-case key ('&yes' gives 'Y'). A doubled && is a literal
        // ampersand. A trailing & is dropped, and an & before a non-ASCII character marks no key.
        unsigned key;
    } cases[] = {
        {L"\u5F3A\u5236\u7ED3\u675F(&F)", L"\u5F3A\u5236\u7ED3\u675F(F)", 'F'},
        {L"&yes", L"yes", 'Y'},
        {L"Save &2", L"Save 2", '2'},
        {L"\u53D6\u6D88", L"\u53D6\u6D88", 0},
        {L"A && B", L"A & B", 0},
        {L"A && &B", L"A & B", 'B'},
        {L"end&", L"end", 0},
        {L"&\u5F3A", L"\u5F3A", 0},
        {L"", L"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaptionWithoutAccessKey(c.caption), c.read);
        EXPECT_EQ(AccessKeyOf(c.caption), c.key);
    }
}

}  // namespace
