// Sorvella.ini as a table: what is read from a text, the one edit a change makes (every other
// byte as it was), what is refused, and the change committed through the replacement of Steam's
// files on a file system in memory (the file changed on disk meanwhile, a second writer's pin, a
// move that fails).
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* kKey = "76561198000000001";
constexpr const char* kOther = "76561198000000002";

Settings Parse(const std::string& text) {
    Settings settings;
    std::size_t line = 0;
    EXPECT_EQ(ParseSettings(text, settings, line), SettingsProblem::None) << text;
    return settings;
}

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
    EXPECT_EQ(first->noteUtf8, "main = [x] ; \\\"q\" \xF0\x9F\x8E\xAE");
    EXPECT_EQ(first->pin, 3u);
    EXPECT_TRUE(first->hidden);
    EXPECT_EQ(first->state, SignInState::Invisible);
    EXPECT_EQ(first->argsUtf8, " -silent  ");
    const AccountSettings* second = settings.Find(kOther);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pin, 0u);
    EXPECT_FALSE(second->hidden);
    EXPECT_EQ(second->state, SignInState::Keep);
    // The first pin overflows: it is the one read, and it is ignored.
    EXPECT_EQ(settings.Find("76561198000000003")->pin, 0u);
    EXPECT_EQ(settings.Find("missing"), nullptr);
    EXPECT_TRUE(settings.Reorders());
    EXPECT_EQ(NextPin(settings), 4u);
}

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
        {"a comment after a space", "[a]\n ;x\n", SettingsProblem::UnparsedLine, 2, "第 2 行无法识别"},
        {"a section not closed", "[a\n", SettingsProblem::UnparsedLine, 1, "第 1 行无法识别"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        std::size_t line = 99;
        EXPECT_EQ(ParseSettings(c.text, settings, line), c.problem);
        EXPECT_EQ(line, c.line);
        EXPECT_TRUE(settings.Empty());
        EXPECT_EQ(SettingsProblemText(c.problem, line, "system"), c.reason);
        VdfEdit edit;
        EXPECT_EQ(PlanSettingChange(c.text, SettingChange{"a", SettingKey::Note, false, "n"}, edit, line),
                  c.problem);
    }
    // Exactly 1 MB still reads.
    Settings settings;
    std::size_t line = 0;
    EXPECT_EQ(ParseSettings(std::string(kSettingsFileLimit, ';'), settings, line), SettingsProblem::None);
}

std::string Applied(const std::string& text, const SettingChange& change) {
    VdfEdit edit;
    std::size_t line = 0;
    EXPECT_EQ(PlanSettingChange(text, change, edit, line), SettingsProblem::None);
    if (edit.length == 0 && edit.value.empty()) return text;
    return ApplyVdfEdits(text, {edit});
}

TEST(SettingsFile, AChangeEditsOnlyItsKeyLine) {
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
        {"unknown keys, comments and a byte-order mark stay",
         "\xEF\xBB\xBF# mine\n[76561198000000001]\nfuture=1\nnote=old\n[other]\nk=v\n", setNote,
         u8"\xEF\xBB\xBF# mine\n[76561198000000001]\nfuture=1\nnote=主号 = x\n[other]\nk=v\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string after = Applied(c.before, c.change);
        EXPECT_EQ(after, c.after);
        // What was written reads back as it was meant.
        const Settings read = Parse(after);
        const AccountSettings* own = read.Find(kKey);
        if (c.change.key == SettingKey::Note && !c.change.remove) {
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(own->noteUtf8, c.change.valueUtf8);
        }
    }
}

// ---- the change committed through the writer of Steam's files, on a file system in memory ----

constexpr unsigned long kProcess = 77;
const std::wstring kPath = L"C:\\Users\\u\\AppData\\Roaming\\Sorvella\\Sorvella.ini";
const std::wstring kBackup = kPath + L".bak";

struct MemoryFile {
    std::string bytes;
    std::uint32_t attributes = kSteamFileArchive;
    std::uint64_t lastWrite = 1;
};

class MemoryFiles final : public SteamFileSystem {
public:
    std::map<std::wstring, MemoryFile> files;
    std::uint64_t writes = 10;
    std::uint32_t clock = 0;
    // The temporary file cannot be made; a move onto a name ending so fails (the backup, the file).
    bool createFails = false;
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

