// "开机时启动": the Run value's command, which program a command names, and the value written
// and removed in the registry of the test's prefix.
#include "app/StartAtSignIn.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/Handles.h"

namespace {

TEST(StartAtSignIn, CommandQuotesThePathAndAsksForTheResident) {
    EXPECT_EQ(RunCommandFor(L"C:\\Program Files\\Sorvella.exe"),
              L"\"C:\\Program Files\\Sorvella.exe\" -tray");
    const std::wstring korean = L"D:\\\uAC8C\uC784\\S.exe";
    const std::wstring expected = L"\"" + korean + L"\" -tray";
    EXPECT_EQ(RunCommandFor(korean), expected);
}

// Windows documents a Run value's command line as at most 260 characters.
TEST(StartAtSignIn, CommandsOfUpTo260CharactersFit) {
    for (const std::size_t path : {1u, 100u, 251u, 252u, 253u, 400u}) {
        const std::wstring command = RunCommandFor(std::wstring(path, L'x'));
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

class RunValue : public ::testing::Test {
protected:
    void SetUp() override { Delete(); }
    void TearDown() override { Delete(); }
    static void Delete() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName); }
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
    ASSERT_TRUE(SetStartAtSignIn(true));
    EXPECT_EQ(Read(), L"\"" + ProgramPathWide() + L"\" -tray");
    EXPECT_TRUE(StartsAtSignIn());
    ASSERT_TRUE(SetStartAtSignIn(false));
    EXPECT_EQ(Read(), L"<none>");
    EXPECT_FALSE(StartsAtSignIn());
    // Removing what is not there is no failure.
    EXPECT_TRUE(SetStartAtSignIn(false));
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

}  // namespace
