// -list's document: its strings, its times and the whole text for a small list, as a script
// reads them.
#include "app/ListCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(ListCommand, StringsAreRawUtf8WithTheJsonEscapes) {
    struct Case {
        std::string utf8;
        std::string json;
    };
    const Case cases[] = {
        {"alice", "\"alice\""},
        {"Alice \"A\" \\ 爱丽丝", "\"Alice \\\"A\\\" \\\\ 爱丽丝\""},
        {"민지 🎮", "\"민지 🎮\""},
        {std::string("a\0b\x1f\n\t\x7f", 7), "\"a\\u0000b\\u001f\\u000a\\u0009\x7f\""},
        {"cut \xE4\xBD here", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD here\""},  // a character cut short: each byte
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},        // an overlong form
        {"", "\"\""},
    };
    // Streaming the input after the check makes a failure name the case that broke.
    for (const Case& c : cases) EXPECT_EQ(JsonText(c.utf8), c.json) << c.utf8;
}

// Seconds since 1970 rendered as UTC text. The cases cover the epoch, the leap days of 2000 and
// 2024, the last second of 2099 and the last second of year 9999.
TEST(ListCommand, TimesInUtc) {
    struct Case {
        std::uint64_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},          {1783503483, "2026-07-08T09:38:03Z"},
        {951782400, "2000-02-29T00:00:00Z"},  {4102444799, "2099-12-31T23:59:59Z"},
        {1709251199, "2024-02-29T23:59:59Z"}, {253402300799, "9999-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) EXPECT_EQ(UtcTimeText(c.seconds), c.text) << c.seconds;
    // SignInSeconds reads decimal text. A value such as 1783503483123 is taken as milliseconds and
    // cut to 1783503483, while empty text, a non-digit and a value past the uint64_t range each
    // give 0.
    EXPECT_EQ(SignInSeconds("1783503483"), 1783503483u);
    EXPECT_EQ(SignInSeconds("1783503483123"), 1783503483u);  // milliseconds
    EXPECT_EQ(SignInSeconds(""), 0u);
    EXPECT_EQ(SignInSeconds("17835x"), 0u);
    EXPECT_EQ(SignInSeconds("99999999999999999999"), 0u);
}

TEST(ListCommand, TheWholeDocument) {
    AccountRecords accounts;
    // Records are numbered from 1 in append order, so alice is 1 and bob 2. Bob's empty sign-in
    // time comes out as null in the document.
    accounts.Append({"alice", "Alice", "1", "1", "1783503483", "76561198000000777"});
    accounts.Append({"bob", "鲍勃", "1", "0", "", "76561198000000888"});
    Settings settings;
    // The immediately run lambda keeps ParseSettings' line counter out of the test's scope, and
    // only the returned problem is asserted. The section is keyed by bob's SteamID64, so its note,
    // hidden, state, args and pin appear on his entry; pin=2 shows as pinned true.
    ASSERT_EQ(SettingsProblem::None, [&] {
        std::size_t line = 0;
        return ParseSettings("[76561198000000888]\nnote=主号\nhidden=1\nstate=offline\nargs=-silent\npin=2\n",
                             settings, line);
    }());
    const std::vector<InstalledGame> games = {{440, "Team Fortress 2", L"C:\\Steam"},
                                              {570, "Dota 2", L"D:\\Lib"}};
    // Each entry pairs a record position with app id and time pairs: bob (2) played 570 at
    // 1700000000, which prints as 2023-11-14T22:13:20Z, and alice (1) at 1600000000.
    const std::vector<AccountPlayTimes> played = {{2, {{570, 1700000000}}}, {1, {{570, 1600000000}}}};
    ListInput input;
    input.steamPathUtf8 = "C:\\Steam";
    input.accounts = &accounts;
    // positions orders the entries, bob's record 2 first, then alice's 1. signedIn and preselected
    // name record 1, so only alice has them true.
    input.positions = {2, 1};
    input.signedIn = 1;
    input.preselected = 1;
    input.settings = &settings;
    EXPECT_EQ(ListJson(input),
              "{\"version\": 1, \"steamPath\": \"C:\\\\Steam\",\n \"accounts\": [\n"
              "  {\"steamId\": \"76561198000000888\", \"accountName\": \"bob\", \"personaName\": \"鲍勃\", "
              "\"note\": \"主号\", \"signedIn\": false, \"preselected\": false, \"lastSignIn\": null, "
              "\"pinned\": true, \"hidden\": true, \"state\": \"offline\", \"launchArgs\": \"-silent\"},\n"
              "  {\"steamId\": \"76561198000000777\", \"accountName\": \"alice\", \"personaName\": \"Alice\", "
              "\"note\": \"\", \"signedIn\": true, \"preselected\": true, \"lastSignIn\": \"2026-07-08T09:38:03Z\", "
              "\"pinned\": false, \"hidden\": false, \"state\": \"\", \"launchArgs\": \"\"}\n ]}\n");
    // With games requested, the games array follows the accounts and the settings error goes right
    // after steamPath. Dota 2 comes first although given second, and Team Fortress 2, which no
    // account here played, gets an empty lastPlayed.
    input.withGames = true;
    input.games = &games;
    input.played = &played;
    input.settingsErrorUtf8 = "C:\\x\\Sorvella.ini: 大于 1 MB";
    const std::string document = ListJson(input);
    EXPECT_NE(document.find("\"steamPath\": \"C:\\\\Steam\", \"settingsError\": \"C:\\\\x\\\\Sorvella.ini: 大于 1 MB\","),
              std::string::npos);
    EXPECT_NE(document.find(
                  ",\n \"games\": [\n"
                  "  {\"appId\": 570, \"name\": \"Dota 2\", \"library\": \"D:\\\\Lib\", \"lastPlayed\": ["
                  "{\"steamId\": \"76561198000000888\", \"at\": \"2023-11-14T22:13:20Z\"}, "
                  "{\"steamId\": \"76561198000000777\", \"at\": \"2020-09-13T12:26:40Z\"}]},\n"
                  "  {\"appId\": 440, \"name\": \"Team Fortress 2\", \"library\": \"C:\\\\Steam\", \"lastPlayed\": []}\n"
                  " ]}\n"),
              std::string::npos)
        << document;
    // No accounts at all.
    ListInput none;
    // No records and every other field left at its default: steamPath is empty, accounts is an
    // empty array and no games key is written.
    AccountRecords empty;
    none.accounts = &empty;
    EXPECT_EQ(ListJson(none), "{\"version\": 1, \"steamPath\": \"\",\n \"accounts\": []}\n");
}

}  // namespace
