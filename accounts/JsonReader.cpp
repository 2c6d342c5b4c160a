#include "accounts/JsonReader.h"

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) noexcept { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Length of the code-page-936 character at text[pos]. A two-byte character needs a lead byte
// (0x81 to 0xFE) and a trail byte (0x40 to 0xFE but 0x7F). Its trail byte may be 0x5C, the
// backslash, which must not start an escape; it is never a double quote or a control byte, so
// a lone lead byte (or 0x80, the euro sign of the code page) can never hide a closing quote.
std::size_t CharLength(std::string_view text, std::size_t pos) noexcept {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x81 || lead > 0xFE || pos + 1 >= text.size()) return 1;
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    return (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) ? 2 : 1;
}

}  // namespace

void JsonReader::Clear() noexcept {
    text_.clear();
    values_.clear();
    members_.clear();
    rootIndex_.clear();
    rootNames_.clear();
}

bool JsonReader::Parse(std::string_view text) {
    Clear();
    text_.assign(text);
    if (text_.empty()) return true;
    if (!ParseText()) {
        Clear();
        return false;
    }
    IndexRoot();
    return true;
}

std::size_t JsonReader::SkipBlanks(std::size_t pos) const noexcept {
    while (pos < text_.size() && IsBlank(text_[pos])) ++pos;
    return pos;
}

// Iterative on purpose: an explicit stack of open containers, bounded by kMaxDepth, so no input
// can exhaust the thread's stack. A container's members gather on a pending stack and move to
// members_ in one piece when it closes, so every object's members end up contiguous.
bool JsonReader::ParseText() {
    struct Open {
        bool isObject;
        std::size_t value;         // index in values_
        std::size_t pendingStart;  // its first member on pending
    };
    std::vector<Open> open;
    std::vector<Member> pending;
    const std::size_t size = text_.size();

    // Ends the innermost container; returns its value index.
    auto closeInnermost = [&]() -> std::size_t {
        const Open top = open.back();
        open.pop_back();
        if (top.isObject) {
            Value& object = values_[top.value];
            object.begin = members_.size();
            members_.insert(members_.end(), pending.begin() + static_cast<std::ptrdiff_t>(top.pendingStart),
                            pending.end());
            object.end = members_.size();
            pending.resize(top.pendingStart);
        }
        return top.value;
    };

    std::size_t pos = SkipBlanks(0);
    for (;;) {
        // A value starts at pos.
        if (pos >= size) return false;
        const char c = text_[pos];
        std::size_t done = values_.size();
        bool complete = true;
        if (c == '{' || c == '[') {
            if (open.size() >= kMaxDepth) return false;
            Value container;
            container.kind = c == '{' ? Kind::kObject : Kind::kArray;
            values_.push_back(container);
            open.push_back({c == '{', done, pending.size()});
            pos = SkipBlanks(pos + 1);
            if (pos < size && text_[pos] == (c == '{' ? '}' : ']')) {
                ++pos;
                done = closeInnermost();
            } else if (c == '{') {
                Member member;
                if (!ScanMemberName(pos, member)) return false;
                pending.push_back(member);
                complete = false;
            } else {
                complete = false;
            }
        } else if (c == '"') {
            Value string;
            if (!ScanString(pos, string)) return false;
            values_.push_back(string);
        } else if (c == '-' || IsDigit(c)) {
            if (!ScanNumber(pos)) return false;
            Value number;
            number.kind = Kind::kNumber;
            values_.push_back(number);
        } else {
            if (!ScanLiteral(pos)) return false;
            values_.push_back(Value{});
        }
        if (!complete) continue;

        // A value has ended at pos: hand it to its object, then find what follows it.
        for (;;) {
            if (!open.empty() && open.back().isObject) pending.back().value = done;
            pos = SkipBlanks(pos);
            if (open.empty()) return pos == size;
            if (pos >= size) return false;
            const bool inObject = open.back().isObject;
            if (text_[pos] == ',') {
                pos = SkipBlanks(pos + 1);
                if (inObject) {
                    Member member;
                    if (!ScanMemberName(pos, member)) return false;
                    pending.push_back(member);
                }
                break;
            }
            if (text_[pos] != (inObject ? '}' : ']')) return false;
            ++pos;
            done = closeInnermost();
        }
    }
}

// A member's name, the colon and the blanks before its value.
bool JsonReader::ScanMemberName(std::size_t& pos, Member& member) const noexcept {
    if (pos >= text_.size() || text_[pos] != '"') return false;
    Value name;
    if (!ScanString(pos, name)) return false;
    member.nameBegin = name.begin;
    member.nameEnd = name.end;
    member.nameEscaped = name.escaped;
    pos = SkipBlanks(pos);
    if (pos >= text_.size() || text_[pos] != ':') return false;
    pos = SkipBlanks(pos + 1);
    return true;
}

