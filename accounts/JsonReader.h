#pragma once
// A small JSON reader for the rewritten account file: RFC 8259 syntax, texts in UTF-8.
// It answers only what the account list needs: the root object's member names and the string
// values one level below them. Plain C++: no Windows calls.
//
// What it accepts is what JsonStream accepts: exactly RFC 8259 JSON, read byte by byte as
// UTF-8 text, with no more than kMaxDepth arrays and objects open at once. The program
// reads its account file through AccountTextParser, on the same JsonStream; this whole-document
// form answers any field, for the tests and the differential fuzzer.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/JsonStream.h"
#include "accounts/KeyIndex.h"

class JsonReader {
public:
    static constexpr std::size_t kMaxDepth = JsonStream::kMaxDepth;

    // key: the hash key of the index of root member names (a fixed one by default).
    explicit JsonReader(HashKey key = HashKey{0x4a736f6e52656164ULL, 0x6572496e64657821ULL}) noexcept
        : key_(key) {}
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    // Replaces the document with text. True when text is JSON or empty (a document without
    // members); false, with an empty document, when it is rejected.
    [[nodiscard]] bool Parse(std::string_view text);
    [[nodiscard]] bool Parse(const std::string& text) { return Parse(std::string_view(text)); }
    [[nodiscard]] bool Parse(const char* text) { return Parse(std::string_view(text)); }

    // Names of the root object's members in document order, escapes decoded. Empty when the
    // root is not an object.
    [[nodiscard]] const std::vector<std::string>& MemberNames() const noexcept { return rootNames_; }

    // path is a root member's name, ".", and a member name inside that member's object. The
    // string value with its escapes decoded (\u sequences stay as written); empty when a member
    // is missing, the outer value is not an object or the inner one not a string. The first of
    // equal names counts, at either level. The last "." splits the path, so an account key may
    // itself hold full stops.
    [[nodiscard]] std::string GetText(std::string_view path) const;
    // The same with the two names apart.
    [[nodiscard]] std::string GetText(std::string_view rootMember, std::string_view member) const;

private:
    class Collector;
    struct Field {
        std::string_view name;
        std::string_view value;
        bool isString = false;
    };

    void Clear() noexcept;

    HashKey key_;
    std::unique_ptr<char[]> text_;  // the decoded names and values
    std::vector<std::string_view> rootNameViews_;
    std::vector<std::size_t> firstField_;  // per root member, its first field in fields_
    std::vector<Field> fields_;
    std::vector<std::string> rootNames_;
    KeyIndex index_;
};
