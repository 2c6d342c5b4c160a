// The rewrite of loginusers.vdf into JSON text, and the clean-up of the converted text.
#include "accounts/VdfRewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The rewrite as the six replacements read, one after another over the whole text: what the
// one-pass rewrite must give, piece by piece or whole.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
    // Reference replace-all: it copies the text between matches and resumes the search just past
    // each match, so matches never overlap. For example, "\"\t\t\"\t\t\"" matches at 0 and again
    // at 3, giving two colons.
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
        result.append(text, from, at - from);
        result.append(replacement);
        from = at + find.size();
    }
    // The tail after the last match, or the whole text when nothing matched.
    result.append(text, from, std::string_view::npos);
    return result;
}

std::string RewriteStepByStep(std::string_view vdf) {
    // The patterns want a bare \n right after the quote, so in a CRLF file these two steps and the
    // comma step between blocks find nothing, and only the tab-separated colons are added (see the
    // CRLF case).
    std::string text = ReplaceAll(vdf, "\"\n\t{", "\":\n\t{");
    text = ReplaceAll(text, "\"\n\t\t", "\",\n\t\t");
    text = ReplaceAll(text, "\"\t\t", "\":\t\t");
    // Only the root key: the first quoted word, after a byte-order mark and white space.
    std::size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (pos < text.size() && std::string_view(" \t\n\r").find(text[pos]) != std::string_view::npos) ++pos;
    // The root key is removed only when it comes first, so a value or account key that is also the
    // word users stays. Bytes after a half-written key stay as they are.
    if (text.compare(pos, 7, "\"users\"") == 0) text.erase(pos, 7);
    // This runs after the root key is removed, and it needs a quote right after the tab. Because
    // of that, the closing "}\n}" of the last block gets no comma.
    text = ReplaceAll(text, "}\n\t\"", "},\n\t\"");
    return text;
}

// The text handed to the one-pass rewrite in pieces of the given sizes (the last one repeated),
// each piece after what the one before left untaken.
std::string RewriteInPieces(std::string_view vdf, const std::vector<std::size_t>& sizes) {
    // pending holds the bytes the stream has not yet taken. Each call appends the next piece and
    // offers everything still waiting.
    VdfJsonStream stream;
    std::string out;
    std::string pending;
    std::size_t at = 0;
    for (std::size_t i = 0;; ++i) {
        // Past the end of sizes, the last size repeats. With {cut, vdf.size() + 1}, the first
        // piece has cut bytes and the rest comes in one piece. With {1}, every byte is its own
        // piece.
        const std::size_t size = sizes[std::min(i, sizes.size() - 1)];
        pending.append(vdf.substr(at, size));
        at = std::min(vdf.size(), at + size);
        // For an empty text, the first call is already the last one, made with nothing pending.
        const bool last = at == vdf.size();
        const std::size_t taken = stream.Rewrite(pending, last, out);
        // An early call may hold back at most kHoldBack bytes, enough for a match that may
        // continue in the next piece. The last call must take all of it.
        EXPECT_TRUE(last ? taken == pending.size() : pending.size() - taken <= VdfJsonStream::kHoldBack);
        pending.erase(0, taken);
        if (last) return out;
    }
}

// name becomes the test's name, vdf is the input, and json is the exact expected output.
struct RewriteCase {
    const char* name;
    std::string vdf;
    std::string json;
};

// Only a field followed by another field gets a comma. The last field of each block is followed by
// "\n\t}", so it gets none.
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
    {"question marks kept anywhere", "\"Who?\"\t\t\"?a?b??\"", "\"Who?\":\t\t\"?a?b??\""},
    {"persona with a question mark and an emoji", u8"\t\t\"PersonaName\"\t\t\"Hi?😀 there\"\n",
     u8"\t\t\"PersonaName\":\t\t\"Hi?😀 there\"\n"},
    {"a question mark between a quote and its tabs blocks the colon", "\"a\"?\t\t\"b\"", "\"a\"?\t\t\"b\""},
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

// The whole text is given in a single call.
TEST_P(RewriteTest, GivesTheExpectedBytes) { EXPECT_EQ(RewriteVdfAsJson(GetParam().vdf), GetParam().json); }

TEST_P(RewriteTest, GivesTheSameBytesStepByStep) {
    // This case holds the reference to the same table, so that the random test below can rely on
    // it.
    EXPECT_EQ(RewriteStepByStep(GetParam().vdf), GetParam().json);
}

// Cut anywhere, once, or into single bytes: the pieces give the whole text's bytes.
TEST_P(RewriteTest, GivesTheSameBytesInPieces) {
    // cut runs from 0 to the full size, so the cases include an empty first piece and the whole
    // text at once.
    const std::string& vdf = GetParam().vdf;
    for (std::size_t cut = 0; cut <= vdf.size(); ++cut)
        EXPECT_EQ(RewriteInPieces(vdf, {cut, vdf.size() + 1}), GetParam().json) << "cut at " << cut;
    EXPECT_EQ(RewriteInPieces(vdf, {1}), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(Table, RewriteTest, testing::ValuesIn(kRewriteCases),
                         [](const testing::TestParamInfo<RewriteCase>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so every
                             // other byte becomes '_'. For example, "comma between blocks" becomes
                             // comma_between_blocks. The cast keeps bytes above 127 valid for
                             // isalnum.
                             for (const char c : std::string(info.param.name))
                                 name += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                             return name;
                         });

// Texts made of the bytes the replacements look at, in every order: the one-pass rewrite, whole
// and in pieces of several sizes, gives what the replacements one after another give.
TEST(VdfJsonStream, AgreesWithTheStepByStepRewriteOnMixedTexts) {
    // These are the pieces of every pattern, the whole root key, a byte-order mark, white space,
    // and a three-byte non-ASCII sequence. Mixing them at random builds near-matches and matches
    // that split across pieces.
    const std::string_view tokens[] = {"\"",           "\n",           "\t",   "{",     "}", "?",
                                       "\"users\"",    "\xEF\xBB\xBF", " ",    "\r",    "a", "users",
                                       "\xE7\x8E\xA9", "\t\t",         "\n\t", "\n\t\t"};
    // The fixed seed draws the same 2000 texts on every run, so a failure repeats.
    std::mt19937 random(13);
    for (int round = 0; round < 2000; ++round) {
        std::string vdf;
        // Each text has 0 to 39 tokens.
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) vdf += tokens[random() % std::size(tokens)];
        const std::string expected = RewriteStepByStep(vdf);
        // The run stops at the first mismatch and prints the text escaped.
        ASSERT_EQ(RewriteVdfAsJson(vdf), expected) << testing::PrintToString(vdf);
        for (const std::size_t size : {1, 2, 3, 5, 11})
            ASSERT_EQ(RewriteInPieces(vdf, {size}), expected) << size << " " << testing::PrintToString(vdf);
    }
}

// The text is cut just after its last '}', but at most 100 bytes are removed. For example, "{}"
// followed by 150 newlines keeps 50 of them, and 101 'x' with no brace keeps one 'x'. Text with no
// brace and at most 100 bytes, like "abc", becomes empty.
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
        // The text is trimmed in place.
        TrimTail(text);
        EXPECT_EQ(text, c.trimmed) << "input of " << c.text.size() << " bytes";
    }
}

}  // namespace
