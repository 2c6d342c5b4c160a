// The account menu with its game submenus, built in the real main window over 2,000 installed
// games in 5 libraries (400 manifests each) and an account whose localconfig.vdf holds play times
// for 500 of them: the first build, which reads every library, manifest and the play times, and
// later builds, which find the files unchanged (their last write times) and only sort and fill
// the submenus. A later build is the time from the right-click to the menu's items, to compare
// with a frame (16.7 ms at 60 Hz).
//
//   game_menu.exe [games] [libraries]   builds the files in the temporary folder, prints the
//                                       figures, removes the files
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AccountMenu.h"
#include "app/AccountPicker.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "bench/BenchClock.h"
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

double MenuMs() {
    const double start = bench::Now();
    const base::UniqueMenu menu = BuildAccountFieldMenu();
    return (bench::Now() - start) * 1000;
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned games = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 2000;
    const unsigned libraries = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 5;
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
    // The account played every fourth game.
    std::string local =
        "\"UserLocalConfigStore\"\n{\n\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{\n\t\t\t\"Steam\"\n\t\t\t{\n"
        "\t\t\t\t\"apps\"\n\t\t\t\t{\n";
    for (unsigned i = 0; i < games; i += 4)
        local += "\t\t\t\t\t\"" + std::to_string(1000 + i * 10) +
                 "\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"LastPlayed\"\t\t\"" + std::to_string(1600000000 + i) +
                 "\"\n\t\t\t\t\t\t\"Playtime\"\t\t\"42\"\n\t\t\t\t\t}\n";
    local += "\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
    CreateDirectoryW((steam + L"\\userdata").c_str(), nullptr);
    CreateDirectoryW((steam + L"\\userdata\\39735049").c_str(), nullptr);
    CreateDirectoryW((steam + L"\\userdata\\39735049\\config").c_str(), nullptr);
    WriteText(steam + L"\\userdata\\39735049\\config\\localconfig.vdf", local);

    if (!ui::StartModule()) return 1;
    ui::SetDefaultFont("微软雅黑", 12, 5);
    BuildMainWindow();
    SteamDirectoryWide = steam;
    AccountList.Append(SteamAccount{"alice", "Alice", "1", "1", "1700000000", "76561198000000777"});
    FillAccountPicker();

    const double first = MenuMs();
    std::printf("%u games in %u libraries, %zu listed\n", games, libraries, KeptInstalledGames(steam).size());
    std::vector<double> again, reread;
    for (int run = 0; run < 21; ++run) again.push_back(MenuMs());
    for (int run = 0; run < 5; ++run) {
        ReleaseKeptGames();
        reread.push_back(MenuMs());
    }
    std::printf("%-52s %8.2f ms\n", "the first menu (reads every file), process's first", first);
    std::printf("%-52s %8.2f ms\n", "a first read again (files cached by the system)", bench::Median(reread));
    std::printf("%-52s %8.2f ms\n", "  of which the system's: open, read, close each file",
                RawReadMs(root, libraries));
    std::printf("%-52s %8.2f ms (a frame: 16.7 ms)\n", "a later menu (files unchanged), median of 21",
                bench::Median(again));
    std::printf("figure game_menu_first_ms %.2f\n", first);
    std::printf("figure game_menu_reread_ms %.2f\n", bench::Median(reread));
    std::printf("figure game_menu_again_ms %.2f\n", bench::Median(again));
    ReleaseGlobalState();
    RemoveTree(root);
    return 0;
}
