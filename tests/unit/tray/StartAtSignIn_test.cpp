// "开机时启动": the Run value's command, which program a command names, Task Manager's switch
// for it, and the values written and removed in the registry of the test's prefix.
#include "tray/StartAtSignIn.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/Globals.h"
#include "base/Handles.h"

namespace {

// The resident's arguments for the client come after -tray, as the command line gave them (each
// after a blank, quoted where CommandLineToArgvW needs it).
TEST(StartAtSignIn, CommandQuotesThePathAndAsksForTheResident) {
    EXPECT_EQ(RunCommandFor(L"C:\\Program Files\\Sorvella.exe", L""),
              L"\"C:\\Program Files\\Sorvella.exe\" -tray");
    const std::wstring korean = L"D:\\\uAC8C\uC784\\S.exe";
    const std::wstring expected = L"\"" + korean + L"\" -tray";
    EXPECT_EQ(RunCommandFor(korean, L""), expected);
    EXPECT_EQ(RunCommandFor(L"C:\\S.exe", L" -silent \"-title=a \\\"b\\\"\""),
              L"\"C:\\S.exe\" -tray -silent \"-title=a \\\"b\\\"\"");
}

// Windows documents a Run value's command line as at most 260 characters.
TEST(StartAtSignIn, CommandsOfUpTo260CharactersFit) {
    for (const std::size_t path : {1u, 100u, 251u, 252u, 253u, 400u}) {
        const std::wstring command = RunCommandFor(std::wstring(path, L'x'), L"");
        EXPECT_EQ(command.size(), path + 8);
        EXPECT_EQ(RunCommandFits(command), path + 8 <= 260) << path;
    }
}

TEST(StartAtSignIn, TheProgramACommandNames) {
    const struct {
        const wchar_t* command;
        const wchar_t* program;
    } cases[] = {
        {L"\"C:\\A B\\Sorvella.exe\" -tray", L"C:\\A B\\Sorvella.exe"},
        {L"  \"C:\\x.exe\"", L"C:\\x.exe"},
        {L"\"C:\\unclosed.exe -tray", L"C:\\unclosed.exe -tray"},
        {L"C:\\plain.exe -tray", L"C:\\plain.exe"},
        {L"C:\\tab.exe\t-tray", L"C:\\tab.exe"},
        {L"", L""},
        {L"\"\" -tray", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(std::wstring(CommandProgram(c.command)), c.program) << c.command;
}

// Task Manager's switch: 02 or 06 first is enabled, anything else disabled, none at all enabled.
TEST(StartAtSignIn, TaskManagersSwitch) {
    const struct {
        bool present;
        std::string bytes;
        bool enabled;
    } cases[] = {
        {false, "", true},
        {true, std::string("\x02\0\0\0\0\0\0\0\0\0\0\0", 12), true},
        {true, std::string("\x06\0\0\0", 4), true},
        {true, std::string("\x03\0\0\0\x10\x20\x30\x40\0\0\0\0", 12), false},
        {true, std::string("\x07\0", 2), false},
        {true, std::string("\0\x02", 2), false},
        {true, "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartupApprovedEnabled(c.present, c.bytes), c.enabled)
            << c.present << " " << c.bytes.size();
    }
}

TEST(StartAtSignIn, APathIsInAFolderAtItsBoundary) {
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
        bool in;
    } cases[] = {
        {L"C:\\Temp\\x", L"C:\\Temp", true},   {L"C:\\Temp\\x", L"C:\\Temp\\", true},
        {L"C:\\Temp", L"C:\\Temp\\", true},    {L"c:\\temp\\Zip\\Sorvella", L"C:\\TEMP", true},
        {L"C:\\Temp2\\x", L"C:\\Temp", false}, {L"C:\\Tem", L"C:\\Temp", false},
        {L"D:\\Temp\\x", L"C:\\Temp", false},  {L"C:\\Temp\\x", L"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathIsInFolder(c.path, c.folder), c.in)
            << std::wstring(c.path).size() << " in " << std::wstring(c.folder).size();
    }
}

// A short (8.3) form and its long form are the same folder.
TEST(StartAtSignIn, AShortFormIsTheSameFolder) {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    const std::wstring folder = std::wstring(temp) + L"Sorvella Start At Sign In Test";
    const std::wstring inner = folder + L"\\Opened From A Zip";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryW(inner.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    wchar_t shortFolder[MAX_PATH] = {};
    wchar_t shortInner[MAX_PATH] = {};
    const DWORD folderLength = GetShortPathNameW(folder.c_str(), shortFolder, MAX_PATH);
    const DWORD innerLength = GetShortPathNameW(inner.c_str(), shortInner, MAX_PATH);
    ASSERT_TRUE(folderLength != 0 && folderLength < MAX_PATH && innerLength != 0 && innerLength < MAX_PATH);
    EXPECT_TRUE(PathIsInFolder(shortInner, folder));
    EXPECT_TRUE(PathIsInFolder(inner, shortFolder));
    EXPECT_TRUE(PathIsInFolder(shortInner, temp));
    EXPECT_FALSE(PathIsInFolder(shortFolder, inner));
    RemoveDirectoryW(inner.c_str());
    RemoveDirectoryW(folder.c_str());
}

class RunValue : public ::testing::Test {
protected:
    void SetUp() override {
        Delete();
        passThrough_ = PassThroughArgumentsWide;
    }
    void TearDown() override {
        Delete();
        PassThroughArgumentsWide = passThrough_;
    }
    static void Delete() {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunValueName);
    }
    static void WriteApproved(const std::string& bytes) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunValueName, REG_BINARY,
                                  bytes.data(), static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }
    static bool ApprovedPresent() {
        DWORD size = 0;
        return RegGetValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunValueName, RRF_RT_ANY, nullptr,
                            nullptr, &size) == ERROR_SUCCESS;
    }
    std::wstring passThrough_;
    static void Write(const std::wstring& command) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName, REG_SZ, command.c_str(),
                                  static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    static std::wstring Read() {
        wchar_t value[1024] = {};
        DWORD bytes = sizeof value;
        if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName, RRF_RT_REG_SZ, nullptr, value, &bytes) !=
            ERROR_SUCCESS)
            return L"<none>";
        return value;
    }
};

