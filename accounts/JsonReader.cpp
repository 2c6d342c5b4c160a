#include "accounts/JsonReader.h"

#include <array>
#include <cstring>
#include <functional>

// The parse walks the text with a pointer and no length checks: the buffer is a std::string, so
// a zero byte always stands behind its last byte. No JSON token holds a zero byte, so every
// scan stops there by itself, and the end of the text is told from a stray zero byte inside it
// by the position alone.

namespace {

// What a byte means inside a string.
enum ByteClass : unsigned char {
    kPlain,  // stands for itself
    kLead,   // 0x81 to 0xFE: may start a two-byte character
    kStop,   // the closing quote, a backslash or a control byte (zero included)
};

constexpr std::array<ByteClass, 256> MakeStringClasses() {
    std::array<ByteClass, 256> classes{};
    for (int b = 0; b < 256; ++b) {
        if (b < 0x20 || b == '"' || b == '\\') {
            classes[b] = kStop;
        } else if (b >= 0x81 && b <= 0xFE) {
            classes[b] = kLead;
        } else {
            classes[b] = kPlain;
        }
    }
    return classes;
}
constexpr std::array<ByteClass, 256> kStringClass = MakeStringClasses();

constexpr std::array<bool, 256> MakeTrails() {
    std::array<bool, 256> trails{};
    for (int b = 0x40; b <= 0xFE; ++b) trails[b] = b != 0x7F;
    return trails;
}
// Second bytes of code-page-936 characters. A lead byte (0x81 to 0xFE) with one of these after
// it is one character. The trail byte may be 0x5C, the backslash, which then starts no escape;
// it is never a double quote or a control byte, so a lone lead byte (or 0x80, the euro sign of
// the code page) can never hide a closing quote.
constexpr std::array<bool, 256> kTrail = MakeTrails();

constexpr std::array<bool, 256> MakeBlanks() {
    std::array<bool, 256> blanks{};
    blanks[' '] = blanks['\t'] = blanks['\n'] = blanks['\r'] = true;
    return blanks;
}
constexpr std::array<bool, 256> kBlank = MakeBlanks();

unsigned char Byte(const char* p) noexcept { return static_cast<unsigned char>(*p); }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) noexcept { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char* SkipBlanks(char* p) noexcept {
    while (kBlank[Byte(p)]) ++p;
    return p;
}

// Length of the character at p, which is not the terminating zero byte.
std::size_t CharLength(const char* p) noexcept {
    return (kStringClass[Byte(p)] == kLead && kTrail[Byte(p + 1)]) ? 2 : 1;
}

// p stands behind an opening quote. Returns the closing quote, or null when the string is not
// JSON (a control byte, a bad escape, the end of the text).
char* ScanString(char* p) noexcept {
    for (;;) {
        const unsigned char b = Byte(p);
        const ByteClass byteClass = kStringClass[b];
        if (byteClass == kPlain) {
            ++p;
            continue;
        }
        if (byteClass == kLead) {
            p += kTrail[Byte(p + 1)] ? 2 : 1;
            continue;
        }
        if (b == '"') return p;
        if (b != '\\') return nullptr;
        switch (p[1]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                p += 2;
                break;
            case 'u':
                // One at a time: the first byte that is no hex digit (the final zero byte too)
                // stops the check before it reads further.
                for (int i = 2; i < 6; ++i)
                    if (!IsHexDigit(p[i])) return nullptr;
                p += 6;
                break;
            default:
                return nullptr;
        }
    }
}

// Returns the byte behind the number at p, or null.
char* ScanNumber(char* p) noexcept {
    if (*p == '-') ++p;
    if (*p == '0') {
        ++p;
    } else if (IsDigit(*p)) {
        while (IsDigit(*p)) ++p;
    } else {
        return nullptr;
    }
    if (*p == '.') {
        ++p;
        if (!IsDigit(*p)) return nullptr;
        while (IsDigit(*p)) ++p;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        if (!IsDigit(*p)) return nullptr;
        while (IsDigit(*p)) ++p;
    }
    return p;
}

// Returns the byte behind the literal at p, or null.
char* ScanLiteral(char* p) noexcept {
    for (const char* literal : {"true", "false", "null"}) {
        char* at = p;
        while (*literal != '\0' && *at == *literal) {
            ++at;
            ++literal;
        }
        if (*literal == '\0') return at;
    }
    return nullptr;
}

// The raw string content [raw, end) with its escapes decoded; \u sequences stay as written.
std::string Decode(const char* raw, const char* end) {
    const char* backslash =
        static_cast<const char*>(std::memchr(raw, '\\', static_cast<std::size_t>(end - raw)));
    if (backslash == nullptr) return std::string(raw, end);
    std::string decoded;
    decoded.reserve(static_cast<std::size_t>(end - raw));
    for (const char* at = raw; at < end;) {
        if (*at != '\\') {
            // A two-byte character goes whole, so its trail byte is never taken for an escape.
            const std::size_t length = CharLength(at);
            decoded.append(at, length);
            at += length;
            continue;
        }
        // The scan has checked every escape, so a letter follows the backslash.
        const char letter = at[1];
        switch (letter) {
            case 'b':
                decoded += '\b';
                break;
            case 'f':
                decoded += '\f';
                break;
            case 'n':
                decoded += '\n';
                break;
            case 'r':
                decoded += '\r';
                break;
            case 't':
                decoded += '\t';
                break;
            case 'u':
                decoded += "\\u";
                break;  // kept as written; the hex digits follow as they are
            default:
                decoded += letter;
                break;  // " \ /
        }
        at += 2;
    }
    return decoded;
}

// Whether the zero-ended raw string content equals name once decoded. Most names hold no
// escape and differ early, so the bytes are compared as they stand until a backslash asks
// for the full decoding.
bool RawEquals(const char* raw, std::string_view name) {
    const char* at = raw;
    for (const char c : name) {
        if (*at == '\\') return Decode(raw, raw + std::strlen(raw)) == name;
        if (*at != c || *at == '\0') return false;
        ++at;
    }
    return *at == '\0';
}

}  // namespace

