#include "app/CommandLine.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Utf8.h"
#include "settings/AccountOrder.h"

namespace {

struct SortCase {
    const char* name;
    std::vector<std::wstring> args;
    std::wstring requestedUser;
    std::wstring passThrough;
};

class ArgumentSorting : public ::testing::TestWithParam<SortCase> {};

TEST_P(ArgumentSorting, SortsIntoRequestedUserAndPassThrough) {
    const SortCase& c = GetParam();
    std::wstring requestedUser;
    std::wstring passThrough;
    for (const std::wstring& arg : c.args) SortArgument(arg, requestedUser, passThrough);
    EXPECT_EQ(requestedUser, c.requestedUser);
    EXPECT_EQ(passThrough, c.passThrough);
}

// The arguments stay UTF-16 from CommandLineToArgvW on.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentSorting,
    ::testing::Values(
        SortCase{"none", {}, L"", L""}, SortCase{"user_only", {L"-user=alice"}, L"alice", L""},
        SortCase{"user_then_arg", {L"-user=alice", L"-a"}, L"alice", L" -a"},
        SortCase{"args_around_user", {L"-a", L"-user=alice", L"-b", L"5"}, L"alice", L" -a -b 5"},
        SortCase{"capitals_not_recognised", {L"-USER=alice"}, L"", L" -USER=alice"},
        SortCase{"prefix_kept", {L"x-user=alice"}, L"xalice", L""},
        SortCase{"removal_folds_case", {L"-user=-USER=bob"}, L"bob", L""},
        SortCase{"removal_folds_mixed_case", {L"-user=a-User=b"}, L"ab", L""},
        SortCase{"last_wins", {L"-user=a", L"-user=b"}, L"b", L""},
        SortCase{"empty_name", {L"-user="}, L"", L""},
        SortCase{"chinese_name", {L"-user=张三"}, L"张三", L""},
        // Characters before and inside the switch are whole characters in UTF-16.
        SortCase{"after_chinese_character", {L"张-user=bob"}, L"张bob", L""},
        SortCase{
            "removal_keeps_characters_around", {L"-user=\uAC8C-user=\U0001F3AE"}, L"\uAC8C\U0001F3AE", L""},
        SortCase{"characters_cp936_lacks_pass_unchanged",
                 {L"-title=Gr\u00FC\u00DFe \U0001F3AE"},
                 L"",
                 L" \"-title=Gr\u00FC\u00DFe \U0001F3AE\""},
        // Quoted the Windows way so the client sees the same words (see below).
        SortCase{"blank_inside", {L"a b"}, L"", L" \"a b\""},
        SortCase{"empty_argument", {L""}, L"", L" \"\""},
        SortCase{"quote_inside", {L"a\"b"}, L"", L" \"a\\\"b\""},
        SortCase{"trailing_backslash_with_blank", {L"c:\\my dir\\"}, L"", L" \"c:\\my dir\\\\\""},
        SortCase{"backslashes_without_quote_unchanged", {L"c:\\dir\\"}, L"", L" c:\\dir\\"}),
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
        L"\u4E2D\\\"x",  // a Chinese character, a backslash, then a quote
        L"\u4E2D\\ y",
        L"-title=Gr\u00FC\u00DFe \U0001F3AE",
        L"\uAC8C\uC784 \\",
    };
    std::wstring passThrough;
    for (const std::wstring& arg : originals) AppendPassThroughArgument(passThrough, arg);

    const std::wstring commandLine = L"\"C:\\Steam\\steam.exe\" " + passThrough;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(commandLine.c_str(), &count);
    ASSERT_NE(words, nullptr);
    ASSERT_EQ(count, static_cast<int>(originals.size()) + 1);
    EXPECT_STREQ(words[0], L"C:\\Steam\\steam.exe");
    for (std::size_t i = 0; i < originals.size(); ++i)
        EXPECT_EQ(std::wstring(words[i + 1]), originals[i]) << i;
    LocalFree(words);
}

TEST(ReadCommandArgs, ProgramPathIsNeverSorted) {
    std::vector<std::wstring> list{L"stale"};
    EXPECT_EQ(SplitCommandArgs(L"\"C:\\x -user=y\\Sorvella.exe\" -a", list), 1);
    EXPECT_EQ(list, std::vector<std::wstring>{L"-a"});
    EXPECT_EQ(SplitCommandArgs(L"C:\\Sorvella.exe", list), 0);
    EXPECT_TRUE(list.empty());
}

