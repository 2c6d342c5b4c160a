// The JSON reader: what it accepts, what it rejects, and what it answers.
#include "accounts/JsonReader.h"

#include "accounts/JsonStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The literal's bytes, zero bytes inside it included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N counts the closing zero, so N - 1 keeps every byte before it, inner zeros too:
    // Bytes("[1\0]") is 4 bytes, where a const char* would stop after 2.
    return std::string(literal, N - 1);
}

TEST(JsonReader, AcceptsJsonTexts) {
    // The empty text and bare scalars count as whole documents, and the last text nests exactly
    // kMaxDepth arrays, the deepest accepted.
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
        // UTF-8 characters, and one cut short before a brace: no byte of a longer character is a
        // quote, a backslash or a brace.
        "{\"\xE4\xB8\xAD\":\"\xF0\x9F\x8E\xAE\",\"k\":\"\xE4\xB8}\"}",
        // Bytes that are no UTF-8 (a lone continuation byte, a lone lead byte) before the closing
        // quote: kept as they are, they end nothing.
        "{\"k\":\"\x80\",\"l\":\"\x81\"}",
        std::string(JsonReader::kMaxDepth, '[') + std::string(JsonReader::kMaxDepth, ']'),
    };
    for (const std::string& text : valid) {
        JsonReader reader;
        EXPECT_TRUE(reader.Parse(text)) << text;
    }
}

