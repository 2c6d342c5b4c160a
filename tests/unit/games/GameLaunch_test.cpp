// Starting a game as an account: the arguments the client gets, and the game shortcut's name and
// arguments.
#include "games/GameLaunch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CommandArgs.h"

namespace {

TEST(GameLaunchArguments, TheGameComesLastAndEveryOtherApplaunchGoes) {
    struct Case {
        const wchar_t* passThrough;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"", L" -applaunch 440"},
        {L" -silent", L" -silent -applaunch 440"},
        {L" -applaunch 570 -silent", L" -silent -applaunch 440"},
        {L" -silent -AppLaunch 570", L" -silent -applaunch 440"},
        {L" -applaunch 10 -applaunch 20 -x", L" -x -applaunch 440"},
        // An -applaunch at the end takes nothing with it.
        {L" -silent -applaunch", L" -silent -applaunch 440"},
        // Arguments that only look alike stay.
        {L" -applaunchx 5 +applaunch 6", L" -applaunchx 5 +applaunch 6 -applaunch 440"},
        // Quoted arguments come back exactly as they were handed on.
        {L" \"-title=Gr\u00FC\u00DFe \U0001F3AE\" \"\" \"a\\\"b\"",
         L" \"-title=Gr\u00FC\u00DFe \U0001F3AE\" \"\" \"a\\\"b\" -applaunch 440"},
        // The game's argument goes with -applaunch, whatever it holds.
        {L" -applaunch \"5 6\" -x", L" -x -applaunch 440"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameLaunchArguments(c.passThrough, 440), c.expected) << c.passThrough;
}

TEST(GameShortcut, FileNameAndArguments) {
    struct Case {
        const wchar_t* account;
        const wchar_t* game;
        const wchar_t* fileName;
    };
    const Case cases[] = {
        {L"alice", L"Team Fortress 2", L"alice - Team Fortress 2.lnk"},
        {L"alice", L"Half-Life: Alyx", L"alice - Half-Life_ Alyx.lnk"},
        {L"a/b", L"What? <Really> \"yes\" | no * \\", L"a_b - What_ _Really_ _yes_ _ no _ _.lnk"},
        {L"\u5F20\u4F1F", L"Rainbow Six\u00AE Siege\u2122 \u30A2",
         L"\u5F20\u4F1F - Rainbow Six\u00AE Siege\u2122 \u30A2.lnk"},
        {L"tab\there", L"line\nbreak", L"tab_here - line_break.lnk"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameShortcutFileName(c.account, c.game), c.fileName) << c.game;

    // Sorvella reads the account and the game back from the shortcut's arguments.
    for (const wchar_t* account : {L"alice", L"two words", L"q\"uote\\"}) {
        const std::wstring arguments = GameShortcutArguments(account, 570);
        std::vector<std::wstring> split;
        SplitCommandArgs((L"Sorvella.exe " + arguments).c_str(), split);
        ASSERT_EQ(split.size(), 3u) << arguments;
        EXPECT_EQ(split[0], L"-user=" + std::wstring(account));
        EXPECT_EQ(split[1], L"-applaunch");
        EXPECT_EQ(split[2], L"570");
    }
    EXPECT_EQ(GameShortcutArguments(L"alice", 440), L"-user=alice -applaunch 440");
}

}  // namespace