// The command line is split by the program itself (no shell library at start-up), exactly as
// CommandLineToArgvW splits it: each line of the table against the system's own split.
TEST(ReadCommandArgs, SplitsAsCommandLineToArgvW) {
    const wchar_t* lines[] = {
        L"S.exe",
        L"S.exe ",
        L"S.exe  -a\t  b \t",
        L"\"C:\\Program Files\\S.exe\" -user=x",
        L"\"C:\\a\\\"b c",  // the path's closing quote ends it; no escape in the path
        L"\"C:\\unclosed path",
        L" S.exe -a",  // a leading blank: the path is empty
        L"\t-a b",
        L"S.exe \"\"",
        L"S.exe \"\" \"\"",
        L"S.exe a\"b c\"d e",
        L"S.exe \"a b",  // a quote left open runs to the end
        L"S.exe \\\\server\\share\\ x",
        L"S.exe a\\\"b",            // 1 backslash before a quote
        L"S.exe a\\\\\"b c\"",      // 2
        L"S.exe a\\\\\\\"b",        // 3
        L"S.exe a\\\\\\\\\"b c\"",  // 4
        L"S.exe \"a\\\\\" b",
        L"S.exe \"a\\\\\\\" b\"",
        L"S.exe \"a\"\"b c\"",  // "" inside quotes
        L"S.exe a\"\"b c",
        L"S.exe \"\"\"a b\"\"\"",
        L"S.exe \"\"\"\"a b",
        L"S.exe \"\"\"\"\"\" x",
        L"S.exe a\"\"\"b c\" d",
        L"S.exe \"a\"\"\"b c\" d\"",
        L"S.exe \"a b\"c\" d\"e",
        L"S.exe -user=\u5F20\u4E09 \"-title=Gr\u00FC\u00DFe \U0001F3AE\"",
        L"S.exe a\u3000b \u00A0c",  // only blank and tab part arguments
        L"S.exe a\\",
        L"S.exe \"a\\",
        L"S.exe \\\"",
        L"S.exe \"",
    };
    for (const wchar_t* line : lines) {
        int count = 0;
        LPWSTR* words = CommandLineToArgvW(line, &count);
        ASSERT_NE(words, nullptr) << line;
        std::vector<std::wstring> expected;
        for (int i = 1; i < count; ++i) expected.emplace_back(words[i]);
        LocalFree(words);
        std::vector<std::wstring> list{L"stale"};
        EXPECT_EQ(SplitCommandArgs(line, list), static_cast<int>(expected.size())) << line;
        EXPECT_EQ(list, expected) << line;
    }
}

// Nothing passes through a code page: Chinese, characters code page 936 lacks and emoji arrive
// as they were given.
TEST(ReadCommandArgs, ArgumentsArriveUnchangedWhateverTheCodePage) {
    std::vector<std::wstring> list;
    ASSERT_EQ(
        SplitCommandArgs(
            L"Sorvella.exe -user=张三 \"b c\" \"\" a\u0E01b \"-title=Gr\u00FC\u00DFe \U0001F3AE\"", list),
        5);
    EXPECT_EQ(list[0], L"-user=张三");
    EXPECT_EQ(list[1], L"b c");
    EXPECT_EQ(list[2], L"");
    EXPECT_EQ(list[3], L"a\u0E01b");
    EXPECT_EQ(list[4], L"-title=Gr\u00FC\u00DFe \U0001F3AE");
}

// Steam's records by name and key, and Sorvella's settings from the text of a file.
AccountRecords Records(const std::vector<std::pair<const char*, const char*>>& records) {
    AccountRecords list;
    // The file's sections are SteamID64s: key "3" stands for 76561198000000003.
    for (const auto& [name, key] : records)
        list.Append(SteamAccount{name, "", "1", "0", "100", std::string("7656119800000000") + key});
    return list;
}

Settings Parse(const std::string& text) {
    Settings settings;
    std::size_t line = 0;
    EXPECT_EQ(ParseSettings(text, settings, line), SettingsProblem::None);
    return settings;
}

// -user= read from the UTF-16 command line finds a name in any script among the list's UTF-8
// names, whole: a name that shares only its ASCII part, or differs in one character, is another.
TEST(AccountOrder, ANonAsciiUserArgumentFindsItsRecord) {
    const AccountRecords records =
        Records({{u8"Gogurt", "1"}, {u8"게임🎮 Gogurt", "2"}, {u8"게임🎯 Gogurt", "3"}, {u8"张三", "4"}});
    const Settings settings = Parse(
        "[76561198000000001]\nnote=1\n[76561198000000002]\nnote=2\n[76561198000000003]\nnote=3\n"
        "[76561198000000004]\nnote=4\n");
    const struct {
        const wchar_t* argument;
        const char* note;  // of the record found; empty: none
    } cases[] = {
        {L"-user=\uAC8C\uC784\U0001F3AE Gogurt", "2"},
        {L"-user=\uAC8C\uC784\U0001F3AF Gogurt", "3"},
        {L"-user=\u5F20\u4E09", "4"},
        {L"-user=\uAC8C\uC784 Gogurt", ""},
        {L"-user=\u5F20", ""},
    };
    for (const auto& c : cases) {
        std::wstring userWide;
        std::wstring passThroughWide;
        SortArgument(c.argument, userWide, passThroughWide);
        const AccountSettings* own = SettingsOfName(records, base::WideToUtf8(userWide), settings);
        EXPECT_EQ(own != nullptr ? own->noteUtf8 : std::string(), c.note) << c.note;
    }
}

}  // namespace

