// Desktop shortcuts for an account: the .lnk file as the shell reads it back, and the temporary
// file that never stays behind.
#include "games/DesktopShortcut.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Language.h"
#include "base/UiText.h"
#include "base/Utf8.h"

namespace {

// The running executable's path, from a null module handle; the tests pass it as the shortcut's
// target, so a link read back must name it and start in its folder.
std::wstring ModulePath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Everything before the last backslash: C:\t\a.exe gives C:\t; with no backslash, find_last_of
// gives npos and the path comes back whole.
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// Writes the bytes before their terminating zero, replacing any file of that name; a failed
// assertion here returns from this helper only.
void WriteBytes(const std::wstring& path, const char* bytes) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes, lstrlenA(bytes), &written, nullptr);
    CloseHandle(file);
}

// The names in a folder, sorted as the system lists them; "." and ".." left out.
std::vector<std::wstring> Listing(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A missing folder lists as empty, which the failure test expects after its desktop has been
    // removed.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

void RemoveTree(const std::wstring& path) {
    // A missing path is left alone, so SetUp can clear a root that was never made.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
        return;
    }
    // Children go first, since RemoveDirectoryW removes only an empty folder.
    for (const std::wstring& name : Listing(path)) RemoveTree(path + L"\\" + name);
    RemoveDirectoryW(path.c_str());
}

// What the shell reads back from a .lnk file.
struct LinkFields {
    // True only once Load has taken the file; tests assert it first, since the other fields stay
    // empty otherwise.
    bool loaded = false;
    std::wstring path, arguments, workingDirectory, iconPath, description;
    // -1 until GetIconLocation fills it, so an unread link fails the check for index 0.
    int iconIndex = -1;
};

// Reads a link as the shell does: a ShellLink object is created in process, loaded from the file
// through IPersistFile, and asked for each field into a 1024-character buffer. COM must be
// initialized on this thread, as SetUp does.
LinkFields ReadLink(const std::wstring& file) {
    LinkFields fields;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return fields;
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
        if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
            fields.loaded = true;
            wchar_t text[1024];
            // Emptied before every getter, so one that writes nothing gives an empty string, not
            // the previous field's text.
            text[0] = 0;
            // SLGP_RAWPATH returns the target as stored, unresolved, so it compares directly with
            // program_.
            link->GetPath(text, 1024, nullptr, SLGP_RAWPATH);
            fields.path = text;
            text[0] = 0;
            link->GetArguments(text, 1024);
            fields.arguments = text;
            text[0] = 0;
            link->GetWorkingDirectory(text, 1024);
            fields.workingDirectory = text;
            text[0] = 0;
            link->GetIconLocation(text, 1024, &fields.iconIndex);
            fields.iconPath = text;
            text[0] = 0;
            link->GetDescription(text, 1024);
            fields.description = text;
        }
        persist->Release();
    }
    link->Release();
    return fields;
}

// A scratch folder with a desktop folder and a Steam client in it, removed afterwards.
class DesktopShortcutTest : public ::testing::Test {
protected:
    // COM is initialized for ReadLink; the tree is named by process id, and any leftover of that
    // name is removed first so CreateDirectoryW cannot fail on it.
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        root_ = std::wstring(temp) + L"sorvella-shortcut-" + std::to_wstring(GetCurrentProcessId());
        RemoveTree(root_);
        desktop_ = root_ + L"\\Desktop";
        steamExe_ = root_ + L"\\Steam\\steam.exe";
        ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(desktop_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((root_ + L"\\Steam").c_str(), nullptr));
        // Only the file's existence matters: with it present the link takes its icon from it.
        WriteBytes(steamExe_, "MZ");
        program_ = ModulePath();
    }
    void TearDown() override {
        RemoveTree(root_);
        CoUninitialize();
    }

    std::wstring root_, desktop_, steamExe_, program_;
};

