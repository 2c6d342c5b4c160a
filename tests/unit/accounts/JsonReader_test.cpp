// The JSON reader: what it accepts, what it rejects, and what it answers.
#include "accounts/JsonReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(JsonReader, AcceptsJsonTexts) {
    const std::string valid[] = {
        "",
        "{}",
        "[]",
        " \t\r\n{ } \n",
        "1",
        "-0",
        "-0.5e+3",
        "12E-2",
        "\"s\"",
        "true",
        "false",
        "null",
        "{\"a\":[1,{\"b\":[]},\"x\",null],\"c\":{}}",
        "{\"e\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\uABCD\"}",
        // Code-page-936 characters whose second byte is a backslash (0x5C) or a brace.
        "{\"\x81\x5C\":\"\x95\x5C\",\"k\":\"\x8B\x7D\"}",
        // The code page's euro sign (one byte, 0x80) and a lone lead byte before the closing quote.
        "{\"k\":\"\x80\",\"l\":\"\x81\"}",
        std::string(JsonReader::kMaxDepth, '[') + std::string(JsonReader::kMaxDepth, ']'),
    };
    for (const std::string& text : valid) {
        JsonReader reader;
        EXPECT_TRUE(reader.Parse(text)) << text;
    }
}

TEST(JsonReader, RejectsWhatIsNotJson) {
    const std::string invalid[] = {
        "{",
        "}",
        "{\"a\"}",
        "{\"a\":}",
        "{\"a\" 1}",
        "{\"a\":1,}",
        "{,}",
        "{a:1}",
        "{'a':1}",
        "[1,]",
        "[1 2]",
        "[",
        "{}{}",
        "{}x",
        "01",
        "1.",
        ".5",
        "-",
        "1e",
        "+1",
        "tru",
        "nul",
        "True",
        "\"abc",
        "\"abc\\",
        "\"abc\\\"",
        "\"\\x\"",
        "\"\\u12\"",
        "\"\\u12G4\"",
        "\"a\nb\"",
        "\"a\tb\"",
        std::string("\"a\0b\"", 5),
        std::string("{}\0", 3),
        "\"\x81",
        "\"\x95\x5C",
        std::string(JsonReader::kMaxDepth + 1, '[') + std::string(JsonReader::kMaxDepth + 1, ']'),
        std::string(1000000, '['),
        std::string(1000000, '{'),
        std::string(300000, '[') + "1" + std::string(300000, ']'),
    };
    for (const std::string& text : invalid) {
        JsonReader reader;
        EXPECT_FALSE(reader.Parse(text)) << text.substr(0, 40);
        EXPECT_TRUE(reader.MemberNames().empty());
    }
}

TEST(JsonReader, MemberNamesInDocumentOrderDecoded) {
    const struct {
        std::string text;
        Names names;
    } cases[] = {
        {"", {}},
        {"{}", {}},
        {"[{\"a\":1}]", {}},
        {"\"a\"", {}},
        {"{\"b\":1,\"a\\\"q\\\\\":{\"inner\":2},\"b\":3,\"\\u0041\":4}", {"b", "a\"q\\", "b", "\\u0041"}},
        {"{\"\xD5\xC5\":{}}", {"\xD5\xC5"}},
    };
    for (const auto& c : cases) {
        JsonReader reader;
        ASSERT_TRUE(reader.Parse(c.text)) << c.text;
        EXPECT_EQ(reader.MemberNames(), c.names) << c.text;
    }
}

TEST(JsonReader, GetTextAnswersStringsOneLevelDown) {
    JsonReader reader;
    ASSERT_TRUE(reader.Parse(
        "{\"acc\":{\"s\":\"v\",\"n\":1,\"o\":{\"s\":\"deep\"},\"a\":[\"x\"],\"t\":true,\"f\":false,\"z\":"
        "null,"
        "\"e\":\"\\\"\\\\\\/"
        "\\b\\t\\n\\r\\f\",\"u\":\"\\u4e2d\\\\u0041\",\"gbk\":\"\x95\x5C\\\\\",\"\":\"empty name\","
        "\"dup\":\"first\",\"dup\":\"second\"},"
        "\"str\":\"plain\",\"x.y\":{\"k\":\"dotted\"},\"esc\\tkey\":{\"k\":\"tab\"},\"arr\":[{\"k\":\"no\"}]"
        "}"));
    const struct {
        const char* path;
        std::string text;
    } cases[] = {
        {"acc.s", "v"},
        {"acc.n", ""},
        {"acc.o", ""},
        {"acc.a", ""},
        {"acc.t", ""},
        {"acc.f", ""},
        {"acc.z", ""},
        {"acc.e", "\"\\/\b\t\n\r\f"},
        {"acc.u", "\\u4e2d\\u0041"},
        {"acc.gbk", "\x95\x5C\\"},
        {"acc.", "empty name"},
        {"acc.dup", "first"},
        {"acc.missing", ""},
        {"acc.S", ""},
        {"Acc.s", ""},
        {"missing.s", ""},
        {"str.k", ""},
        {"arr.k", ""},
        {"acc", ""},
        {"", ""},
        {"acc.o.s", ""},
        {"x.y.k", "dotted"},
        {"esc\tkey.k", "tab"},
    };
    for (const auto& c : cases) EXPECT_EQ(reader.GetText(c.path), c.text) << c.path;
}

TEST(JsonReader, ParseReplacesTheDocument) {
    JsonReader reader;
    ASSERT_TRUE(reader.Parse("{\"a\":{\"k\":\"1\"}}"));
    ASSERT_FALSE(reader.Parse("{\"b\":{\"k\":\"2\"}"));
    EXPECT_TRUE(reader.MemberNames().empty());
    EXPECT_EQ(reader.GetText("a.k"), "");
    ASSERT_TRUE(reader.Parse("{\"b\":{\"k\":\"2\"}}"));
    EXPECT_EQ(reader.MemberNames(), Names{"b"});
    EXPECT_EQ(reader.GetText("b.k"), "2");
    EXPECT_EQ(reader.GetText("a.k"), "");
}

}  // namespace
