// Sorvella.ini as a table: what is read from a text, the one edit a change makes (every other
// byte as it was), what is refused, and the change committed through the replacement of Steam's
// files on a file system in memory (the file changed on disk meanwhile, a second writer's pin, a
// move that fails).
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The account section that most cases read and change; kOther is a second account, used to show
// that each section's values are read and judged on their own.
constexpr const char* kKey = "76561198000000001";
constexpr const char* kOther = "76561198000000002";

// Parses a text that must read without a problem. On failure the text is printed with the
// expectation, but the settings are still returned, so the caller's checks go on. The problem line
// is thrown away.
Settings Parse(const std::string& text) {
    Settings settings;
    std::size_t line = 0;
    EXPECT_EQ(ParseSettings(text, settings, line), SettingsProblem::None) << text;
    return settings;
}

// One text mixes a byte-order mark, CR LF and LF endings, mixed-case keys, repeated keys and
// sections, an unknown key and comments. Only the first section of a name and the first line of a
// key within it are read.
TEST(SettingsFile, ReadsTheFirstSectionAndKeyAndLeavesUnusableValues) {
    const std::string text =
        "\xEF\xBB\xBF; Sorvella's settings\r\n"
        "top=level\r\n"
        "\r\n"
        "[76561198000000001]\r\n"
        "NOTE=main = [x] ; \\\"q\" \xF0\x9F\x8E\xAE\r\n"
        "note=second note is kept, not read\r\n"
        "Pin=3\r\n"
        "hidden=1\r\n"
        "state=Invisible\r\n"
        "args= -silent  \r\n"
        "unknown=kept\r\n"
        "# comment\r\n"
        "[76561198000000002]\r\n"
        "pin=0\r\n"
        "hidden=yes\r\n"
        "state=away\r\n"
        "[76561198000000001]\r\n"
        "note=a second section is not read\r\n"
        "[76561198000000003]\n"
        "pin=18446744073709551616\n"
        "pin=5\n";
    const Settings settings = Parse(text);
    const AccountSettings* first = settings.Find(kKey);
    ASSERT_NE(first, nullptr);
    // The value is everything after the first "=": later "=", brackets, ";", quotes and the
    // four-byte character are kept. "NOTE" matches note without regard to case, and the later
    // "note" line, a repeat, is not read.
    EXPECT_EQ(first->noteUtf8, "main = [x] ; \\\"q\" \xF0\x9F\x8E\xAE");
    EXPECT_EQ(first->pin, 3u);
    EXPECT_TRUE(first->hidden);
    EXPECT_EQ(first->state, SignInState::Invisible);
    // The value " -silent  " loses its blanks at both ends only.
    EXPECT_EQ(first->argsUtf8, "-silent");
    const AccountSettings* second = settings.Find(kOther);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pin, 0u);
    // "yes" is not a usable hidden value, so hidden keeps its default false.
    EXPECT_FALSE(second->hidden);
    // "away" is not a usable state, so the state stays Keep.
    EXPECT_EQ(second->state, SignInState::Keep);
    // The first pin overflows: it is the one read, and it is ignored.
    EXPECT_EQ(settings.Find("76561198000000003")->pin, 0u);
    // A section that is absent gives null, not an AccountSettings with defaults.
    EXPECT_EQ(settings.Find("missing"), nullptr);
    EXPECT_TRUE(settings.Reorders());
    // NextPin is one more than the highest usable pin read. The first section gives 3; the others
    // give 0, or an overflow whose later pin=5 is a repeat and is not read. So 3 + 1 = 4.
    EXPECT_EQ(NextPin(settings), 4u);
    // Each known key whose value cannot be used is a reason of its own, with its line.
    const std::vector<std::tuple<std::string, SettingKey, std::size_t>> unusable = {
        {kOther, SettingKey::Pin, 14},
        {kOther, SettingKey::Hidden, 15},
        {kOther, SettingKey::State, 16},
        {"76561198000000003", SettingKey::Pin, 20},
    };
    // The entries come in file order. The size is asserted first so that the indexed loop cannot
    // run past either vector.
    ASSERT_EQ(settings.Unusable().size(), unusable.size());
    for (std::size_t i = 0; i < unusable.size(); ++i) {
        EXPECT_EQ(settings.Unusable()[i].section, std::get<0>(unusable[i]));
        EXPECT_EQ(settings.Unusable()[i].key, std::get<1>(unusable[i]));
        EXPECT_EQ(settings.Unusable()[i].line, std::get<2>(unusable[i]));
    }
    // The reason text carries the line number and the key name it is given.
    EXPECT_EQ(SettingsProblemText(SettingsProblem::UnusableValue, 15, "hidden"),
              "第 15 行的 hidden 值无法使用");
}