TEST_F(DesktopShortcutTest, ShellReadsBackTargetArgumentsFolderIconAndDescription) {
    struct Case {
        const char* account;
        const wchar_t* fileName;
        const wchar_t* arguments;
        // The existing client, the same path with forward slashes, a path to no file, or none: the
        // first two give the link the client's icon, the last two the program's.
        enum { kSteam, kSteamForwardSlashes, kSteamMissing, kNoSteamExe } steam;
    };
    // A space in the account quotes the argument; / and : stay in -user= but become _ in the file
    // name.
    const Case cases[] = {
        {"frostbyte_cn", L"Steam - frostbyte_cn.lnk", L"-user=frostbyte_cn", Case::kSteam},
        {"张伟 two", L"Steam - 张伟 two.lnk", L"\"-user=张伟 two\"", Case::kSteamForwardSlashes},
        {"a/b:c", L"Steam - a_b_c.lnk", L"-user=a/b:c", Case::kSteamMissing},
        {"alice", L"Steam - alice.lnk", L"-user=alice", Case::kNoSteamExe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        std::wstring steamExe;
        std::wstring icon = program_;
        if (c.steam == Case::kSteam) {
            steamExe = steamExe_;
            icon = steamExe_;
        } else if (c.steam == Case::kSteamForwardSlashes) {
            // As Steam itself writes SteamExe.
            steamExe = steamExe_;
            // The expected icon keeps backslashes, so the writer must turn these slashes back.
            for (wchar_t& ch : steamExe)
                if (ch == L'\\') ch = L'/';
            icon = steamExe_;
        } else if (c.steam == Case::kSteamMissing) {
            steamExe = root_ + L"\\Steam\\gone.exe";
        }

        const ShortcutResult result = WriteAccountShortcut(desktop_, c.account, program_, steamExe);
        ASSERT_TRUE(result.written) << result.reason;
        EXPECT_EQ(result.path, desktop_ + L"\\" + c.fileName);

        const LinkFields link = ReadLink(result.path);
        ASSERT_TRUE(link.loaded);
        EXPECT_EQ(link.path, program_);
        EXPECT_EQ(link.arguments, c.arguments);
        EXPECT_EQ(link.workingDirectory, FolderOf(program_));
        EXPECT_EQ(link.iconPath, icon);
        EXPECT_EQ(link.iconIndex, 0);
        // The account, converted from UTF-8, only has to appear somewhere in the description.
        EXPECT_NE(link.description.find(base::Utf8ToWide(c.account)), std::wstring::npos) << link.description;

        // The shortcut alone: no temporary file stays beside it.
        EXPECT_EQ(Listing(desktop_), std::vector<std::wstring>{c.fileName});
        // Removing the link keeps the next case's listing down to its own file.
        RemoveTree(result.path);
    }
}

// The invisible sign-in's shortcut: its own name beside the plain one, the state in its arguments.
TEST_F(DesktopShortcutTest, InvisibleShortcutCarriesTheState) {
    // Written first so the listing shows the invisible shortcut added beside the plain one, not
    // replacing it.
    const ShortcutResult plain = WriteAccountShortcut(desktop_, "张伟 two", program_, steamExe_);
    const ShortcutResult result =
        WriteAccountShortcut(desktop_, "张伟 two", program_, steamExe_, /*invisible=*/true);
    ASSERT_TRUE(plain.written && result.written) << result.reason;
    EXPECT_EQ(result.path, desktop_ + L"\\Steam - 张伟 two (隐身).lnk");
    const LinkFields link = ReadLink(result.path);
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.path, program_);
    EXPECT_EQ(link.arguments, L"\"-user=张伟 two\" -state=invisible");
    EXPECT_EQ(link.iconPath, steamExe_);
    // The invisible name lists first: after the shared text, its space sorts before the plain
    // name's dot.
    EXPECT_EQ(Listing(desktop_),
              (std::vector<std::wstring>{L"Steam - 张伟 two (隐身).lnk", L"Steam - 张伟 two.lnk"}));
}

TEST_F(DesktopShortcutTest, ShortcutOfTheSameNameIsReplaced) {
    const std::wstring existing = desktop_ + L"\\Steam - alice.lnk";
    // A file that is no link holds the name; reading it back below as a link proves it was
    // replaced.
    WriteBytes(existing, "an older file of that name");
    const ShortcutResult result = WriteAccountShortcut(desktop_, "alice", program_, steamExe_);
    ASSERT_TRUE(result.written) << result.reason;
    const LinkFields link = ReadLink(existing);
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.arguments, L"-user=alice");
    EXPECT_EQ(Listing(desktop_), std::vector<std::wstring>{L"Steam - alice.lnk"});
}

