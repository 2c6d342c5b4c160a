#pragma once
// A small JSON reader for the rewritten account file: RFC 8259 syntax, texts in code page 936.
// It answers only what the account list needs: the root object's member names and the string
// values one level below them. Plain C++: no Windows calls.
//
// What it accepts is exactly RFC 8259 JSON, read byte by byte as code-page-936 text, with one
// limit of its own: no more than kMaxDepth arrays and objects open at once. Deeper texts are
// rejected, however valid; nothing else that is JSON is.
#include <cstddef>
#include <string>
#include <string_view>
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
    // The same on a text the caller hands over: the reader keeps it as its buffer, so the text
    // is never copied.
    [[nodiscard]] bool Parse(std::string&& text);
    [[nodiscard]] bool Parse(const char* text) { return Parse(std::string_view(text)); }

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
    // A member of the root object. Its own members, when its value is an object, are the
    // fields from firstField up to the next root member's firstField.
    struct RootMember {
        std::size_t nameBegin = 0;  // raw name in text_, escapes as written
        std::size_t nameEnd = 0;
        std::size_t firstField = 0;  // index in fields_
    };
    // A member one level below the root. Both texts are raw and end where the parse put a zero
    // byte over their closing quote: a string holds no zero byte of its own.
    struct Field {
        std::size_t name = 0;
        std::size_t value = kNotAString;
    };
    static constexpr std::size_t kNotAString = static_cast<std::size_t>(-1);

    void Clear() noexcept;
    [[nodiscard]] bool ParseText();
    void IndexRoot();
    [[nodiscard]] std::size_t FindRootMember(std::string_view name) const noexcept;

    std::string text_;  // the document's own buffer; the parse marks the ends of strings in it
    std::vector<RootMember> rootMembers_;
    std::vector<Field> fields_;
    std::vector<std::string> rootNames_;
    // Open addressing over rootNames_: each slot holds a root member's position plus one, or 0.
    // Equal names keep the first of them.
    std::vector<std::size_t> rootIndex_;
};
