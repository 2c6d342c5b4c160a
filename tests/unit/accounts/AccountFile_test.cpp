// The Windows half of loading accounts: registry text, the file read, and the whole load from a
// Steam directory. The file's UTF-8 is kept as it is, so the results are the same on any code
// page (the tests run under Wine with LANG=zh_CN.UTF-8, the ANSI code page 936).
#include "accounts/AccountFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "accounts/BuildAccountList.h"
#include "accounts/JsonStream.h"
#include "accounts/SteamId.h"
#include "accounts/SteamPath.h"
#include "accounts/VdfRewrite.h"
#include "base/Handles.h"
#include "base/Registry.h"
#include "base/Utf8.h"
#include "bench/AccountFiles.h"

namespace {

// The fixtures next to this source file; a Unix path is reached through Wine's drive Z:.
std::string Fixture(const std::string& relative) {
    std::string file = __FILE__;
    std::string root = file.substr(0, file.rfind("unit")) + "fixtures/" + relative;
    if (!root.empty() && root.front() == '/') root = "Z:" + root;
    std::ifstream in(root, std::ios::binary);
    EXPECT_TRUE(in.good()) << root;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A fresh directory under the temporary folder, removed with everything in it.
class SteamDirectory {
public:
    SteamDirectory() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path_ = std::string(temp) + "sorvella-accounts-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(counter_++);
        CreateDirectoryA(path_.c_str(), nullptr);
        CreateDirectoryA((path_ + "\\config").c_str(), nullptr);
    }
    ~SteamDirectory() {
        DeleteFileA(VdfPath().c_str());
        RemoveDirectoryA((path_ + "\\config").c_str());
        RemoveDirectoryA(path_.c_str());
    }
    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] std::string VdfPath() const { return path_ + "\\config\\loginusers.vdf"; }
    void WriteVdf(const std::string& bytes) const {
        std::ofstream(VdfPath(), std::ios::binary | std::ios::trunc) << bytes;
    }

private:
    static inline int counter_ = 0;
    std::string path_;
};

struct Message {
    std::string title;
    std::string text;
};

struct LoadResult {
    bool loaded;
    AccountRecords list;  // the records' texts live here
    std::vector<SteamAccount> records;
    std::vector<Message> messages;
};

LoadResult Load(const std::wstring& steamDirectoryWide) {
    LoadResult result;
    result.loaded = LoadAccountsFromDirectory(steamDirectoryWide, result.list,
                                              [&](const std::string& title, const std::string& text) {
                                                  result.messages.push_back({title, text});
                                              });
    for (std::size_t position = 1; position <= result.list.Count(); ++position)
        result.records.push_back(result.list.At(position));
    return result;
}

LoadResult Load(const SteamDirectory& steam) { return Load(base::Utf8ToWide(steam.Path())); }

