// The shortcut's file name and arguments for an account, and that the program's own command line
// gives the account back from them.
#include "games/ShortcutName.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "base/Utf8.h"

namespace {

TEST(ShortcutFileName, CharactersNoFileNameCanHoldBecomeUnderscores) {
    struct Case {
        const wchar_t* account;
        const wchar_t* fileName;
    };
    const Case cases[] = {
        {L"alice", L"Steam - alice.lnk"},
        {L"zhang_wei_88", L"Steam - zhang_wei_88.lnk"},
        {L"张伟 two", L"Steam - 张伟 two.lnk"},  // blanks and CJK stay
        {L"a<b>c", L"Steam - a_b_c.lnk"},
        {L"a:b\"c", L"Steam - a_b_c.lnk"},
        {L"a/b\\c", L"Steam - a_b_c.lnk"},
        {L"a|b?c*", L"Steam - a_b_c_.lnk"},
        {L"tab\there", L"Steam - tab_here.lnk"},
        {L"\x01line\r\n\x1F", L"Steam - _line___.lnk"},
        {L"dots...", L"Steam - dots....lnk"},  // never at the end of the name: ".lnk" follows
        {L"", L"Steam - .lnk"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortcutFileName(c.account), c.fileName) << c.account;
}

// The arguments give the account back exactly when Sorvella reads its own command line.
TEST(ShortcutArguments, SorvellaReadsTheAccountBack) {
    struct Case {
        const wchar_t* account;
        const wchar_t* arguments;
    };
    const Case cases[] = {
        {L"alice", L"-user=alice"},
        {L"张三", L"-user=张三"},
        {L"a b", L"\"-user=a b\""},
        {L"tab\there", L"\"-user=tab\there\""},
        {L"say \"hi\"", L"\"-user=say \\\"hi\\\"\""},
        {L"ends \\", L"\"-user=ends \\\\\""},
        {L"a/b:c", L"-user=a/b:c"},
        {L"게임 🎮", L"\"-user=게임 🎮\""},
    };
    for (const Case& c : cases) {
        const std::wstring arguments = ShortcutArguments(c.account);
        EXPECT_EQ(arguments, c.arguments);

        const std::wstring commandLine = L"\"C:\\Sorvella\\Sorvella.exe\" " + arguments;
        std::vector<std::wstring> list;
        ASSERT_EQ(SplitCommandArgs(commandLine.c_str(), list), 1);
        std::wstring requestedUser;
        std::wstring passThrough;
        SortArgument(list[0], requestedUser, passThrough);
        EXPECT_EQ(requestedUser, c.account);
        EXPECT_EQ(passThrough, L"");
    }
}

// The invisible sign-in's shortcut hands Sorvella the account and the state, nothing to the client.
TEST(ShortcutArguments, InvisibleShortcutGivesTheStateBack) {
    for (const wchar_t* account : {L"alice", L"a b", L"say \"hi\""}) {
        // The word in the name is the program's own in each language.
        EXPECT_EQ(ShortcutFileName(account, L"隐身").substr(ShortcutFileName(account).size() - 4),
                  L" (隐身).lnk");
        EXPECT_EQ(ShortcutFileName(account, L"invisible").substr(ShortcutFileName(account).size() - 4),
                  L" (invisible).lnk");
        const std::wstring commandLine =
            L"\"C:\\Sorvella\\Sorvella.exe\" " + ShortcutArguments(account, true);
        std::vector<std::wstring> list;
        ASSERT_EQ(SplitCommandArgs(commandLine.c_str(), list), 2);
        std::wstring user, state, passThrough;
        bool stateGiven = false;
        for (const std::wstring& argument : list)
            SortArgument(argument, user, state, stateGiven, passThrough);
        EXPECT_EQ(user, account);
        EXPECT_TRUE(stateGiven);
        EXPECT_EQ(state, L"invisible");
        EXPECT_EQ(passThrough, L"");
    }
}

}  // namespace