void JsonReader::Clear() noexcept {
    text_.clear();
    rootMembers_.clear();
    fields_.clear();
    rootNames_.clear();
    rootIndex_.clear();
}

bool JsonReader::Parse(std::string_view text) { return Parse(std::string(text)); }

bool JsonReader::Parse(std::string&& text) {
    Clear();
    text_ = std::move(text);
    if (text_.empty()) return true;
    if (!ParseText()) {
        Clear();
        return false;
    }
    IndexRoot();
    return true;
}

// Iterative on purpose: an explicit stack of open containers, bounded by kMaxDepth, so no input
// can exhaust the thread's stack. Only what GetText can answer is kept: the root object's
// members and, inside the objects they hold, each member's name and string value. Deeper
// levels are checked and forgotten, so the fields of one root member are contiguous.
bool JsonReader::ParseText() {
    char* const begin = text_.data();
    const char* const end = begin + text_.size();
    bool isObject[kMaxDepth];  // the open containers, outermost first
    std::size_t depth = 0;

    // A member's name at p, the colon and the blanks behind it; p ends on its value.
    auto scanMemberName = [&](char*& p) -> bool {
        if (*p != '"') return false;
        char* const name = p + 1;
        char* const close = ScanString(name);
        if (close == nullptr) return false;
        if (depth == 1 && isObject[0]) {
            rootMembers_.push_back({static_cast<std::size_t>(name - begin),
                                    static_cast<std::size_t>(close - begin), fields_.size()});
        } else if (depth == 2 && isObject[0] && isObject[1]) {
            fields_.push_back({static_cast<std::size_t>(name - begin), kNotAString});
            *close = '\0';
        }
        p = SkipBlanks(close + 1);
        if (*p != ':') return false;
        p = SkipBlanks(p + 1);
        return true;
    };

    char* p = SkipBlanks(begin);
    for (;;) {
        // A value starts at p.
        const char c = *p;
        if (c == '{' || c == '[') {
            if (depth == kMaxDepth) return false;
            const bool object = c == '{';
            isObject[depth++] = object;
            p = SkipBlanks(p + 1);
            if (*p == (object ? '}' : ']')) {
                ++p;
                --depth;
            } else if (object) {
                if (!scanMemberName(p)) return false;
                continue;
            } else {
                continue;
            }
        } else if (c == '"') {
            char* const close = ScanString(p + 1);
            if (close == nullptr) return false;
            if (depth == 2 && isObject[0] && isObject[1]) {
                fields_.back().value = static_cast<std::size_t>(p + 1 - begin);
                *close = '\0';
            }
            p = close + 1;
        } else if (c == '-' || IsDigit(c)) {
            p = ScanNumber(p);
            if (p == nullptr) return false;
        } else {
            p = ScanLiteral(p);
            if (p == nullptr) return false;
        }

        // A value has ended at p: find what follows it.
        for (;;) {
            p = SkipBlanks(p);
            if (depth == 0) return p == end;
            const bool inObject = isObject[depth - 1];
            if (*p == ',') {
                p = SkipBlanks(p + 1);
                if (inObject && !scanMemberName(p)) return false;
                break;
            }
            if (*p != (inObject ? '}' : ']')) return false;
            ++p;
            --depth;
        }
    }
}

void JsonReader::IndexRoot() {
    rootNames_.reserve(rootMembers_.size());
    for (const RootMember& member : rootMembers_)
        rootNames_.push_back(Decode(text_.data() + member.nameBegin, text_.data() + member.nameEnd));
    if (rootNames_.empty()) return;

    std::size_t slots = 4;
    while (slots < rootNames_.size() * 2) slots *= 2;
    rootIndex_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::size_t i = 0; i < rootNames_.size(); ++i) {
        for (std::size_t slot = std::hash<std::string_view>()(rootNames_[i]) & mask;;
             slot = (slot + 1) & mask) {
            const std::size_t held = rootIndex_[slot];
            if (held == 0) {
                rootIndex_[slot] = i + 1;
                break;
            }
            if (rootNames_[held - 1] == rootNames_[i]) break;  // the first of equal names stays
        }
    }
}

std::size_t JsonReader::FindRootMember(std::string_view name) const noexcept {
    if (rootIndex_.empty()) return kNotAString;
    const std::size_t mask = rootIndex_.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>()(name) & mask;; slot = (slot + 1) & mask) {
        const std::size_t held = rootIndex_[slot];
        if (held == 0) return kNotAString;
        if (rootNames_[held - 1] == name) return held - 1;
    }
}

std::string JsonReader::GetText(std::string_view path) const {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    return GetText(path.substr(0, dot), path.substr(dot + 1));
}

std::string JsonReader::GetText(std::string_view rootMember, std::string_view member) const {
    const std::size_t found = FindRootMember(rootMember);
    if (found == kNotAString) return {};
    // A root member whose value is not an object has no fields.
    const std::size_t first = rootMembers_[found].firstField;
    const std::size_t last =
        found + 1 < rootMembers_.size() ? rootMembers_[found + 1].firstField : fields_.size();
    const char* const text = text_.data();
    for (std::size_t i = first; i < last; ++i) {
        if (!RawEquals(text + fields_[i].name, member)) continue;
        const std::size_t value = fields_[i].value;
        if (value == kNotAString) return {};
        return Decode(text + value, text + value + std::strlen(text + value));
    }
    return {};
}
