#include "settings/SettingsFile.h"
#include "base/UiText.h"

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

LineKind KindOf(std::string_view content) {
    if (content.find_first_not_of(" \t") == std::string_view::npos) return LineKind::Blank;
    if (content.front() == ';' || content.front() == '#') return LineKind::Comment;
    if (content.front() == '[' && content.size() >= 2 && content.back() == ']') return LineKind::Section;
    const std::size_t equals = content.find('=');
    if (equals != std::string_view::npos && equals > 0) return LineKind::Key;
    return LineKind::Unparsed;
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

// Reads one known key's value into settings; an unusable value leaves the default.
void ReadValue(SettingKey key, std::string_view value, AccountSettings& settings) {
    switch (key) {
        case SettingKey::Note:
            settings.noteUtf8.assign(value);
            break;
        case SettingKey::Pin:
            (void)ParsePin(value, settings.pin);
            break;
        case SettingKey::Hidden:
            settings.hidden = value == "1";
            break;
        case SettingKey::State:
            (void)ParseState(value, settings.state);
            break;
        case SettingKey::Args:
            settings.argsUtf8.assign(value);
            break;
    }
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
        if (KindOf(current.Content(text)) == LineKind::Unparsed) {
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
    reorders_ = false;
    highestPin_ = 0;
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
    bool seen[5] = {};
    std::size_t at = 0;
    Line current;
    const auto finish = [&] {
        if (section != nullptr) settings.Note(*section);
    };
    while (NextLine(text, at, current)) {
        const std::string_view content = current.Content(text);
        switch (KindOf(content)) {
            case LineKind::Section: {
                finish();
                bool isNew = false;
                AccountSettings& found = settings.Section(content.substr(1, content.size() - 2), isNew);
                section = isNew ? &found : nullptr;
                for (bool& key : seen) key = false;
                break;
            }
            case LineKind::Key: {
                if (section == nullptr) break;
                const std::size_t equals = content.find('=');
                SettingKey key = SettingKey::Note;
                if (!KnownKey(content.substr(0, equals), key)) break;
                bool& keySeen = seen[static_cast<int>(key)];
                if (keySeen) break;
                keySeen = true;
                ReadValue(key, content.substr(equals + 1), *section);
                break;
            }
            default:
                break;
        }
    }
    finish();
    return SettingsProblem::None;
}

SettingsProblem PlanSettingChange(std::string_view bytes, const SettingChange& change, VdfEdit& edit,
                                  std::size_t& line) {
    edit = VdfEdit{};
    std::string_view text;
    const SettingsProblem problem = Check(bytes, text, line);
    if (problem != SettingsProblem::None) return problem;
    if (change.none) return SettingsProblem::None;
    const std::size_t base = bytes.size() - text.size();  // the byte-order mark

    // New lines end as the file's lines do: CR LF unless its first line ends in LF alone.
    std::string_view newLine = "\r\n";
    const std::size_t feed = text.find('\n');
    if (feed != std::string_view::npos && (feed == 0 || text[feed - 1] != '\r')) newLine = "\n";

    const std::string keyLine = std::string(SettingKeyName(change.key)) + "=" + change.valueUtf8;
    bool inSection = false;
    bool sectionFound = false;
    std::size_t insertAt = 0;  // after the section's header or its last key
    std::size_t at = 0;
    Line current;
    bool lastBlank = true;
    while (NextLine(text, at, current)) {
        const std::string_view content = current.Content(text);
        const LineKind kind = KindOf(content);
        lastBlank = kind == LineKind::Blank;
        if (kind == LineKind::Section) {
            if (inSection) break;  // the section ended without the key
            if (!sectionFound && content.substr(1, content.size() - 2) == change.section) {
                inSection = true;
                sectionFound = true;
                insertAt = current.end;
            }
            continue;
        }
        if (!inSection || kind != LineKind::Key) continue;
        insertAt = current.end;
        const std::size_t equals = content.find('=');
        SettingKey key = SettingKey::Note;
        if (!KnownKey(content.substr(0, equals), key) || key != change.key) continue;
        // The key's first line in the section: the one that is read, and the one edited.
        if (change.remove) {
            edit.offset = base + current.start;
            edit.length = current.end - current.start;
            return SettingsProblem::None;
        }
        const std::size_t valueStart = current.start + equals + 1;
        if (text.substr(valueStart, current.contentEnd - valueStart) == change.valueUtf8)
            return SettingsProblem::None;
        edit.offset = base + valueStart;
        edit.length = current.contentEnd - valueStart;
        edit.value = change.valueUtf8;
        return SettingsProblem::None;
    }
    if (change.remove) return SettingsProblem::None;
    const bool endsOpen = !text.empty() && text.back() != '\n';
    if (sectionFound) {
        edit.offset = base + insertAt;
        // The section's last line is the text's last and has no line end: the new line follows
        // a line end of its own, and ends as the text did.
        if (insertAt == text.size() && endsOpen) {
            edit.value = std::string(newLine) + keyLine;
        } else {
            edit.value = keyLine + std::string(newLine);
        }
        return SettingsProblem::None;
    }
    edit.offset = bytes.size();
    if (endsOpen) edit.value.append(newLine);
    // A blank line between the last section and the new one, as the file is easier to read so.
    if (!text.empty() && !lastBlank) edit.value.append(newLine);
    edit.value.append("[").append(change.section).append("]").append(newLine);
    edit.value.append(keyLine).append(newLine);
    return SettingsProblem::None;
}

SteamFilePlan SettingsChangePlan(SettingDecision decide, SettingsProblem& problem, std::size_t& line) {
    problem = SettingsProblem::None;
    line = 0;
    return
        [decide = std::move(decide), &problem, &line](std::string_view bytes, std::vector<VdfEdit>& edits) {
            Settings now;
            problem = ParseSettings(bytes, now, line);
            if (problem != SettingsProblem::None) return false;
            SettingChange change;
            decide(now, change);
            VdfEdit edit;
            problem = PlanSettingChange(bytes, change, edit, line);
            if (problem != SettingsProblem::None) return false;
            if (edit.length != 0 || !edit.value.empty()) edits.push_back(std::move(edit));
            return true;
        };
}

std::uint64_t NextPin(const Settings& settings) noexcept {
    const std::uint64_t highest = settings.HighestPin();
    return highest == std::numeric_limits<std::uint64_t>::max() ? highest : highest + 1;
}

std::string SettingsProblemText(SettingsProblem problem, std::size_t line, const std::string& systemMessage) {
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
        case SettingsProblem::SystemError:
        case SettingsProblem::None:
            break;
    }
    return systemMessage;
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
