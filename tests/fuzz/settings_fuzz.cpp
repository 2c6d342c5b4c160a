// libFuzzer target for changes of Sorvella.ini. For any text that reads and any change, what the
// writer's plan would write must read, hold exactly the change in that section, leave every other
// section's reading and every byte outside the edited lines as it was, and the same change again
// must edit nothing. A refused change gives no edits; a text that does not read is refused.
//
// Input: one byte choosing the key and whether it is taken out, one choosing the section, then
// the value up to the first '|', then the file's text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "settings/SettingsFile.h"

namespace {

void Require(bool condition, const char* problem) {
    if (!condition) {
        std::fprintf(stderr, "%s\n", problem);
        std::abort();
    }
}

constexpr const char* kSections[] = {"76561198000000001", "76561198000000002", "7656119800000000x"};

// Lines end in LF (CR LF), and the text's last one may end in a lone CR; a CR elsewhere is part
// of its line, as the reader takes it.
std::size_t LineStart(std::string_view text, std::size_t at) {
    while (at > 0 && text[at - 1] != '\n' && !(at == text.size() && text[at - 1] == '\r')) --at;
    return at;
}

// An edit stays on its own lines: a value replaced inside one line, a line inserted at a line's
// start (or after the text's last line), or whole lines taken out.
void RequireLineEdit(std::string_view text, const base::TextEdit& edit, bool remove) {
    Require(edit.offset + edit.length <= text.size(), "an edit past the text");
    const std::string_view replaced = text.substr(edit.offset, edit.length);
    if (remove) {
        Require(edit.value.empty(), "a removal that writes");
        Require(LineStart(text, edit.offset) == edit.offset, "a removal that starts inside a line");
        Require(edit.offset + edit.length == text.size() || replaced.back() == '\n' ||
                    (replaced.back() == '\r' && edit.offset + edit.length == text.size()),
                "a removal that ends inside a line");
        return;
    }
    if (edit.length == 0 && LineStart(text, edit.offset) == edit.offset) return;
    if (edit.length == 0 && edit.offset == text.size()) return;
    Require(replaced.find('\n') == std::string_view::npos &&
                !(edit.offset + edit.length == text.size() && !replaced.empty() && replaced.back() == '\r'),
            "a value's edit that crosses a line end");
    Require(edit.value.find('\n') == std::string::npos, "a value with a line feed written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    SettingChange change;
    change.key = static_cast<SettingKey>(data[0] % 5);
    change.remove = (data[0] / 5) % 2 == 1;
    change.none = data[0] >= 250;
    change.section = kSections[data[1] % 3];
    const std::size_t bar = input.find('|');
    change.valueUtf8 = std::string(bar == std::string_view::npos ? std::string_view() : input.substr(0, bar));
    const std::string_view text = bar == std::string_view::npos ? input : input.substr(bar + 1);

    Settings before;
    std::size_t line = 0;
    const bool reads = ParseSettings(text, before, line) == SettingsProblem::None;

    SettingsProblem problem = SettingsProblem::None;
    const base::FilePlan plan =
        SettingsChangePlan([&change](const Settings&, SettingChange& into) { into = change; }, problem, line);
    std::vector<base::TextEdit> edits;
    if (!plan(text, edits)) {
        Require(edits.empty(), "a refused change gave edits");
        Require(problem != SettingsProblem::None, "a refusal without a reason");
        return 0;
    }
    Require(reads, "a text that does not read was planned");
    Require(problem == SettingsProblem::None, "a plan with a problem");
    const std::string after = ApplySettingEdits(text, edits);
    if (edits.empty()) return 0;
    Require(!change.none, "edits for no change");
    Require(IsSettingsSection(change.section), "a section that is no SteamID64 was written");
    for (const base::TextEdit& edit : edits) RequireLineEdit(text, edit, change.remove);

    Settings now;
    Require(ParseSettings(after, now, line) == SettingsProblem::None, "the result does not read");
    Require(after.size() <= kSettingsFileLimit, "the result is over the limit");
    Require(before.SameApartFrom(now, change.section), "another section reads differently");
    const AccountSettings* own = now.Find(change.section);
    const AccountSettings none;
    const AccountSettings& got = own != nullptr ? *own : none;
    const AccountSettings* was = before.Find(change.section);
    AccountSettings expected = was != nullptr ? *was : none;
    const std::string value = change.remove ? std::string() : change.valueUtf8;
    // An empty value reads as a key not given, as a key taken out does.
    const bool cleared = value.empty();
    switch (change.key) {
        case SettingKey::Note:
            expected.noteUtf8 = value;
            break;
        case SettingKey::Args:
            expected.argsUtf8 = value;
            break;
        case SettingKey::Hidden:
            expected.hidden = value == "1";
            break;
        case SettingKey::Pin:
            expected.pin = got.pin;  // the digits as read back, checked below
            if (cleared)
                Require(got.pin == 0, "a pin taken out still reads");
            else
                Require(std::to_string(got.pin) == value || (value.size() > 1 && value[0] == '0'),
                        "the pin does not read as written");
            break;
        case SettingKey::State:
            expected.state = got.state;
            if (cleared)
                Require(got.state == SignInState::Keep, "a state taken out still reads");
            else
                Require(got.state != SignInState::Keep, "the state does not read");
            break;
    }
    Require(got == expected, "the section does not read as asked");

    std::vector<base::TextEdit> again;
    Require(plan(after, again) && again.empty(), "the same change again edited the result");
    return 0;
}
