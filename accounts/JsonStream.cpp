/*
 * Checks JSON as a byte-driven state machine that can stop at the end of any piece and resume with
 * the next. Feed dispatches on state_; StartValue picks a string, number, literal or container
 * from a value's first byte, and each Continue function keeps its own sub-state (inString_,
 * inNumber_, literal_) so that it can pick up mid-token. Open containers live in isObject_ up to
 * depth_, and they decide each string's Role. Between StartString and the string's closing quote,
 * room_ holds the handler's room, and Write and WriteByte decode into it.
 */
#include "accounts/JsonStream.h"

#include <array>
#include <cstring>

namespace {

// What a byte means inside a string.
enum ByteClass : unsigned char {
    kPlain,  // stands for itself (in UTF-8 no byte of a longer character is a quote or backslash)
    kStop,   // the closing quote, a backslash or a control byte (zero included)
};

constexpr std::array<ByteClass, 256> MakeStringClasses() {
    std::array<ByteClass, 256> classes{};
    for (int b = 0; b < 256; ++b) {
        if (b < 0x20 || b == '"' || b == '\\') {
            classes[b] = kStop;
        } else {
            classes[b] = kPlain;
        }
    }
    return classes;
}
constexpr std::array<ByteClass, 256> kStringClass = MakeStringClasses();

constexpr std::array<bool, 256> MakeBlanks() {
    std::array<bool, 256> blanks{};
    blanks[' '] = blanks['\t'] = blanks['\n'] = blanks['\r'] = true;
    return blanks;
}
constexpr std::array<bool, 256> kBlank = MakeBlanks();

// Casting to unsigned keeps bytes from 0x80 up at table indexes 128 to 255.
unsigned char Byte(const char* p) noexcept { return static_cast<unsigned char>(*p); }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) noexcept { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

const char* SkipBlanks(const char* p, const char* end) noexcept {
    while (p < end && kBlank[Byte(p)]) ++p;
    return p;
}

}  // namespace

// Returning null lets callers write p = Fail(); Feed's loop stops on a null p, and the kFailed
// state turns every later Feed into false.
const char* JsonStream::Fail() noexcept {
    state_ = State::kFailed;
    return nullptr;
}

// Copies what fits and counts the rest: writing 10 bytes with 4 free copies 4 and adds 6 to lost.
// A null at means the string is not wanted.
void JsonStream::Write(const char* from, const char* to) noexcept {
    if (room_.at == nullptr || from == to) return;
    const std::size_t length = static_cast<std::size_t>(to - from);
    const std::size_t free = static_cast<std::size_t>(room_.end - room_.at);
    const std::size_t fits = length < free ? length : free;
    std::memcpy(room_.at, from, fits);
    room_.at += fits;
    room_.lost += length - fits;
}

void JsonStream::WriteByte(char c) noexcept {
    if (room_.at == nullptr) return;
    if (room_.at < room_.end) {
        *room_.at++ = c;
    } else {
        ++room_.lost;
    }
}

// Callers check depth_ against kMaxDepth first, so isObject_ is never written past its end.
void JsonStream::Open(bool isObject) noexcept {
    isObject_[depth_++] = isObject;
    state_ = isObject ? State::kFirstMember : State::kFirstElement;
}