    SteamFileError OpenToRead(const std::wstring& path, SteamFileStamp& stamp, std::uint32_t& links,
                              std::wstring& finalPath) override {
        const auto found = files.find(path);
        if (found == files.end()) return SteamFileError::Missing;
        stamp = {found->second.bytes.size(), found->second.lastWrite, found->second.attributes};
        links = 1;
        finalPath = path;
        opened_ = path;
        return SteamFileError::None;
    }
    SteamFileError ReadOpened(char* into, std::size_t size) override {
        const std::string& bytes = files.at(opened_).bytes;
        if (bytes.size() != size) return SteamFileError::Failed;
        std::copy(bytes.begin(), bytes.end(), into);
        return SteamFileError::None;
    }
    void CloseOpened() override { opened_.clear(); }
    bool FinalPathOf(const std::wstring& path, std::wstring& finalPath) override {
        finalPath = path;
        return true;
    }
    SteamFileError StampOf(const std::wstring& path, SteamFileStamp& stamp) override {
        if (beforeMove) {
            const auto once = std::move(beforeMove);
            beforeMove = nullptr;
            once(*this);
        }
        const auto found = files.find(path);
        if (found == files.end()) return SteamFileError::Missing;
        stamp = {found->second.bytes.size(), found->second.lastWrite, found->second.attributes};
        return SteamFileError::None;
    }
    SteamFileError CreateNew(const std::wstring& path, std::string_view bytes,
                             std::uint32_t attributes) override {
        if (files.count(path) != 0) return SteamFileError::NameTaken;
        if (createFails) return SteamFileError::Failed;
        files[path] = MemoryFile{std::string(bytes), attributes, ++writes};
        return SteamFileError::None;
    }
    bool Delete(const std::wstring& path) override { return files.erase(path) != 0; }
    SteamFileError MoveOver(const std::wstring& from, const std::wstring& to) override {
        if (!moveFailsTo.empty() && to.size() >= moveFailsTo.size() &&
            to.compare(to.size() - moveFailsTo.size(), moveFailsTo.size(), moveFailsTo) == 0)
            return SteamFileError::Failed;
        files[to] = files.at(from);
        files.erase(from);
        return SteamFileError::None;
    }
    std::vector<std::wstring> TemporaryFilesOf(const std::wstring&) override { return {}; }
    bool ProcessGone(unsigned long) override { return false; }
    unsigned long ProcessId() override { return kProcess; }
    std::uint32_t Milliseconds() override { return clock; }
    void Pause(std::uint32_t milliseconds) override { clock += milliseconds; }
    SteamFileLocalTime LocalTime() override { return {}; }
    std::wstring TemporaryFolder() override { return L"C:\\Temp\\"; }

private:
    std::wstring opened_;
};

// Pins an account as the menu does: one more than the highest pin in the file as read then.
SettingDecision PinOf(const std::string& section) {
    return [section](const Settings& now, SettingChange& change) {
        change.section = section;
        change.key = SettingKey::Pin;
        change.valueUtf8 = std::to_string(NextPin(now));
    };
}

SettingDecision NoteOf(const std::string& section, const std::string& noteUtf8) {
    return [section, noteUtf8](const Settings&, SettingChange& change) {
        change.section = section;
        change.key = SettingKey::Note;
        change.valueUtf8 = noteUtf8;
    };
}

SteamFileOutcome Commit(MemoryFiles& files, const SettingDecision& decide, SettingsProblem& problem) {
    std::size_t line = 0;
    return PatchOwnFileWith(files, kPath, SettingsChangePlan(decide, problem, line), L".bak");
}

TEST(SettingsFileCommit, AMissingFileIsMadeWithoutABackup) {
    MemoryFiles files;
    SettingsProblem problem = SettingsProblem::None;
    EXPECT_EQ(Commit(files, NoteOf(kKey, "main"), problem), SteamFileOutcome::Written);
    EXPECT_EQ(files.Content(kPath), "[76561198000000001]\r\nnote=main\r\n");
    EXPECT_EQ(files.Content(kBackup), "<none>");
    EXPECT_EQ(files.files.size(), 1u);  // no temporary file left
}

TEST(SettingsFileCommit, TheFileAsReadIsKeptAsTheBackup) {
    MemoryFiles files;
    files.Write(kPath, "[76561198000000001]\nnote=old\n");
    SettingsProblem problem = SettingsProblem::None;
    EXPECT_EQ(Commit(files, NoteOf(kKey, "new"), problem), SteamFileOutcome::Written);
    EXPECT_EQ(files.Content(kPath), "[76561198000000001]\nnote=new\n");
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
    EXPECT_EQ(Commit(files, PinOf("76561198000000003"), problem), SteamFileOutcome::Written);
    // The new pin follows the second writer's: one more than the highest in the file as read then.
    EXPECT_EQ(files.Content(kPath),
              "[76561198000000001]\r\npin=1\r\n\r\n[76561198000000002]\r\npin=2\r\n\r\n"
              "[76561198000000003]\r\npin=3\r\n");
}

TEST(SettingsFileCommit, ARefusedFileStaysByteForByte) {
    const struct {
        const char* name;
        std::string bytes;
        std::uint32_t attributes;
        SteamFileOutcome outcome;
        SettingsProblem problem;
    } cases[] = {
        {"a line it cannot parse", "[76561198000000001]\r\nnote=a\r\nbroken\r\n", kSteamFileArchive,
         SteamFileOutcome::DoesNotRead, SettingsProblem::UnparsedLine},
        {"not UTF-8", "[76561198000000001]\r\nnote=\xB1\xB8\r\n", kSteamFileArchive,
         SteamFileOutcome::DoesNotRead, SettingsProblem::NotUtf8},
        {"read-only", "[76561198000000001]\r\nnote=a\r\n", kSteamFileArchive | kSteamFileReadOnly,
         SteamFileOutcome::ReadOnly, SettingsProblem::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFiles files;
        files.Write(kPath, c.bytes);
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
        EXPECT_EQ(Commit(files, NoteOf(kKey, "new"), problem), SteamFileOutcome::WriteFailed);
        EXPECT_EQ(files.Content(kPath), "[76561198000000001]\nnote=old\n");
        for (const auto& [name, file] : files.files) EXPECT_EQ(name.find(L".tmp"), std::wstring::npos);
    }
}

TEST(SettingsFile, CountsCodePointsAndConvertsToUtf16) {
    EXPECT_EQ(CodePointCount(u8"a主\xF0\x9F\x8E\xAE"), 3u);
    EXPECT_EQ(Utf8ToWide(u8"a主\xF0\x9F\x8E\xAE"), std::wstring(L"a\u4E3B\U0001F3AE"));
}

}  // namespace
