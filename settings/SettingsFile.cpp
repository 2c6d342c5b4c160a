#include "base/UiText.h"
#include "settings/SettingsFile.h"

#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One line of the text: its content without the line end, and where the next line starts.
struct Line {
    std::size_t start = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;  // after the line end
    [[nodiscard]] std::string_view Content(std::string_view text) const {
        return text.substr(start, contentEnd - start);
    }
};

// The lines from at on, one per call; false at the end of the text.
bool NextLine(std::string_view text, std::size_t& at, Line& line) {
    if (at >= text.size()) return false;
    line.start = at;
    const std::size_t feed = text.find('\n', at);
    if (feed == std::string_view::npos) {
        line.end = text.size();
        line.contentEnd = text.size();
    } else {
        line.end = feed + 1;
        line.contentEnd = feed;
    }
    // CR LF, or a CR that ends the text.
    if (line.contentEnd > line.start && text[line.contentEnd - 1] == '\r' &&
        (feed != std::string_view::npos || line.contentEnd == text.size()))
        --line.contentEnd;
    at = line.end;
    return true;
}

enum class LineKind { Blank, Section, Comment, Key, Unparsed };

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) noexcept {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A line as the reader sees it; offsets from the line's start.
struct Parsed {
    LineKind kind = LineKind::Unparsed;
    std::string_view name;    // a section's name or a key, without the blanks around it
    std::string_view value;   // a key's value, without the blanks around it
    std::size_t valueAt = 0;  // where the value starts (where one goes when it is empty)
};

// Windows' INI functions take a line's leading blanks, the blanks around a name, a key and a
// value, and anything after a header's "]" as no part of them; hand-edited files rely on it.
// A header is taken with a comment after it only, so a line such as "[a]b" is still a fault.
Parsed ParseLine(std::string_view content) {
    Parsed parsed;
    const std::string_view trimmed = Trim(content);
    if (trimmed.empty()) {
        parsed.kind = LineKind::Blank;
        return parsed;
    }
    if (trimmed.front() == ';' || trimmed.front() == '#') {
        parsed.kind = LineKind::Comment;
        return parsed;
    }
    if (trimmed.front() == '[') {
        const std::size_t close = trimmed.find(']');
        if (close == std::string_view::npos) return parsed;
        const std::string_view rest = Trim(trimmed.substr(close + 1));
        if (!rest.empty() && rest.front() != ';' && rest.front() != '#') return parsed;
        parsed.kind = LineKind::Section;
        parsed.name = Trim(trimmed.substr(1, close - 1));
        return parsed;
    }
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) return parsed;
    parsed.name = Trim(content.substr(0, equals));
    if (parsed.name.empty()) return parsed;
    parsed.kind = LineKind::Key;
    std::size_t start = equals + 1;
    while (start < content.size() && IsBlank(content[start])) ++start;
    std::size_t end = content.size();
    while (end > start && IsBlank(content[end - 1])) --end;
    // An empty value goes right after the "=" and the blanks that follow it.
    parsed.valueAt = start;
    parsed.value = content.substr(start, end - start);
    return parsed;
}

char FoldAz(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsFolded(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAz(a[i]) != FoldAz(b[i])) return false;
    return true;
}

constexpr SettingKey kKeys[] = {SettingKey::Note, SettingKey::Pin, SettingKey::Hidden, SettingKey::State,
                                SettingKey::Args};

// The key a line's name stands for; false for an unknown one.
bool KnownKey(std::string_view name, SettingKey& key) {
    for (const SettingKey candidate : kKeys) {
        if (EqualsFolded(name, SettingKeyName(candidate))) {
            key = candidate;
            return true;
        }
    }
    return false;
}

// A pin: decimal digits only, above 0, without overflow.
bool ParsePin(std::string_view value, std::uint64_t& pin) noexcept {
    if (value.empty()) return false;
    std::uint64_t result = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (const char c : value) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (result > (kMax - digit) / 10) return false;
        result = result * 10 + digit;
    }
    if (result == 0) return false;
    pin = result;
    return true;
}

