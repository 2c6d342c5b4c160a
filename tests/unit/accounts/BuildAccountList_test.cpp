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
        {"quotes removed, escaped ones too",
         "{\"1\":{\"AccountName\":\"a\\\"b\",\"PersonaName\":\"\\\"Pa\\\"rt\\\"\"}}",
         {{"ab", "Part", "", "", ""}}},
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

TEST(ParseAccountText, CleansTheTextBeforeParsing) {
    AccountRecords list;
    // A "?" left by the conversion, and a tail behind the last brace.
    EXPECT_TRUE(ParseAccountText("\n{\"1\":{\"PersonaName\":\"a?b\"}}\n\n\x1A", list));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.At(1).PersonaName, "ab");

    EXPECT_TRUE(ParseAccountText("", list));
    EXPECT_EQ(list.Count(), 1u);
}

TEST(ParseAccountText, LeavesTheListAloneWhenTheTextDoesNotParse) {
    AccountRecords list;
    EXPECT_FALSE(ParseAccountText("\n{\"1\":{\"AccountName\":\"a\"}\n\t\"2\":{}}", list));
    EXPECT_EQ(list.Count(), 0u);
    // More than a hundred bytes behind the last brace stay, and spoil the text.
    EXPECT_FALSE(ParseAccountText("{}" + std::string(101, 'x'), list));
    EXPECT_TRUE(ParseAccountText("{}" + std::string(100, 'x'), list));
}

}  // namespace