TEST_F(DesktopShortcutTest, FailureIsToldAndLeavesNothingHalfWritten) {
    struct Case {
        const char* name;
        // A captureless lambda converts to this function pointer.
        void (*prepare)(const std::wstring& desktop);
        std::vector<std::wstring> left;  // the desktop folder's names afterwards
    };
    const Case cases[] = {
        {"no such folder", [](const std::wstring& desktop) { RemoveTree(desktop); }, {}},
        {"the name is taken by a folder",
         [](const std::wstring& desktop) {
             CreateDirectoryW((desktop + L"\\Steam - alice.lnk").c_str(), nullptr);
         },
         {L"Steam - alice.lnk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh, empty desktop, since the first case removes it.
        RemoveTree(desktop_);
        ASSERT_TRUE(CreateDirectoryW(desktop_.c_str(), nullptr));
        c.prepare(desktop_);

        const ShortcutResult result = WriteAccountShortcut(desktop_, "alice", program_, steamExe_);
        EXPECT_FALSE(result.written);
        EXPECT_NE(result.reason.find("Steam - alice.lnk"), std::string::npos) << result.reason;
        EXPECT_EQ(Listing(desktop_), c.left);
    }
    // The folder that held the name is still a folder.
    EXPECT_NE(GetFileAttributesW((desktop_ + L"\\Steam - alice.lnk").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// A game's shortcut: the account and the game in its name and description (the game's name from
// Steam's UTF-8 as UTF-16, with the characters code page 936 lacks), the game's id in its
// arguments; a failure names the file.
TEST_F(DesktopShortcutTest, GameShortcutStartsTheGameAsTheAccount) {
    // 359550's name has a colon, which becomes _ in the file name but stays in the description.
    const ShortcutResult result = WriteGameShortcut(
        desktop_, "张伟 two", u8"Rainbow Six\u00AE: Siege\u2122 \u30A2", 359550, program_, steamExe_);
    ASSERT_TRUE(result.written) << result.reason;
    const std::wstring fileName = L"张伟 two - Rainbow Six\u00AE_ Siege\u2122 \u30A2.lnk";
    EXPECT_EQ(result.path, desktop_ + L"\\" + fileName);
    const LinkFields link = ReadLink(result.path);
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.path, program_);
    EXPECT_EQ(link.arguments, L"\"-user=张伟 two\" -applaunch 359550");
    EXPECT_EQ(link.workingDirectory, FolderOf(program_));
    EXPECT_EQ(link.iconPath, steamExe_);
    // Chinese because the tests run in that language, which the language test restores after each
    // of its cases.
    EXPECT_EQ(link.description, L"切换到 Steam 账户 张伟 two 并启动 Rainbow Six\u00AE: Siege\u2122 \u30A2");
    EXPECT_EQ(Listing(desktop_), std::vector<std::wstring>{fileName});

    RemoveTree(desktop_);
    // With the desktop gone the write fails, and its reason names the game shortcut's file.
    const ShortcutResult failed = WriteGameShortcut(desktop_, "alice", "Dota 2", 570, program_, steamExe_);
    EXPECT_FALSE(failed.written);
    EXPECT_NE(failed.reason.find("alice - Dota 2.lnk"), std::string::npos) << failed.reason;
}

// A -lang= that chose the language goes into every shortcut's arguments, so the shortcut starts
// Sorvella in it again; the names and descriptions are in that language.
TEST_F(DesktopShortcutTest, ChosenLanguageGoesIntoTheShortcuts) {
    const struct {
        Language language;
        bool given;
        const wchar_t* invisibleName;
        const wchar_t* invisibleArguments;
        const wchar_t* gameArguments;
        const wchar_t* gameDescription;
    } cases[] = {
        {Language::kEnglish, true, L"Steam - bob (invisible).lnk", L"-user=bob -state=invisible -lang=en",
         L"-user=bob -applaunch 570 -lang=en", L"Switch to Steam account bob and start Dota 2"},
        {Language::kChinese, true, L"Steam - bob (隐身).lnk", L"-user=bob -state=invisible -lang=zh",
         L"-user=bob -applaunch 570 -lang=zh", L"切换到 Steam 账户 bob 并启动 Dota 2"},
        // Chosen as Windows chooses: nothing added, the shortcut follows the system then.
        {Language::kEnglish, false, L"Steam - bob (invisible).lnk", L"-user=bob -state=invisible",
         L"-user=bob -applaunch 570", L"Switch to Steam account bob and start Dota 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invisibleArguments);
        // ProgramLanguageGiven decides whether -lang= is written; the UI language decides the
        // names and descriptions.
        ProgramLanguage = c.language;
        ProgramLanguageGiven = c.given;
        base::SetUiLanguage(c.language);
        const ShortcutResult invisible = WriteAccountShortcut(desktop_, "bob", program_, steamExe_, true);
        const ShortcutResult game = WriteGameShortcut(desktop_, "bob", "Dota 2", 570, program_, steamExe_);
        // Put back before any assertion: a failing ASSERT returns at once, and the other tests
        // expect Chinese with no language given.
        ProgramLanguage = Language::kChinese;
        ProgramLanguageGiven = false;
        base::SetUiLanguage(Language::kChinese);
        ASSERT_TRUE(invisible.written && game.written) << invisible.reason << game.reason;
        EXPECT_EQ(invisible.path, desktop_ + L"\\" + c.invisibleName);
        EXPECT_EQ(ReadLink(invisible.path).arguments, c.invisibleArguments);
        const LinkFields gameLink = ReadLink(game.path);
        EXPECT_EQ(gameLink.arguments, c.gameArguments);
        EXPECT_EQ(gameLink.description, c.gameDescription);
        // Removing both links leaves the desktop empty for the next case.
        RemoveTree(invisible.path);
        RemoveTree(game.path);
    }
}

}  // namespace