TEST_F(RunValue, WrittenCheckedAndRemoved) {
    EXPECT_FALSE(StartsAtSignIn());
    PassThroughArgumentsWide = L" -silent \"-title=a b\"";
    ASSERT_TRUE(SetStartAtSignIn(true));
    EXPECT_EQ(Read(), L"\"" + ProgramPathWide() + L"\" -tray -silent \"-title=a b\"");
    EXPECT_TRUE(StartsAtSignIn());
    ASSERT_TRUE(SetStartAtSignIn(false));
    EXPECT_EQ(Read(), L"<none>");
    EXPECT_FALSE(StartsAtSignIn());
    // Removing what is not there is no failure.
    EXPECT_TRUE(SetStartAtSignIn(false));
}

// A language chosen by -lang= is chosen again at sign-in: the value carries it before the
// arguments handed on to the client; a language Windows chose adds nothing.
TEST_F(RunValue, ChosenLanguageGoesIntoTheValue) {
    const struct {
        Language language;
        bool given;
        const wchar_t* arguments;
    } cases[] = {
        {Language::kEnglish, true, L" -tray -lang=en -silent"},
        {Language::kChinese, true, L" -tray -lang=zh -silent"},
        {Language::kEnglish, false, L" -tray -silent"},
    };
    PassThroughArgumentsWide = L" -silent";
    for (const auto& c : cases) {
        ProgramLanguage = c.language;
        ProgramLanguageGiven = c.given;
        const bool set = SetStartAtSignIn(true);
        ProgramLanguage = Language::kChinese;
        ProgramLanguageGiven = false;
        ASSERT_TRUE(set) << c.arguments;
        EXPECT_EQ(Read(), L"\"" + ProgramPathWide() + L"\"" + c.arguments);
        EXPECT_TRUE(StartsAtSignIn()) << c.arguments;
    }
}

// Checked when the value's first word names this program, whatever the letter case and the
// arguments; not for another program or a path that only begins like this one's.
TEST_F(RunValue, CheckedOnlyForThisProgram) {
    std::wstring upper = ProgramPathWide();
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    const struct {
        std::wstring command;
        bool checked;
    } cases[] = {
        {L"\"" + upper + L"\" -tray", true},
        {L"\"" + ProgramPathWide() + L"\"", true},
        {L"\"" + ProgramPathWide() + L"x\" -tray", false},
        {L"\"C:\\Other\\Sorvella.exe\" -tray", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        Write(c.command);
        EXPECT_EQ(StartsAtSignIn(), c.checked) << std::string(c.command.begin(), c.command.end());
    }
}

// What Windows will do: (the Run value, Task Manager's switch) gives the check, and turning it on
// or off leaves the Run value and no switch (so Windows runs it), or neither.
TEST_F(RunValue, TaskManagersSwitchDecidesTheCheck) {
    const std::wstring self = L"\"" + ProgramPathWide() + L"\" -tray";
    const std::string enabled("\x02\0\0\0\0\0\0\0\0\0\0\0", 12);
    const std::string disabled("\x03\0\0\0\x01\x02\x03\x04\x05\x06\x07\x08", 12);
    const std::string bySettings("\x06\0\0\0", 4);
    const std::string empty;
    const struct {
        const char* name;
        std::wstring run;             // empty: none
        const std::string* approved;  // null: none
        bool checked;
    } cases[] = {
        {"this program, no switch", self, nullptr, true},
        {"this program, enabled", self, &enabled, true},
        {"this program, enabled by Settings", self, &bySettings, true},
        {"this program, disabled", self, &disabled, false},
        {"this program, an empty switch", self, &empty, false},
        {"another program, enabled", L"\"C:\\Other\\Sorvella.exe\" -tray", &enabled, false},
        {"no Run value, enabled", L"", &enabled, false},
        {"no Run value, no switch", L"", nullptr, false},
    };
    for (const auto& c : cases) {
        for (const bool turnOn : {true, false}) {
            Delete();
            if (!c.run.empty()) Write(c.run);
            if (c.approved != nullptr) WriteApproved(*c.approved);
            EXPECT_EQ(StartsAtSignIn(), c.checked) << c.name;
            PassThroughArgumentsWide.clear();
            ASSERT_TRUE(SetStartAtSignIn(turnOn)) << c.name;
            EXPECT_EQ(Read(), turnOn ? self : L"<none>") << c.name << " " << turnOn;
            EXPECT_FALSE(ApprovedPresent()) << c.name << " " << turnOn;
            EXPECT_EQ(StartsAtSignIn(), turnOn) << c.name << " " << turnOn;
        }
    }
}

}  // namespace
