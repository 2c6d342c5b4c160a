// The rewrite of loginusers.vdf into JSON text, and the clean-up of the converted text.
#include "accounts/VdfRewrite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RewriteCase {
    const char* name;
    std::string vdf;
    std::string json;
};

const std::string kThreeAccounts =
    "\"users\"\n{\n"
    "\t\"76561198000000001\"\n\t{\n"
    "\t\t\"AccountName\"\t\t\"alpha\"\n\t\t\"PersonaName\"\t\t\"Alpha\"\n"
    "\t\t\"RememberPassword\"\t\t\"1\"\n\t\t\"mostrecent\"\t\t\"0\"\n\t\t\"Timestamp\"\t\t\"1700000000\"\n"
    "\t}\n"
    "\t\"76561198000000002\"\n\t{\n"
    "\t\t\"AccountName\"\t\t\"beta\"\n\t\t\"MostRecent\"\t\t\"1\"\n"
    "\t}\n"
    "\t\"76561198000000003\"\n\t{\n"
    "\t\t\"AccountName\"\t\t\"gamma\"\n"
    "\t}\n"
    "}\n";
const std::string kThreeAccountsJson =
    "\n{\n"
    "\t\"76561198000000001\":\n\t{\n"
    "\t\t\"AccountName\":\t\t\"alpha\",\n\t\t\"PersonaName\":\t\t\"Alpha\",\n"
    "\t\t\"RememberPassword\":\t\t\"1\",\n\t\t\"mostrecent\":\t\t\"0\",\n\t\t\"Timestamp\":"
    "\t\t\"1700000000\"\n"
    "\t},\n"
    "\t\"76561198000000002\":\n\t{\n"
    "\t\t\"AccountName\":\t\t\"beta\",\n\t\t\"MostRecent\":\t\t\"1\"\n"
    "\t},\n"
    "\t\"76561198000000003\":\n\t{\n"
    "\t\t\"AccountName\":\t\t\"gamma\"\n"
    "\t}\n"
    "}\n";

const RewriteCase kRewriteCases[] = {
    {"three accounts", kThreeAccounts, kThreeAccountsJson},
    {"empty", "", ""},
    {"colon after an account key", "\"k\"\n\t{", "\"k\":\n\t{"},
    {"comma before the next field", "\"a\"\n\t\t\"b\"", "\"a\",\n\t\t\"b\""},
    {"colon between name and value", "\"a\"\t\t\"b\"", "\"a\":\t\t\"b\""},
    {"comma between blocks", "}\n\t\"k\"", "},\n\t\"k\""},
    {"comma step before colon step", "\"x\"\n\t\t\"y\"\t\t\"z\"", "\"x\",\n\t\t\"y\":\t\t\"z\""},
    {"matches do not overlap", "\"\t\t\"\t\t\"", "\":\t\t\":\t\t\""},
    {"question marks anywhere", "\"Who?\"\t\t\"?a?b??\"", "\"Who\":\t\t\"ab\""},
    {"persona with a question mark and an emoji", u8"\t\t\"PersonaName\"\t\t\"Hi?😀 there\"\n",
     u8"\t\t\"PersonaName\":\t\t\"Hi😀 there\"\n"},
    {"CRLF file: only the field colons",
     "\"users\"\r\n{\r\n\t\"k\"\r\n\t{\r\n\t\t\"a\"\t\t\"b\"\r\n\t}\r\n}\r\n",
     "\r\n{\r\n\t\"k\"\r\n\t{\r\n\t\t\"a\":\t\t\"b\"\r\n\t}\r\n}\r\n"},
    // The root key goes, and only the root key: a value that is the word users stays.
    {"persona named users", "\"users\"\n{\n\t\"k\"\n\t{\n\t\t\"PersonaName\"\t\t\"users\"\n\t}\n}\n",
     "\n{\n\t\"k\":\n\t{\n\t\t\"PersonaName\":\t\t\"users\"\n\t}\n}\n"},
    {"account named users",
     "\"users\"\n{\n\t\"k\"\n\t{\n\t\t\"AccountName\"\t\t\"users\"\n\t\t\"PersonaName\"\t\t\"U\"\n\t}\n}\n",
     "\n{\n\t\"k\":\n\t{\n\t\t\"AccountName\":\t\t\"users\",\n\t\t\"PersonaName\":\t\t\"U\"\n\t}\n}\n"},
    {"account key users", "\"users\"\n{\n\t\"users\"\n\t{\n\t}\n}", "\n{\n\t\"users\":\n\t{\n\t}\n}"},
    {"root key after a byte-order mark", "\xEF\xBB\xBF\"users\"\n{\n}\n", "\xEF\xBB\xBF\n{\n}\n"},
    {"root key after white space", " \r\n\t\"users\"\n{\n}", " \r\n\t\n{\n}"},
    {"another root key stays", "\"Users\"\n{\n}", "\"Users\"\n{\n}"},
    {"users not first stays", "{\"users\"}", "{\"users\"}"},
    {"half a root key stays", "\"users", "\"users"},
};

class RewriteTest : public testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteTest, GivesTheExpectedBytes) { EXPECT_EQ(RewriteVdfAsJson(GetParam().vdf), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(Table, RewriteTest, testing::ValuesIn(kRewriteCases),
                         [](const testing::TestParamInfo<RewriteCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                             return name;
                         });

TEST(TrimTail, StopsAtTheLastBraceOrAfterAHundredBytes) {
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"{}\n\n", "{}"},
        {"{}" + std::string(150, '\n'), "{}" + std::string(50, '\n')},
        {"{}" + std::string(100, ' '), "{}"},
        {"{}" + std::string(101, ' '), "{} "},
        {"}x}yz", "}x}"},
        {"", ""},
        {"abc", ""},
        {std::string(101, 'x'), "x"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        TrimTail(text);
        EXPECT_EQ(text, c.trimmed) << "input of " << c.text.size() << " bytes";
    }
}

TEST(RemoveQuestionMarks, RemovesEveryOneAndNothingElse) {
    std::string text = "?\xD5\xC5?\xCE\xB0??x?";
    RemoveQuestionMarks(text);
    EXPECT_EQ(text, "\xD5\xC5\xCE\xB0x");
}

}  // namespace
