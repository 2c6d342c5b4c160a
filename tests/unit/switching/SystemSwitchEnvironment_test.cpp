// The switch's registry writes and reads on the real registry (under Wine), in a key of the
// test's own under HKEY_CURRENT_USER.
#include "switching/SystemSwitchEnvironment.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Handles.h"
#include "base/Utf8.h"

namespace {

// Every test works under this key, and SetUp and TearDown delete its parent tree, so no test sees
// values that an earlier test left behind.
const std::string kTestKey = "Software\\SorvellaTests\\Switching";

// Passed as the switch's message callback, so any test that leads the switch to report a message
// fails.
void NoMessage(const std::string&, const std::string&) { ADD_FAILURE() << "no message expected"; }

std::wstring W(const std::string& text) { return base::Utf8ToWide(text); }

class RegistryTest : public ::testing::Test {
protected:
    // The result is ignored because on a first run the tree does not exist yet.
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\SorvellaTests"); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\SorvellaTests"); }

    // Sets a value directly, of any type.
    static void SetRaw(const std::string& name, DWORD type, const void* data, DWORD size) {
        base::UniqueKey key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                  key.Put(), nullptr),
                  ERROR_SUCCESS);
        // The data is written with the A function, so the tests pass only ASCII text here; that is
        // why reads are compared with the UTF-16 form from W.
        ASSERT_EQ(RegSetValueExA(key.Get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
    }
    // A value's type and raw data (a text as UTF-16, the way the registry keeps it).
    static std::pair<DWORD, std::vector<BYTE>> GetRaw(const std::string& name) {
        const std::wstring keyWide = base::Utf8ToWide(kTestKey);
        const std::wstring nameWide = base::Utf8ToWide(name);
        DWORD type = 0;
        DWORD size = 0;
        // The first call passes no buffer and only learns the type and byte size. RRF_NOEXPAND
        // keeps REG_EXPAND_SZ text as stored. A failure, such as a missing key or value, returns
        // REG_NONE with no bytes.
        if (RegGetValueW(HKEY_CURRENT_USER, keyWide.c_str(), nameWide.c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                         &type, nullptr, &size) != ERROR_SUCCESS)
            return {REG_NONE, {}};
        std::vector<BYTE> data(size);
        RegGetValueW(HKEY_CURRENT_USER, keyWide.c_str(), nameWide.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                     data.data(), &size);
        // The second call reports how many bytes it wrote, and the vector is trimmed to that
        // count.
        data.resize(size);
        return {type, data};
    }

    SystemSwitchEnvironment env_{NoMessage};
};