bool ParseState(std::string_view value, SignInState& state) noexcept {
    for (const SignInState candidate : {SignInState::Online, SignInState::Invisible, SignInState::Offline}) {
        if (EqualsFolded(value, SignInStateValue(candidate))) {
            state = candidate;
            return true;
        }
    }
    return false;
}

// Reads one known key's value into settings; false, the default left, when the value cannot be
// used. An empty value is a key not given.
bool ReadValue(SettingKey key, std::string_view value, AccountSettings& settings) {
    switch (key) {
        case SettingKey::Note:
            settings.noteUtf8.assign(value);
            return true;
        case SettingKey::Pin:
            return value.empty() || ParsePin(value, settings.pin);
        case SettingKey::Hidden:
            if (value != "" && value != "0" && value != "1") return false;
            settings.hidden = value == "1";
            return true;
        case SettingKey::State:
            return value.empty() || ParseState(value, settings.state);
        case SettingKey::Args:
            settings.argsUtf8.assign(value);
            return true;
    }
    return true;
}

// The checks every text passes before it is read or edited: size, UTF-8, lines. The text
// without its byte-order mark is handed back.
SettingsProblem Check(std::string_view bytes, std::string_view& text, std::size_t& line) {
    line = 0;
    if (bytes.size() > kSettingsFileLimit) return SettingsProblem::TooLarge;
    if (!IsUtf8(bytes)) return SettingsProblem::NotUtf8;
    text = bytes;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    std::size_t at = 0;
    Line current;
    std::size_t number = 0;
    while (NextLine(text, at, current)) {
        ++number;
        if (ParseLine(current.Content(text)).kind == LineKind::Unparsed) {
            line = number;
            return SettingsProblem::UnparsedLine;
        }
    }
    return SettingsProblem::None;
}

std::string DecimalText(std::uint64_t value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

}  // namespace

const char* SettingKeyName(SettingKey key) noexcept {
    switch (key) {
        case SettingKey::Note:
            return "note";
        case SettingKey::Pin:
            return "pin";
        case SettingKey::Hidden:
            return "hidden";
        case SettingKey::State:
            return "state";
        case SettingKey::Args:
            return "args";
    }
    return "";
}

const char* SignInStateValue(SignInState state) noexcept {
    switch (state) {
        case SignInState::Online:
            return "online";
        case SignInState::Invisible:
            return "invisible";
        case SignInState::Offline:
            return "offline";
        case SignInState::Keep:
            break;
    }
    return "";
}

const AccountSettings* Settings::Find(std::string_view section) const {
    const auto found = sections_.find(section);
    return found != sections_.end() ? &found->second : nullptr;
}

void Settings::Clear() noexcept {
    sections_.clear();
    unusable_.clear();
    reorders_ = false;
    highestPin_ = 0;
}

bool Settings::SameApartFrom(const Settings& other, std::string_view section) const {
    auto a = sections_.begin();
    auto b = other.sections_.begin();
    for (;;) {
        while (a != sections_.end() && a->first == section) ++a;
        while (b != other.sections_.end() && b->first == section) ++b;
        if (a == sections_.end() || b == other.sections_.end())
            return a == sections_.end() && b == other.sections_.end();
        if (a->first != b->first || !(a->second == b->second)) return false;
        ++a;
        ++b;
    }
}

bool operator==(const AccountSettings& a, const AccountSettings& b) noexcept {
    return a.noteUtf8 == b.noteUtf8 && a.pin == b.pin && a.hidden == b.hidden && a.state == b.state &&
           a.argsUtf8 == b.argsUtf8;
}

bool IsSettingsSection(std::string_view name) noexcept {
    if (name.size() != 17) return false;
    for (const char c : name)
        if (c < '0' || c > '9') return false;
    return true;
}

