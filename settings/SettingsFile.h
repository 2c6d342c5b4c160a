#pragma once
// Sorvella.ini, the program's own settings: one section per account, named by the account's key
// in loginusers.vdf, with the keys note, pin, hidden, state and args. Plain C++: reading the text
// and editing one key in it; the file itself is read and written in SettingsFile_win.cpp.
//
// The text is UTF-8 (a byte-order mark is kept as found). A line is blank, "[SECTION]", a
// comment (";" or "#" first) or "KEY=VALUE"; anything else is a line that cannot be parsed, and
// such a file is never written. Keys are compared with A to Z folded; a value is everything after
// the first "=", as written. Of sections or keys given twice the first is read and edited, the
// others kept; unknown sections, keys and comments are kept.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "accounts/SteamFile.h"
#include "accounts/VdfPatch.h"
#include "base/Utf8.h"

// The largest file that is read.
inline constexpr std::size_t kSettingsFileLimit = 1048576;
// The longest note, in code points.
inline constexpr std::size_t kNoteLimit = 64;

// One account's settings as read; absent keys and unusable values leave the defaults.
struct AccountSettings {
    std::string noteUtf8;
    std::uint64_t pin = 0;  // 0: not pinned
    bool hidden = false;
    SignInState state = SignInState::Keep;  // Keep: none given
    std::string argsUtf8;
};

// Why a settings file does not read.
enum class SettingsProblem {
    None,
    NotUtf8,       // "不是 UTF-8 文本"
    TooLarge,      // "大于 1 MB"
    UnparsedLine,  // "第 N 行无法识别"
    InUse,         // "文件正在使用"
    ReadOnly,      // "文件为只读"
    SeveralLinks,  // "文件有多个硬链接": replacing it would split it from its other names
    SystemError,   // the system's message for an error code
};

// The settings as read, by section name.
class Settings {
public:
    // The first section of that name; null when there is none.
    [[nodiscard]] const AccountSettings* Find(std::string_view section) const;
    // Whether some account is pinned or hidden (the list then has an order of its own).
    [[nodiscard]] bool Reorders() const noexcept { return reorders_; }
    // The highest pin given, 0 for none.
    [[nodiscard]] std::uint64_t HighestPin() const noexcept { return highestPin_; }
    [[nodiscard]] bool Empty() const noexcept { return sections_.empty(); }
    void Clear() noexcept;

    // For the reader.
    AccountSettings& Section(std::string_view name, bool& isNew);
    void Note(const AccountSettings& settings) noexcept;

private:
    std::map<std::string, AccountSettings, std::less<>> sections_;
    bool reorders_ = false;
    std::uint64_t highestPin_ = 0;
};

// Reads the text into settings. Returns None, or why it does not read (line: the first line,
// from 1, that cannot be parsed).
[[nodiscard]] SettingsProblem ParseSettings(std::string_view bytes, Settings& settings, std::size_t& line);

// The keys an account's section holds.
enum class SettingKey { Note, Pin, Hidden, State, Args };
[[nodiscard]] const char* SettingKeyName(SettingKey key) noexcept;

// One change: the key of the section set to valueUtf8, or taken out when remove is set.
struct SettingChange {
    std::string section;
    SettingKey key = SettingKey::Note;
    bool remove = false;
    std::string valueUtf8;
    // Nothing to change after all (the file already says what was asked).
    bool none = false;
};

// The edit that makes the change in the text as it is, every other byte left as it was: the
// first such key of the first such section gets the value after its "=" replaced (or its line
// taken out); a section without the key gets the line "key=VALUE" after its last key (or its
// header); a file without the section gets the section at its end. New lines end as the file's
// first line does (CR LF in a file without line ends). Returns the text's problem (None: edit
// holds the change; an edit of length 0 and no value changes nothing).
[[nodiscard]] SettingsProblem PlanSettingChange(std::string_view bytes, const SettingChange& change,
                                                VdfEdit& edit, std::size_t& line);

// What decides a change: handed the settings of the file as the writer reads it, it fills in the
// change.
using SettingDecision = std::function<void(const Settings& now, SettingChange& change)>;

// The writer's plan (SteamFile.h) for one change: the text as read is checked and parsed, decide
// sees its settings, and the one edit is made. A text that does not read is refused, problem and
// line then saying why (None otherwise).
[[nodiscard]] SteamFilePlan SettingsChangePlan(SettingDecision decide, SettingsProblem& problem,
                                               std::size_t& line);

// The value of a new pin for the text as it is: one more than the highest pin in it.
[[nodiscard]] std::uint64_t NextPin(const Settings& settings) noexcept;

// The reason's text in the program's boxes (UTF-8): "不是 UTF-8 文本", "大于 1 MB",
// "第 N 行无法识别", "文件正在使用", "文件为只读"; systemMessage for SystemError.
[[nodiscard]] std::string SettingsProblemText(SettingsProblem problem, std::size_t line,
                                              const std::string& systemMessage);

// UTF-8 helpers for the settings' texts.
[[nodiscard]] bool IsUtf8(std::string_view bytes) noexcept;
[[nodiscard]] std::size_t CodePointCount(std::string_view utf8) noexcept;
using base::Utf8ToWide;
// A sign-in state's value in the file: "online", "invisible", "offline"; empty for Keep.
[[nodiscard]] const char* SignInStateValue(SignInState state) noexcept;
