// Steam's avatar cache: which keys make a path (only 17 digits), what the path is, which file
// names stand for a key, and one listing of a real folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "accounts/AvatarCache.h"

namespace {

// Every case is checked twice: the path AvatarFilePath makes, and SteamId64KeyValue's verdict,
// which must be true exactly where a path is expected, so both hold to one rule of 17 ASCII digits
// with no sign, blank or separator around them.
TEST(AvatarCache, OnlyAKeyOfSeventeenDigitsMakesAPath) {
    const std::wstring dir = L"C:\\Steam";
    const struct {
        const char* key;
        const wchar_t* path;  // empty: none
    } cases[] = {
        {"76561198012345678", L"C:\\Steam\\config\\avatarcache\\76561198012345678.png"},
        {"00000000000000001", L"C:\\Steam\\config\\avatarcache\\00000000000000001.png"},
        {"7656119801234567", L""},    // 16 digits
        {"765611980123456789", L""},  // 18 digits
        {"7656119801234567a", L""},
        {"..\\..\\..\\windows\\x", L""},
        {"76561198012345678 ", L""},
        {" 76561198012345678", L""},
        {"-7656119801234567", L""},
        {"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AvatarFilePath(dir, c.key), c.path) << c.key;
        std::uint64_t value = 7;
        // c.path[0] != L'\0' turns the expected path into the expected verdict: a case with a path
        // must parse, a case without one must not.
        EXPECT_EQ(SteamId64KeyValue(c.key, value), c.path[0] != L'\0') << c.key;
    }
    // No Steam directory: no path.
    EXPECT_EQ(AvatarFilePath(L"", "76561198012345678"), L"");
}

TEST(AvatarCache, PathsFromTheSteamDirectoryAsTheClientWritesIt) {
    const struct {
        const wchar_t* dir;
        const wchar_t* path;
    } cases[] = {
        {L"c:/program files (x86)/steam",
         L"c:/program files (x86)/steam\\config\\avatarcache\\76561198012345678.png"},
        {L"C:\\Steam\\", L"C:\\Steam\\config\\avatarcache\\76561198012345678.png"},
        {L"D:\\게임\\Steam/", L"D:\\게임\\Steam\\config\\avatarcache\\76561198012345678.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(AvatarFilePath(c.dir, "76561198012345678"), c.path);
    // Both trailing slashes go: C:/Steam// becomes C:/Steam, and the folder is
    // C:/Steam\config\avatarcache.
    EXPECT_EQ(AvatarCacheFolder(L"C:/Steam//"), L"C:/Steam\\config\\avatarcache");
    // A lone separator trims to nothing, so it counts as no directory, as the empty string does.
    EXPECT_EQ(AvatarCacheFolder(L"/"), L"");
    EXPECT_EQ(AvatarCacheFolder(L""), L"");
    std::uint64_t value = 0;
    // The largest key of this length, 17 nines, is below 2^64 (about 1.8 × 10^19), so every
    // accepted key fits the uint64_t.
    ASSERT_TRUE(SteamId64KeyValue("76561198012345678", value));
    EXPECT_EQ(value, 76561198012345678ULL);
}

// Only 17 ASCII digits and then .png, in any letter case, name a key. key starts at 12345 and is
// compared only where a name is accepted.
TEST(AvatarCache, FileNamesThatStandForAKey) {
    const struct {
        const wchar_t* name;
        bool isKey;
        std::uint64_t key;
    } cases[] = {
        {L"76561198012345678.png", true, 76561198012345678ULL},
        {L"76561198012345678.PNG", true, 76561198012345678ULL},
        {L"76561198012345678.Png", true, 76561198012345678ULL},
        {L"00000000000000000.png", true, 0},
        {L"7656119801234567.png", false, 0},
        {L"765611980123456789.png", false, 0},
        {L"76561198012345678.jpg", false, 0},
        {L"76561198012345678.png.tmp", false, 0},
        {L"76561198012345678png", false, 0},
        {L"7656119801234567x.png", false, 0},
        {L"７6561198012345678.png", false, 0},  // a full-width digit
        {L".png", false, 0},
        {L"", false, 0},
    };
    for (const auto& c : cases) {
        std::uint64_t key = 12345;
        EXPECT_EQ(AvatarKeyOfFileName(c.name, key), c.isKey) << std::string(c.name, c.name + wcslen(c.name));
        if (c.isKey) EXPECT_EQ(key, c.key);
    }
}

// A Steam directory with an avatar cache under the temporary folder, removed at the end.
class CacheFolder {
public:
    // The folder name carries the process id, so test processes running at once get their own
    // folders; the three levels are made outer first because CreateDirectoryW makes one level per
    // call.
    CacheFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        steam_ = std::wstring(temp) + L"sorvella-avatars-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(steam_.c_str(), nullptr);
        CreateDirectoryW((steam_ + L"\\config").c_str(), nullptr);
        CreateDirectoryW(Cache().c_str(), nullptr);
    }
    // Removal runs inside out: files and subfolders first, because RemoveDirectoryW removes only
    // an empty folder, then avatarcache, config and the Steam folder.
    ~CacheFolder() {
        for (const std::wstring& name : files_) DeleteFileW((Cache() + L"\\" + name).c_str());
        for (const std::wstring& name : folders_) RemoveDirectoryW((Cache() + L"\\" + name).c_str());
        RemoveDirectoryW(Cache().c_str());
        RemoveDirectoryW((steam_ + L"\\config").c_str());
        RemoveDirectoryW(steam_.c_str());
    }
    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;

    [[nodiscard]] const std::wstring& Steam() const { return steam_; }
    [[nodiscard]] std::wstring Cache() const { return steam_ + L"\\config\\avatarcache"; }
    // Writes size bytes of 'x' so a listing can be held to a size limit; with size 0 nothing is
    // written and the file stays empty. The name is recorded for the destructor.
    void File(const std::wstring& name, std::size_t size) {
        HANDLE file = CreateFileW((Cache() + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  0, nullptr);
        // ASSERT_NE returns from File itself, not from the test, so a name that could not be
        // created is not recorded.
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const std::string bytes(size, 'x');
        DWORD written = 0;
        if (size > 0) WriteFile(file, bytes.data(), static_cast<DWORD>(size), &written, nullptr);
        CloseHandle(file);
        files_.push_back(name);
    }
    void Folder(const std::wstring& name) {
        CreateDirectoryW((Cache() + L"\\" + name).c_str(), nullptr);
        folders_.push_back(name);
    }

private:
    std::wstring steam_;
    std::vector<std::wstring> files_;
    std::vector<std::wstring> folders_;
};

TEST(AvatarCache, ListingTakesAvatarFilesWithinTheSizeLimitOnly) {
    CacheFolder folder;
    folder.File(L"76561198099988877.png", 3000);
    folder.File(L"76561198012345678.png", 100);
    folder.File(L"76561198055511122.PNG", 1000);
    folder.File(L"76561198000000001.png", 3001);  // over the limit given
    folder.File(L"76561198000000002.png", 0);     // empty
    folder.File(L"7656119800000003.png", 10);     // 16 digits
    folder.File(L"76561198000000004.jpg", 10);
    folder.File(L"desktop.ini", 10);
    folder.Folder(L"76561198000000005.png");  // a folder named like one
    // With 3000 as the limit, the 3000-byte file stays and the 3001-byte one goes, as do the empty
    // file, the 16-digit name, the .jpg, desktop.ini and the folder; keys are expected in
    // ascending order, not creation order. With 1000, the 3000-byte file also drops out: 2 keys.
    const std::vector<std::uint64_t> keys = ListAvatarKeys(folder.Steam(), 3000);
    EXPECT_EQ(keys,
              (std::vector<std::uint64_t>{76561198012345678ULL, 76561198055511122ULL, 76561198099988877ULL}));
    // The limit counts.
    EXPECT_EQ(ListAvatarKeys(folder.Steam(), 1000).size(), 2u);
    // The Steam directory as SteamPath may give it, with forward slashes and a separator at the end.
    std::wstring forward = folder.Steam() + L"/";
    // Turns each backslash into a slash; the listing must then match the one made through
    // backslashes key for key.
    for (wchar_t& c : forward)
        if (c == L'\\') c = L'/';
    EXPECT_EQ(ListAvatarKeys(forward, 3000), keys);
}

TEST(AvatarCache, NoFolderNoKeys) {
    // 1 << 20 is a limit of 1,048,576 bytes, so size plays no part: a missing directory, an empty
    // one and an empty cache folder all give no keys.
    EXPECT_TRUE(ListAvatarKeys(L"C:\\no such steam", 1 << 20).empty());
    EXPECT_TRUE(ListAvatarKeys(L"", 1 << 20).empty());
    CacheFolder empty;
    EXPECT_TRUE(ListAvatarKeys(empty.Steam(), 1 << 20).empty());
}

}  // namespace
