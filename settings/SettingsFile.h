#pragma once
// Sorvella.ini, the program's own settings: one section per account, named by the account's key
// in loginusers.vdf, with the keys note, pin, hidden, state and args. Plain C++: reading the text
// and editing one key in it; the file itself is read and written in SettingsFile_win.cpp.
//
// The text is UTF-8 (a byte-order mark is kept as found), read as Windows' own INI functions
// read a hand-edited file. A line is blank, a header "[SECTION]" (a comment may follow it:
// "[id] ; main"), a comment (";" or "#" first) or "KEY=VALUE"; any line may start with blanks
// or tabs, and blanks and tabs around a section's name, a key and a value are not part of them.
// Quotes in a value are plain text, and a ";" or "#" after "=" belongs to the value (launch
// arguments hold both). Any other line cannot be parsed, and such a file is neither used nor
// written. Keys are compared with A to Z folded. Sections are accounts' SteamID64s (17 digits);
// others are kept, never read. Of sections or keys given twice the first is read and edited, the
// others kept; unknown sections, keys and comments are kept. A known key whose value cannot be
// used (hidden=true) is told for that key alone: the rest of the file applies.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/VdfPatch.h"
#include "base/SafeFile.h"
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
[[nodiscard]] bool operator==(const AccountSettings& a, const AccountSettings& b) noexcept;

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
    // Reasons for one key or one copy; the rest of the file applies.
    UnusableValue,     // "第 N 行的 KEY 值无法使用"
    VirtualStoreCopy,  // "Windows 另存的副本在 PATH2，请移到此处"
    // Reasons a change is not written.
    UnsafeChange,     // "无法安全修改，文件未改变": the result would not read back as asked
    WouldBeTooLarge,  // "文件将超过 1 MB"
    AnotherWriter,    // "另一个 Sorvella 正在写入"
};

// The keys an account's section holds.
enum class SettingKey { Note, Pin, Hidden, State, Args };
[[nodiscard]] const char* SettingKeyName(SettingKey key) noexcept;

// A known key whose value the program cannot use, in the first section of its name; line from 1.
struct UnusableValue {
    std::string section;
    SettingKey key = SettingKey::Note;
    std::size_t line = 0;
};

// Whether a section's name is an account's SteamID64: 17 digits.
[[nodiscard]] bool IsSettingsSection(std::string_view name) noexcept;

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
    // The known keys whose values cannot be used, in the order of the text.
    [[nodiscard]] const std::vector<UnusableValue>& Unusable() const noexcept { return unusable_; }
    void Clear() noexcept;
    // Whether both read the same in every section but the one named.
    [[nodiscard]] bool SameApartFrom(const Settings& other, std::string_view section) const;

    // For the reader.
    AccountSettings& Section(std::string_view name, bool& isNew);
    void Note(const AccountSettings& settings) noexcept;
    void NoteUnusable(UnusableValue value) { unusable_.push_back(std::move(value)); }

private:
    std::map<std::string, AccountSettings, std::less<>> sections_;
    std::vector<UnusableValue> unusable_;
    bool reorders_ = false;
    std::uint64_t highestPin_ = 0;
};

// Reads the text into settings. Returns None, or why it does not read (line: the first line,
// from 1, that cannot be parsed).
[[nodiscard]] SettingsProblem ParseSettings(std::string_view bytes, Settings& settings, std::size_t& line);

// One change: the key of the section set to valueUtf8, or taken out when remove is set.
struct SettingChange {
    std::string section;
    SettingKey key = SettingKey::Note;
    bool remove = false;
    std::string valueUtf8;
    // Nothing to change after all (the file already says what was asked).
    bool none = false;
};

// The edits that make the change in the text as it is, every other byte left as it was: the
// first such key of the first such section gets its value's bytes replaced (the blanks around
// it kept), or every line of the key in that section is taken out; a section without the key gets
// the line "key=VALUE" after its last key (or its header); a file without the section gets the
// section at its end. New lines end as the file's first line does (CR LF in a file without line
// ends; a lone CR that ends the text is made CR LF first). Returns the text's problem (None:
// edits hold the change, none when there is nothing to change).
[[nodiscard]] SettingsProblem PlanSettingChange(std::string_view bytes, const SettingChange& change,
                                                std::vector<base::TextEdit>& edits, std::size_t& line);

// The edits applied to the text (ascending, not overlapping).
[[nodiscard]] std::string ApplySettingEdits(std::string_view text, const std::vector<base::TextEdit>& edits);

// Whether after reads as before with exactly the change made: the change's section holds what
// was asked and every other section reads as it did. UnsafeChange otherwise, WouldBeTooLarge when
// after is over the limit, None when it holds.
[[nodiscard]] SettingsProblem CheckSettingChange(std::string_view before, std::string_view after,
                                                 const SettingChange& change);

// What decides a change: handed the settings of the file as the writer reads it, it fills in the
// change.
using SettingDecision = std::function<void(const Settings& now, SettingChange& change)>;

// The writer's plan (base/SafeFile.h) for one change: the text as read is checked and parsed,
// decide sees its settings, and the edits are made only when their result reads back with
// exactly that change (CheckSettingChange). A text that does not read, a section that is no
// SteamID64 and a result that would not read back are refused, problem and line then saying why
// (None otherwise).
[[nodiscard]] base::FilePlan SettingsChangePlan(SettingDecision decide, SettingsProblem& problem,
                                                std::size_t& line);

// The value of a new pin for the text as it is: one more than the highest pin in it.
[[nodiscard]] std::uint64_t NextPin(const Settings& settings) noexcept;

// The reason's text in the program's boxes (UTF-8): "不是 UTF-8 文本", "大于 1 MB",
// "第 N 行无法识别", "文件正在使用", "文件为只读"...; detail is the system's message for
// SystemError, the key's name for UnusableValue, the copy's path for VirtualStoreCopy.
[[nodiscard]] std::string SettingsProblemText(SettingsProblem problem, std::size_t line,
                                              const std::string& detail);

// The name of the mutex a writer of the settings file holds from its read to its move:
// Local\Sorvella.Settings.<FNV-1a-64 of the UTF-16 code units of upperFinalPath, 16 lower-case
// hex digits>. upperFinalPath is the file's final path, upper-cased.
[[nodiscard]] std::wstring SettingsMutexName(std::wstring_view upperFinalPath);

// Blanks and tabs dropped at both ends.
[[nodiscard]] std::wstring TrimBlanks(std::wstring_view text);

// UTF-8 helpers for the settings' texts.
[[nodiscard]] bool IsUtf8(std::string_view bytes) noexcept;
[[nodiscard]] std::size_t CodePointCount(std::string_view utf8) noexcept;
using base::Utf8ToWide;
// A sign-in state's value in the file: "online", "invisible", "offline"; empty for Keep.
[[nodiscard]] const char* SignInStateValue(SignInState state) noexcept;
