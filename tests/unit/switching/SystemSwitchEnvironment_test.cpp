// The switch's registry writes and reads on the real registry (under Wine), in a key of the
// test's own under HKEY_CURRENT_USER.
#include "switching/SystemSwitchEnvironment.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/Handles.h"

namespace {

const std::string kTestKey = "Software\\SorvellaTests\\Switching";

void NoMessage(const std::string&, const std::string&) { ADD_FAILURE() << "no message expected"; }

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\SorvellaTests"); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\SorvellaTests"); }

    // Sets a value directly, of any type.
    static void SetRaw(const std::string& name, DWORD type, const void* data, DWORD size) {
        base::UniqueKey key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                  key.Put(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key.Get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
    }
    // A value's type and raw data.
    static std::pair<DWORD, std::vector<BYTE>> GetRaw(const std::string& name) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegGetValueA(HKEY_CURRENT_USER, kTestKey.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                         nullptr, &size) != ERROR_SUCCESS)
            return {REG_NONE, {}};
        std::vector<BYTE> data(size);
        RegGetValueA(HKEY_CURRENT_USER, kTestKey.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                     data.data(), &size);
        data.resize(size);
        return {type, data};
    }

    SystemSwitchEnvironment env_{NoMessage};
};

TEST_F(RegistryTest, WritesTheAccountAsTextWithItsZero) {
    const std::string account = " 张三 bob ";
    ASSERT_TRUE(env_.RegistryWriteString(kTestKey, "AutoLoginUser", account));
    const auto [type, data] = GetRaw("AutoLoginUser");
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    std::vector<BYTE> expected(account.begin(), account.end());
    expected.push_back(0);
    EXPECT_EQ(data, expected);
}

TEST_F(RegistryTest, WritesAnEmptyAccountAsOneZero) {
    ASSERT_TRUE(env_.RegistryWriteString(kTestKey, "AutoLoginUser", ""));
    EXPECT_EQ(GetRaw("AutoLoginUser").second, std::vector<BYTE>{0});
}

TEST_F(RegistryTest, WritesRememberPasswordAsDwordOne) {
    ASSERT_TRUE(env_.RegistryWriteDword(kTestKey, "RememberPassword", 1));
    const auto [type, data] = GetRaw("RememberPassword");
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(data, (std::vector<BYTE>{1, 0, 0, 0}));
}

TEST_F(RegistryTest, ReadsTextValues) {
    const std::string exe = "C:\\Steam\\steam.exe";
    SetRaw("SteamExe", REG_SZ, exe.c_str(), static_cast<DWORD>(exe.size() + 1));
    const std::string expandable = "%ProgramFiles%\\Steam";
    SetRaw("SteamPath", REG_EXPAND_SZ, expandable.c_str(), static_cast<DWORD>(expandable.size() + 1));
    EXPECT_EQ(env_.RegistryReadText(kTestKey, "SteamExe"), exe);
    EXPECT_EQ(env_.RegistryReadText(kTestKey, "SteamPath"), expandable);  // not expanded
}

TEST_F(RegistryTest, ReadsLongValuesWhole) {
    const std::string longPath = "C:\\" + std::string(3000, 'x') + "\\steam.exe";
    SetRaw("SteamExe", REG_SZ, longPath.c_str(), static_cast<DWORD>(longPath.size() + 1));
    EXPECT_EQ(env_.RegistryReadText(kTestKey, "SteamExe"), longPath);
    const std::string exactly = std::string(1023, 'y');
    SetRaw("SteamPath", REG_SZ, exactly.c_str(), static_cast<DWORD>(exactly.size() + 1));
    EXPECT_EQ(env_.RegistryReadText(kTestKey, "SteamPath"), exactly);
}

TEST_F(RegistryTest, ReadsUpToTheFirstZeroAndNoFurtherThanTheData) {
    const char withZero[] = "C:\\Steam\0junk";
    SetRaw("SteamExe", REG_SZ, withZero, sizeof(withZero));
    EXPECT_EQ(env_.RegistryReadText(kTestKey, "SteamExe"), "C:\\Steam");
    const char unterminated[] = {'C', ':', '\\', 'S'};
    SetRaw("SteamPath", REG_SZ, unterminated, sizeof(unterminated));
    EXPECT_EQ(env_.RegistryReadText(kTestKey, "SteamPath"), "C:\\S");
}

TEST_F(RegistryTest, MissingOrOtherTypesReadAsEmpty) {
    EXPECT_EQ(env_.RegistryReadText(kTestKey, "SteamExe"), "");  // no key
    const DWORD number = 5;
    SetRaw("SteamPath", REG_DWORD, &number, sizeof(number));
    const char binary[] = "C:\\Steam";
    SetRaw("SteamExe", REG_BINARY, binary, sizeof(binary));
    EXPECT_EQ(env_.RegistryReadText(kTestKey, "SteamPath"), "");
    EXPECT_EQ(env_.RegistryReadText(kTestKey, "SteamExe"), "");
    EXPECT_EQ(env_.RegistryReadText(kTestKey, "Missing"), "");
}

TEST_F(RegistryTest, CreatesTheKeyWhenItIsMissing) {
    ASSERT_TRUE(env_.RegistryWriteString(kTestKey + "\\Deeper", "AutoLoginUser", "alice"));
    EXPECT_EQ(env_.RegistryReadText(kTestKey + "\\Deeper", "AutoLoginUser"), "alice");
}

}  // namespace
