// In-place patches of Steam's text files: only the values named change, byte for byte.
#include "accounts/VdfPatch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/VdfPatchCheck.h"

namespace {

// A record of today's layout.
std::string Record(const std::string& key, const std::string& name, const std::string& autoLogin,
                   const std::string& timestamp = "1700000000", const std::string& allowAutoLogin = "0") {
    // Builds the tab-indented, LF-ended layout. Only the key, name, AutoLogin, Timestamp and
    // AllowAutoLogin vary, so expected texts differ from inputs in just those values.
    return "\t\"" + key + "\"\n\t{\n\t\t\"AccountName\"\t\t\"" + name +
           "\"\n\t\t\"PersonaName\"\t\t\"P\"\n\t\t\"RememberPassword\"\t\t\"1\"\n\t\t\"WantsOfflineMode\"\t\t\"0\"\n"
           "\t\t\"SkipOfflineModeWarning\"\t\t\"0\"\n\t\t\"AllowAutoLogin\"\t\t\"" + allowAutoLogin +
           "\"\n\t\t\"AutoLogin\"\t\t\"" +
           autoLogin + "\"\n\t\t\"Timestamp\"\t\t\"" + timestamp + "\"\n\t}\n";
}

// The same record once it is the switch's target (at time 1800000000).
std::string Target(const std::string& key, const std::string& name) {
    // In today's layout a switch must write exactly these three values into the target's record:
    // AutoLogin "1", AllowAutoLogin "1" and Timestamp set to the request's time.
    return Record(key, name, "1", "1800000000", "1");
}

// Wraps the given records in the one top-level "users" block that the loginusers planners read.
std::string Users(const std::string& records) { return "\"users\"\n{\n" + records + "}\n"; }

// Plans, applies and then double-checks through the support checks, where an empty string means
// the check passed. The first check compares every changed byte against the values the
// LoginUsersPlan allows for this account and state. The second confirms that the marks now sit on
// the named account.
std::string Patched(const std::string& input, const LoginUsersRequest& request) {
    std::vector<VdfEdit> edits;
    EXPECT_TRUE(PlanLoginUsersEdits(input, request, edits));
    const std::string output = ApplyVdfEdits(input, edits);
    EXPECT_EQ(vdfcheck::CheckOnlyValuesChanged(input, edits, output,
                                               vdfcheck::LoginUsersPlan(std::string(request.accountNameUtf8), request.state)),
              "");
    EXPECT_EQ(vdfcheck::CheckMarksMoved(output, request.accountNameUtf8), "");
    return output;
}

// Puts a CR before every LF, so a LF text becomes CRLF. The expected texts go through the same
// conversion, which shows that line ends are carried over untouched.
std::string CrLf(std::string text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The mark may be AutoLogin, MostRecent or lowercase mostrecent, and the layouts can be mixed per
// record. The target's marks become "1" and every other record's become "0". A Timestamp is
// rewritten only where the record already has one and is never added, as the MostRecent cases
// show.
TEST(VdfPatch, LoginUsersMarksMoveToTheTargetAndNothingElseChanges) {
    const std::string today = Users(Record("76561198000000001", "alice", "1") + Record("76561198000000002", "bob", "0"));
    const std::string mostRecent =
        "\"users\"\n{\n\t\"1\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n\t\t\"MostRecent\"\t\t\"1\"\n\t}\n"
        "\t\"2\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n\t\t\"MostRecent\"\t\t\"0\"\n\t\t\"Timestamp\"\t\t\"5\"\n\t}\n}\n";
    const std::string lower =
        "\"users\"\n{\n\t\"1\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n\t\t\"mostrecent\"\t\t\"1\"\n\t}\n"
        "\t\"2\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n\t\t\"mostrecent\"\t\t\"0\"\n\t}\n}\n";
    const std::string mixed =
        "\"users\"\n{\n\t\"1\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n\t\t\"mostrecent\"\t\t\"1\"\n\t\t\"AutoLogin\"\t\t\"1\"\n"
        "\t}\n\t\"2\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n\t\t\"MostRecent\"\t\t\"0\"\n\t}\n}\n";
    // The file holds the name with an escaped quote, al\"ice, while the request names al"ice.
    // Names are therefore compared after unescaping, and the written bytes keep the escape.
    const std::string escaped = Users(Record("1", "al\\\"ice", "1") + Record("2", "bob", "0")) ;
    // Key names match regardless of case, and the file's own spelling of each key stays in the
    // output.
    const std::string otherCaseKeys =
        "\"users\"\n{\n\t\"1\"\n\t{\n\t\t\"ACCOUNTNAME\"\t\t\"bob\"\n\t\t\"autologin\"\t\t\"0\"\n\t\t\"TIMESTAMP\"\t\t\"1\"\n"
        "\t}\n\t\"2\"\n\t{\n\t\t\"accountname\"\t\t\"alice\"\n\t\t\"AUTOLOGIN\"\t\t\"1\"\n\t}\n}\n";
    // Among these cases: AutoLogin "10" becomes "1" and an empty Timestamp becomes ten digits, so
    // edits may change a value's length. Every record of a duplicated name gets the marks. A BOM
    // in front stays. Compact texts with fields before AccountName are also patched.
    const struct {
        const char* name;
        std::string input;
        std::string account;
        std::string expected;
    } cases[] = {
        {"today's layout", today, "bob",
         Users(Record("76561198000000001", "alice", "0") + Target("76561198000000002", "bob"))
             },
        {"MostRecent layout", mostRecent, "bob",
         "\"users\"\n{\n\t\"1\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n\t\t\"MostRecent\"\t\t\"0\"\n\t}\n"
         "\t\"2\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n\t\t\"MostRecent\"\t\t\"1\"\n\t\t\"Timestamp\"\t\t\"1800000000\"\n"
         "\t}\n}\n"},
        {"mostrecent layout", lower, "bob",
         "\"users\"\n{\n\t\"1\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n\t\t\"mostrecent\"\t\t\"0\"\n\t}\n"
         "\t\"2\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n\t\t\"mostrecent\"\t\t\"1\"\n\t}\n}\n"},
        {"mixed layouts", mixed, "bob",
         "\"users\"\n{\n\t\"1\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n\t\t\"mostrecent\"\t\t\"0\"\n\t\t\"AutoLogin\"\t\t\"0\"\n"
         "\t}\n\t\"2\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n\t\t\"MostRecent\"\t\t\"1\"\n\t}\n}\n"},
        {"target absent: every mark 0", today, "carol",
         Users(Record("76561198000000001", "alice", "0") + Record("76561198000000002", "bob", "0"))},
        {"target's name in other case", today, "BoB",
         Users(Record("76561198000000001", "alice", "0") + Target("76561198000000002", "bob"))},
        {"duplicate records all get the marks", Users(Record("1", "bob", "0") + Record("2", "alice", "1") + Record("3", "bob", "0")),
         "bob", Users(Target("1", "bob") + Record("2", "alice", "0") + Target("3", "bob"))},
        {"CRLF line ends", CrLf(today), "bob",
         CrLf(Users(Record("76561198000000001", "alice", "0") + Target("76561198000000002", "bob")))},
        {"escaped quote in a name", escaped, "al\"ice", Users(Target("1", "al\\\"ice") + Record("2", "bob", "0"))},
        {"keys in other case", otherCaseKeys, "bob",
         "\"users\"\n{\n\t\"1\"\n\t{\n\t\t\"ACCOUNTNAME\"\t\t\"bob\"\n\t\t\"autologin\"\t\t\"1\"\n\t\t\"TIMESTAMP\"\t\t\"1800000000\"\n"
         "\t}\n\t\"2\"\n\t{\n\t\t\"accountname\"\t\t\"alice\"\n\t\t\"AUTOLOGIN\"\t\t\"0\"\n\t}\n}\n"},
        {"values longer and shorter than before", Users(Record("1", "bob", "10", "")), "bob",
         Users(Target("1", "bob"))},
        {"byte-order mark kept", "\xEF\xBB\xBF" + today, "bob",
         "\xEF\xBB\xBF" + Users(Record("76561198000000001", "alice", "0") + Target("76561198000000002", "bob"))},
        // A streaming reader meets these before it knows whose record it reads.
        {"marks and fields before AccountName",
         "\"users\"{\"1\"{\"AutoLogin\" \"0\" \"Timestamp\" \"3\" \"AccountName\" \"bob\"}"
         "\"2\"{\"AutoLogin\" \"1\" \"Timestamp\" \"4\" \"AccountName\" \"alice\"}}", "bob",
         "\"users\"{\"1\"{\"AutoLogin\" \"1\" \"Timestamp\" \"1800000000\" \"AccountName\" \"bob\"}"
         "\"2\"{\"AutoLogin\" \"0\" \"Timestamp\" \"4\" \"AccountName\" \"alice\"}}"},
        {"a block inside a record is left alone",
         "\"users\"{\"1\"{\"AccountName\" \"bob\" \"sub\"{\"AutoLogin\" \"0\"} \"AutoLogin\" \"0\"}}", "bob",
         "\"users\"{\"1\"{\"AccountName\" \"bob\" \"sub\"{\"AutoLogin\" \"0\"} \"AutoLogin\" \"1\"}}"},
    };
    // Each request carries the switch time 1800000000 and leaves the sign-in state at its default.
    // The trace names the failing case in the test output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Patched(c.input, {c.account, 1800000000}), c.expected);
    }
}

// The planner compares each current value with the one it would write. A text already in the
// switched state therefore yields no edit at all.
TEST(VdfPatch, AFileThatIsAlreadyRightGivesNoEdits) {
    const std::string text = Users(Record("1", "alice", "0") + Target("2", "bob"));
    std::vector<VdfEdit> edits;
    ASSERT_TRUE(PlanLoginUsersEdits(text, {"bob", 1800000000}, edits));
    EXPECT_TRUE(edits.empty());
}

// Every planner must report failure and return no edits for each unreadable text. Each
// out-parameter must be reset, so a caller never acts on a half-read file.
TEST(VdfPatch, TextsThatDoNotReadGiveNoEdits) {
    // A text every planner edits (switching to bob, removing alice, the chooser and the persona
    // state), so a fault after it shows whether the edits already found are dropped.
    const std::string good = Users(Record("1", "alice", "1")) +
                             "\"c\"{\"AlwaysShowUserChooser\" \"1\" \"friends\"{\"PersonaStateDesired\" \"7\"}}\n";
    {
        // Checks up front that the good text makes all four planners produce edits. An empty
        // result in the loop then shows the edits were dropped, not that none existed.
        std::vector<VdfEdit> edits;
        ASSERT_TRUE(PlanLoginUsersEdits(good, {"bob", 1}, edits));
        EXPECT_FALSE(edits.empty());
        ASSERT_TRUE(PlanConfigEdits(good, edits));
        EXPECT_FALSE(edits.empty());
        std::size_t removed = 0;
        ASSERT_TRUE(PlanLoginUsersRemoval(good, "alice", edits, removed));
        EXPECT_FALSE(edits.empty());
        unsigned found = 0;
        // Account id 1 has no prefs key in the good text, so the edit found here is the friends
        // block's PersonaStateDesired "7".
        ASSERT_TRUE(PlanLocalConfigEdits(good, 1, kPersonaOnline, edits, found));
        EXPECT_FALSE(edits.empty());
    }
    // Texts that must be refused: unquoted tokens, comments, bytes outside quotes, a BOM that is
    // not the first bytes, brace counts off by one, a key without a value, an unterminated quote
    // or one closed only by an escape, a NUL byte, a block without a key, and a bracketed
    // condition.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"unquoted token", "\"users\"\n{\n\t\"1\"\n\t{\n\t\t\"AccountName\"\t\talice\n\t}\n}\n"},
        {"a comment", "// made by Steam\n" + good},
        {"a stray byte outside quotes", good + "\xE2\n"},
        {"a byte-order mark not at the start", "\n\xEF\xBB\xBF" + good},
        {"closing brace missing", good.substr(0, good.size() - 2)},
        {"a brace too many", good + "}\n"},
        {"key without value", "\"users\"\n{\n\t\"1\"\n}\n"},
        {"key at the end", good + "\"x\""},
        {"unterminated quote", "\"users\"\n{\n\t\"1\n"},
        {"quote escaped at the end", "\"users\" \"abc\\\""},
        {"zero byte", good.substr(0, 10) + std::string(1, '\0') + good.substr(10)},
        {"a block without key", "{\n}\n"},
        {"bracketed condition", "\"users\"{\"1\"{\"AutoLogin\" \"1\" [$WIN32]}}"},
        // Faults after everything a planner would edit: the edits already found are dropped.
        {"unquoted token after the records", good + "x\n"},
        {"block left open at the end", good + "\"more\"{\"AccountName\" \"alice\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The vector starts with a dummy edit, so the first planner must clear it on failure
        // rather than leave it alone. The later calls then begin from the empty vector it leaves.
        std::vector<VdfEdit> edits{{0, 0, "x"}};
        EXPECT_FALSE(PlanLoginUsersEdits(c.text, {"bob", 1}, edits));
        EXPECT_TRUE(edits.empty());
        EXPECT_FALSE(PlanConfigEdits(c.text, edits));
        EXPECT_TRUE(edits.empty());
        std::size_t count = 0;
        EXPECT_FALSE(CountVdfRecords(c.text, count));
        // removed starts at 7 and found at 3. The checks below can then see that a failing call
        // resets each one to 0.
        std::size_t removed = 7;
        EXPECT_FALSE(PlanLoginUsersRemoval(c.text, "alice", edits, removed));
        EXPECT_TRUE(edits.empty());
        EXPECT_EQ(removed, 0u);
        // A failed lookup must also report the account as not found, whatever the struct held
        // before.
        LoginUsersAccountInfo info;
        EXPECT_FALSE(FindLoginUsersAccount(c.text, "alice", info));
        EXPECT_FALSE(info.found);
        unsigned found = 3;
        EXPECT_FALSE(PlanLocalConfigEdits(c.text, 1, kPersonaOnline, edits, found));
        EXPECT_TRUE(edits.empty());
        EXPECT_EQ(found, 0u);
        std::vector<VdfEntry> entries;
        EXPECT_FALSE(vdfcheck::ReadEntries(c.text, entries));  // the checks' own reader agrees
    }
    std::vector<VdfEntry> entries;
    // The size bound is inclusive: kVdfPatchLimit bytes of blanks parse, and one byte more is
    // refused before any reading.
    std::string huge(kVdfPatchLimit + 1, ' ');
    EXPECT_FALSE(ParseVdf(huge, entries));
    huge.resize(kVdfPatchLimit);
    EXPECT_TRUE(ParseVdf(huge, entries));
    // An empty text reads as a file without entries, and multi-byte UTF-8 inside quotes reads as
    // ordinary value bytes.
    EXPECT_TRUE(ParseVdf("", entries));
    EXPECT_TRUE(ParseVdf("\"a\" \"\xE4\xBD\xA0\xF0\x9F\x8E\xAE\"", entries));
}

// AlwaysShowUserChooser is turned from "1" to "0" at any depth and under any key case. Here it
// appears under Software/Valve/Steam and under WebStorage/Auth, giving exactly two edits.
TEST(VdfPatch, ConfigChooserTurnsOffWhereverItStands) {
    const std::string config =
        "\"InstallConfigStore\"\r\n{\r\n\t\"Software\"\r\n\t{\r\n\t\t\"Valve\"\r\n\t\t{\r\n\t\t\t\"Steam\"\r\n\t\t\t{\r\n"
        "\t\t\t\t\"AlwaysShowUserChooser\"\t\t\"1\"\r\n\t\t\t}\r\n\t\t}\r\n\t}\r\n\t\"WebStorage\"\r\n\t{\r\n"
        "\t\t\"Auth\"\r\n\t\t{\r\n\t\t\t\"alwaysshowuserchooser\"\t\t\"1\"\r\n\t\t\t\"Other\"\t\t\"1\"\r\n\t\t}\r\n\t}\r\n}\r\n";
    std::vector<VdfEdit> edits;
    ASSERT_TRUE(PlanConfigEdits(config, edits));
    ASSERT_EQ(edits.size(), 2u);
    const std::string output = ApplyVdfEdits(config, edits);
    EXPECT_EQ(vdfcheck::CheckOnlyValuesChanged(config, edits, output, vdfcheck::ConfigPlan()), "");
    std::string expected = config;
    // The first "1" in the text is the chooser's value under Steam. The second replacement starts
    // its search at the lowercase key, so it reaches that key's value, while Other's "1" after it
    // stays.
    expected.replace(config.find("\"1\""), 3, "\"0\"");
    expected.replace(config.find("\"1\"", config.find("alwaysshowuserchooser")), 3, "\"0\"");
    EXPECT_EQ(output, expected);

    // Already off, or absent: nothing to write.
    ASSERT_TRUE(PlanConfigEdits(expected, edits));
    // The same vector is reused, so an empty result also shows that the planner replaces any
    // earlier contents.
    EXPECT_TRUE(edits.empty());
    // Here AlwaysShowUserChooser names a block, not a value, so there is nothing to turn off.
    ASSERT_TRUE(PlanConfigEdits("\"InstallConfigStore\"{\"AlwaysShowUserChooser\"{\"x\" \"1\"}}", edits));
    EXPECT_TRUE(edits.empty());
}

// CountVdfRecords counts the records under the top-level block. FindLoginUsersAccount matches
// AccountName regardless of case and reports the record's key. It also reports which offline flags
// are present and whether WantsOfflineMode is "1".
TEST(VdfPatch, RecordsCountAndTargetInfo) {
    const std::string text =
        "\"users\"{\"76561198000000001\"{\"AccountName\" \"Alice\" \"WantsOfflineMode\" \"1\"}"
        "\"2\"{\"AccountName\" \"bob\" \"SkipOfflineModeWarning\" \"0\"}}";
    std::size_t count = 0;
    ASSERT_TRUE(CountVdfRecords(text, count));
    EXPECT_EQ(count, 2u);
    LoginUsersAccountInfo info;
    ASSERT_TRUE(FindLoginUsersAccount(text, "alice", info));
    EXPECT_TRUE(info.found);
    EXPECT_EQ(info.steamIdKey, "76561198000000001");
    EXPECT_TRUE(info.hasWantsOfflineMode);
    EXPECT_TRUE(info.wantsOfflineModeIsOne);
    EXPECT_FALSE(info.hasSkipOfflineModeWarning);
    // An absent account is no read failure: the call succeeds with found false.
    ASSERT_TRUE(FindLoginUsersAccount(text, "carol", info));
    EXPECT_FALSE(info.found);

    // Fields before AccountName count; a second record of the name adds what it holds, the first
    // one's key stays.
    const std::string twice =
        "\"users\"{\"1\"{\"SkipOfflineModeWarning\" \"0\" \"AccountName\" \"bob\"}"
        "\"2\"{\"WantsOfflineMode\" \"0\" \"AccountName\" \"alice\"}"
        "\"3\"{\"WantsOfflineMode\" \"1\" \"AccountName\" \"BOB\"}}";
    ASSERT_TRUE(FindLoginUsersAccount(twice, "bob", info));
    EXPECT_TRUE(info.found);
    EXPECT_EQ(info.steamIdKey, "1");
    EXPECT_TRUE(info.hasSkipOfflineModeWarning);
    EXPECT_TRUE(info.hasWantsOfflineMode);
    // The "1" comes from the third record, BOB's, since the first record has no WantsOfflineMode.
    EXPECT_TRUE(info.wantsOfflineModeIsOne);
    // The same info struct is reused. hasSkipOfflineModeWarning false for alice shows that the
    // lookup resets it instead of keeping bob's fields.
    ASSERT_TRUE(FindLoginUsersAccount(twice, "alice", info));
    EXPECT_EQ(info.steamIdKey, "2");
    EXPECT_TRUE(info.hasWantsOfflineMode);
    EXPECT_FALSE(info.wantsOfflineModeIsOne);
    EXPECT_FALSE(info.hasSkipOfflineModeWarning);
}

// Around the optional values for account 39735049 the text holds decoys that must stay. They are a
// PersonaStateDesired under Software, prefs of account 39735050, and an Other value whose JSON
// also holds ePersonaState. An empty desired or json argument leaves that entry out.
std::string LocalConfig(const std::string& desired, const std::string& json, const std::string& eol = "\n") {
    std::string text = "\"UserLocalConfigStore\"\n{\n\t\"Software\"\n\t{\n\t\t\"PersonaStateDesired\"\t\t\"3\"\n\t}\n"
                       "\t\"friends\"\n\t{\n\t\t\"SignIntoFriends\"\t\t\"1\"\n" +
                       (desired.empty() ? std::string() : "\t\t\"PersonaStateDesired\"\t\t\"" + desired + "\"\n") +
                       "\t}\n\t\"WebStorage\"\n\t{\n\t\t\"FriendStoreLocalPrefs_39735050\"\t\t\"{\\\"ePersonaState\\\":1}\"\n" +
                       (json.empty() ? std::string() : "\t\t\"FriendStoreLocalPrefs_39735049\"\t\t\"" + json + "\"\n") +
                       "\t\t\"Other\"\t\t\"{\\\"ePersonaState\\\":1,\\\"x\\\":\\\"\\\\\\\"\\\"}\"\n\t}\n}\n";
    // Swaps each LF for the given line end, so the CRLF cases get the whole text converted.
    if (eol != "\n") {
        std::string out;
        for (const char c : text) out += c == '\n' ? eol : std::string(1, c);
        return out;
    }
    return text;
}

// found is a bit set. Bit 1 means PersonaStateDesired inside friends was found, and bit 2 means
// ePersonaState inside this account's FriendStoreLocalPrefs JSON was found. Prefs without the
// state therefore give only 1. Only the digits change, and lengths may differ, as when 10 or 123
// become 7.
TEST(VdfPatch, LocalConfigPersonaStateChangesOnlyItsDigits) {
    const std::string prefs1 = "{\\\"ePersonaState\\\":1,\\\"strNonFriendsAllowedToMsg\\\":\\\"\\\"}";
    const std::string prefs7 = "{\\\"ePersonaState\\\":7,\\\"strNonFriendsAllowedToMsg\\\":\\\"\\\"}";
    const struct {
        const char* name;
        std::string input;
        int persona;
        unsigned found;
        std::string expected;
    } cases[] = {
        {"both places", LocalConfig("1", prefs1), 7, 3, LocalConfig("7", prefs7)},
        {"back online", LocalConfig("7", prefs7), 1, 3, LocalConfig("1", prefs1)},
        {"numbers of other lengths", LocalConfig("10", "{\\\"ePersonaState\\\":123}"), 7, 3,
         LocalConfig("7", "{\\\"ePersonaState\\\":7}")},
        {"no PersonaStateDesired", LocalConfig("", prefs1), 7, 2, LocalConfig("", prefs7)},
        {"no prefs of this account", LocalConfig("1", ""), 7, 1, LocalConfig("7", "")},
        {"prefs without the state", LocalConfig("1", "{\\\"x\\\":1}"), 7, 1, LocalConfig("7", "{\\\"x\\\":1}")},
        {"CRLF", LocalConfig("1", prefs1, "\r\n"), 7, 3, LocalConfig("7", prefs7, "\r\n")},
        {"already set", LocalConfig("7", prefs7), 7, 3, LocalConfig("7", prefs7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<VdfEdit> edits;
        unsigned found = 0;
        // The account id selects the prefs key by suffix: 39735049 reads
        // FriendStoreLocalPrefs_39735049 and leaves the _39735050 entry alone.
        ASSERT_TRUE(PlanLocalConfigEdits(c.input, 39735049, c.persona, edits, found));
        EXPECT_EQ(found, c.found);
        const std::string output = ApplyVdfEdits(c.input, edits);
        EXPECT_EQ(vdfcheck::CheckOnlyValuesChanged(c.input, edits, output, vdfcheck::LocalConfigPlan(39735049)), "");
        EXPECT_EQ(output, c.expected);
    }
}

// Steam's writer cuts names at a byte count, inside a character, and writes bytes of other code
// pages as they came: every such byte between quotes reads, every planner works on the text,
// and each byte outside the values set stays.
TEST(VdfPatch, BytesThatAreNotUtf8BetweenQuotesAreTheFilesOwn) {
    // A friend group's name cut inside "™" (E2 84 A2), as a public localconfig.vdf shows it, and
    // a long Chinese name cut inside its last character.
    const std::string cutName = "STAR WARS\xE2\x84\xA2 Knights of the Old Republic\xE2\x84\xA2 II: The Sith Lords\xE2";
    const std::string cutChinese = "\xE6\x98\x9F\xE7\x90\x83\xE5\xA4\xA7\xE6\x88\x98\xE4\xB9";
    // The cut names stand in a groups block inside friends, beside PersonaStateDesired. The
    // planner must therefore read across them to reach both values it edits.
    const auto localConfig = [&](const char* desired, const char* prefs) {
        return "\"UserLocalConfigStore\"\n{\n\t\"friends\"\n\t{\n\t\t\"SignIntoFriends\"\t\t\"1\"\n"
               "\t\t\"PersonaStateDesired\"\t\t\"" + std::string(desired) + "\"\n"
               "\t\t\"groups\"\n\t\t{\n\t\t\t\"1\"\n\t\t\t{\n\t\t\t\t\"name\"\t\t\"" + cutName + "\"\n\t\t\t}\n"
               "\t\t\t\"2\"\n\t\t\t{\n\t\t\t\t\"name\"\t\t\"" + cutChinese + "\"\n\t\t\t}\n\t\t}\n\t}\n"
               "\t\"WebStorage\"\n\t{\n\t\t\"FriendStoreLocalPrefs_39735049\"\t\t\"{\\\"ePersonaState\\\":" +
               prefs + ",\\\"strNonFriendsAllowedToMsg\\\":\\\"\\\"}\"\n\t}\n}\n";
    };
    {
        SCOPED_TRACE("localconfig.vdf with cut names: invisible set, the cut bytes kept");
        const std::string input = localConfig("1", "1");
        std::vector<VdfEdit> edits;
        unsigned found = 0;
        ASSERT_TRUE(PlanLocalConfigEdits(input, 39735049, kPersonaInvisible, edits, found));
        // kPersonaInvisible writes 7 into both places, so both found bits are set.
        EXPECT_EQ(found, kPersonaStateDesiredFound | kFriendStorePrefsFound);
        const std::string output = ApplyVdfEdits(input, edits);
        EXPECT_EQ(vdfcheck::CheckOnlyValuesChanged(input, edits, output, vdfcheck::LocalConfigPlan(39735049)), "");
        EXPECT_EQ(output, localConfig("7", "7"));
        // Each cut name is still followed by its closing quote, so its last lone byte was neither
        // dropped nor joined to the quote.
        EXPECT_NE(output.find(cutName + "\""), std::string::npos);
        EXPECT_NE(output.find(cutChinese + "\""), std::string::npos);
    }
    // A persona name in Latin-1 (what an old client or a tool left), and GBK bytes.
    const std::string users =
        "\"users\"\n{\n\t\"76561198000000001\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n\t\t\"PersonaName\"\t\t\"Jos\xE9\"\n"
        "\t\t\"RememberPassword\"\t\t\"1\"\n\t\t\"WantsOfflineMode\"\t\t\"0\"\n\t\t\"SkipOfflineModeWarning\"\t\t\"0\"\n"
        "\t\t\"AutoLogin\"\t\t\"0\"\n\t\t\"Timestamp\"\t\t\"1700000000\"\n\t}\n"
        "\t\"76561198000000002\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n\t\t\"PersonaName\"\t\t\"\xC1\xD6 \xC0\xAF\xED\xA0\x80\xFF\"\n"
        "\t\t\"AutoLogin\"\t\t\"1\"\n\t}\n}\n";
    {
        SCOPED_TRACE("loginusers.vdf with a Latin-1 name: offline set, marks moved");
        // Offline sets WantsOfflineMode and SkipOfflineModeWarning to "1" for alice, beside the
        // mark moves that Patched checks.
        const std::string output = Patched(users, {"alice", 1800000000, SignInState::Offline});
        EXPECT_NE(output.find("\"WantsOfflineMode\"\t\t\"1\""), std::string::npos);
        EXPECT_NE(output.find("\"SkipOfflineModeWarning\"\t\t\"1\""), std::string::npos);
        EXPECT_NE(output.find("\"Jos\xE9\""), std::string::npos);
        EXPECT_NE(output.find("\"\xC1\xD6 \xC0\xAF\xED\xA0\x80\xFF\""), std::string::npos);
        std::size_t count = 0;
        ASSERT_TRUE(CountVdfRecords(users, count));
        EXPECT_EQ(count, 2u);
        LoginUsersAccountInfo info;
        ASSERT_TRUE(FindLoginUsersAccount(users, "alice", info));
        EXPECT_TRUE(info.found && info.hasWantsOfflineMode && info.hasSkipOfflineModeWarning);
        // The id is the SteamID64 minus the base: 76561198000000001 − 76561197960265728 =
        // 39734273. Alice's record has RememberPassword "1", so it counts as listed.
        EXPECT_TRUE(IsListedRecordWithId(users, "alice", 76561198000000001ull - 76561197960265728ull));
    }
    {
        SCOPED_TRACE("removal beside a name that is not UTF-8");
        std::vector<VdfEdit> edits;
        std::size_t removed = 0;
        // Bob's record holds the non-UTF-8 persona name and is the one taken out, while alice's
        // Latin-1 name stays byte for byte.
        ASSERT_TRUE(PlanLoginUsersRemoval(users, "bob", edits, removed));
        EXPECT_EQ(removed, 1u);
        const std::string output = ApplyVdfEdits(users, edits);
        EXPECT_EQ(vdfcheck::CheckRecordsRemoved(users, "bob", edits, removed, output), "");
        EXPECT_NE(output.find("\"Jos\xE9\""), std::string::npos);
    }
    {
        SCOPED_TRACE("config.vdf with such bytes in keys and values");
        // A key and a value made of bytes that are not UTF-8 must read. Only the chooser's "1"
        // becomes "0".
        const std::string config = "\"InstallConfigStore\"\n{\n\t\"x\xE9\"\t\t\"\xFF\xFE\"\n"
                                   "\t\"AlwaysShowUserChooser\"\t\t\"1\"\n}\n";
        std::vector<VdfEdit> edits;
        ASSERT_TRUE(PlanConfigEdits(config, edits));
        const std::string output = ApplyVdfEdits(config, edits);
        EXPECT_EQ(vdfcheck::CheckOnlyValuesChanged(config, edits, output, vdfcheck::ConfigPlan()), "");
        std::string expected = config;
        expected.replace(expected.find("\"1\""), 3, "\"0\"");
        EXPECT_EQ(output, expected);
    }
    // An escape still counts before such a byte: \" inside the cut name does not end it.
    std::vector<VdfEntry> entries;
    ASSERT_TRUE(ParseVdf("\"k\" \"a\\\"\xE2\" \"n\" \"\xE2\\\\\"", entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].valueLength, 4u);
    EXPECT_EQ(entries[1].valueLength, 3u);
}

// Offline sets both flags on the target only. Going back Online sets WantsOfflineMode to "0" and
// leaves SkipOfflineModeWarning at "1".
TEST(VdfPatch, LoginUsersStateFlags) {
    const std::string users = Users(Record("1", "bob", "1") + Record("2", "alice", "0"));
    const std::string offline = Patched(users, {"bob", 1800000000, SignInState::Offline});
    // Bob's record comes first, so cutting at alice's key "2" splits the output into the two
    // records.
    const std::string bob = offline.substr(0, offline.find("\"2\""));
    const std::string alice = offline.substr(offline.find("\"2\""));
    EXPECT_NE(bob.find("\"WantsOfflineMode\"\t\t\"1\""), std::string::npos);
    EXPECT_NE(bob.find("\"SkipOfflineModeWarning\"\t\t\"1\""), std::string::npos);
    // The other account keeps its flags.
    EXPECT_EQ(alice, users.substr(users.find("\"2\"")));
    // The second round patches the offline output, so it starts from the flags the first round
    // set.
    const std::string online = Patched(offline, {"bob", 1800000000, SignInState::Online});
    EXPECT_NE(online.find("\"WantsOfflineMode\"\t\t\"0\""), std::string::npos);
    EXPECT_EQ(online.find("\"WantsOfflineMode\"\t\t\"1\""), std::string::npos);
    // The warning stays skipped: only offline sets it.
    EXPECT_NE(online.find("\"SkipOfflineModeWarning\"\t\t\"1\""), std::string::npos);
}

// Removing an account's records: exactly those records, with their lines when they stand alone
// on them, and not another byte.
TEST(VdfPatch, RemovalTakesTheAccountsRecordsAndNothingElse) {
    const std::string alice = Record("76561198000000001", "alice", "0");
    const std::string bob = Record("76561198000000002", "bob", "1");
    const std::string carol = Record("76561198000000003", "carol", "0");
    // The record's own AccountName is bob. The x inside its sub-block does not rename it, and the
    // whole record goes with the sub-block in it.
    const std::string nested =
        "\t\"4\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n\t\t\"sub\"\n\t\t{\n\t\t\t\"AccountName\"\t\t\"x\"\n\t\t}\n\t}\n";
    const std::string deepName =  // a name inside a nested block is not the record's
        "\t\"5\"\n\t{\n\t\t\"sub\"\n\t\t{\n\t\t\t\"AccountName\"\t\t\"bob\"\n\t\t}\n\t}\n";
    // A record that fills its own lines goes with those lines, including any trailing blanks and
    // the LF or CRLF. One that shares a line loses only the span from its key to its closing
    // brace, so the neighbours' blanks stay. A lone CR ends no line.
    const struct {
        const char* name;
        std::string input;
        std::string account;
        std::size_t removed;
        std::string expected;
    } cases[] = {
        {"first record", Users(bob + alice + carol), "bob", 1, Users(alice + carol)},
        {"middle record", Users(alice + bob + carol), "bob", 1, Users(alice + carol)},
        {"last record", Users(alice + carol + bob), "bob", 1, Users(alice + carol)},
        {"the only record", Users(bob), "bob", 1, Users("")},
        {"two records of one name under different keys", Users(Record("1", "bob", "0") + alice + Record("2", "BOB", "1")),
         "bob", 2, Users(alice)},
        {"CRLF line ends", CrLf(Users(alice + bob + carol)), "bob", 1, CrLf(Users(alice + carol))},
        {"byte-order mark", "\xEF\xBB\xBF" + Users(bob + alice), "bob", 1, "\xEF\xBB\xBF" + Users(alice)},
        {"a record holding a nested block", Users(alice + nested + carol), "bob", 1, Users(alice + carol)},
        {"a name only in a nested block", Users(alice + deepName), "bob", 0, Users(alice + deepName)},
        {"the name in another case", Users(alice + bob), "BoB", 1, Users(alice)},
        {"a name not present", Users(alice + bob + carol), "dave", 0, Users(alice + bob + carol)},
        {"blanks after the brace go with its line", Users(alice + "\t\"2\"\n\t{\n\t\t\"AccountName\" \"bob\"\n\t} \t\r\n"),
         "bob", 1, Users(alice)},
        {"compact file", "\"users\"{\"1\"{\"AccountName\" \"bob\"}\"2\"{\"AccountName\" \"alice\"}}", "bob", 1,
         "\"users\"{\"2\"{\"AccountName\" \"alice\"}}"},
        {"several records on a line: the first",
         "\"users\"\n{\n\t\"1\" { \"AccountName\" \"bob\" } \"2\" { \"AccountName\" \"alice\" }\n}\n", "bob", 1,
         "\"users\"\n{\n\t \"2\" { \"AccountName\" \"alice\" }\n}\n"},
        {"several records on a line: the last",
         "\"users\"\n{\n\t\"1\" { \"AccountName\" \"alice\" } \"2\" { \"AccountName\" \"bob\" }\n}\n", "bob", 1,
         "\"users\"\n{\n\t\"1\" { \"AccountName\" \"alice\" } \n}\n"},
        {"the top-level brace on the record's last line", "\"users\"\n{\n\t\"2\"\n\t{\n\t\t\"AccountName\" \"bob\"\n\t}}\n",
         "bob", 1, "\"users\"\n{\n\t}\n"},
        {"a lone CR is no line end", "\"users\"\n{\n\t\"2\"\n\t{\n\t\t\"AccountName\" \"bob\"\n\t}\r}\n", "bob", 1,
         "\"users\"\n{\n\t\r}\n"},
        {"records under two top-level blocks", "\"a\"{\"1\"{\"AccountName\" \"bob\"}}\n\"b\"{\"2\"{\"AccountName\" \"bob\"}}\n",
         "bob", 2, "\"a\"{}\n\"b\"{}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<VdfEdit> edits;
        // removed starts at 99 so the check below shows it is set even when nothing matches.
        std::size_t removed = 99;
        ASSERT_TRUE(PlanLoginUsersRemoval(c.input, c.account, edits, removed));
        EXPECT_EQ(removed, c.removed);
        // Each removed record is one edit, so the edit count equals the records taken.
        EXPECT_EQ(edits.size(), c.removed);
        const std::string output = ApplyVdfEdits(c.input, edits);
        EXPECT_EQ(output, c.expected);
        EXPECT_EQ(vdfcheck::CheckRecordsRemoved(c.input, c.account, edits, removed, output), "");
        // Counting before and after confirms that exactly the planned number of records is gone
        // and no other record was harmed.
        std::size_t before = 0, after = 0;
        ASSERT_TRUE(CountVdfRecords(c.input, before));
        ASSERT_TRUE(CountVdfRecords(output, after));
        EXPECT_EQ(after + c.removed, before);
    }
}

// The checks themselves catch the faults they are there for: an edit of a value the plan does
// not name, a mark's neighbour changed in another record, a removal that takes a byte too many.
TEST(VdfPatch, ChecksCatchEditsOutsideThePlan) {
    const std::string users = Users(Record("1", "alice", "1") + Record("2", "bob", "0"));
    // Finds the key at or after from. It then skips past the key's closing quote to the value's
    // opening quote and returns the value's start and length without quotes.
    const auto valueAt = [&](const std::string& key, std::size_t from) {
        const std::size_t quote = users.find("\"", users.find("\"" + key + "\"", from) + key.size() + 2);
        return std::make_pair(quote + 1, users.find('"', quote + 1) - quote - 1);
    };
    const std::size_t bobAt = users.find("\"2\"");
    // Replaces the span with "9" and checks it against the plan for bob under Keep. An empty
    // result means the check accepted the edit.
    const auto edited = [&](std::pair<std::size_t, std::size_t> span) {
        std::vector<VdfEdit> edits{{span.first, span.second, "9"}};
        return vdfcheck::CheckOnlyValuesChanged(users, edits, ApplyVdfEdits(users, edits),
                                                vdfcheck::LoginUsersPlan("bob", SignInState::Keep));
    };
    EXPECT_EQ(edited(valueAt("Timestamp", bobAt)), "");                      // the target's
    EXPECT_NE(edited(valueAt("Timestamp", 0)), "");                          // another record's
    EXPECT_NE(edited(valueAt("RememberPassword", bobAt)), "");               // not in the plan
    EXPECT_NE(edited(valueAt("WantsOfflineMode", bobAt)), "");               // not for Keep
    // Leaving the value's last byte in place makes this an edit of part of a value, which the
    // check must reject.
    auto part = valueAt("Timestamp", bobAt);
    part.second -= 1;
    EXPECT_NE(edited(part), "");  // a part of a value

    // Bob's record is last, and its edit covers its lines up to the LF before the top-level brace.
    // One byte more or fewer must fail the check.
    std::vector<VdfEdit> edits;
    std::size_t removed = 0;
    ASSERT_TRUE(PlanLoginUsersRemoval(users, "bob", edits, removed));
    ASSERT_EQ(edits.size(), 1u);
    edits[0].length += 1;  // the top-level block's brace too
    EXPECT_NE(vdfcheck::CheckRecordsRemoved(users, "bob", edits, removed, ApplyVdfEdits(users, edits)), "");
    edits[0].length -= 2;  // the line end left
    EXPECT_NE(vdfcheck::CheckRecordsRemoved(users, "bob", edits, removed, ApplyVdfEdits(users, edits)), "");
}

}  // namespace

// The record a launch on the account signed in now must find: named so (A to Z folded), listed
// (its first RememberPassword "1", the picker's rule) and keyed by the SteamID64 of the id.
TEST(VdfPatch, ListedRecordWithIdIsTheSignedInAccountsOwn) {
    // 76561197960265729 is the base plus 1, so it gives id 1, and the escaped key reads as
    // 76561197960265733, id 5. 1234 is no SteamID64. For dave only his first RememberPassword,
    // "0", decides.
    const std::string text =
        "\"users\"{\"76561197960265729\"{\"AccountName\" \"alice\" \"RememberPassword\" \"1\"}"
        "\"76561197960265730\"{\"RememberPassword\" \"0\" \"AccountName\" \"bob\"}"
        "\"76561197960265731\"{\"AccountName\" \"Bob\" \"RememberPassword\" \"1\"}"
        "\"76561197960265732\"{\"AccountName\" \"dave\" \"RememberPassword\" \"0\" \"RememberPassword\" \"1\"}"
        "\"1234\"{\"AccountName\" \"odd\" \"RememberPassword\" \"1\"}"
        "\"7656119796026573\\3\"{\"AccountName\" \"esc\" \"RememberPassword\" \"1\"}}";
    const struct {
        const char* name;
        const char* account;
        std::uint64_t id;
        bool found;
    } cases[] = {
        {"listed, its id", "alice", 1, true},
        {"another case of the name", "ALICE", 1, true},
        {"another record's id", "alice", 2, false},
        {"a second record of the name is listed with the id", "bob", 3, true},
        {"the record of the name with the id is not listed", "bob", 2, false},
        {"the first RememberPassword counts", "dave", 4, false},
        {"a key that is no SteamID64", "odd", 1234, false},
        {"an escaped key is read unescaped", "esc", 5, true},
        {"no record of the name", "carol", 1, false},
    };
    // Each case names an account and an id. True means a record with that name, listed and keyed
    // by that id, exists.
    for (const auto& c : cases) EXPECT_EQ(IsListedRecordWithId(text, c.account, c.id), c.found) << c.name;
    // The top-level block is never closed, so the text does not read and the answer is false even
    // though the record would match.
    EXPECT_FALSE(IsListedRecordWithId("\"users\"{\"76561197960265729\"{\"AccountName\" \"alice\" \"RememberPassword\" \"1\"}",
                                      "alice", 1));  // does not read
}
