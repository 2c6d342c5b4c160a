// Whether a published pid names a Steam client of this session: the rule as a table.
#include "switching/SignedInClient.h"

#include <gtest/gtest.h>

namespace {

TEST(IsClientOfSession, ARunningSteamExeOfThisSession) {
    // Each row pairs the facts about one published pid with whether it must count as a client;
    // only the rows with a live process, an image named steam.exe in any case, a readable session
    // and session 1 do.
    const struct {
        const char* name;
        ClientProcessFacts facts;
        bool client;
    } cases[] = {
        {"live steam.exe here", {true, L"C:\\Program Files (x86)\\Steam\\steam.exe", true, 1}, true},
        {"any case of the name", {true, L"D:\\Games\\Steam\\STEAM.EXE", true, 1}, true},
        {"a dead pid", {false, L"C:\\Steam\\steam.exe", true, 1}, false},
        {"another session's", {true, L"C:\\Steam\\steam.exe", true, 2}, false},
        {"a session that cannot be read", {true, L"C:\\Steam\\steam.exe", false, 0}, false},
        {"another program with the pid", {true, L"C:\\Windows\\notepad.exe", true, 1}, false},
        {"a name that only ends like it", {true, L"C:\\Steam\\notsteam.exe", true, 1}, false},
        {"no path known", {true, L"", true, 1}, false},
    };
    // Session 1 is passed as this session, so the row with session 2 fails; the row's name is
    // printed so a failure names its case.
    for (const auto& c : cases) EXPECT_EQ(IsClientOfSession(c.facts, 1), c.client) << c.name;
}

}  // namespace