// -state= is Sorvella's own: never handed on, the last one wins, its value read without case.
TEST(StateArgument, IsSortedOutAndNamesAState) {
    const struct {
        std::vector<const wchar_t*> args;
        bool given;
        const wchar_t* state;
        const wchar_t* user;
        const wchar_t* passThrough;
    } cases[] = {
        {{L"-user=a", L"-state=invisible"}, true, L"invisible", L"a", L""},
        {{L"-STATE=Offline", L"-x"}, true, L"Offline", L"", L" -x"},
        {{L"-state=online", L"-State=bogus"}, true, L"bogus", L"", L""},
        {{L"-state="}, true, L"", L"", L""},
        {{L"x-state=online", L"--state=online"}, false, L"", L"", L" x-state=online --state=online"},
        {{L"-state=-user=b"}, true, L"-user=b", L"", L""},
        {{L"-statex"}, false, L"", L"", L" -statex"},
    };
    for (const auto& c : cases) {
        std::wstring user, state, passThrough;
        bool given = false;
        for (const wchar_t* arg : c.args) SortArgument(arg, user, state, given, passThrough);
        EXPECT_EQ(given, c.given) << c.args[0];
        EXPECT_EQ(state, c.state) << c.args[0];
        EXPECT_EQ(user, c.user) << c.args[0];
        EXPECT_EQ(passThrough, c.passThrough) << c.args[0];
    }
}

TEST(StateArgument, OnlyTheThreeNamesWithoutCase) {
    const struct {
        const wchar_t* value;
        bool known;
        SignInState state;
    } cases[] = {
        {L"online", true, SignInState::Online},   {L"INVISIBLE", true, SignInState::Invisible},
        {L"Offline", true, SignInState::Offline}, {L"", false, SignInState::Keep},
        {L"online ", false, SignInState::Keep},   {L"invisibl", false, SignInState::Keep},
        {L"offline1", false, SignInState::Keep},  {L"\u00D6nline", false, SignInState::Keep},
    };
    for (const auto& c : cases) {
        SignInState state = SignInState::Keep;
        EXPECT_EQ(ParseSignInStateName(c.value, state), c.known) << c.value;
        EXPECT_EQ(state, c.state) << c.value;
    }
}

// -tray is the program's own only when it is the whole argument, A to Z folded.
TEST(TrayArgument, TheWholeArgumentWithoutCase) {
    const struct {
        const wchar_t* argument;
        bool tray;
    } cases[] = {
        {L"-tray", true},    {L"-TRAY", true},   {L"-Tray", true},    {L"-tray=", false},
        {L"--tray", false},  {L"-trayx", false}, {L"tray", false},    {L"", false},
        {L"-tra", false},    {L" -tray", false}, {L"-tr\u0100y", false}, {L"/tray", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsTraySwitch(c.argument), c.tray) << c.argument;
}

TEST(ListAndPlayArguments, SorvellasOwnWithoutCase) {
    struct Case {
        const wchar_t* argument;
        bool list;
        bool games;
        bool play;
    };
    const Case cases[] = {
        {L"-list", true, false, false},         {L"-LIST", true, false, false},
        {L"-list=games", true, true, false},    {L"-List=Games", true, true, false},
        {L"-list=", true, false, false},        {L"-list=gamesx", true, false, false},
        {L"-listx", false, false, false},       {L"list", false, false, false},
        {L"-play=440", false, false, true},     {L"-PLAY=", false, false, true},
        {L"-play", false, false, false},        {L"x-play=1", false, false, false},
    };
    for (const Case& c : cases) {
        bool games = false;
        EXPECT_EQ(IsListSwitch(c.argument, games), c.list) << c.argument;
        EXPECT_EQ(games, c.games) << c.argument;
        EXPECT_EQ(IsPlaySwitch(c.argument), c.play) << c.argument;
    }
}

TEST(ListAndPlayArguments, GameNumbersFromOneTo4294967295) {
    struct Case {
        const wchar_t* value;
        bool ok;
        std::uint32_t appId;
    };
    const Case cases[] = {
        {L"440", true, 440},          {L"1", true, 1},         {L"4294967295", true, 4294967295u},
        {L"0004", true, 4},           {L"0", false, 0},        {L"4294967296", false, 0},
        {L"99999999999", false, 0},   {L"", false, 0},         {L"-1", false, 0},
        {L"+5", false, 0},            {L" 5", false, 0},       {L"5x", false, 0},
        {L"\uFF15", false, 0},  // a full-width digit
    };
    for (const Case& c : cases) {
        std::uint32_t appId = 0;
        EXPECT_EQ(ParseGameNumber(c.value, appId), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(appId, c.appId) << c.value;
        }
    }
}
