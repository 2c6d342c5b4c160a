// The shortcut's file name and arguments for an account.
#include "app/ShortcutName.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "base/Text.h"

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
        const char* account;
        const char* arguments;
    };
    const Case cases[] = {
        {"alice", "-user=alice"},
        {"张三", "-user=张三"},
        {"a b", "\"-user=a b\""},
        {"tab\there", "\"-user=tab\there\""},
        {"say \"hi\"", "\"-user=say \\\"hi\\\"\""},
        {"ends \\", "\"-user=ends \\\\\""},
        // The second byte of this two-byte character is 0x5C: it is no backslash to double.
        {"a \x95\x5C", "\"-user=a \x95\x5C\""},
        {"a/b:c", "-user=a/b:c"},
    };
    for (const Case& c : cases) {
        const std::string arguments = ShortcutArguments(c.account);
        EXPECT_EQ(arguments, c.arguments) << c.account;

        const std::wstring commandLine = L"\"C:\\Sorvella\\Sorvella.exe\" " + base::Cp936ToWide(arguments);
        std::vector<std::string> list;
        ASSERT_EQ(SplitCommandArgs(commandLine.c_str(), list), 1) << c.account;
        std::string requestedUser;
        std::string passThrough;
        SortArgument(list[0], requestedUser, passThrough);
        EXPECT_EQ(requestedUser, c.account);
        EXPECT_EQ(passThrough, "");
    }
}

}  // namespace
