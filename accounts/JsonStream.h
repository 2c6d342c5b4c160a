#pragma once
// The JSON reader's core: it takes the text a piece at a time, however it is cut, checks it and
// hands the strings its handler asks for, decoded, to room the handler gives. Plain C++: no
// Windows calls.
//
// What it accepts is exactly RFC 8259 JSON, read byte by byte as UTF-8 text, with one
// limit of its own: no more than kMaxDepth arrays and objects open at once. Deeper texts are
// rejected, however valid; nothing else that is JSON is. A text of no bytes at all counts as a
// document without members.
//
// Its state between two pieces is a few numbers and the open containers, so a piece costs its
// own length whatever came before: a string, number or run of blanks may go on over any number
// of pieces.
#include <cstddef>
#include <string_view>

class JsonStream {
public:
    // Deeper nesting is rejected: the state keeps one flag per open container, and this bounds it.
    static constexpr std::size_t kMaxDepth = 256;

    // The strings a handler is told about: the names of the root object's members, and inside the
    // objects they hold, each member's name and string value. Deeper levels are checked only.
    enum class Role : unsigned char { kNone, kRootName, kFieldName, kFieldValue };

    // Room for a string's decoded text: bytes go to [at, end); what does not fit is counted in
    // lost. at null: the text is not wanted. \u escapes are kept as written.
    struct Room {
        char* at = nullptr;
        char* end = nullptr;
        std::size_t lost = 0;
    };

    class Handler {
    public:
        // A string in role starts: room, empty on entry, may be pointed at room for its text.
        virtual void BeginString(Role role, Room& room) = 0;
        // The string has ended; room.at stands behind its last byte.
        virtual void EndString(Role role, const Room& room) = 0;

    protected:
        ~Handler() = default;
    };

    explicit JsonStream(Handler& handler) noexcept : handler_(handler) {}
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    // The next piece of the text. False once the text so far can begin no JSON text; it then
    // stays false.
    bool Feed(std::string_view piece) noexcept;
    // The text has ended: true when it was one JSON text (or had no bytes at all).
    [[nodiscard]] bool Finish() noexcept;

private:
    enum class State : unsigned char {
        kValue,         // a value comes, blanks first
        kFirstMember,   // behind "{": a member's name or "}"
        kFirstElement,  // behind "[": a value or "]"
        kMemberName,    // behind "," in an object
        kColon,         // behind a member's name
        kAfterValue,    // behind a value: "," or the closing bracket, or at the root only blanks
        kString,        // inside a string
        kNumber,        // inside a number
        kLiteral,       // inside true, false or null
        kFailed,
    };
    enum class InString : unsigned char { kText, kEscape, kHexDigits };
    enum class InNumber : unsigned char {
        kSign,
        kZero,
        kInteger,
        kPoint,
        kFraction,
        kExponent,
        kExponentSign,
        kExponentDigits
    };

    const char* StartValue(const char* p, const char* end) noexcept;
    const char* StartString(const char* p, Role role, bool isName) noexcept;
    const char* ContinueString(const char* p, const char* end) noexcept;
    const char* ContinueNumber(const char* p, const char* end) noexcept;
    const char* ContinueLiteral(const char* p, const char* end) noexcept;
    void Open(bool isObject) noexcept;
    const char* Fail() noexcept;
    void Write(const char* from, const char* to) noexcept;
    void WriteByte(char c) noexcept;

    Handler& handler_;
    State state_ = State::kValue;
    bool fed_ = false;
    std::size_t depth_ = 0;
    bool isObject_[kMaxDepth] = {};  // the open containers, outermost first

    // The string being read.
    InString inString_ = InString::kText;
    Role role_ = Role::kNone;
    bool stringIsName_ = false;
    int hexDigitsLeft_ = 0;
    Room room_;

    InNumber inNumber_ = InNumber::kSign;
    const char* literal_ = nullptr;  // the rest of the literal being read
};