// Written with the W function from the UTF-16 name: the same on every code page.
TEST_F(RegistryTest, WritesTheAccountAsTextWithItsZero) {
    // Han and Hangul characters, plus leading and trailing spaces, would show any trimming or
    // code-page conversion.
    const std::wstring account = L" 张三 bob \uAC8C";
    ASSERT_TRUE(env_.RegistryWriteWideString(kTestKey, "AutoLoginUser", account));
    const auto [type, data] = GetRaw("AutoLoginUser");
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    const auto* bytes = reinterpret_cast<const BYTE*>(account.c_str());
    // The terminating zero is included: 9 characters plus the zero give 10 wchar_t, which is 20
    // bytes on Windows.
    const std::vector<BYTE> expected(bytes, bytes + (account.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(data, expected);
}

TEST_F(RegistryTest, WritesAnEmptyAccountAsOneZero) {
    ASSERT_TRUE(env_.RegistryWriteWideString(kTestKey, "AutoLoginUser", L""));
    // An empty account is stored as a single UTF-16 zero, which is two bytes.
    EXPECT_EQ(GetRaw("AutoLoginUser").second, (std::vector<BYTE>{0, 0}));
}

TEST_F(RegistryTest, WritesRememberPasswordAsDwordOne) {
    ASSERT_TRUE(env_.RegistryWriteDword(kTestKey, "RememberPassword", 1));
    const auto [type, data] = GetRaw("RememberPassword");
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // A DWORD of 1 is four bytes, low byte first.
    EXPECT_EQ(data, (std::vector<BYTE>{1, 0, 0, 0}));
}

TEST_F(RegistryTest, ReadsTextValues) {
    const std::string exe = "C:\\Steam\\steam.exe";
    SetRaw("SteamExe", REG_SZ, exe.c_str(), static_cast<DWORD>(exe.size() + 1));
    const std::string expandable = "%ProgramFiles%\\Steam";
    SetRaw("SteamPath", REG_EXPAND_SZ, expandable.c_str(), static_cast<DWORD>(expandable.size() + 1));
    EXPECT_EQ(env_.RegistryReadWideText(kTestKey, "SteamExe"), W(exe));
    EXPECT_EQ(env_.RegistryReadWideText(kTestKey, "SteamPath"), W(expandable));  // not expanded
    const std::wstring korean = L"D:\\\uAC8C\uC784\\Steam";
    // Writing Hangul through the W function and reading it back checks the round trip beyond
    // ASCII.
    ASSERT_TRUE(env_.RegistryWriteWideString(kTestKey, "SteamPath", korean));
    EXPECT_EQ(env_.RegistryReadWideText(kTestKey, "SteamPath"), korean);
}

TEST_F(RegistryTest, ReadsLongValuesWhole) {
    // A path of more than 3000 characters must come back whole and not cut to some fixed length.
    const std::string longPath = "C:\\" + std::string(3000, 'x') + "\\steam.exe";
    SetRaw("SteamExe", REG_SZ, longPath.c_str(), static_cast<DWORD>(longPath.size() + 1));
    EXPECT_EQ(env_.RegistryReadWideText(kTestKey, "SteamExe"), W(longPath));
    // 1023 characters plus the zero make 1024 bytes of data.
    const std::string exactly = std::string(1023, 'y');
    SetRaw("SteamPath", REG_SZ, exactly.c_str(), static_cast<DWORD>(exactly.size() + 1));
    EXPECT_EQ(env_.RegistryReadWideText(kTestKey, "SteamPath"), W(exactly));
}

TEST_F(RegistryTest, ReadsUpToTheFirstZeroAndNoFurtherThanTheData) {
    // sizeof counts the embedded zero and the final zero, so "junk" is stored but must not be
    // returned.
    const char withZero[] = "C:\\Steam\0junk";
    SetRaw("SteamExe", REG_SZ, withZero, sizeof(withZero));
    EXPECT_EQ(env_.RegistryReadWideText(kTestKey, "SteamExe"), L"C:\\Steam");
    // There is no zero at all, so the read must stop at the 4 bytes of data.
    const char unterminated[] = {'C', ':', '\\', 'S'};
    SetRaw("SteamPath", REG_SZ, unterminated, sizeof(unterminated));
    EXPECT_EQ(env_.RegistryReadWideText(kTestKey, "SteamPath"), L"C:\\S");
}

TEST_F(RegistryTest, MissingOrOtherTypesReadAsEmpty) {
    // SetUp has just removed the tree, so the key itself is absent here.
    EXPECT_EQ(env_.RegistryReadWideText(kTestKey, "SteamExe"), L"");  // no key
    const DWORD number = 5;
    SetRaw("SteamPath", REG_DWORD, &number, sizeof(number));
    const char binary[] = "C:\\Steam";
    // Text bytes of type REG_BINARY still read as empty: the value's type decides, not its
    // content.
    SetRaw("SteamExe", REG_BINARY, binary, sizeof(binary));
    EXPECT_EQ(env_.RegistryReadWideText(kTestKey, "SteamPath"), L"");
    EXPECT_EQ(env_.RegistryReadWideText(kTestKey, "SteamExe"), L"");
    EXPECT_EQ(env_.RegistryReadWideText(kTestKey, "Missing"), L"");
}

TEST_F(RegistryTest, CreatesTheKeyWhenItIsMissing) {
    // The Deeper subkey does not exist, so the write has to create it before setting the value.
    ASSERT_TRUE(env_.RegistryWriteWideString(kTestKey + "\\Deeper", "AutoLoginUser", L"alice"));
    EXPECT_EQ(env_.RegistryReadWideText(kTestKey + "\\Deeper", "AutoLoginUser"), L"alice");
}

}  // namespace