// The file's UTF-8 as the reader keeps it: the rewrite's text up to its first zero byte.
std::string UpToZero(std::string text) {
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

TEST(ReadSharedFile, ReadsAnExistingFileEvenWhileAnotherWriterHoldsIt) {
    SteamDirectory steam;
    const std::wstring vdfWide = base::Utf8ToWide(steam.VdfPath());
    EXPECT_EQ(ReadSharedFile(vdfWide), "");
    const std::string bytes("\"users\"\n{\0}\r\n", 13);
    steam.WriteVdf(bytes);
    // Steam keeps the file open for writing while it runs.
    base::UniqueKernelHandle writer(CreateFileA(steam.VdfPath().c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer);
    EXPECT_EQ(ReadSharedFile(vdfWide), bytes);
    EXPECT_EQ(ReadSharedFile(base::Utf8ToWide(steam.Path())), "");
}

// The file's text is read and rewritten a piece at a time; it must come out as the whole file
// does. The texts are long enough to cross several pieces, and mix what the rewrite looks for
// with Chinese characters, emoji (four UTF-8 bytes) and bytes that are no UTF-8 at all, so that
// every kind of byte falls on a piece's edge.
TEST(ReadAccountText, GivesWhatTheStepsGiveOnTheWholeFile) {
    const std::string tokens[] = {"\"",        "\n\t{",    "\n\t\t",   "\t\t",        "}\n\t\"", "?",
                                  "\"users\"", "abc",      u8"玩家",   u8"😀",         u8"€",     u8"Å",
                                  "\xFF",      "\xE7\x8E", "\x80\x80", "\xEF\xBB\xBF"};
    std::mt19937 random(1304);
    SteamDirectory steam;
    const std::wstring vdfWide = base::Utf8ToWide(steam.VdfPath());
    for (int round = 0; round < 12; ++round) {
        std::string bytes;
        const std::size_t length =
            round < 2 ? static_cast<std::size_t>(round) * 7 : 90000 + random() % 150000;
        while (bytes.size() < length) bytes += tokens[random() % std::size(tokens)];
        if (round == 11) bytes.insert(bytes.size() / 2, 1, '\0');  // the text ends there
        steam.WriteVdf(bytes);
        const std::string expected = UpToZero(RewriteVdfAsJson(bytes));
        const std::string text = ReadAccountText(vdfWide);
        ASSERT_EQ(text.size(), expected.size()) << "round " << round;
        ASSERT_TRUE(text == expected) << "round " << round;
    }
    // The demo file, as a user has it.
    const std::string demo = Fixture("demo/loginusers.vdf");
    steam.WriteVdf(demo);
    const std::string expected = UpToZero(RewriteVdfAsJson(demo));
    EXPECT_EQ(ReadAccountText(vdfWide), expected);
}

// A run of characters without a single byte below 0x80, over several pieces: whatever byte of a
// character a piece ends on (the runs mix two-, three- and four-byte characters, and a few bytes
// before the run move every edge), the text comes out as the whole file's.
TEST(ReadAccountText, ALongRunWithoutAnAsciiByteReadsAsTheWhole) {
    const std::string characters[] = {u8"玩", u8"家", u8"α", u8"д", u8"😀", u8"€", u8"¤", "\xE7\x8E"};
    std::mt19937 random(19);
    SteamDirectory steam;
    const std::wstring vdfWide = base::Utf8ToWide(steam.VdfPath());
    for (std::size_t before = 0; before < 6; ++before) {
        std::string run;
        // Three-byte characters alone first, then all of them mixed (a lone lead byte included).
        while (run.size() < 200000)
            run += characters[before < 2 ? random() % 2 : random() % std::size(characters)];
        const std::string bytes = "\"users\"\n{\n\t\"1\"\n\t{\n\t\t\"PersonaName\"\t\t\"" +
                                  std::string(before, 'x') + run + "\"\n\t}\n}\n";
        steam.WriteVdf(bytes);
        const std::string expected = UpToZero(RewriteVdfAsJson(bytes));
        const std::string text = ReadAccountText(vdfWide);
        ASSERT_EQ(text.size(), expected.size()) << before;
        ASSERT_TRUE(text == expected) << before;
    }
}

// A Steam folder whose name code page 936 cannot hold (nor the system's ANSI code page): the
// file is still found and read.
TEST(LoadAccountsFromDirectory, ReadsFromAFolderOutsideTheCodePage) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring outer =
        std::wstring(temp) + L"sorvella-\uAC8C\uC784-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring steamWide = outer + L"\\Steam";
    ASSERT_TRUE(CreateDirectoryW(outer.c_str(), nullptr));
    CreateDirectoryW(steamWide.c_str(), nullptr);
    CreateDirectoryW((steamWide + L"\\config").c_str(), nullptr);
    const std::wstring vdfWide = steamWide + L"\\config\\loginusers.vdf";
    const std::string bytes = Fixture("demo/loginusers.vdf");
    {
        base::UniqueKernelHandle file(CreateFileW(vdfWide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    }
    const LoadResult result = Load(steamWide);
    DeleteFileW(vdfWide.c_str());
    RemoveDirectoryW((steamWide + L"\\config").c_str());
    RemoveDirectoryW(steamWide.c_str());
    RemoveDirectoryW(outer.c_str());
    EXPECT_TRUE(result.loaded);
    ASSERT_EQ(result.records.size(), 4u);
    EXPECT_EQ(result.records[1].PersonaName, "寒霜Frost");
}

// A key of our own under HKEY_CURRENT_USER, deleted afterwards.
class RegistryText : public testing::Test {
protected:
    static constexpr const char* kKey = "Software\\SorvellaTest\\Accounts";
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.Put(),
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        key_.Reset();
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\SorvellaTest");
    }
    void SetWide(const wchar_t* name, const std::wstring& text) {
        ASSERT_EQ(RegSetValueExW(key_.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    void Set(const char* name, DWORD type, const std::string& data) {
        ASSERT_EQ(RegSetValueExA(key_.Get(), name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
    base::UniqueKey key_;
};

TEST_F(RegistryText, TakesStringValuesLiterally) {
    const std::string longPath = "C:\\" + std::string(3000, 'x');
    Set("Plain", REG_SZ, std::string("C:/Program Files (x86)/Steam\0", 29));
    Set("Expand", REG_EXPAND_SZ, std::string("%ProgramFiles%\\Steam\0", 21));
    Set("Long", REG_SZ, longPath + std::string(1, '\0'));
    Set("Inner", REG_SZ, std::string("ab\0cd\0", 6));
    Set("Unterminated", REG_BINARY, "C:\\Steam");
    Set("Number", REG_DWORD, std::string("\x01\0\0\0", 4));
    Set("Empty", REG_SZ, std::string("\0", 1));
    SetWide(L"Korean", L"D:\\\uAC8C\uC784\\Steam");
    const struct {
        const char* value;
        std::string text;
    } cases[] = {
        {"Plain", "C:/Program Files (x86)/Steam"},
        {"Expand", "%ProgramFiles%\\Steam"},
        {"Long", longPath},
        {"Inner", "ab"},
        {"Unterminated", ""},
        {"Number", ""},
        {"Empty", ""},
        {"Missing", ""},
    };
    const std::wstring keyWide = base::Utf8ToWide(kKey);
    for (const auto& c : cases)
        EXPECT_EQ(base::ReadRegistryWideText(keyWide.c_str(), base::Utf8ToWide(c.value).c_str()),
                  base::Utf8ToWide(c.text))
            << c.value;
    // Read with the W functions: nothing passes through a code page.
    EXPECT_EQ(base::ReadRegistryWideText(keyWide.c_str(), L"Korean"), L"D:\\\uAC8C\uC784\\Steam");
    EXPECT_EQ(base::ReadRegistryWideText(L"Software\\SorvellaTest\\NoSuchKey", L"Plain"), L"");
}

class LoadAccountsFromDirectoryTest : public testing::Test {};

TEST_F(LoadAccountsFromDirectoryTest, ReadsTheDemoAccounts) {
    SteamDirectory steam;
    steam.WriteVdf(Fixture("demo/loginusers.vdf"));
    const LoadResult result = Load(steam);
    EXPECT_TRUE(result.loaded);
    EXPECT_TRUE(result.messages.empty());
    ASSERT_EQ(result.records.size(), 4u);
    EXPECT_EQ(result.records[0].AccountName, "lin_xiaoyu");
    EXPECT_EQ(result.records[0].PersonaName, "林小雨");
    EXPECT_EQ(result.records[1].AccountName, "frostbyte_cn");
    EXPECT_EQ(result.records[1].PersonaName, "寒霜Frost");
    EXPECT_EQ(result.records[1].MostRecent, "1");
    EXPECT_EQ(result.records[1].Timestamp, "1700000000");
    EXPECT_EQ(result.records[2].RememberPassword, "0");
    EXPECT_EQ(result.records[3].PersonaName, "张伟");
}

TEST_F(LoadAccountsFromDirectoryTest, NoFileOrAnEmptyOneIsNoError) {
    SteamDirectory steam;
    LoadResult result = Load(steam);
    EXPECT_TRUE(result.loaded);
    EXPECT_TRUE(result.records.empty());
    EXPECT_TRUE(result.messages.empty());

    steam.WriteVdf("");
    result = Load(steam);
    EXPECT_TRUE(result.loaded);
    EXPECT_TRUE(result.records.empty());
    EXPECT_TRUE(result.messages.empty());
}

TEST_F(LoadAccountsFromDirectoryTest, AFileThatDoesNotParseIsTold) {
    SteamDirectory steam;
    std::string crlf;
    for (const char c : Fixture("demo/loginusers.vdf"))
        crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
    steam.WriteVdf(crlf);
    const LoadResult result = Load(steam);
    EXPECT_FALSE(result.loaded);
    EXPECT_TRUE(result.records.empty());
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].title, "失败");
    EXPECT_EQ(result.messages[0].text, "数据解析失败 / 本机无任何可用的账户信息");
}

TEST_F(LoadAccountsFromDirectoryTest, OddButHarmlessContent) {
    const std::string account =
        "\t\"7656\"\n\t{\n\t\t\"AccountName\"\t\t\"%s\"\n\t\t\"PersonaName\"\t\t\"%p\"\n\t}\n";
    auto file = [&](const std::string& name, const std::string& persona, const std::string& head = "",
                    const std::string& tail = "\n") {
        std::string block = account;
        block.replace(block.find("%s"), 2, name);
        block.replace(block.find("%p"), 2, persona);
        return head + "\"users\"\n{\n" + block + "}" + tail;
    };
    const struct {
        const char* name;
        std::string vdf;
        std::string accountName;
        std::string personaName;
    } cases[] = {
        {"persona named users", file("alpha", "users"), "alpha", "users"},
        {"account named users", file("users", "U"), "users", "U"},
        {"byte-order mark", file("alpha", "A", "\xEF\xBB\xBF"), "alpha", "A"},
        {"question mark and emoji", file("alpha", u8"小雨?😀!"), "alpha", u8"小雨?😀!"},
        {"character code page 936 lacks", file("alpha", u8"a\u0E01b"), "alpha", u8"a\u0E01b"},
        {"Korean, emoji, quotes and question mark", file(u8"게임", u8"게임🎮 \\\"Go?gurt\\\""), u8"게임",
         u8"게임🎮 \"Go?gurt\""},
        {"150 line feeds", file("alpha", "A", "", std::string(150, '\n')), "alpha", "A"},
        {"100 bytes of junk behind", file("alpha", "A", "", std::string(100, '\x1A')), "alpha", "A"},
        // Not a parse: expected to be told.
        {"101 bytes of junk behind", file("alpha", "A", "", std::string(101, '\x1A')), "", ""},
        {"escaped quote and backslash", file("alpha", "say \\\"hi\\\" \\\\o/"), "alpha", "say \"hi\" \\o/"},
        // Not UTF-8: kept byte for byte (the screen shows U+FFFD for each stray byte).
        {"invalid UTF-8", file("alpha", "a\xFF\xC3(\xE2\x82z"), "alpha", "a\xFF\xC3(\xE2\x82z"},
    };
    for (const auto& c : cases) {
        SteamDirectory steam;
        steam.WriteVdf(c.vdf);
        const LoadResult result = Load(steam);
        if (c.accountName.empty()) {
            EXPECT_FALSE(result.loaded) << c.name;
            continue;
        }
        EXPECT_TRUE(result.loaded) << c.name;
        ASSERT_EQ(result.records.size(), 1u) << c.name;
        EXPECT_EQ(result.records[0].AccountName, c.accountName) << c.name;
        EXPECT_EQ(result.records[0].PersonaName, c.personaName) << c.name;
    }
}

// The files the benchmark makes to slow a reader down, smaller: each loads the right list, or is
// told as before. The keys of "colliding keys" all fall into one run of 8 slots of the 8,192 the
// index before took for 4,000 keys, which made each look-up walk them all.
TEST_F(LoadAccountsFromDirectoryTest, HostileFilesLoadTheRightListOrAreTold) {
    using accountfiles::Account;
    std::vector<Account> longRun = accountfiles::NormalAccounts(20);
    longRun[1].wantsOfflineMode = accountfiles::ChineseRun(700000);
    std::vector<Account> longPersona = accountfiles::NormalAccounts(20);
    longPersona[1].personaName = accountfiles::ChineseRun(400000);
    // Every seventh account takes the key of the account three before it.
    std::vector<Account> repeatedKeys = accountfiles::NormalAccounts(4000);
    const std::vector<std::string> keys = accountfiles::CollidingKeys(4000);
    for (std::size_t i = 0; i < repeatedKeys.size(); ++i) repeatedKeys[i].key = keys[i % 7 == 6 ? i - 3 : i];
    std::vector<Account> collidingKeys = accountfiles::NormalAccounts(4000);
    for (std::size_t i = 0; i < collidingKeys.size(); ++i) collidingKeys[i].key = keys[i];
    std::vector<Account> sharedName = accountfiles::NormalAccounts(4000);
    for (Account& a : sharedName) a.accountName = "player";
    std::vector<Account> deep = accountfiles::NormalAccounts(300);
    for (Account& a : deep) a.nest = accountfiles::NestedArrays(JsonStream::kMaxDepth - 2);
    std::vector<Account> tooDeep = deep;
    tooDeep[150].nest = accountfiles::NestedArrays(JsonStream::kMaxDepth - 1);

    const struct {
        const char* name;
        std::string vdf;
        std::vector<Account> accounts;  // the file's accounts; none: the file is told
    } cases[] = {
        {"usual accounts", accountfiles::Normal(4000), accountfiles::NormalAccounts(4000)},
        {"a long run in a field not read", accountfiles::FileOf(longRun), longRun},
        {"a long run in a persona name", accountfiles::FileOf(longPersona), longPersona},
        {"keys colliding under the old index", accountfiles::FileOf(collidingKeys), collidingKeys},
        {"colliding keys given twice", accountfiles::FileOf(repeatedKeys), repeatedKeys},
        {"one name for all", accountfiles::FileOf(sharedName), sharedName},
        {"nesting to the limit", accountfiles::FileOf(deep), deep},
        {"nesting one deeper", accountfiles::FileOf(tooDeep), {}},
    };
    for (const auto& c : cases) {
        SteamDirectory steam;
        steam.WriteVdf(c.vdf);
        const LoadResult result = Load(steam);
        const std::vector<Account>& accounts = c.accounts;
        if (accounts.empty()) {
            EXPECT_FALSE(result.loaded) << c.name;
            EXPECT_EQ(result.records.size(), 0u) << c.name;
            ASSERT_EQ(result.messages.size(), 1u) << c.name;
            EXPECT_EQ(result.messages[0].text, "数据解析失败 / 本机无任何可用的账户信息") << c.name;
            continue;
        }
        EXPECT_TRUE(result.loaded) << c.name;
        EXPECT_TRUE(result.messages.empty()) << c.name;
        ASSERT_EQ(result.records.size(), accounts.size()) << c.name;
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            // A key given before reads the first block of that key.
            std::size_t first = 0;
            while (accounts[first].key != accounts[i].key) ++first;
            const Account& a = accounts[first];
            const SteamAccount& r = result.records[i];
            ASSERT_EQ(r.SteamId, accounts[i].key) << c.name << " " << i;
            ASSERT_EQ(r.AccountName, a.accountName) << c.name << " " << i;
            ASSERT_EQ(r.PersonaName, a.personaName) << c.name << " " << i;
            ASSERT_EQ(r.RememberPassword, "1") << c.name << " " << i;
            ASSERT_EQ(r.MostRecent, a.mostRecent ? "1" : "0") << c.name << " " << i;
            ASSERT_EQ(r.Timestamp, a.timestamp) << c.name << " " << i;
        }
        // The text parsed whole gives the same records.
        AccountRecords whole;
        ASSERT_TRUE(ParseAccountText(ReadAccountText(base::Utf8ToWide(steam.VdfPath())), whole)) << c.name;
        ASSERT_EQ(whole.Count(), result.records.size()) << c.name;
        for (std::size_t i = 0; i < result.records.size(); ++i) {
            ASSERT_TRUE(whole.At(i + 1) == result.records[i]) << c.name << " " << i;
            ASSERT_EQ(whole.At(i + 1).SteamId, result.records[i].SteamId) << c.name << " " << i;
        }
    }
}

// The colliding keys are made for the hash the index used before: std::hash of the key on this
// build (x86_64, libstdc++), which accountfiles::OldKeyHash computes on any machine.
TEST(HostileFiles, TheCollidingKeysCollideUnderTheOldIndex) {
#if defined(__GLIBCXX__) && defined(__x86_64__)
    for (const char* text : {"", "a", "76561198000000000", "hello world 12345", "0123456789abcdef!"})
        EXPECT_EQ(accountfiles::OldKeyHash(text), std::hash<std::string_view>()(text)) << text;
#endif
    const std::vector<std::string> keys = accountfiles::CollidingKeys(4000);
    const std::uint64_t slots = accountfiles::OldIndexSlots(keys.size());
    ASSERT_EQ(slots, 8192u);
    for (const std::string& key : keys) {
        ASSERT_TRUE(IsSteamId64Key(key)) << key;
        ASSERT_LT(accountfiles::OldKeyHash(key) & (slots - 1), 8u) << key;
    }
    EXPECT_FALSE(std::is_sorted(keys.begin(), keys.end()));
}

}  // namespace