// pos stands on the opening quote; on success it stands behind the closing one.
bool JsonReader::ScanString(std::size_t& pos, Value& string) const noexcept {
    string.kind = Kind::kString;
    string.begin = pos + 1;
    for (std::size_t at = pos + 1; at < text_.size();) {
        const char c = text_[at];
        if (c == '"') {
            string.end = at;
            pos = at + 1;
            return true;
        }
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (c != '\\') {
            at += CharLength(text_, at);
            continue;
        }
        string.escaped = true;
        if (at + 1 >= text_.size()) return false;
        switch (text_[at + 1]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                at += 2;
                break;
            case 'u':
                if (at + 6 > text_.size()) return false;
                for (std::size_t i = at + 2; i < at + 6; ++i)
                    if (!IsHexDigit(text_[i])) return false;
                at += 6;
                break;
            default:
                return false;
        }
    }
    return false;
}

bool JsonReader::ScanNumber(std::size_t& pos) const noexcept {
    const std::size_t size = text_.size();
    std::size_t at = pos;
    if (text_[at] == '-') ++at;
    if (at >= size || !IsDigit(text_[at])) return false;
    if (text_[at] == '0') {
        ++at;
    } else {
        while (at < size && IsDigit(text_[at])) ++at;
    }
    if (at < size && text_[at] == '.') {
        ++at;
        if (at >= size || !IsDigit(text_[at])) return false;
        while (at < size && IsDigit(text_[at])) ++at;
    }
    if (at < size && (text_[at] == 'e' || text_[at] == 'E')) {
        ++at;
        if (at < size && (text_[at] == '+' || text_[at] == '-')) ++at;
        if (at >= size || !IsDigit(text_[at])) return false;
        while (at < size && IsDigit(text_[at])) ++at;
    }
    pos = at;
    return true;
}

bool JsonReader::ScanLiteral(std::size_t& pos) const noexcept {
    for (const std::string_view literal :
         {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
        if (text_.compare(pos, literal.size(), literal) == 0) {
            pos += literal.size();
            return true;
        }
    }
    return false;
}

std::string JsonReader::Decode(std::size_t begin, std::size_t end, bool escaped) const {
    const std::string_view raw(text_.data() + begin, end - begin);
    if (!escaped) return std::string(raw);
    std::string decoded;
    decoded.reserve(raw.size());
    for (std::size_t at = 0; at < raw.size();) {
        if (raw[at] != '\\') {
            const std::size_t length = CharLength(raw, at);
            decoded.append(raw, at, length);
            at += length;
            continue;
        }
        // The scan has checked every escape, so a letter follows the backslash.
        const char letter = raw[at + 1];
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

bool JsonReader::NameEquals(const Member& member, std::string_view name) const {
    if (!member.nameEscaped) {
        return std::string_view(text_.data() + member.nameBegin, member.nameEnd - member.nameBegin) == name;
    }
    return Decode(member.nameBegin, member.nameEnd, true) == name;
}

void JsonReader::IndexRoot() {
    const Value& root = values_.front();
    if (root.kind != Kind::kObject) return;
    rootNames_.reserve(root.end - root.begin);
    for (std::size_t i = root.begin; i < root.end; ++i) {
        const Member& member = members_[i];
        rootNames_.push_back(Decode(member.nameBegin, member.nameEnd, member.nameEscaped));
    }
    // Views into rootNames_, which no longer changes size.
    rootIndex_.reserve(rootNames_.size());
    for (std::size_t i = 0; i < rootNames_.size(); ++i) rootIndex_.emplace(rootNames_[i], i);
}

std::string JsonReader::GetText(std::string_view path) const {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    return GetText(path.substr(0, dot), path.substr(dot + 1));
}

std::string JsonReader::GetText(std::string_view rootMember, std::string_view member) const {
    const auto found = rootIndex_.find(rootMember);
    if (found == rootIndex_.end()) return {};
    const Value& outer = values_[members_[values_.front().begin + found->second].value];
    if (outer.kind != Kind::kObject) return {};
    for (std::size_t i = outer.begin; i < outer.end; ++i) {
        if (!NameEquals(members_[i], member)) continue;
        const Value& value = values_[members_[i].value];
        if (value.kind != Kind::kString) return {};
        return Decode(value.begin, value.end, value.escaped);
    }
    return {};
}
