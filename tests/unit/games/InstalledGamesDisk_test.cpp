// The installed games read from real files under Wine, and kept between menus: read again when
// the client has changed a library or the account's play times, not otherwise.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/InstalledGames.h"

namespace {

// Writes the bytes exactly, replacing any file of that name; the test uses it both to make files
// and to overwrite them in place.
void WriteText(const std::wstring& path, const std::string& text) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// Deletes files and recurses into folders, then removes the folder; on a missing path each call
// simply fails.
void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path + L"\\" + name);
            else
                DeleteFileW((path + L"\\" + name).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

// A minimal manifest whose StateFlags 4 the reader lists as installed.
std::string Manifest(const std::string& appId, const std::string& name) {
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + appId + "\"\n\t\"name\"\t\t\"" + name +
           "\"\n\t\"StateFlags\"\t\t\"4\"\n}\n";
}

// A localconfig.vdf with one app's LastPlayed under UserLocalConfigStore, Software, Valve, Steam
// and apps, the path the reader takes play times from.
std::string LocalConfig(const std::string& appId, const std::string& lastPlayed) {
    return "\"UserLocalConfigStore\"\n{\n\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{\n\t\t\t\"Steam\"\n\t\t\t{"
           "\n\t\t\t\t"
           "\"apps\"\n\t\t\t\t{\n\t\t\t\t\t\"" +
           appId + "\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"LastPlayed\"\t\t\"" + lastPlayed +
           "\"\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
}

// Ids in the shelf's order, so the comparisons check order as well as content.
std::vector<std::uint32_t> Ids(const std::vector<InstalledGame>& games) {
    std::vector<std::uint32_t> ids;
    for (const InstalledGame& game : games) ids.push_back(game.appId);
    return ids;
}

class InstalledGamesDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        root_ = std::wstring(temp) + L"sorvella-games-" + std::to_wstring(GetCurrentProcessId());
        RemoveTree(root_);
        steam_ = root_ + L"\\Steam";
        // A second library whose name holds a space and non-ASCII characters, so the reader must
        // decode its path from UTF-8.
        library_ = root_ + L"\\Lib \uAC8C\uC784";
        // Only account 7 gets a userdata folder; account 8 has none.
        for (const std::wstring& folder :
             {root_, steam_, steam_ + L"\\steamapps", library_, library_ + L"\\steamapps",
              steam_ + L"\\userdata", steam_ + L"\\userdata\\7", steam_ + L"\\userdata\\7\\config"})
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    }
    void TearDown() override { RemoveTree(root_); }
    std::wstring root_, steam_, library_;
};