AccountSettings& Settings::Section(std::string_view name, bool& isNew) {
    auto found = sections_.find(name);
    isNew = found == sections_.end();
    if (isNew) found = sections_.emplace(std::string(name), AccountSettings()).first;
    return found->second;
}

void Settings::Note(const AccountSettings& settings) noexcept {
    if (settings.pin != 0 || settings.hidden) reorders_ = true;
    if (settings.pin > highestPin_) highestPin_ = settings.pin;
}

SettingsProblem ParseSettings(std::string_view bytes, Settings& settings, std::size_t& line) {
    settings.Clear();
    std::string_view text;
    const SettingsProblem problem = Check(bytes, text, line);
    if (problem != SettingsProblem::None) return problem;
    AccountSettings* section = nullptr;  // the first section of its name, being read
    std::string_view sectionName;
    bool seen[5] = {};
    std::size_t at = 0;
    std::size_t number = 0;
    Line current;
    const auto finish = [&] {
        if (section != nullptr) settings.Note(*section);
    };
    while (NextLine(text, at, current)) {
        ++number;
        const Parsed parsed = ParseLine(current.Content(text));
        switch (parsed.kind) {
            case LineKind::Section: {
                finish();
                section = nullptr;
                for (bool& key : seen) key = false;
                // Only an account's section is read; any other is kept as it is.
                if (!IsSettingsSection(parsed.name)) break;
                bool isNew = false;
                AccountSettings& found = settings.Section(parsed.name, isNew);
                section = isNew ? &found : nullptr;
                sectionName = parsed.name;
                break;
            }
            case LineKind::Key: {
                if (section == nullptr) break;
                SettingKey key = SettingKey::Note;
                if (!KnownKey(parsed.name, key)) break;
                bool& keySeen = seen[static_cast<int>(key)];
                if (keySeen) break;
                keySeen = true;
                if (!ReadValue(key, parsed.value, *section))
                    settings.NoteUnusable(UnusableValue{std::string(sectionName), key, number});
                break;
            }
            default:
                break;
        }
    }
    finish();
    return SettingsProblem::None;
}

SettingsProblem PlanSettingChange(std::string_view bytes, const SettingChange& change,
                                  std::vector<base::TextEdit>& edits, std::size_t& line) {
    edits.clear();
    std::string_view text;
    const SettingsProblem problem = Check(bytes, text, line);
    if (problem != SettingsProblem::None) return problem;
    if (change.none) return SettingsProblem::None;
    const std::size_t base = bytes.size() - text.size();  // the byte-order mark

    // New lines end as the file's lines do: CR LF unless its first line ends in LF alone.
    std::string_view newLine = "\r\n";
    const std::size_t feed = text.find('\n');
    if (feed != std::string_view::npos && (feed == 0 || text[feed - 1] != '\r')) newLine = "\n";
    // What ends the text's last line before anything is added after it: nothing when it ends in
    // a line feed; an LF after a lone CR (which the reader takes as a line end, and which a line
    // after it would join); otherwise a line end of the file's kind.
    std::string_view closeLast;
    if (!text.empty() && text.back() != '\n')
        closeLast = text.back() == '\r' ? std::string_view("\n") : newLine;

    const std::string keyLine = std::string(SettingKeyName(change.key)) + "=" + change.valueUtf8;
    bool inSection = false;
    bool sectionFound = false;
    std::size_t insertAt = 0;  // after the section's header or its last key
    std::size_t at = 0;
    Line current;
    bool lastBlank = true;
    while (NextLine(text, at, current)) {
        const Parsed parsed = ParseLine(current.Content(text));
        lastBlank = parsed.kind == LineKind::Blank;
        if (parsed.kind == LineKind::Section) {
            if (inSection) break;  // the section ended
            if (!sectionFound && parsed.name == change.section) {
                inSection = true;
                sectionFound = true;
                insertAt = current.end;
            }
            continue;
        }
        if (!inSection || parsed.kind != LineKind::Key) continue;
        insertAt = current.end;
        SettingKey key = SettingKey::Note;
        if (!KnownKey(parsed.name, key) || key != change.key) continue;
        if (change.remove) {
            // Every line of the key goes: a later one would be read once the first is gone.
            edits.push_back(base::TextEdit{base + current.start, current.end - current.start, std::string()});
            continue;
        }
        // The key's first line in the section: the one that is read, and the one edited. Only the
        // value's bytes change; the blanks around it stay.
        if (parsed.value == change.valueUtf8) return SettingsProblem::None;
        edits.push_back(
            base::TextEdit{base + current.start + parsed.valueAt, parsed.value.size(), change.valueUtf8});
        return SettingsProblem::None;
    }
    if (change.remove) return SettingsProblem::None;
    base::TextEdit edit;
    if (sectionFound) {
        edit.offset = base + insertAt;
        // The section's last line is the text's last and has no line end: the new line follows
        // a line end of its own, and ends as the text did.
        if (insertAt == text.size() && !closeLast.empty()) {
            edit.value = std::string(closeLast) + keyLine;
            if (text.back() == '\r') edit.value.append(newLine);
        } else {
            edit.value = keyLine + std::string(newLine);
        }
        edits.push_back(std::move(edit));
        return SettingsProblem::None;
    }
    edit.offset = bytes.size();
    edit.value.append(closeLast);
    // A blank line between the last section and the new one, as the file is easier to read so.
    if (!text.empty() && !lastBlank) edit.value.append(newLine);
    edit.value.append("[").append(change.section).append("]").append(newLine);
    edit.value.append(keyLine).append(newLine);
    edits.push_back(std::move(edit));
    return SettingsProblem::None;
}

