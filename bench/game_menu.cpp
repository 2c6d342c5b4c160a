// The account menu with its game submenus in the real main window, over 2,000 installed games in
// 2 libraries and two accounts whose localconfig.vdf is 5 MB each in the client's own record
// shapes (friends, chat, apps with cloud state, launch options and play times). The games are read
// on their own thread: what a user feels is how long the window does not answer, from the
// right-click until the games submenu is there (the menu's build, and each message the window
// handles while the read runs, the read's result taken in included), on the first menu and on
// another account's menu. Beside it the full read on its thread, and the play-time reader alone on
// one 5 MB file against the reader that made an entry of every token.
//
//   game_menu.exe [games] [libraries]   builds the files in the temporary folder, prints the
//                                       figures, removes the files
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts/VdfPatch.h"
#include "app/AccountMenu.h"
#include "app/AccountPicker.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "bench/BenchClock.h"
#include "games/GameMenu.h"
#include "games/GameRead.h"
#include "games/InstalledGames.h"
#include "ui/Toolkit.h"

namespace {

bool WriteText(const std::wstring& path, const std::string& text) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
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

std::string Escaped(const std::wstring& path) {
    std::string text;
    for (const wchar_t c : path) {
        if (c == L'\\') text += '\\';
        text += static_cast<char>(c);  // the temporary folder's path is ASCII here
    }
    return text;
}

// A manifest as today's client writes it, with the fields a real one carries.
std::string Manifest(unsigned appId, unsigned library) {
    const std::string id = std::to_string(appId);
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + id +
           "\"\n\t\"universe\"\t\t\"1\"\n\t\"LauncherPath\"\t\t\"C:\\\\Steam\\\\steam.exe\"\n"
           "\t\"name\"\t\t\"Game " +
           id + " of library " + std::to_string(library) +
           "\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"Game " + id +
           "\"\n\t\"LastUpdated\"\t\t\"1700000000\"\n\t\"SizeOnDisk\"\t\t\"123456789\"\n\t\"buildid\"\t\t\"12"
           "34567\"\n"
           "\t\"LastOwner\"\t\t\"76561198000000001\"\n\t\"AutoUpdateBehavior\"\t\t\"0\"\n"
           "\t\"InstalledDepots\"\n\t{\n\t\t\"" +
           std::to_string(appId + 1) +
           "\"\n\t\t{\n\t\t\t\"manifest\"\t\t\"1234567890123456789\"\n\t\t\t\"size\"\t\t\"123456789\"\n\t\t}"
           "\n\t}\n"
           "\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}\n}\n";
}

// Where a first read's time goes: the system's part, each manifest opened, read whole and closed,
// with no parsing.
double RawReadMs(const std::wstring& root, unsigned libraries) {
    const double start = bench::Now();
    std::string bytes;
    for (unsigned library = 0; library < libraries; ++library) {
        const std::wstring folder =
            (library == 0 ? root + L"\\Steam" : root + L"\\Library" + std::to_wstring(library)) +
            L"\\steamapps";
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\appmanifest_*.acf").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            HANDLE file = CreateFileW((folder + L"\\" + found.cFileName).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE) continue;
            bytes.resize(found.nFileSizeLow);
            DWORD got = 0;
            ReadFile(file, bytes.data(), found.nFileSizeLow, &got, nullptr);
            CloseHandle(file);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return (bench::Now() - start) * 1000;
}

// The right-click: the account menu built (and kept open, as while the user looks at it).
double MenuMs(base::UniqueMenu& menu) {
    const double start = bench::Now();
    menu = BuildAccountFieldMenu();
    return (bench::Now() - start) * 1000;
}

// Handles the window thread's messages until the read on the games' thread has ended; returns
// the longest any one message took (the window does not answer meanwhile).
double PumpUntilRead(const std::wstring& steam, double& readMs, double started) {
    double longest = 0;
    while (ReadGames(steam) == nullptr || GameReadUnderWay()) {
        MSG message{};
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            const double start = bench::Now();
            TranslateMessage(&message);
            DispatchMessageW(&message);
            longest = std::max(longest, (bench::Now() - start) * 1000);
            continue;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    readMs = (bench::Now() - started) * 1000;
    return longest;
}

// A localconfig.vdf of about targetBytes in the client's shapes; the account played every
// fourth of the games, at times of its own.
std::string LocalConfig(unsigned games, unsigned offset, std::size_t targetBytes) {
    std::string text = "\"UserLocalConfigStore\"\n{\n\t\"streaming_v2\"\n\t{\n\t\t\"EnableStreaming\"\t\t\"0\"\n\t}\n"
                       "\t\"friends\"\n\t{\n\t\t\"PersonaName\"\t\t\"Trader\"\n";
    // Friends with their names and chat state: most of a real file's bulk.
    for (unsigned f = 0; text.size() < targetBytes / 2; ++f)
        text += "\t\t\"" + std::to_string(10000000 + f) + "\"\n\t\t{\n\t\t\t\"name\"\t\t\"Friend \\\"" +
                std::to_string(f) + "\\\" 名字\"\n\t\t\t\"tag\"\t\t\"\"\n\t\t\t\"avatar\"\t\t\"" +
                std::string(40, 'a' + static_cast<char>(f % 26)) + "\"\n\t\t\t\"NameHistory\"\n\t\t\t{\n"
                "\t\t\t\t\"0\"\t\t\"old name\"\n\t\t\t}\n\t\t}\n";
    text += "\t}\n\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{\n\t\t\t\"Steam\"\n\t\t\t{\n"
            "\t\t\t\t\"LastPlayedTimesSyncTime\"\t\t\"1700000000\"\n\t\t\t\t\"apps\"\n\t\t\t\t{\n";
    // Every game the account owns has a block; the ones played have LastPlayed.
    for (unsigned i = 0; text.size() < targetBytes - 200 || i < games; ++i) {
        const unsigned appId = 1000 + i * 10;
        text += "\t\t\t\t\t\"" + std::to_string(appId) + "\"\n\t\t\t\t\t{\n"
                "\t\t\t\t\t\t\"cloud\"\n\t\t\t\t\t\t{\n\t\t\t\t\t\t\t\"last_sync_state\"\t\t\"synchronized\"\n"
                "\t\t\t\t\t\t\t\"quota_bytes\"\t\t\"1000000000\"\n\t\t\t\t\t\t}\n"
                "\t\t\t\t\t\t\"autocloud\"\n\t\t\t\t\t\t{\n\t\t\t\t\t\t\t\"lastlaunch\"\t\t\"1690000000\"\n"
                "\t\t\t\t\t\t\t\"lastexit\"\t\t\"1690000500\"\n\t\t\t\t\t\t}\n";
        if (i % 4 == offset % 4 && i < games)
            text += "\t\t\t\t\t\t\"LastPlayed\"\t\t\"" + std::to_string(1600000000 + i * 7 + offset) + "\"\n";
        text += "\t\t\t\t\t\t\"Playtime\"\t\t\"" + std::to_string(i % 977) + "\"\n"
                "\t\t\t\t\t\t\"Playtime2wks\"\t\t\"0\"\n"
                "\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-novid -console +exec \\\"autoexec.cfg\\\"\"\n"
                "\t\t\t\t\t}\n";
    }
    text += "\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
    return text;
}

// The reader before the one-pass one: an entry for every token, then each LastPlayed walked up.
std::size_t EntryReaderCount(std::string_view text) {
    std::vector<VdfEntry> entries;
    if (!ParseVdf(text, entries)) return 0;
    std::size_t found = 0;
    for (const VdfEntry& entry : entries) {
        if (entry.isBlock || !VdfKeyEquals(entry.key, "LastPlayed") || entry.parent < 0) continue;
        int at = entries[static_cast<std::size_t>(entry.parent)].parent;
        for (const char* key : {"apps", "Steam", "Valve", "Software", "UserLocalConfigStore"}) {
            if (at < 0 || !VdfKeyEquals(entries[static_cast<std::size_t>(at)].key, key)) break;
            at = entries[static_cast<std::size_t>(at)].parent;
        }
        ++found;
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned games = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 2000;
    const unsigned libraries = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 2;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"sorvella-bench-games";
    RemoveTree(root);
    const std::wstring steam = root + L"\\Steam";
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW(steam.c_str(), nullptr);
    CreateDirectoryW((steam + L"\\steamapps").c_str(), nullptr);
    std::string folders = "\"libraryfolders\"\n{\n";
    for (unsigned library = 0; library < libraries; ++library) {
        const std::wstring path = library == 0 ? steam : root + L"\\Library" + std::to_wstring(library);
        CreateDirectoryW(path.c_str(), nullptr);
        CreateDirectoryW((path + L"\\steamapps").c_str(), nullptr);
        folders += "\t\"" + std::to_string(library) + "\"\n\t{\n\t\t\"path\"\t\t\"" + Escaped(path) +
                   "\"\n\t\t\"label\"\t\t\"\"\n\t}\n";
        for (unsigned i = library; i < games; i += libraries) {
            const unsigned appId = 1000 + i * 10;
            WriteText(path + L"\\steamapps\\appmanifest_" + std::to_wstring(appId) + L".acf",
                      Manifest(appId, library));
        }
    }
    WriteText(steam + L"\\steamapps\\libraryfolders.vdf", folders + "}\n");
    // Two accounts with 5 MB of localconfig.vdf each.
    const std::string locals[2] = {LocalConfig(games, 0, 5u << 20), LocalConfig(games, 1, 5u << 20)};
    CreateDirectoryW((steam + L"\\userdata").c_str(), nullptr);
    for (const char* id : {"39735049", "39735160"}) {
        const std::wstring folder = steam + L"\\userdata\\" + std::wstring(id, id + 8);
        CreateDirectoryW(folder.c_str(), nullptr);
        CreateDirectoryW((folder + L"\\config").c_str(), nullptr);
        WriteText(folder + L"\\config\\localconfig.vdf", locals[id[7] == '9' ? 0 : 1]);
    }

    if (!ui::StartModule()) return 1;
    ui::SetDefaultFont("微软雅黑", 12, 5);
    BuildMainWindow();
    SteamDirectoryWide = steam;
    AccountList.Append(SteamAccount{"alice", "Alice", "1", "1", "1700000000", "76561198000000777"});
    AccountList.Append(SteamAccount{"bob", "Bob", "1", "0", "1700000000", "76561198000000888"});
    FillAccountPicker();

    // The first menu: the window has just started the read, as it does once shown.
    const double started = bench::Now();
    StartListedGameRead(SteamDirectoryWide, AccountList);
    base::UniqueMenu menu;
    const double firstMenu = MenuMs(menu);
    double readMs = 0;
    // The submenus that show "正在读取游戏…" fill themselves when the result is taken.
    const double firstLongest = std::max(firstMenu, PumpUntilRead(steam, readMs, started));
    EndGameSubmenus();
    std::printf("%u games in %u libraries, %zu listed, 2 accounts of %.1f MB play times each\n", games, libraries,
                ReadGames(steam)->games.size(), static_cast<double>(locals[0].size()) / 1048576);
    // Another account's menu: its play times are there already; the new read finds nothing changed.
    AccountPicker.SetCurrentIndex(2);
    const double otherStarted = bench::Now();
    const double otherMenu = MenuMs(menu);
    double checkMs = 0;
    const double otherLongest = std::max(otherMenu, PumpUntilRead(steam, checkMs, otherStarted));
    EndGameSubmenus();
    menu.Reset();
    // The full read again, files in the system's cache, on the thread: a fresh process has no shelf,
    // so the whole read is timed through ReadGameShelf on this thread as the reader thread runs it.
    std::vector<double> full;
    for (int run = 0; run < 5; ++run) {
        const double start = bench::Now();
        const GameShelf shelf = ReadGameShelf(steam, {39735049, 39735160}, nullptr, nullptr);
        full.push_back((bench::Now() - start) * 1000);
    }
    std::vector<double> onePass, entries;
    for (int run = 0; run < 5; ++run) {
        double start = bench::Now();
        const std::size_t a = ReadLastPlayed(locals[0]).size();
        onePass.push_back((bench::Now() - start) * 1000);
        start = bench::Now();
        const std::size_t b = EntryReaderCount(locals[0]);
        entries.push_back((bench::Now() - start) * 1000);
        if (a == 0 || b == 0) std::printf("the play times did not read\n");
    }
    std::printf("%-62s %8.2f ms (goal: 100)\n", "first menu: the window's longest wait, right-click to games", firstLongest);
    std::printf("%-62s %8.2f ms\n", "  of which the menu's build", firstMenu);
    std::printf("%-62s %8.2f ms (goal: 100)\n", "another account's menu: the window's longest wait", otherLongest);
    std::printf("%-62s %8.2f ms (goal: 300)\n", "the first full read on its thread, process's first", readMs);
    std::printf("%-62s %8.2f ms\n", "a full read again (files cached by the system), median of 5", bench::Median(full));
    std::printf("%-62s %8.2f ms\n", "  of which the system's: open, read, close each manifest", RawReadMs(root, libraries));
    std::printf("%-62s %8.2f ms\n", "a menu's check read, nothing changed", checkMs);
    std::printf("%-62s %8.2f ms against %.2f ms\n", "play times of 5 MB: one pass, against an entry per token",
                bench::Median(onePass), bench::Median(entries));
    std::printf("figure game_menu_first_wait_ms %.2f\n", firstLongest);
    std::printf("figure game_menu_other_wait_ms %.2f\n", otherLongest);
    std::printf("figure game_read_first_ms %.2f\n", readMs);
    std::printf("figure game_read_again_ms %.2f\n", bench::Median(full));
    std::printf("figure play_times_one_pass_ms %.2f\n", bench::Median(onePass));
    std::printf("figure play_times_entries_ms %.2f\n", bench::Median(entries));
    ReleaseGlobalState();
    RemoveTree(root);
    return 0;
}