TEST_F(InstalledGamesDiskTest, ReadAgainOnlyWhenALibraryOrThePlayTimesChanged) {
    // The second library's path in UTF-8, escaped as the client writes it.
    std::string libraryUtf8;
    // Backslashes are doubled as the client escapes them: C:\T becomes C:\\T in the file's text.
    for (const wchar_t c : root_)
        libraryUtf8 += c == L'\\' ? std::string("\\\\") : std::string(1, static_cast<char>(c));
    libraryUtf8 += u8"\\\\Lib \uAC8C\uC784";
    WriteText(steam_ + L"\\steamapps\\libraryfolders.vdf",
              "\"libraryfolders\"\n{\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + libraryUtf8 + "\"\n\t}\n}\n");
    WriteText(steam_ + L"\\steamapps\\appmanifest_440.acf", Manifest("440", "Team Fortress 2"));
    WriteText(library_ + L"\\steamapps\\appmanifest_570.acf", Manifest("570", "Dota 2"));
    WriteText(steam_ + L"\\userdata\\7\\config\\localconfig.vdf", LocalConfig("570", "1700000000"));

    const std::vector<std::uint64_t> accounts = {7, 8};
    // No previous shelf and no stop flag: everything is read.
    const GameShelf first = ReadGameShelf(steam_, accounts, nullptr, nullptr);
    EXPECT_EQ(Ids(first.games), (std::vector<std::uint32_t>{440, 570}));
    // The game from the second library carries that library's path back in UTF-16, equal to the
    // folder made in SetUp.
    EXPECT_EQ(first.games[1].libraryWide, library_);
    ASSERT_NE(PlayTimesOf(first, 7), nullptr);
    ASSERT_EQ(PlayTimesOf(first, 7)->size(), 1u);
    EXPECT_EQ((*PlayTimesOf(first, 7))[0].appId, 570u);

    // A manifest added in the second library: read again.
    WriteText(library_ + L"\\steamapps\\appmanifest_730.acf", Manifest("730", "Counter-Strike 2"));
    // Passing the previous shelf lets the reader reuse it; the new file changed the library
    // folder, so it reads again.
    const GameShelf second = ReadGameShelf(steam_, accounts, &first, nullptr);
    EXPECT_EQ(Ids(second.games), (std::vector<std::uint32_t>{440, 570, 730}));
    // Nothing changed: the list taken over, not read (a manifest now damaged in place, with the
    // folder and its time as they were, still counts).
    FILETIME folderTime{};
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened. Its last-write time is saved, the
    // manifest overwritten and the time put back; the list still being taken over shows the reader
    // checks the folder, not each manifest.
    HANDLE folder =
        CreateFileW((library_ + L"\\steamapps").c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(GetFileTime(folder, nullptr, nullptr, &folderTime));
    WriteText(library_ + L"\\steamapps\\appmanifest_730.acf", "damaged");
    ASSERT_TRUE(SetFileTime(folder, nullptr, nullptr, &folderTime));
    CloseHandle(folder);
    const GameShelf third = ReadGameShelf(steam_, accounts, &second, nullptr);
    EXPECT_EQ(Ids(third.games), (std::vector<std::uint32_t>{440, 570, 730}));
    // A manifest removed: read again.
    ASSERT_TRUE(DeleteFileW((library_ + L"\\steamapps\\appmanifest_570.acf").c_str()));
    // Deleting a file changes the folder's time, so all is read anew: 570 is gone, and 730, now
    // damaged, drops out too, leaving 440.
    const GameShelf fourth = ReadGameShelf(steam_, accounts, &third, nullptr);
    EXPECT_EQ(Ids(fourth.games), (std::vector<std::uint32_t>{440}));

    // The play times follow localconfig.vdf, by its size and time, for each account asked for.
    WriteText(steam_ + L"\\userdata\\7\\config\\localconfig.vdf", LocalConfig("440", "1800000000") + "\n");
    const GameShelf fifth = ReadGameShelf(steam_, accounts, &fourth, nullptr);
    ASSERT_EQ(PlayTimesOf(fifth, 7)->size(), 1u);
    EXPECT_EQ((*PlayTimesOf(fifth, 7))[0].appId, 440u);
    // An account asked for without a config gets an empty list; one not asked for, 9, gets none.
    ASSERT_NE(PlayTimesOf(fifth, 8), nullptr);
    EXPECT_TRUE(PlayTimesOf(fifth, 8)->empty());
    EXPECT_EQ(PlayTimesOf(fifth, 9), nullptr);
    // The same size and time: taken over, not read (the file damaged in place, its time put back).
    HANDLE config = CreateFileW((steam_ + L"\\userdata\\7\\config\\localconfig.vdf").c_str(),
                                GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The first byte is overwritten in place, so the size is unchanged, and the time is put back;
    // the old play time still showing proves the file was not read.
    ASSERT_NE(config, INVALID_HANDLE_VALUE);
    FILETIME configTime{};
    ASSERT_TRUE(GetFileTime(config, nullptr, nullptr, &configTime));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(config, "{", 1, &written, nullptr));
    ASSERT_TRUE(SetFileTime(config, nullptr, nullptr, &configTime));
    CloseHandle(config);
    const GameShelf sixth = ReadGameShelf(steam_, accounts, &fifth, nullptr);
    ASSERT_EQ(PlayTimesOf(sixth, 7)->size(), 1u);
    // Another Steam folder is another list; a stop asked for reads nothing more.
    EXPECT_TRUE(ReadGameShelf(root_ + L"\\Nothing", accounts, &sixth, nullptr).games.empty());
    // A stop flag already set: the reader returns empty lists for games and accounts.
    const std::atomic<bool> stop{true};
    const GameShelf stopped = ReadGameShelf(steam_, accounts, nullptr, &stop);
    EXPECT_TRUE(stopped.games.empty());
    EXPECT_TRUE(stopped.accounts.empty());
}

}  // namespace
