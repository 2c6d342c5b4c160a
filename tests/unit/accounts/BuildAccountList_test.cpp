// From the converted text to the account records.
#include "accounts/BuildAccountList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Shown when a comparison fails.
static void PrintTo(const SteamAccount& a, std::ostream* out) {
    *out << "{" << a.AccountName << "|" << a.PersonaName << "|" << a.RememberPassword << "|" << a.MostRecent
         << "|" << a.Timestamp << "}";
}

namespace {

// The records of a text, with the list their texts live in.
struct Built {
    AccountRecords list;
    std::vector<SteamAccount> records;
};

// Positions run from 1 through Count(), so At is one-based; the parse is expected, not asserted,
// so a failure still returns whatever records the list holds for the comparison.
Built Build(const std::string& json) {
    Built built;
    EXPECT_TRUE(ParseAccountText(json, built.list)) << json;
    for (std::size_t position = 1; position <= built.list.Count(); ++position)
        built.records.push_back(built.list.At(position));
    return built;
}

TEST(ParseAccountText, OneRecordPerRootMemberInFileOrder) {
    const struct {
        const char* name;
        std::string json;
        std::vector<SteamAccount> records;
    } cases[] = {
        {"no members", "{}", {}},
        {"empty document", "", {}},
        // TrimTail would take the closing bracket: the hundred blanks behind it go instead.
        {"root is an array", "[{\"AccountName\":\"a\"}]" + std::string(100, ' '), {}},
        {"all five fields",
         "{\"1\":{\"AccountName\":\"a\",\"PersonaName\":\"P\",\"RememberPassword\":\"1\",\"mostrecent\":"
         "\"1\","
         "\"Timestamp\":\"1700000000\",\"Other\":\"x\"}}",
         {{"a", "P", "1", "1", "1700000000"}}},
        {"missing AccountName", "{\"1\":{\"PersonaName\":\"P\"}}", {{"", "P", "", "", ""}}},
        {"member that is a string",
         "{\"1\":\"AccountName\",\"2\":{\"AccountName\":\"b\"}}",
         {{"", "", "", "", ""}, {"b", "", "", "", ""}}},
        {"values that are not strings",
         "{\"1\":{\"AccountName\":1,\"RememberPassword\":true,\"Timestamp\":null}}",
         {{"", "", "", "", ""}}},
        {"lower-case mostrecent wins",
         "{\"1\":{\"mostrecent\":\"1\",\"MostRecent\":\"0\"}}",
         {{"", "", "", "1", ""}}},
        {"lower-case mostrecent wins also with 0",
         "{\"1\":{\"mostrecent\":\"0\",\"MostRecent\":\"1\"}}",
         {{"", "", "", "0", ""}}},
        {"MostRecent alone", "{\"1\":{\"MostRecent\":\"1\"}}", {{"", "", "", "1", ""}}},
        {"empty mostrecent falls back",
         "{\"1\":{\"mostrecent\":\"\",\"MostRecent\":\"1\"}}",
         {{"", "", "", "1", ""}}},
        {"other spellings are not read",
         "{\"1\":{\"accountname\":\"a\",\"MOSTRECENT\":\"1\",\"Mostrecent\":\"1\",\"timestamp\":\"5\"}}",
         {{"", "", "", "", ""}}},
        {"escaped quotes kept",
         "{\"1\":{\"AccountName\":\"a\\\"b\",\"PersonaName\":\"\\\"Pa\\\"rt\\\"\"}}",
         {{"a\"b", "\"Pa\"rt\"", "", "", ""}}},
        {"other escapes decoded",
         "{\"1\":{\"PersonaName\":\"a\\\\b\\/c\\u0041\"}}",
         {{"", "a\\b/c\\u0041", "", "", ""}}},
        {"duplicate account names kept in order",
         "{\"1\":{\"AccountName\":\"same\",\"PersonaName\":\"first\"},"
         "\"2\":{\"AccountName\":\"other\"},\"3\":{\"AccountName\":\"same\",\"PersonaName\":\"second\"}}",
         {{"same", "first", "", "", ""}, {"other", "", "", "", ""}, {"same", "second", "", "", ""}}},
        {"names that differ in case",
         "{\"1\":{\"AccountName\":\"Bob\"},\"2\":{\"AccountName\":\"bob\"}}",
         {{"Bob", "", "", "", ""}, {"bob", "", "", "", ""}}},
        {"nothing carries over",
         "{\"1\":{\"AccountName\":\"a\",\"mostrecent\":\"1\"},\"2\":{\"PersonaName\":\"Q\"}}",
         {{"a", "", "", "1", ""}, {"", "Q", "", "", ""}}},
        {"account key with a full stop",
         "{\"a.b\":{\"AccountName\":\"dotted\"}}",
         {{"dotted", "", "", "", ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Build(c.json).records, c.records) << c.name;
}

// The newline before the object and the bytes after its last brace lie outside the text; the ?,
// both escaped quotes and the emoji stay in the persona.
TEST(ParseAccountText, TrimsTheTailAndKeepsEveryCharacter) {
    AccountRecords list;
    // A "?", an escaped quote and an emoji are the persona's own; the tail behind the last brace goes.
    EXPECT_TRUE(ParseAccountText(u8"\n{\"1\":{\"PersonaName\":\"a?\\\"b\\\"🎮\"}}\n\n\x1A", list));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.At(1).PersonaName, u8"a?\"b\"🎮");

    // An empty text parses yet, as the count shows, leaves the record already in the list in
    // place.
    EXPECT_TRUE(ParseAccountText("", list));
    EXPECT_EQ(list.Count(), 1u);
}

// The file's bytes are kept as they are, its byte-order mark too: the parser drops it, however
// the text is cut, and only at the start. Bytes that merely begin like one are text.
TEST(AccountTextParser, DropsAByteOrderMarkAtTheStartOnly) {
    // A mark with nothing behind it leaves an empty text, which parses like the empty document in
    // the first test.
    const std::string record = "{\"1\":{\"AccountName\":\"a\"}}";
    const struct {
        const char* name;
        std::string text;
        bool parses;
    } cases[] = {
        {"a mark", "\xEF\xBB\xBF" + record, true},
        {"a mark only", "\xEF\xBB\xBF", true},
        {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + record, false},
        {"half a mark", "\xEF\xBB" + record, false},
        {"a mark behind a blank", " \xEF\xBB\xBF" + record, false},
    };
    for (const auto& c : cases) {
        // Each text is fed whole and in pieces of one and two bytes, so a mark split across Feed
        // calls is still dropped; only one mark at position 0 goes, and a second, partial or later
        // mark is text the parse rejects.
        for (std::size_t pieceSize : {std::size_t{1}, std::size_t{2}, c.text.size() + 1}) {
            // A fresh parser for each way of cutting, given one byte more than the text's size and
            // the fixed key {1, 2}.
            AccountTextParser parser(c.text.size() + 1, HashKey{1, 2});
            for (std::size_t at = 0; at < c.text.size(); at += pieceSize)
                parser.Feed(std::string_view(c.text).substr(at, pieceSize));
            AccountRecords list;
            EXPECT_EQ(parser.Finish(list), c.parses) << c.name << " in pieces of " << pieceSize;
        }
    }
}

TEST(ParseAccountText, LeavesTheListAloneWhenTheTextDoesNotParse) {
    AccountRecords list;
    // The comma between the two members is missing, so the parse fails and the list keeps its
    // count of 0.
    EXPECT_FALSE(ParseAccountText("\n{\"1\":{\"AccountName\":\"a\"}\n\t\"2\":{}}", list));
    EXPECT_EQ(list.Count(), 0u);
    // More than a hundred bytes behind the last brace stay, and spoil the text.
    EXPECT_FALSE(ParseAccountText("{}" + std::string(101, 'x'), list));
    // With exactly 100 bytes behind the brace the tail is dropped and the text parses; 101 is one
    // too many.
    EXPECT_TRUE(ParseAccountText("{}" + std::string(100, 'x'), list));
}

}  // namespace