// Each case consumes some bytes and returns where it stopped, or null on failure; a piece may end
// in any state, which is kept for the next piece.
bool JsonStream::Feed(std::string_view piece) noexcept {
    const char* p = piece.data();
    const char* const end = p + piece.size();
    // Only a non-empty piece counts, so Finish can tell a text of no bytes from one of only
    // blanks.
    if (p != end) fed_ = true;
    while (p != nullptr && p < end) {
        switch (state_) {
            case State::kValue:
                p = SkipBlanks(p, end);
                if (p < end) p = StartValue(p, end);
                break;
            case State::kFirstMember:
                p = SkipBlanks(p, end);
                if (p == end) break;
                // An empty object closes at once; being itself a value, it leaves the parent
                // behind a value.
                if (*p == '}') {
                    --depth_;
                    state_ = State::kAfterValue;
                    ++p;
                    break;
                }
                // A first member needs a name just as a member behind a comma does; "}" is taken
                // only before the first one, so a trailing comma fails.
                [[fallthrough]];
            case State::kMemberName: {
                p = SkipBlanks(p, end);
                if (p == end) break;
                if (*p != '"') {
                    p = Fail();
                    break;
                }
                Role role = Role::kNone;
                // Depth 1 inside a root object gives root member names, depth 2 inside two objects
                // gives field names; deeper names are checked only.
                if (depth_ == 1 && isObject_[0]) {
                    role = Role::kRootName;
                } else if (depth_ == 2 && isObject_[0] && isObject_[1]) {
                    role = Role::kFieldName;
                }
                p = StartString(p + 1, role, /*isName=*/true);
                break;
            }
            case State::kFirstElement:
                p = SkipBlanks(p, end);
                if (p == end) break;
                if (*p == ']') {
                    --depth_;
                    state_ = State::kAfterValue;
                    ++p;
                    break;
                }
                p = StartValue(p, end);
                break;
            case State::kColon:
                p = SkipBlanks(p, end);
                if (p == end) break;
                if (*p != ':') {
                    p = Fail();
                    break;
                }
                state_ = State::kValue;
                ++p;
                break;
            case State::kAfterValue: {
                p = SkipBlanks(p, end);
                if (p == end) break;
                // Behind the root value only blanks may follow.
                if (depth_ == 0) {
                    p = Fail();
                    break;
                }
                const bool inObject = isObject_[depth_ - 1];
                if (*p == ',') {
                    // Behind a comma in an array the state is kValue, which has no case for "]",
                    // so a trailing comma there fails too.
                    state_ = inObject ? State::kMemberName : State::kValue;
                } else if (*p == (inObject ? '}' : ']')) {
                    // The closed container is a value of its parent, so the state stays
                    // kAfterValue.
                    --depth_;
                } else {
                    p = Fail();
                    break;
                }
                ++p;
                break;
            }
            case State::kString:
                p = ContinueString(p, end);
                break;
            case State::kNumber:
                p = ContinueNumber(p, end);
                break;
            case State::kLiteral:
                p = ContinueLiteral(p, end);
                break;
            case State::kFailed:
                p = nullptr;
                break;
        }
    }
    return state_ != State::kFailed;
}

bool JsonStream::Finish() noexcept {
    if (!fed_) return state_ != State::kFailed;
    // Only a root value fully closed is complete; a text of only blanks is left in kValue and is
    // rejected.
    if (state_ == State::kAfterValue) return depth_ == 0;
    // A number ends with the text only where it could end before any other byte.
    if (state_ == State::kNumber && depth_ == 0) {
        return inNumber_ == InNumber::kZero || inNumber_ == InNumber::kInteger ||
               inNumber_ == InNumber::kFraction || inNumber_ == InNumber::kExponentDigits;
    }
    return false;
}

// p is at a value's first byte.
const char* JsonStream::StartValue(const char* p, const char* end) noexcept {
    const char c = *p;
    if (c == '{' || c == '[') {
        // The depth limit is kept here, before any container opens.
        if (depth_ == kMaxDepth) return Fail();
        Open(c == '{');
        return p + 1;
    }
    if (c == '"') {
        // Only string values inside a root member's object are handed over, as field values.
        const Role role = depth_ == 2 && isObject_[0] && isObject_[1] ? Role::kFieldValue : Role::kNone;
        return StartString(p + 1, role, /*isName=*/false);
    }
    if (c == '-' || IsDigit(c)) {
        state_ = State::kNumber;
        inNumber_ = InNumber::kSign;
        // A leading minus is consumed here, so kSign then demands a digit; a plus sign is no value
        // start and fails below.
        return ContinueNumber(c == '-' ? p + 1 : p, end);
    }
    // The three literals differ in their first byte, so that byte alone picks one; literal_ then
    // points into a string literal, which stays valid across pieces.
    for (const char* literal : {"true", "false", "null"}) {
        if (c == literal[0]) {
            state_ = State::kLiteral;
            literal_ = literal + 1;
            return ContinueLiteral(p + 1, end);
        }
    }
    return Fail();
}

// p stands behind the opening quote.
const char* JsonStream::StartString(const char* p, Role role, bool isName) noexcept {
    state_ = State::kString;
    inString_ = InString::kText;
    role_ = role;
    stringIsName_ = isName;
    // Room is cleared first, so a string whose role is kNone, or whose handler gives no room,
    // writes nothing.
    room_ = Room{};
    if (role != Role::kNone) handler_.BeginString(role, room_);
    return p;
}

