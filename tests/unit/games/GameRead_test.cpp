// The games read on their own thread: the result reaches the window's thread through its message
// queue, a menu in between finds no shelf yet, and the program's end stops a read under way
// within its 200 ms, leaving nothing running.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <string>

#include "games/GameRead.h"

namespace {

void WriteText(const std::wstring& path, const std::string& text) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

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

// The thread count of this process.
DWORD ThreadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    DWORD count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    if (Thread32First(snapshot, &entry)) {
        do {
            if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
        } while (Thread32Next(snapshot, &entry));
    }
    CloseHandle(snapshot);
    return count;
}

class GameReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        steam_ = std::wstring(temp) + L"sorvella-gameread-" + std::to_wstring(GetCurrentProcessId());
        RemoveTree(steam_);
        ASSERT_TRUE(CreateDirectoryW(steam_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((steam_ + L"\\steamapps").c_str(), nullptr));
        // Enough manifests that a read takes a while.
        for (int id = 1; id <= 400; ++id)
            WriteText(steam_ + L"\\steamapps\\appmanifest_" + std::to_wstring(id) + L".acf",
                      "\"AppState\"\n{\n\t\"appid\"\t\t\"" + std::to_string(id) + "\"\n\t\"name\"\t\t\"Game " +
                          std::to_string(id) + "\"\n\t\"StateFlags\"\t\t\"4\"\n}\n");
        AllowGameReads();
    }
    void TearDown() override {
        (void)StopGameRead();
        AllowGameReads();
        RemoveTree(steam_);
    }
    std::wstring steam_;
};

TEST_F(GameReadTest, TheResultArrivesThroughTheWindowsQueue) {
    StartGameRead(steam_, {7});
    // Nothing is waited for: no shelf until the posted result has been taken.
    EXPECT_EQ(ReadGames(steam_), nullptr);
    EXPECT_TRUE(GameReadUnderWay());
    const DWORD start = GetTickCount();
    while (ReadGames(steam_) == nullptr && GetTickCount() - start < 20000) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(5);
    }
    const GameShelf* shelf = ReadGames(steam_);
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->games.size(), 400u);
    ASSERT_EQ(shelf->accounts.size(), 1u);
    EXPECT_FALSE(GameReadUnderWay());
    // Another folder has no shelf; none at all has an empty one at once.
    EXPECT_EQ(ReadGames(steam_ + L"x"), nullptr);
    ASSERT_NE(ReadGames(L""), nullptr);
    EXPECT_TRUE(ReadGames(L"")->games.empty());
}

TEST_F(GameReadTest, TheProgramsEndStopsAReadUnderWay) {
    const DWORD threadsBefore = ThreadCount();
    StartGameRead(steam_, {7});
    ASSERT_TRUE(GameReadUnderWay());
    // Ended within the end's wait: nothing is left running.
    EXPECT_TRUE(StopGameRead());
    EXPECT_EQ(ThreadCount(), threadsBefore);
    // Nothing starts once the end has begun, and no result comes.
    StartGameRead(steam_, {7});
    EXPECT_FALSE(GameReadUnderWay());
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_EQ(ReadGames(steam_), nullptr);
}

}  // namespace