std::string ApplySettingEdits(std::string_view text, const std::vector<base::TextEdit>& edits) {
    std::string out;
    std::size_t at = 0;
    for (const base::TextEdit& edit : edits) {
        out.append(text.substr(at, edit.offset - at));
        out.append(edit.value);
        at = edit.offset + edit.length;
    }
    out.append(text.substr(at));
    return out;
}

SettingsProblem CheckSettingChange(std::string_view before, std::string_view after,
                                   const SettingChange& change) {
    if (after.size() > kSettingsFileLimit) return SettingsProblem::WouldBeTooLarge;
    Settings old, now;
    std::size_t line = 0;
    if (ParseSettings(before, old, line) != SettingsProblem::None) return SettingsProblem::UnsafeChange;
    if (ParseSettings(after, now, line) != SettingsProblem::None) return SettingsProblem::UnsafeChange;
    if (!old.SameApartFrom(now, change.section)) return SettingsProblem::UnsafeChange;
    if (change.none) return before == after ? SettingsProblem::None : SettingsProblem::UnsafeChange;
    // The section as it was, with the one key as asked.
    AccountSettings expected;
    if (const AccountSettings* was = old.Find(change.section)) expected = *was;
    const std::string_view value = change.remove ? std::string_view() : std::string_view(change.valueUtf8);
    AccountSettings asked;
    if (!ReadValue(change.key, value, asked)) return SettingsProblem::UnsafeChange;
    switch (change.key) {
        case SettingKey::Note:
            expected.noteUtf8 = asked.noteUtf8;
            break;
        case SettingKey::Pin:
            expected.pin = asked.pin;
            break;
        case SettingKey::Hidden:
            expected.hidden = asked.hidden;
            break;
        case SettingKey::State:
            expected.state = asked.state;
            break;
        case SettingKey::Args:
            expected.argsUtf8 = asked.argsUtf8;
            break;
    }
    const AccountSettings* got = now.Find(change.section);
    const AccountSettings none;
    if (!(expected == (got != nullptr ? *got : none))) return SettingsProblem::UnsafeChange;
    // A value of the key that could not be used is gone once the key is set or taken out.
    for (const UnusableValue& unusable : now.Unusable())
        if (unusable.section == change.section && unusable.key == change.key)
            return SettingsProblem::UnsafeChange;
    return SettingsProblem::None;
}