const char* JsonStream::ContinueString(const char* p, const char* end) noexcept {
    for (;;) {
        switch (inString_) {
            case InString::kText: {
                const char* const run = p;
                while (p < end && kStringClass[Byte(p)] == kPlain) ++p;
                Write(run, p);
                if (p == end) return end;
                if (*p == '"') {
                    const Role role = role_;
                    // A name must be followed by a colon; a value by a comma, a closer or the end.
                    state_ = stringIsName_ ? State::kColon : State::kAfterValue;
                    if (role != Role::kNone) handler_.EndString(role, room_);
                    // Clearing room_ keeps later writes out of the handler's block until the next
                    // string begins.
                    room_ = Room{};
                    return p + 1;
                }
                // The run stopped at a stop byte that is neither a quote nor a backslash: a raw
                // control byte, which JSON forbids inside strings.
                if (*p != '\\') return Fail();
                inString_ = InString::kEscape;
                ++p;
                // A backslash at the end of a piece leaves the state at kEscape, so the next piece
                // starts with the escape letter.
                if (p == end) return end;
                [[fallthrough]];
            }
            case InString::kEscape: {
                const char letter = *p++;
                inString_ = InString::kText;
                switch (letter) {
                    case '"':
                    case '\\':
                    case '/':
                        WriteByte(letter);
                        break;
                    case 'b':
                        WriteByte('\b');
                        break;
                    case 'f':
                        WriteByte('\f');
                        break;
                    case 'n':
                        WriteByte('\n');
                        break;
                    case 'r':
                        WriteByte('\r');
                        break;
                    case 't':
                        WriteByte('\t');
                        break;
                    case 'u':
                        // Kept as written: the backslash, the letter and the four hex digits.
                        WriteByte('\\');
                        WriteByte('u');
                        inString_ = InString::kHexDigits;
                        hexDigitsLeft_ = 4;
                        break;
                    default:
                        return Fail();
                }
                break;
            }
            case InString::kHexDigits:
                for (; hexDigitsLeft_ > 0; --hexDigitsLeft_, ++p) {
                    if (p == end) return end;
                    if (!IsHexDigit(*p)) return Fail();
                    WriteByte(*p);
                }
                inString_ = InString::kText;
                break;
        }
        if (p == end) return end;
    }
}

// Walks the number grammar one byte at a time. Tracing "-0.5e+3,": StartValue takes "-", then 0
// gives kZero, "." kPoint, 5 kFraction, e kExponent, + kExponentSign, 3 kExponentDigits, and ","
// ends the number without being consumed, so kAfterValue reads it.
const char* JsonStream::ContinueNumber(const char* p, const char* end) noexcept {
    for (; p < end; ++p) {
        const char c = *p;
        switch (inNumber_) {
            case InNumber::kSign:
                if (c == '0') {
                    inNumber_ = InNumber::kZero;
                } else if (IsDigit(c)) {
                    inNumber_ = InNumber::kInteger;
                } else {
                    return Fail();
                }
                break;
            case InNumber::kZero:
            case InNumber::kInteger:
            case InNumber::kFraction:
                // No digit may follow a leading zero: in "01" the 1 ends the number, and
                // kAfterValue then rejects it.
                if (IsDigit(c) && inNumber_ != InNumber::kZero) break;
                // Only one point is allowed; a second one ends the number and then fails as the
                // next byte.
                if (c == '.' && inNumber_ != InNumber::kFraction) {
                    inNumber_ = InNumber::kPoint;
                } else if (c == 'e' || c == 'E') {
                    inNumber_ = InNumber::kExponent;
                } else {
                    state_ = State::kAfterValue;
                    return p;
                }
                break;
            case InNumber::kPoint:
                if (!IsDigit(c)) return Fail();
                inNumber_ = InNumber::kFraction;
                break;
            case InNumber::kExponent:
                if (c == '+' || c == '-') {
                    inNumber_ = InNumber::kExponentSign;
                } else if (IsDigit(c)) {
                    inNumber_ = InNumber::kExponentDigits;
                } else {
                    return Fail();
                }
                break;
            case InNumber::kExponentSign:
                if (!IsDigit(c)) return Fail();
                inNumber_ = InNumber::kExponentDigits;
                break;
            case InNumber::kExponentDigits:
                if (IsDigit(c)) break;
                state_ = State::kAfterValue;
                return p;
        }
    }
    // The piece ended inside the number; kNumber and inNumber_ are kept for the next piece or for
    // Finish.
    return p;
}

// literal_ advances with p, so "tr" followed by "ue" still matches across two pieces.
const char* JsonStream::ContinueLiteral(const char* p, const char* end) noexcept {
    for (; *literal_ != '\0'; ++literal_, ++p) {
        if (p == end) return end;
        if (*p != *literal_) return Fail();
    }
    // The byte after the literal is judged as the next token, so "truex" fails in kAfterValue.
    state_ = State::kAfterValue;
    return p;
}
