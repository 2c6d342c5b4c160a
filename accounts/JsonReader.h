#pragma once
// A small JSON reader for the rewritten account file: RFC 8259 syntax, texts in code page 936.
// It answers only what the account list needs: the root object's member names and the string
// values one level below them. Plain C++: no Windows calls.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class JsonReader {
public:
    // Deeper nesting is rejected: the parser keeps its own stack, and this bounds it.
    static constexpr std::size_t kMaxDepth = 256;

    JsonReader() = default;
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    // Replaces the document with text. True when text is JSON or empty (a document without
    // members); false, with an empty document, when it is rejected.
    [[nodiscard]] bool Parse(std::string_view text);

    // Names of the root object's members in document order, escapes decoded. Empty when the
    // root is not an object.
    [[nodiscard]] const std::vector<std::string>& MemberNames() const noexcept { return rootNames_; }

    // path is a root member's name, ".", and a member name inside that member's object. The
    // string value with its escapes decoded (\u sequences stay as written); empty when a member
    // is missing, the outer value is not an object or the inner one not a string. The last "."
    // splits the path, so an account key may itself hold full stops.
    [[nodiscard]] std::string GetText(std::string_view path) const;
    // The same with the two names apart.
    [[nodiscard]] std::string GetText(std::string_view rootMember, std::string_view member) const;

private:
    enum class Kind : unsigned char { kLiteral, kNumber, kString, kArray, kObject };
    struct Value {
        Kind kind = Kind::kLiteral;
        bool escaped = false;   // strings: whether the raw content holds a backslash
        std::size_t begin = 0;  // strings: raw content in text_; objects: first entry in members_
        std::size_t end = 0;    // strings: end of the raw content; objects: behind the last entry
    };
    struct Member {
        std::size_t nameBegin = 0;
        std::size_t nameEnd = 0;
        bool nameEscaped = false;
        std::size_t value = 0;  // index in values_
    };

    void Clear() noexcept;
    [[nodiscard]] bool ParseText();
    [[nodiscard]] bool ScanString(std::size_t& pos, Value& string) const noexcept;
    [[nodiscard]] bool ScanNumber(std::size_t& pos) const noexcept;
    [[nodiscard]] bool ScanLiteral(std::size_t& pos) const noexcept;
    [[nodiscard]] bool ScanMemberName(std::size_t& pos, Member& member) const noexcept;
    [[nodiscard]] std::size_t SkipBlanks(std::size_t pos) const noexcept;
    [[nodiscard]] std::string Decode(std::size_t begin, std::size_t end, bool escaped) const;
    [[nodiscard]] bool NameEquals(const Member& member, std::string_view name) const;
    void IndexRoot();

    std::string text_;
    std::vector<Value> values_;  // values_[0] is the root
    std::vector<Member> members_;
    std::vector<std::string> rootNames_;
    // Root member name -> its position among the root's members (the first of equal names).
    std::unordered_map<std::string_view, std::size_t> rootIndex_;
};