TEST(JsonReader, RejectsWhatIsNotJson) {
    // Beyond grammar slips this rejects number forms JSON forbids (a leading zero, a bare dot, a
    // plus sign, an empty exponent), raw control and zero bytes inside strings or between tokens,
    // one level past kMaxDepth, and very deep unclosed or huge nested texts.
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
        // A zero byte where a token or a blank belongs.
        Bytes("[1\0]"),
        Bytes("{\"a\":\0}"),
        Bytes(" \0"),
        Bytes("{\"a\":{\"b\":\"c\"}\0}"),
        Bytes("\0"),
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
        // A rejected text leaves no member names behind, so nothing of a half-read document is
        // seen.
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
        "\\b\\t\\n\\r\\f\",\"u\":\"\\u4e2d\\\\u0041\",\"utf8\":\"\xE4\xB8\xAD\\\\\",\"\":\"empty name\","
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
        {"acc.utf8", "\xE4\xB8\xAD\\"},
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

TEST(JsonReader, FieldNamesMatchWholeAndDecoded) {
    JsonReader reader;
    ASSERT_TRUE(
        reader.Parse("{\"k\":{\"deep\":{\"Name\":\"no\"},\"Name\":\"1\",\"NameX\":\"2\",\"N\\u0041\":\"3\","
                     "\"N\\\"q\":\"4\",\"\xE4\xB8\xAD\":\"5\",\"a\\\\b\":\"6\",\"\\/\":\"7\"}}"));
    const struct {
        const char* path;
        std::string text;
    } cases[] = {
        {"k.Name", "1"},     {"k.NameX", "2"}, {"k.Nam", ""},   {"k.NameXY", ""},
        {"k.N\\u0041", "3"}, {"k.NA", ""},     {"k.N\"q", "4"}, {"k.\xE4\xB8\xAD", "5"},
        {"k.a\\b", "6"},     {"k.a\\\\b", ""}, {"k./", "7"},    {"k.\\/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(reader.GetText(c.path), c.text) << c.path;
}

TEST(JsonReader, RootMembersFoundAmongMany) {
    // Enough members for long runs of neighbouring slots in the index, with every tenth name
    // given twice: the first of two equal names answers.
    std::string text = "{";
    for (int i = 0; i < 5000; ++i) {
        text += "\"" + std::to_string(i) + "\":{\"v\":\"" + std::to_string(i) + "\"},";
        if (i % 10 == 0) text += "\"" + std::to_string(i) + "\":{\"v\":\"again\"},";
    }
    text += "\"last\":{}}";
    JsonReader reader;
    ASSERT_TRUE(reader.Parse(text));
    // 5000 names, a repeat for each multiple of 10 below 5000 (0, 10, …, 4990: 500 of them) and
    // last make 5501.
    EXPECT_EQ(reader.MemberNames().size(), 5000u + 500u + 1u);
    // The two-argument GetText takes member and field apart; each i must answer its own value, not
    // the "again" of its repeat.
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(reader.GetText(std::to_string(i), "v"), std::to_string(i)) << i;
    EXPECT_EQ(reader.GetText("last", "v"), "");
    // i stops at 4999, so 5000 names no member.
    EXPECT_EQ(reader.GetText("5000", "v"), "");
}

// Each text is parsed once from a string_view and once from a temporary std::string; verdict,
// names and every k and e field must agree, failing texts and a trailing zero byte included.
TEST(JsonReader, AHandedOverTextReadsAsACopiedOne) {
    const std::string texts[] = {
        "",
        "{\"a\":{\"k\":\"1\",\"e\":\"\\t\\u0041\"},\"b\\n\":{\"k\":\"\xE4\xB8\xAD\"}}",
        "[{\"a\":{\"k\":\"1\"}}]",
        "{\"a\":{\"k\":\"1\"}",
        Bytes("{\"a\":{\"k\":\"1\"}}\0"),
    };
    for (const std::string& text : texts) {
        JsonReader copied;
        JsonReader handedOver;
        const bool parsed = copied.Parse(std::string_view(text));
        EXPECT_EQ(handedOver.Parse(std::string(text)), parsed) << text;
        EXPECT_EQ(handedOver.MemberNames(), copied.MemberNames()) << text;
        for (const std::string& name : copied.MemberNames()) {
            for (const char* field : {"k", "e"})
                EXPECT_EQ(handedOver.GetText(name, field), copied.GetText(name, field)) << text;
        }
    }
}

// Records what the stream hands its handler: each string's role and decoded text.
class Recorder final : public JsonStream::Handler {
public:
    // Every string is given the same 8-byte buffer, so a string has only 8 bytes of room, which
    // the long value in the stream test runs past.
    void BeginString(JsonStream::Role, JsonStream::Room& room) override {
        room.at = buffer_;
        room.end = buffer_ + sizeof buffer_;
    }
    void EndString(JsonStream::Role role, const JsonStream::Room& room) override {
        // Each entry reads role:lost:text, the text being buffer_ up to where the stream left
        // room.at.
        strings.push_back(std::to_string(static_cast<int>(role)) + ":" + std::to_string(room.lost) + ":" +
                          std::string(buffer_, room.at));
    }
    std::vector<std::string> strings;

private:
    char buffer_[8];
};

struct Streamed {
    bool accepted;
    std::vector<std::string> strings;
};

// Feeds the first cut bytes as one piece, then the rest in pieces of pieceSize, then an empty
// piece, and takes the verdict from Finish alone; cut 0 with a piece longer than the text feeds it
// whole.
Streamed Stream(const std::string& text, std::size_t cut, std::size_t pieceSize) {
    Recorder recorder;
    JsonStream stream(recorder);
    std::size_t at = 0;
    if (cut != 0) {
        (void)stream.Feed(std::string_view(text).substr(0, cut));
        at = cut;
    }
    for (; at < text.size(); at += pieceSize) (void)stream.Feed(std::string_view(text).substr(at, pieceSize));
    (void)stream.Feed("");
    return {stream.Finish(), recorder.strings};
}

// The text cut anywhere, or fed a byte at a time: the same verdict and the same strings, decoded
// as far as their room goes, as the whole. The texts put every kind of token, escape and
// two-byte character across a cut.
TEST(JsonStream, PiecesGiveWhatTheWholeGives) {
    const std::string texts[] = {
        "",
        "{}",
        " [ ] ",
        "-12.5e+3",
        "0",
        "01",
        "1.",
        "-",
        "true",
        "tru",
        "nulls",
        "\"a\\\"b\"",
        "{\"k\":{\"a\":\"x\\u00e9\\n\\\"y\",\"b\":[1,{\"c\":\"deep\"}],\"\x95\\\\\":\"\x81\\\\\"},"
        "\"l\":\"\x81\",\"m\":{\"n\":\"a very long value beyond the room\",\"o\":-0.5E-2}}",
        "{\"k\":{\"a\":\"\\u12G4\"}}",
        "{\"k\":{\"a\":\"\\x\"}}",
        "{\"k\":{\"a\":\"\x95\"}}",
        "{\"k\" : { \"a\" : 1 } , \"k\":2}  \n",
        "{\"k\":1}x",
        "{\"k\":1,}",
        std::string(JsonStream::kMaxDepth, '[') + std::string(JsonStream::kMaxDepth, ']'),
        std::string(JsonStream::kMaxDepth + 1, '[') + std::string(JsonStream::kMaxDepth + 1, ']'),
        Bytes("{\"k\":{\"a\":\"\0\"}}"),
    };
    for (const std::string& text : texts) {
        const Streamed whole = Stream(text, 0, text.size() + 1);
        JsonReader reader;
        // The stream must also agree with JsonReader on every text.
        EXPECT_EQ(whole.accepted, reader.Parse(text)) << text.substr(0, 40);
        for (std::size_t cut = 1; cut < text.size(); ++cut) {
            // A piece size of text.size() sends the rest in one go, so the text is split exactly
            // once, at cut.
            const Streamed pieces = Stream(text, cut, text.size());
            ASSERT_EQ(pieces.accepted, whole.accepted) << text.substr(0, 40) << " cut at " << cut;
            // Strings are compared only for accepted texts; for rejected ones the verdict alone
            // must match.
            if (whole.accepted) {
                ASSERT_EQ(pieces.strings, whole.strings) << text << " cut at " << cut;
            }
        }
        // Then one byte per Feed call.
        const Streamed bytes = Stream(text, 0, 1);
        ASSERT_EQ(bytes.accepted, whole.accepted) << text.substr(0, 40);
        if (whole.accepted) {
            ASSERT_EQ(bytes.strings, whole.strings) << text;
        }
    }
}

// A failed Parse clears the earlier document too, so a.k answers nothing after it, and the next
// good parse holds only its own members.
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
