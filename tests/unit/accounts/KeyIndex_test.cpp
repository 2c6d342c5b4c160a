// Finding the first of equal texts through a keyed hash.
#include "accounts/KeyIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string_view TextAt(const void* context, std::size_t position) {
    return (*static_cast<const std::vector<std::string>*>(context))[position];
}

// SipHash-2-4 against the values its authors publish (key 00 01 … 0F, the text 00 01 … of each
// length): the rounds, the words and the last word with the length are those of SipHash; the
// index's SipHash-1-3 differs only in how many rounds it runs.
TEST(SipHash, GivesThePublishedValues) {
    const HashKey key{0x0706050403020100ULL, 0x0F0E0D0C0B0A0908ULL};
    std::string text;
    for (int i = 0; i < 17; ++i) text += static_cast<char>(i);
    const struct {
        std::size_t length;
        std::uint64_t hash;
    } cases[] = {
        {0, 0x726fdb47dd0e0e31ULL},  {1, 0x74f839c593dc67fdULL},  {2, 0x0d6c8009d9a94f5aULL},
        {7, 0xab0200f58b01d137ULL},  {8, 0x93f5f5799a932462ULL},  {9, 0x9e0082df0ba9e4b0ULL},
        {15, 0xa129ca6149be45e5ULL}, {16, 0x3f2acc7f57c29bdbULL}, {17, 0x699ae9f52cbe4794ULL},
    };
    for (const auto& c : cases) EXPECT_EQ(SipHash24(key, text.substr(0, c.length)), c.hash) << c.length;
    // Another key, another hash.
    EXPECT_NE(SipHash13(key, "76561198000000000"), SipHash13(HashKey{1, 2}, "76561198000000000"));
}

TEST(KeyIndex, FindsTheFirstOfEqualTexts) {
    const std::vector<std::string> texts = {"a", "b", "a", "", "", "b", "c", "ab", std::string("a\0", 2)};
    KeyIndex index;
    std::vector<std::uint32_t> first;
    index.Build(texts.size(), TextAt, &texts, HashKey{3, 4}, &first);
    EXPECT_EQ(first, (std::vector<std::uint32_t>{0, 1, 0, 3, 3, 1, 6, 7, 8}));
    const struct {
        std::string text;
        std::size_t position;
    } cases[] = {
        {"a", 0},
        {"b", 1},
        {"", 3},
        {"c", 6},
        {"ab", 7},
        {std::string("a\0", 2), 8},
        {"d", KeyIndex::kNone},
        {"A", KeyIndex::kNone},
    };
    for (const auto& c : cases) EXPECT_EQ(index.Find(c.text), c.position) << c.text;

    KeyIndex none;
    EXPECT_EQ(none.Find("a"), KeyIndex::kNone);
    none.Build(0, TextAt, &texts, HashKey{}, &first);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(none.Find(""), KeyIndex::kNone);
}

// Many texts, every fifth a repeat of one before it: under any key each finds its first.
TEST(KeyIndex, ManyTextsUnderAnyKey) {
    std::vector<std::string> texts;
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < 20000; ++i) {
        const std::uint32_t original = i % 5 == 4 ? expected[i / 2] : i;
        texts.push_back(i % 5 == 4 ? texts[original]
                                   : "7656119" + std::to_string(8000000000ULL + i * 7919ULL));
        expected.push_back(original);
    }
    for (const HashKey key : {HashKey{}, HashKey{1, 0}, HashKey{0xFFFFFFFFFFFFFFFFULL, 42}}) {
        KeyIndex index;
        std::vector<std::uint32_t> first;
        index.Build(texts.size(), TextAt, &texts, key, &first);
        ASSERT_EQ(first, expected);
        for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(index.Find(texts[i]), expected[i]) << i;
        EXPECT_EQ(index.Find("76561197"), KeyIndex::kNone);
    }
}

}  // namespace