// Hand edits as Windows' own INI functions read them: blanks and tabs around names, keys and
// values, indented lines, a header with a comment; quotes, ";" and "#" in a value are its own.
// An account's settings as a case wants them.
AccountSettings Want(std::string note, std::uint64_t pin = 0, bool hidden = false, std::string args = {}) {
    // state is left at its default, so the == comparison also shows that no state was read from a
    // case's text.
    AccountSettings settings;
    settings.noteUtf8 = std::move(note);
    settings.pin = pin;
    settings.hidden = hidden;
    settings.argsUtf8 = std::move(args);
    return settings;
}

TEST(SettingsFile, ReadsHandEditedLinesAsWindowsDoes) {
    const struct {
        const char* name;
        std::string text;
        AccountSettings want;
        // The number of entries expected in Unusable() for the case; a value that cannot be used
        // is listed without refusing the text.
        std::size_t unusable;
    } cases[] = {
        {"blanks around =", "[76561198000000001]\nnote = main\n", Want("main"), 0},
        {"a trailing blank", "[76561198000000001]\r\npin=1 \r\n", Want("", 1), 0},
        {"an indented key and tabs", "[76561198000000001]\n\t  hidden\t=\t1\t\n", Want("", 0, true), 0},
        {"an indented header and comment", "  [76561198000000001]\n  ; about it\n  # and more\npin=2\n",
         Want("", 2), 0},
        {"a header with a comment", "[76561198000000001] ; main\r\nnote=x\r\n", Want("x"), 0},
        {"a header with blanks inside and after", "[ 76561198000000001 ]  \nnote=x\n", Want("x"), 0},
        {"; and # after a value are its own", "[76561198000000001]\nargs=-a ;b #c \"d\"\n",
         Want("", 0, false, "-a ;b #c \"d\""), 0},
        {"an unusable value alone is passed over", "[76561198000000001]\nhidden=true\nnote=kept\n",
         Want("kept"), 1},
        {"an empty value is a key not given", "[76561198000000001]\npin=\nhidden= \nnote=n\n", Want("n"), 0},
        {"a section that is no SteamID64 is not read", "[7656119800000000]\nnote=short\n", Want(""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // kKey is the section each case looks up; a case whose header is not that SteamID64 reads
        // no settings for it.
        const Settings settings = Parse(c.text);
        const AccountSettings* own = settings.Find(kKey);
        const AccountSettings none;
        // A section that was not read is compared as a default AccountSettings, so "nothing read"
        // and "read as all defaults" pass alike.
        EXPECT_TRUE((own != nullptr ? *own : none) == c.want);
        EXPECT_EQ(settings.Unusable().size(), c.unusable);
    }
}

// A refused text must leave no partial settings. Its line is set only for a problem tied to a
// line, and 0 for encoding and size.
TEST(SettingsFile, RefusesATextThatDoesNotRead) {
    const struct {
        const char* name;
        std::string text;
        SettingsProblem problem;
        std::size_t line;
        const char* reason;
    } cases[] = {
        {"a byte that is no UTF-8", "[a]\r\nnote=\xFF\r\n", SettingsProblem::NotUtf8, 0, "不是 UTF-8 文本"},
        {"an overlong form", "note=\xC0\x80", SettingsProblem::NotUtf8, 0, "不是 UTF-8 文本"},
        {"a surrogate", "note=\xED\xA0\x80", SettingsProblem::NotUtf8, 0, "不是 UTF-8 文本"},
        {"a character cut short", "[a]\nnote=\xE4\xB8", SettingsProblem::NotUtf8, 0, "不是 UTF-8 文本"},
        {"over 1 MB", std::string(kSettingsFileLimit + 1, ';'), SettingsProblem::TooLarge, 0, "大于 1 MB"},
        {"a word alone", "[a]\r\nnote=x\r\njunk\r\n", SettingsProblem::UnparsedLine, 3, "第 3 行无法识别"},
        {"an empty key", "\n\n=value\n", SettingsProblem::UnparsedLine, 3, "第 3 行无法识别"},
        {"a section not closed", "[a\n", SettingsProblem::UnparsedLine, 1, "第 1 行无法识别"},
        {"text after a header", "[a]\n[b] x\n", SettingsProblem::UnparsedLine, 2, "第 2 行无法识别"},
        {"a key of blanks", "[a]\n \t=1\n", SettingsProblem::UnparsedLine, 2, "第 2 行无法识别"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        // Starts at 99 so that the check sees ParseSettings write 0 for problems without a line,
        // rather than leave the value alone.
        std::size_t line = 99;
        EXPECT_EQ(ParseSettings(c.text, settings, line), c.problem);
        EXPECT_EQ(line, c.line);
        // Even sections read before the bad line are dropped: nothing of a refused text is kept.
        EXPECT_TRUE(settings.Empty());
        EXPECT_EQ(SettingsProblemText(c.problem, line, "system"), c.reason);
        std::vector<base::TextEdit> edits;
        // A plan over the same text stops with the same problem and no edits, so a file that does
        // not read is never edited.
        EXPECT_EQ(PlanSettingChange(c.text, SettingChange{"a", SettingKey::Note, false, "n"}, edits, line),
                  c.problem);
        EXPECT_TRUE(edits.empty());
    }
    // Exactly 1 MB still reads.
    Settings settings;
    std::size_t line = 0;
    // The limit includes its own size: kSettingsFileLimit bytes of ";", one comment line, still
    // parse.
    EXPECT_EQ(ParseSettings(std::string(kSettingsFileLimit, ';'), settings, line), SettingsProblem::None);
}

// The change as the writer makes it: planned, and checked to read back before it is written.
std::string Applied(const std::string& text, const SettingChange& change) {
    // Applied mirrors the writer's order: plan, apply the edits to the text, then check that the
    // result reads back as the change asked. Each step must report no problem.
    std::vector<base::TextEdit> edits;
    std::size_t line = 0;
    EXPECT_EQ(PlanSettingChange(text, change, edits, line), SettingsProblem::None);
    const std::string after = ApplySettingEdits(text, edits);
    // CheckSettingChange is given the text before, the text after and the change. A plan that
    // applies cleanly but does not read back fails here.
    EXPECT_EQ(CheckSettingChange(text, after, change), SettingsProblem::None);
    return after;
}

// New lines take the text's line ending, CR LF when there is none. Keys keep their written case
// and the blanks around "=", only the first section and first key line are edited, and removal
// takes out every line of the key in that section.
TEST(SettingsFile, AChangeEditsOnlyItsKeyLine) {
    // The value holds "=" and non-ASCII text; it is written as it stands, with no quoting, since a
    // value runs to the end of its line.
    const SettingChange setNote{kKey, SettingKey::Note, false, u8"主号 = x"};
    const SettingChange removeNote{kKey, SettingKey::Note, true, ""};
    const SettingChange setPin{kKey, SettingKey::Pin, false, "2"};
    const struct {
        const char* name;
        std::string before;
        SettingChange change;
        std::string after;
    } cases[] = {
        {u8"a new file: CR LF, no byte-order mark", u8"", setNote,
         u8"[76561198000000001]\r\nnote=主号 = x\r\n"},
        {u8"a byte-order mark alone", u8"\xEF\xBB\xBF", setNote,
         u8"\xEF\xBB\xBF[76561198000000001]\r\nnote=主号 = x\r\n"},
        {"a new section after others, LF kept", "; c\n[x]\nnote=y\n", setNote,
         u8"; c\n[x]\nnote=y\n\n[76561198000000001]\nnote=主号 = x\n"},
        {"a new section after a text without a last line end", "[x]\r\nnote=y", setNote,
         u8"[x]\r\nnote=y\r\n\r\n[76561198000000001]\r\nnote=主号 = x\r\n"},
        {"the value replaced, the key as written", "[76561198000000001]\r\nNote=old\r\npin=1\r\n", setNote,
         u8"[76561198000000001]\r\nNote=主号 = x\r\npin=1\r\n"},
        {"a key added after the section's last key, before the next section's comment",
         "[76561198000000001]\nhidden=1\n; about the next\n[x]\npin=1\n", setPin,
         "[76561198000000001]\nhidden=1\npin=2\n; about the next\n[x]\npin=1\n"},
        {"a key added to a section without keys", "[76561198000000001]\r\n\r\n[x]\r\n", setPin,
         "[76561198000000001]\r\npin=2\r\n\r\n[x]\r\n"},
        {"a key added to the last line without a line end", "[76561198000000001]\nnote=n", setPin,
         "[76561198000000001]\nnote=n\npin=2"},
        {"the first of duplicate sections and keys",
         "[76561198000000001]\nnote=a\nnote=b\n[76561198000000001]\nnote=c\n", setNote,
         u8"[76561198000000001]\nnote=主号 = x\nnote=b\n[76561198000000001]\nnote=c\n"},
        {"a line taken out", "[76561198000000001]\r\nnote=a\r\npin=1\r\n", removeNote,
         "[76561198000000001]\r\npin=1\r\n"},
        {"nothing to take out", "[76561198000000001]\r\npin=1\r\n", removeNote,
         "[76561198000000001]\r\npin=1\r\n"},
        {u8"the same value: no edit", u8"[76561198000000001]\r\nnote=主号 = x\r\n", setNote,
         u8"[76561198000000001]\r\nnote=主号 = x\r\n"},
        {"blanks around = and the value kept", "[76561198000000001]\r\npin = 1 \r\n", setPin,
         "[76561198000000001]\r\npin = 2 \r\n"},
        {"an indented key with tabs", "[76561198000000001]\n  note\t=\told\t\n", setNote,
         u8"[76561198000000001]\n  note\t=\t主号 = x\t\n"},
        {"an empty value filled after its blanks", "[76561198000000001]\npin =  \n", setPin,
         "[76561198000000001]\npin =  2\n"},
        {"a header with a comment", "  [76561198000000001] ; main\r\nnote=a\r\n", setNote,
         u8"  [76561198000000001] ; main\r\nnote=主号 = x\r\n"},
        {"a key after a lone CR that ends the text", "[76561198000000001]\r\nnote=n\r", setPin,
         "[76561198000000001]\r\nnote=n\r\npin=2\r\n"},
        {"a section after a lone CR that ends the text", "[x]\r", setNote,
         u8"[x]\r\n\r\n[76561198000000001]\r\nnote=主号 = x\r\n"},
        {"every line of a key taken out",
         "[76561198000000001]\nhidden=1\npin=1\n hidden = 1\n[x]\nhidden=1\n",
         SettingChange{kKey, SettingKey::Hidden, true, ""}, "[76561198000000001]\npin=1\n[x]\nhidden=1\n"},
        {"pin=1 and pin=2 both taken out", "[76561198000000001]\r\npin=1\r\npin=2\r\n",
         SettingChange{kKey, SettingKey::Pin, true, ""}, "[76561198000000001]\r\n"},
        {"an unusable value replaced", "[76561198000000001]\nhidden=true\n",
         SettingChange{kKey, SettingKey::Hidden, false, "1"}, "[76561198000000001]\nhidden=1\n"},
        {"unknown keys, comments and a byte-order mark stay",
         "\xEF\xBB\xBF# mine\n[76561198000000001]\nfuture=1\nnote=old\n[other]\nk=v\n", setNote,
         u8"\xEF\xBB\xBF# mine\n[76561198000000001]\nfuture=1\nnote=主号 = x\n[other]\nk=v\n"},
    };
    // Each case is also shown to be a fixed point: the same change planned over the result gives
    // no edits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string after = Applied(c.before, c.change);
        EXPECT_EQ(after, c.after);
        // The same change again edits nothing.
        std::vector<base::TextEdit> again;
        std::size_t line = 0;
        EXPECT_EQ(PlanSettingChange(after, c.change, again, line), SettingsProblem::None);
        EXPECT_TRUE(again.empty());
        // What was written reads back as it was meant.
        const Settings read = Parse(after);
        const AccountSettings* own = read.Find(kKey);
        // Only a note that was set is compared as written; a removal or another key leaves nothing
        // to compare here.
        if (c.change.key == SettingKey::Note && !c.change.remove) {
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(own->noteUtf8, c.change.valueUtf8);
        }
    }
}

// What would not read back as asked is never written: the plan refuses it and edits nothing.
TEST(SettingsFile, AChangeThatWouldNotReadBackIsRefused) {
    // 20 bytes under the limit. The CR LF separation, header and note line a new section adds, 33
    // bytes here, take the file over it.
    const std::string near(kSettingsFileLimit - 20, ';');
    const struct {
        const char* name;
        std::string text;
        SettingChange change;
        SettingsProblem problem;
    } cases[] = {
        {"a key with a line feed", "[76561198000000001]\nnote=a\n",
         SettingChange{"x\n[76561198000000002]", SettingKey::Hidden, false, "1"},
         SettingsProblem::UnsafeChange},
        {"a key that is no SteamID64", "", SettingChange{"bob", SettingKey::Note, false, "n"},
         SettingsProblem::UnsafeChange},
        {"a value with a line feed", "[76561198000000001]\nnote=a\n",
         SettingChange{kKey, SettingKey::Note, false, "b\n[76561198000000002]\nhidden=1"},
         SettingsProblem::UnsafeChange},
        {"a value with a CR in a file of LF", "[x]\n", SettingChange{kKey, SettingKey::Args, false, "-a\r"},
         SettingsProblem::UnsafeChange},
        {"a value with a blank at its end", "", SettingChange{kKey, SettingKey::Note, false, "n "},
         SettingsProblem::UnsafeChange},
        {"a value the key cannot hold", "", SettingChange{kKey, SettingKey::Pin, false, "x"},
         SettingsProblem::UnsafeChange},
        {"over 1 MB", near, SettingChange{kKey, SettingKey::Note, false, "n"},
         SettingsProblem::WouldBeTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsProblem problem = SettingsProblem::None;
        std::size_t line = 0;
        // Copied into a local that the lambda captures by reference; the local outlives every call
        // of the plan in this iteration.
        const SettingChange change = c.change;
        // SettingsChangePlan turns a decision into a FilePlan. This decision ignores the settings
        // read and always asks for the case's change, and the reason for a refusal comes back
        // through problem.
        const base::FilePlan plan = SettingsChangePlan(
            [&change](const Settings&, SettingChange& into) { into = change; }, problem, line);
        std::vector<base::TextEdit> edits;
        // A plan that returns false with no edits is how a refusal reaches the file writer. Each
        // case here is refused before any byte changes.
        EXPECT_FALSE(plan(c.text, edits));
        EXPECT_TRUE(edits.empty());
        EXPECT_EQ(problem, c.problem);
    }
    EXPECT_EQ(SettingsProblemText(SettingsProblem::UnsafeChange, 0, ""), "无法安全修改，文件未改变");
    EXPECT_EQ(SettingsProblemText(SettingsProblem::WouldBeTooLarge, 0, ""), "文件将超过 1 MB");
}

// A section name must be exactly 17 ASCII digits. There is no trimming, so a leading blank fails,
// as do 16 or 18 digits, a letter and the empty name.
TEST(SettingsFile, OnlySeventeenDigitsNameASection) {
    EXPECT_TRUE(IsSettingsSection("76561198000000001"));
    for (const char* name :
         {"", "7656119800000000", "765611980000000011", "7656119800000000x", " 76561198000000001"})
        EXPECT_FALSE(IsSettingsSection(name)) << name;
}

// The mutex's name: FNV-1a 64 over the UTF-16 code units, low byte first, 16 hex digits.
TEST(SettingsFile, MutexNameIsTheFnv1aOfTheUpperCasedPath) {
    // With no bytes mixed in, the hash is the FNV-1a 64 offset basis itself.
    EXPECT_EQ(SettingsMutexName(L""), L"Local\\Sorvella.Settings.cbf29ce484222325");
    // "A" as UTF-16: 0x41 0x00.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Each UTF-16 code unit adds two bytes, low first, each XORed in and then multiplied by the
    // FNV prime; "A" gives 0x41 then 0x00.
    for (const unsigned byte : {0x41u, 0x00u}) hash = (hash ^ byte) * 0x100000001b3ull;
    wchar_t hex[17] = {};
    // Lowercase hex, most significant nibble first, always 16 digits with zeros kept; hex[16]
    // stays the terminating zero.
    for (int i = 0; i < 16; ++i) hex[i] = L"0123456789abcdef"[(hash >> (60 - 4 * i)) & 0xF];
    EXPECT_EQ(SettingsMutexName(L"A"), std::wstring(L"Local\\Sorvella.Settings.") + hex);
    // Paths that differ only in their folder give different names, so each settings file has its
    // own mutex.
    EXPECT_NE(SettingsMutexName(L"C:\\A\\SORVELLA.INI"), SettingsMutexName(L"C:\\B\\SORVELLA.INI"));
}

TEST(SettingsFile, InputDropsBlanksAndTabsAtBothEnds) {
    EXPECT_EQ(TrimBlanks(L" \t main note\t "), L"main note");
    EXPECT_EQ(TrimBlanks(L" \t "), L"");
    // Only the ends are trimmed: blanks and ";" inside are kept.
    EXPECT_EQ(TrimBlanks(L"a ; b"), L"a ; b");
}

// ---- the change committed through the writer of Steam's files, on a file system in memory ----

constexpr unsigned long kProcess = 77;
const std::wstring kPath = L"C:\\Users\\u\\AppData\\Roaming\\Sorvella\\Sorvella.ini";
// Where the writer is expected to keep the file as read, given the ".bak" suffix in Commit's
// rules.
const std::wstring kBackup = kPath + L".bak";

struct MemoryFile {
    std::string bytes;
    std::uint32_t attributes = base::kFileArchive;
    // A write counter, not a clock: each Write or CreateNew gives a new value, so a rewrite of the
    // same size still changes the stamp.
    std::uint64_t lastWrite = 1;
};

class MemoryFiles final : public base::FileSystem {
public:
    // Keyed by the exact path; no case folding, so the writer must use the same spelling
    // throughout.
    std::map<std::wstring, MemoryFile> files;
    // Starts above the default lastWrite of 1, so a file written here never shares a stamp with a
    // default MemoryFile.
    std::uint64_t writes = 10;
    // Moves only through Pause, so retries that wait take no real time.
    std::uint32_t clock = 0;
    // The temporary file cannot be made; a move onto a name ending so fails (the backup, the file).
    bool createFails = false;
    // Matched as a suffix of the move's target; empty means no move fails.
    std::wstring moveFailsTo;
    // Another program writing the file between our read and our move, once.
    std::function<void(MemoryFiles&)> beforeMove;

    void Write(const std::wstring& path, const std::string& bytes) {
        files[path].bytes = bytes;
        files[path].lastWrite = ++writes;
    }
    std::string Content(const std::wstring& path) const {
        const auto found = files.find(path);
        return found == files.end() ? "<none>" : found->second.bytes;
    }

    // Reports one link and the path itself as its final path. It remembers the path for ReadOpened
    // and CloseOpened.
    base::FileError OpenToRead(const std::wstring& path, base::FileStamp& stamp, std::uint32_t& links,
                               std::wstring& finalPath) override {
        const auto found = files.find(path);
        if (found == files.end()) return base::FileError::Missing;
        stamp = {found->second.bytes.size(), found->second.lastWrite, found->second.attributes};
        links = 1;
        finalPath = path;
        opened_ = path;
        return base::FileError::None;
    }
    base::FileError ReadOpened(char* into, std::size_t size) override {
        const std::string& bytes = files.at(opened_).bytes;
        // A size that no longer matches the bytes is a failed read, so a file changed between open
        // and read does not read as half of either.
        if (bytes.size() != size) return base::FileError::Failed;
        std::copy(bytes.begin(), bytes.end(), into);
        return base::FileError::None;
    }
    void CloseOpened() override { opened_.clear(); }
    bool FinalPathOf(const std::wstring& path, std::wstring& finalPath) override {
        finalPath = path;
        return true;
    }
    base::FileError StampOf(const std::wstring& path, base::FileStamp& stamp) override {
        // The hook is moved out and cleared before it runs, so it fires on the first stamp check
        // only. Later checks see the file as it now stands, and the writer's second try can
        // succeed.
        if (beforeMove) {
            const auto once = std::move(beforeMove);
            beforeMove = nullptr;
            once(*this);
        }
        const auto found = files.find(path);
        if (found == files.end()) return base::FileError::Missing;
        stamp = {found->second.bytes.size(), found->second.lastWrite, found->second.attributes};
        return base::FileError::None;
    }
    base::FileError CreateNew(const std::wstring& path, std::string_view bytes,
                              std::uint32_t attributes) override {
        // An existing name is NameTaken before createFails is looked at, so a leftover file is
        // told apart from a failing create.
        if (files.count(path) != 0) return base::FileError::NameTaken;
        if (createFails) return base::FileError::Failed;
        // The new file gets the attributes asked for and a fresh stamp.
        files[path] = MemoryFile{std::string(bytes), attributes, ++writes};
        return base::FileError::None;
    }
    bool Delete(const std::wstring& path) override { return files.erase(path) != 0; }
    base::FileError MoveOver(const std::wstring& from, const std::wstring& to) override {
        // A failing target leaves both files as they were, so the source of the move is still
        // there for the writer to clean up.
        if (!moveFailsTo.empty() && to.size() >= moveFailsTo.size() &&
            to.compare(to.size() - moveFailsTo.size(), moveFailsTo.size(), moveFailsTo) == 0)
            return base::FileError::Failed;
        // at() throws when the source is absent, and the test then fails.
        files[to] = files.at(from);
        files.erase(from);
        return base::FileError::None;
    }
    // No temporary files are reported as left over, and ProcessGone is always false, so no earlier
    // writer's files are treated as abandoned.
    std::vector<std::wstring> TemporaryFilesOf(const std::wstring&) override { return {}; }
    bool ProcessGone(unsigned long) override { return false; }
    unsigned long ProcessId() override { return kProcess; }
    std::uint32_t Milliseconds() override { return clock; }
    void Pause(std::uint32_t milliseconds) override { clock += milliseconds; }
    base::FileLocalTime LocalTime() override { return {}; }
    std::wstring TemporaryFolder() override { return L"C:\\Temp\\"; }

private:
    // The path OpenToRead last opened; ReadOpened reads from it until CloseOpened clears it.
    std::wstring opened_;
};

// Pins an account as the menu does: one more than the highest pin in the file as read then.
SettingDecision PinOf(const std::string& section) {
    // The decision is given the settings as read on each pass, so after a re-read it takes NextPin
    // of the new text and not of the first one.
    return [section](const Settings& now, SettingChange& change) {
        change.section = section;
        change.key = SettingKey::Pin;
        change.valueUtf8 = std::to_string(NextPin(now));
    };
}

SettingDecision NoteOf(const std::string& section, const std::string& noteUtf8) {
    // The note does not depend on what was read, so a retry asks for the same value.
    return [section, noteUtf8](const Settings&, SettingChange& change) {
        change.section = section;
        change.key = SettingKey::Note;
        change.valueUtf8 = noteUtf8;
    };
}

// The rules cap the file at kSettingsFileLimit, keep the file as read under ".bak" and create a
// missing file. The problem line is discarded.
base::FileOutcome Commit(MemoryFiles& files, const SettingDecision& decide, SettingsProblem& problem) {
    std::size_t line = 0;
    base::PatchRules rules;
    rules.limit = kSettingsFileLimit;
    rules.backupSuffix = L".bak";
    rules.createMissing = true;
    return base::PatchFileWith(files, kPath, SettingsChangePlan(decide, problem, line), rules);
}

TEST(SettingsFileCommit, AMissingFileIsMadeWithoutABackup) {
    MemoryFiles files;
    SettingsProblem problem = SettingsProblem::None;
    EXPECT_EQ(Commit(files, NoteOf(kKey, "main"), problem), base::FileOutcome::Written);
    EXPECT_EQ(files.Content(kPath), "[76561198000000001]\r\nnote=main\r\n");
    EXPECT_EQ(files.Content(kBackup), "<none>");
    // Only the new file remains: a new file has no backup, and the temporary file was moved into
    // place.
    EXPECT_EQ(files.files.size(), 1u);  // no temporary file left
}

TEST(SettingsFileCommit, TheFileAsReadIsKeptAsTheBackup) {
    MemoryFiles files;
    files.Write(kPath, "[76561198000000001]\nnote=old\n");
    SettingsProblem problem = SettingsProblem::None;
    EXPECT_EQ(Commit(files, NoteOf(kKey, "new"), problem), base::FileOutcome::Written);
    EXPECT_EQ(files.Content(kPath), "[76561198000000001]\nnote=new\n");
    // The backup holds the bytes that were read and planned over, not those written.
    EXPECT_EQ(files.Content(kBackup), "[76561198000000001]\nnote=old\n");
}

TEST(SettingsFileCommit, AFileChangedBeforeTheMoveIsReadAndEditedAgainAndBothChangesStay) {
    MemoryFiles files;
    files.Write(kPath, "[76561198000000001]\r\npin=1\r\n");
    // A second writer (the resident, another Sorvella) pins another account meanwhile.
    files.beforeMove = [](MemoryFiles& f) {
        f.Write(kPath, f.Content(kPath) + "\r\n[76561198000000002]\r\npin=2\r\n");
    };
    SettingsProblem problem = SettingsProblem::None;
    // First read: pin=1, so the plan is pin=2. The hook then appends section 002 with pin=2 and a
    // new stamp, so the file is read again: highest 2, new pin 3, and its section is appended
    // after a blank line in CR LF.
    EXPECT_EQ(Commit(files, PinOf("76561198000000003"), problem), base::FileOutcome::Written);
    // The new pin follows the second writer's: one more than the highest in the file as read then.
    EXPECT_EQ(files.Content(kPath),
              "[76561198000000001]\r\npin=1\r\n\r\n[76561198000000002]\r\npin=2\r\n\r\n"
              "[76561198000000003]\r\npin=3\r\n");
}

// A refused file gets no backup, no temporary file and no edit. The problem is set only for a text
// that does not read; a read-only file is refused by its attributes and leaves it None.
TEST(SettingsFileCommit, ARefusedFileStaysByteForByte) {
    const struct {
        const char* name;
        std::string bytes;
        std::uint32_t attributes;
        base::FileOutcome outcome;
        SettingsProblem problem;
    } cases[] = {
        {"a line it cannot parse", "[76561198000000001]\r\nnote=a\r\nbroken\r\n", base::kFileArchive,
         base::FileOutcome::DoesNotRead, SettingsProblem::UnparsedLine},
        {"not UTF-8", "[76561198000000001]\r\nnote=\xB1\xB8\r\n", base::kFileArchive,
         base::FileOutcome::DoesNotRead, SettingsProblem::NotUtf8},
        {"read-only", "[76561198000000001]\r\nnote=a\r\n", base::kFileArchive | base::kFileReadOnly,
         base::FileOutcome::ReadOnly, SettingsProblem::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFiles files;
        files.Write(kPath, c.bytes);
        // Write leaves attributes at their default, so the case's attributes are set after it.
        files.files[kPath].attributes = c.attributes;
        SettingsProblem problem = SettingsProblem::None;
        EXPECT_EQ(Commit(files, NoteOf(kKey, "b"), problem), c.outcome);
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(files.Content(kPath), c.bytes);
        EXPECT_EQ(files.files.size(), 1u);  // no backup, no temporary file
    }
}

// Each step of the replacement failing in turn: the file stands as it was, no temporary file is
// left, and the change is told as not written.
TEST(SettingsFileCommit, AStepThatFailsLeavesTheOldFile) {
    // Each case fails a different step in turn; in each, the file keeps its old bytes and no name
    // containing ".tmp" is left.
    const struct {
        const char* name;
        bool createFails;
        std::wstring moveFailsTo;
    } cases[] = {
        {"the temporary file cannot be made", true, L""},
        {"the backup cannot be moved into place", false, L".bak"},
        {"the move over the file fails", false, L"Sorvella.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFiles files;
        files.Write(kPath, "[76561198000000001]\nnote=old\n");
        files.createFails = c.createFails;
        files.moveFailsTo = c.moveFailsTo;
        SettingsProblem problem = SettingsProblem::None;
        EXPECT_EQ(Commit(files, NoteOf(kKey, "new"), problem), base::FileOutcome::WriteFailed);
        EXPECT_EQ(files.Content(kPath), "[76561198000000001]\nnote=old\n");
        for (const auto& [name, file] : files.files) EXPECT_EQ(name.find(L".tmp"), std::wstring::npos);
    }
}

TEST(SettingsFile, CountsCodePointsAndConvertsToUtf16) {
    // Code points, not bytes: one ASCII, one three-byte and one four-byte sequence make 3.
    EXPECT_EQ(CodePointCount(u8"a主\xF0\x9F\x8E\xAE"), 3u);
    // The four-byte sequence becomes one character outside the Basic Multilingual Plane in the
    // wide string, next to the two single-unit ones.
    EXPECT_EQ(Utf8ToWide(u8"a主\xF0\x9F\x8E\xAE"), std::wstring(L"a\u4E3B\U0001F3AE"));
}

}  // namespace
