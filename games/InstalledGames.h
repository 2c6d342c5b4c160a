#pragma once
// The games the Steam client has installed, and when an account last played each of them, read
// from the client's own files with the reader of the patches (ParseVdf: its limits; any byte
// between quotes, as the client writes them: a name cut inside a character shows U+FFFD).
// Plain C++ on a small file-system interface; the real one is in InstalledGames_win.cpp.
//
//   steamapps\libraryfolders.vdf             the libraries (folders that hold games)
//   <library>\steamapps\appmanifest_<N>.acf  one per game: AppState appid, name, StateFlags
//   userdata\<account id>\config\localconfig.vdf
//       UserLocalConfigStore/Software/Valve/Steam/apps/<appid>/LastPlayed (Unix seconds)
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Utf8.h"

// Steamworks Common Redistributables: installed with many games, never a game itself.
inline constexpr std::uint32_t kRedistributablesAppId = 228980;
// StateFlags' bit for a game fully installed.
inline constexpr std::uint64_t kStateFullyInstalled = 4;
// The most games a menu lists; the rest are reached from the command line.
inline constexpr std::size_t kGameMenuLimit = 20;

struct InstalledGame {
    std::uint32_t appId = 0;
    std::string nameUtf8;  // unescaped
};

// What the reading needs of the file system. Paths are UTF-16 with backslashes.
class GameFileSystem {
public:
    virtual ~GameFileSystem() = default;
    // The file's whole content; false when it cannot be read (missing, a folder, too large).
    [[nodiscard]] virtual bool ReadFile(const std::wstring& pathWide, std::string& bytes) = 0;
    // The names of the files in the folder whose names may be manifests ("appmanifest_*.acf";
    // the reader checks each name itself); false when the folder cannot be listed.
    [[nodiscard]] virtual bool ListManifests(const std::wstring& folderWide,
                                             std::vector<std::wstring>& namesWide) = 0;
};

// A path as the libraries are compared: '/' turned into '\', a trailing '\' dropped, A to Z
// folded.
[[nodiscard]] std::wstring LibraryPathKey(std::wstring_view pathWide);

// The libraries libraryfolders.vdf lists, in file order, each once (LibraryPathKey), '/' turned
// into '\' and a trailing '\' dropped. Both layouts the client has written: today's
// "libraryfolders" { "0" { "path" "…" … } … } and the older "LibraryFolders" { … "1" "D:\\…" }:
// inside the top-level block only keys made of digits are libraries, each value a path or a
// block holding "path" (keys A to Z folded). The Steam folder itself comes first when the text
// does not read (read false: the file is missing) or does not list it.
[[nodiscard]] std::vector<std::wstring> LibraryFolders(std::string_view text, bool read,
                                                       std::wstring_view steamPathWide);

// A manifest's game: AppState's appid, name and StateFlags (keys A to Z folded). False when the
// text does not read, has no AppState, appid is not a decimal number or not expectedAppId (the
// number in the file's name), StateFlags lacks the fully-installed bit, or it is the
// redistributables. A manifest without a name (or an empty one) takes UserConfig's name, as
// older clients wrote it; without either it is named by its number.
[[nodiscard]] bool ReadAppManifest(std::string_view text, std::uint32_t expectedAppId, InstalledGame& game);

// The number N of a file named appmanifest_N.acf (A to Z folded); false for any other name.
[[nodiscard]] bool ManifestAppId(std::wstring_view fileNameWide, std::uint32_t& appId) noexcept;

// Every fully installed game of every library (libraryfolders.vdf under the Steam folder), each
// game once (the first library that holds it counts). A library or manifest that cannot be read
// is left out.
[[nodiscard]] std::vector<InstalledGame> ReadInstalledGames(const std::wstring& steamPathWide,
                                                            GameFileSystem& files);

// When one account last played a game.
struct GamePlayed {
    std::uint32_t appId = 0;
    std::uint64_t lastPlayed = 0;  // Unix seconds
};

// localconfig.vdf: every UserLocalConfigStore/Software/Valve/Steam/apps/<appid>/LastPlayed (each
// key A to Z folded) that is a number above 0, by appid ascending, the latest of duplicates. Empty
// when the text does not read.
[[nodiscard]] std::vector<GamePlayed> ReadLastPlayed(std::string_view text);

// The games in the order a menu lists them: those the account played (played), newest first;
// then the others by name (A to Z folded); at most limit.
[[nodiscard]] std::vector<InstalledGame> OrderGamesForMenu(const std::vector<InstalledGame>& games,
                                                           const std::vector<GamePlayed>& played,
                                                           std::size_t limit = kGameMenuLimit);

using base::Utf8ToWide;

// A game's name as a menu item's text: UTF-16 straight from UTF-8, "&" doubled (the menu would
// take it for an access key), control characters (a tab would start the shortcut column) as
// blanks.
[[nodiscard]] std::wstring GameMenuText(std::string_view nameUtf8);

// The real file system (InstalledGames_win.cpp): reads with critical-error boxes turned off for
// the thread, so an empty card reader listed as a library raises no system box.
[[nodiscard]] std::vector<InstalledGame> ReadInstalledGamesFromDisk(const std::wstring& steamPathWide);
// The account's play times from userdata\<accountId>\config\localconfig.vdf; empty when it does
// not read.
[[nodiscard]] std::vector<GamePlayed> ReadLastPlayedFromDisk(const std::wstring& steamPathWide,
                                                             std::uint64_t accountId);

// The same, kept between menus: the games are read again only when the Steam folder named is
// another one, or libraryfolders.vdf or a library's steamapps folder was changed since the last
// read (its last write time: the client adds, removes and replaces manifests there), the play
// times only when the account's localconfig.vdf was. The references stay valid until the next
// call or ReleaseKeptGames.
[[nodiscard]] const std::vector<InstalledGame>& KeptInstalledGames(const std::wstring& steamPathWide);
[[nodiscard]] const std::vector<GamePlayed>& KeptLastPlayed(const std::wstring& steamPathWide,
                                                            std::uint64_t accountId);
void ReleaseKeptGames() noexcept;
