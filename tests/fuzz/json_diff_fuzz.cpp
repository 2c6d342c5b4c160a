// Differential libFuzzer target: every input goes through our JsonReader and through RapidJSON's
// strict reader (no comments, no trailing commas, no NaN, nothing after the root value), and the
// two must agree:
// - where RapidJSON accepts, ours accepts, with the same root member names in the same order,
//   and every field one level below them answers GetText with the string RapidJSON read (or
//   the empty text where the field is missing or not a string);
// - where RapidJSON rejects, ours rejects.
// Our one limit of our own is the nesting depth: a text RapidJSON accepts that nests deeper
// than JsonReader::kMaxDepth must be rejected by ours.
//
// A fair comparison needs both readers to see the same text, so the input is given to
// RapidJSON with these adjustments, and a few inputs are judged without it. Both take every byte
// of 0x80 and above by itself (ours keeps the file's UTF-8 as it is; RapidJSON does not validate).
// - Ours keeps \uXXXX as written, RapidJSON decodes it to UTF-8 and refuses unpaired
//   surrogates, which RFC 8259's grammar allows. RapidJSON gets each \uXXXX escape with its
//   backslash escaped, so it reads the six characters that GetText promises.
// - RapidJSON refuses numbers beyond a double's range, which RFC 8259 leaves to the reader;
//   its kParseErrorNumberTooBig leaves an input out of the comparison.
// - An empty input is a document without members to ours (its contract); a zero byte is
//   allowed nowhere in JSON, but RapidJSON takes it for the end of the text. Ours must accept
//   the first and reject every input holding the second.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
#include <rapidjson/reader.h>
#pragma clang diagnostic pop

#include "accounts/JsonReader.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "json_diff_fuzz: %s\n", what);
    __builtin_trap();
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The text with a second backslash before every \uXXXX escape inside a string. Up to the first
// fault of a text the strings found here are its strings; an escape is changed only when it is
// valid, into another valid one, so the change neither mends nor makes a fault.
std::string EscapeUnicodeEscapes(std::string_view text) {
    std::string result;
    result.reserve(text.size() + text.size() / 4);
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inString) {
            inString = c == '"';
            result += c;
            continue;
        }
        if (c == '"') {
            inString = false;
            result += c;
            continue;
        }
        if (c != '\\' || i + 1 >= text.size()) {
            result += c;
            continue;
        }
        if (text[i + 1] == 'u' && i + 5 < text.size() && IsHexDigit(text[i + 2]) && IsHexDigit(text[i + 3]) &&
            IsHexDigit(text[i + 4]) && IsHexDigit(text[i + 5])) {
            result += '\\';
        }
        result += c;
        result += text[i + 1];
        ++i;
    }
    return result;
}

// What RapidJSON reports, in the terms of our reader: the root object's member names and, for
// each of them, its fields when its value is an object.
struct Field {
    std::string name;
    bool isString = false;
    std::string value;
};
struct RootMember {
    std::string name;
    bool isObject = false;
    std::vector<Field> fields;
};

class Collector : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Collector> {
public:
    std::vector<RootMember> members;
    bool rootIsObject = false;
    std::size_t maxDepth = 0;

    bool Default() {
        Value(false, {});
        return true;
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        Value(true, std::string(text, length));
        return true;
    }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return Default(); }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        std::string name(text, length);
        if (open_.size() == 1 && rootIsObject) {
            members.push_back({std::move(name), false, {}});
        } else if (KeepsFields()) {
            members.back().fields.push_back({std::move(name), false, {}});
        }
        return true;
    }
    bool StartObject() { return Open(true); }
    bool StartArray() { return Open(false); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    // Inside an object that is the value of a root member.
    bool KeepsFields() const { return open_.size() == 2 && rootIsObject && open_[1]; }

    void Value(bool isString, std::string text) {
        if (!KeepsFields()) return;
        Field& field = members.back().fields.back();
        field.isString = isString;
        field.value = std::move(text);
    }
    bool Open(bool isObject) {
        if (open_.empty()) {
            rootIsObject = isObject;
        } else {
            Value(false, {});
            if (open_.size() == 1 && rootIsObject && isObject) members.back().isObject = true;
        }
        open_.push_back(isObject);
        if (open_.size() > maxDepth) maxDepth = open_.size();
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    std::vector<bool> open_;
};

// What GetText must answer for rootName.fieldName: the first root member of that name, the
// first field of that name in its object.
std::string Expected(const std::vector<RootMember>& members, const std::string& rootName,
                     const std::string& fieldName) {
    for (const RootMember& member : members) {
        if (member.name != rootName) continue;
        for (const Field& field : member.fields) {
            if (field.name == fieldName) return field.isString ? field.value : std::string();
        }
        return {};
    }
    return {};
}

void Compare(const JsonReader& ours, const Collector& theirs) {
    std::vector<std::string> names;
    for (const RootMember& member : theirs.members) names.push_back(member.name);
    if (ours.MemberNames() != names) Fail("the root member names differ");

    for (const RootMember& member : theirs.members) {
        std::vector<std::string> asked;
        for (const Field& field : member.fields) asked.push_back(field.name);
        // And names that are missing, or close to present ones.
        asked.push_back("AccountName");
        asked.push_back("");
        if (!member.fields.empty()) asked.push_back(member.fields.front().name + "x");
        for (const std::string& field : asked) {
            const std::string expected = Expected(theirs.members, member.name, field);
            if (ours.GetText(member.name, field) != expected) Fail("a field's text differs");
            if (field.find('.') == std::string::npos && ours.GetText(member.name + "." + field) != expected) {
                Fail("a field's text differs when asked by path");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    JsonReader ours;
    const bool accepted = ours.Parse(input);
    if (!accepted && !ours.MemberNames().empty()) Fail("a rejected text left member names");

    if (input.empty()) {
        if (!accepted || !ours.MemberNames().empty()) Fail("the empty text is not an empty document");
        return 0;
    }
    if (input.find('\0') != std::string_view::npos) {
        if (accepted) Fail("a text with a zero byte was accepted");
        return 0;
    }
    const std::string forRapidJson = EscapeUnicodeEscapes(input);
    rapidjson::StringStream stream(forRapidJson.c_str());
    rapidjson::Reader reader;
    Collector theirs;
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, theirs);
    if (result.IsError()) {
        if (result.Code() == rapidjson::kParseErrorNumberTooBig) return 0;
        if (accepted) Fail("RapidJSON rejects a text ours accepts");
        return 0;
    }
    if (theirs.maxDepth > JsonReader::kMaxDepth) {
        if (accepted) Fail("a text nested deeper than the limit was accepted");
        return 0;
    }
    if (!accepted) Fail("RapidJSON accepts a text ours rejects");
    Compare(ours, theirs);
    return 0;
}