base::FilePlan SettingsChangePlan(SettingDecision decide, SettingsProblem& problem, std::size_t& line) {
    problem = SettingsProblem::None;
    line = 0;
    return [decide = std::move(decide), &problem, &line](std::string_view bytes,
                                                         std::vector<base::TextEdit>& edits) {
        Settings now;
        problem = ParseSettings(bytes, now, line);
        if (problem != SettingsProblem::None) return false;
        SettingChange change;
        decide(now, change);
        // Only an account's section is written: any other name could be a second header, or
        // end the line, once written.
        if (!change.none && !IsSettingsSection(change.section)) {
            problem = SettingsProblem::UnsafeChange;
            return false;
        }
        std::vector<base::TextEdit> planned;
        problem = PlanSettingChange(bytes, change, planned, line);
        if (problem != SettingsProblem::None) return false;
        if (planned.empty()) return true;
        // The result is read before anything is written: it must say exactly what was asked.
        problem = CheckSettingChange(bytes, ApplySettingEdits(bytes, planned), change);
        if (problem != SettingsProblem::None) return false;
        edits = std::move(planned);
        return true;
    };
}

std::uint64_t NextPin(const Settings& settings) noexcept {
    const std::uint64_t highest = settings.HighestPin();
    return highest == std::numeric_limits<std::uint64_t>::max() ? highest : highest + 1;
}

std::string SettingsProblemText(SettingsProblem problem, std::size_t line, const std::string& detail) {
    switch (problem) {
        case SettingsProblem::NotUtf8:
            return base::Say(base::UiText::kSettingsNotUtf8);
        case SettingsProblem::TooLarge:
            return base::Say(base::UiText::kSettingsTooLarge);
        case SettingsProblem::UnparsedLine:
            return base::SayWith(base::UiText::kSettingsUnparsedLine, DecimalText(line));
        case SettingsProblem::InUse:
            return base::Say(base::UiText::kSettingsInUse);
        case SettingsProblem::ReadOnly:
            return base::Say(base::UiText::kSettingsReadOnly);
        case SettingsProblem::SeveralLinks:
            return base::Say(base::UiText::kSettingsSeveralLinks);
        case SettingsProblem::UnusableValue:
            return base::SayWith(base::UiText::kSettingsUnusableValue, DecimalText(line), detail);
        case SettingsProblem::VirtualStoreCopy:
            return base::SayWith(base::UiText::kSettingsVirtualStoreCopy, detail);
        case SettingsProblem::UnsafeChange:
            return base::Say(base::UiText::kSettingsUnsafeChange);
        case SettingsProblem::WouldBeTooLarge:
            return base::Say(base::UiText::kSettingsWouldBeTooLarge);
        case SettingsProblem::AnotherWriter:
            return base::Say(base::UiText::kSettingsAnotherWriter);
        case SettingsProblem::SystemError:
        case SettingsProblem::None:
            break;
    }
    return detail;
}

std::wstring SettingsMutexName(std::wstring_view upperFinalPath) {
    // FNV-1a, 64 bits, over each UTF-16 code unit's two bytes, low byte first.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const wchar_t unit : upperFinalPath) {
        const auto code = static_cast<std::uint16_t>(unit);
        for (const unsigned byte : {code & 0xFFu, static_cast<unsigned>(code) >> 8}) {
            hash ^= byte;
            hash *= 0x100000001b3ull;
        }
    }
    std::wstring name = L"Local\\Sorvella.Settings.";
    constexpr const wchar_t* kHex = L"0123456789abcdef";
    for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 0xF];
    return name;
}

std::wstring TrimBlanks(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.remove_suffix(1);
    return std::wstring(text);
}

bool IsUtf8(std::string_view bytes) noexcept {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t least = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
            least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (bytes.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points above U+10FFFF are not UTF-8.
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

std::size_t CodePointCount(std::string_view utf8) noexcept {
    std::size_t count = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}
