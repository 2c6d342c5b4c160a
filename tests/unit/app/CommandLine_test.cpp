#include "app/CommandLine.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"

namespace {

struct SortCase {
    const char* name;
    std::vector<std::string> args;
    std::string requestedUser;
    std::string passThrough;
};

class ArgumentSorting : public ::testing::TestWithParam<SortCase> {};

TEST_P(ArgumentSorting, SortsIntoRequestedUserAndPassThrough) {
    const SortCase& c = GetParam();
    std::string requestedUser;
    std::string passThrough;
    for (const std::string& arg : c.args) SortArgument(arg, requestedUser, passThrough);
    EXPECT_EQ(requestedUser, c.requestedUser);
    EXPECT_EQ(passThrough, c.passThrough);
}

// Literals are code-page-936 text (the build compiles narrow literals as GBK).
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentSorting,
    ::testing::Values(
        SortCase{"none", {}, "", ""},
        SortCase{"user_only", {"-user=alice"}, "alice", ""},
        SortCase{"user_then_arg", {"-user=alice", "-a"}, "alice", " -a"},
        SortCase{"args_around_user", {"-a", "-user=alice", "-b", "5"}, "alice", " -a -b 5"},
        SortCase{"capitals_not_recognised", {"-USER=alice"}, "", " -USER=alice"},
        SortCase{"prefix_kept", {"x-user=alice"}, "xalice", ""},
        SortCase{"removal_folds_case", {"-user=-USER=bob"}, "bob", ""},
        SortCase{"removal_folds_mixed_case", {"-user=a-User=b"}, "ab", ""},
        SortCase{"last_wins", {"-user=a", "-user=b"}, "b", ""},
        SortCase{"empty_name", {"-user="}, "", ""},
        SortCase{"chinese_name", {"-user=张三"}, "张三", ""},
        // 0x81 starts a two-byte character, so the '-' after it is its second byte and
        // "-user=" does not begin there.
        SortCase{"second_byte_is_dash", {"\x81-user=bob"}, "", " \x81-user=bob"},
        SortCase{"after_whole_character", {"\x81\x81-user=bob"}, "\x81\x81" "bob", ""},
        SortCase{"removal_skips_second_bytes", {"-user=\x81-user="}, "\x81-user=", ""},
        // Quoted the Windows way so the client sees the same words (see below).
        SortCase{"blank_inside", {"a b"}, "", " \"a b\""},
        SortCase{"empty_argument", {""}, "", " \"\""},
        SortCase{"quote_inside", {"a\"b"}, "", " \"a\\\"b\""},
        SortCase{"trailing_backslash_with_blank", {"c:\\my dir\\"}, "", " \"c:\\my dir\\\\\""},
        SortCase{"backslashes_without_quote_unchanged", {"c:\\dir\\"}, "", " c:\\dir\\"}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// Whatever Sorvella was given reaches the client as the same words: the pass-through text,
// after the client's CommandLineToArgvW, gives back every argument unchanged.
TEST(PassThroughArguments, RoundTripThroughCommandLineToArgvW) {
    const std::vector<std::wstring> originals = {
        L"plain",
        L"a b",
        L"",
        L"say \"hi\"",
        L"C:\\path with space\\",
        L"back\\\\slash\\\"q",
        L"tab\there",
        L"张三 李四",
        L"-x=\"q\"",
        L"trailing\\",
        L"\\\\server\\share dir\\\\",
        L"\"",
        L"\\\"",
        base::Cp936ToWide("\x95\x5C\"x"),  // a character whose second byte is 0x5C, then a quote
        base::Cp936ToWide("\x95\x5C y"),
    };
    std::string passThrough;
    for (const std::wstring& arg : originals) AppendPassThroughArgument(passThrough, base::WideToCp936(arg));

    const std::wstring commandLine = L"\"C:\\Steam\\steam.exe\" " + base::Cp936ToWide(passThrough);
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(commandLine.c_str(), &count);
    ASSERT_NE(words, nullptr);
    ASSERT_EQ(count, static_cast<int>(originals.size()) + 1);
    EXPECT_STREQ(words[0], L"C:\\Steam\\steam.exe");
    for (std::size_t i = 0; i < originals.size(); ++i) EXPECT_EQ(std::wstring(words[i + 1]), originals[i]) << i;
    LocalFree(words);
}

TEST(ReadCommandArgs, ProgramPathIsNeverSorted) {
    std::vector<std::string> list{"stale"};
    EXPECT_EQ(SplitCommandArgs(L"\"C:\\x -user=y\\Sorvella.exe\" -a", list), 1);
    EXPECT_EQ(list, std::vector<std::string>{"-a"});
    EXPECT_EQ(SplitCommandArgs(L"C:\\Sorvella.exe", list), 0);
    EXPECT_TRUE(list.empty());
}

TEST(ReadCommandArgs, ChineseArrivesAsCp936WhateverTheCodePage) {
    std::vector<std::string> list;
    ASSERT_EQ(SplitCommandArgs(L"Sorvella.exe -user=张三 \"b c\" \"\"", list), 3);
    EXPECT_EQ(list[0], "-user=\xD5\xC5\xC8\xFD");
    EXPECT_EQ(list[1], "b c");
    EXPECT_EQ(list[2], "");
}

TEST(ReadCommandArgs, CharactersCp936LacksBecomeTheDefaultCharacter) {
    std::vector<std::string> list;
    ASSERT_EQ(SplitCommandArgs(L"Sorvella.exe a\u0E01b", list), 1);
    EXPECT_EQ(list[0], "a?b");
}

}  // namespace
