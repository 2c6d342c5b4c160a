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
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accounts/AccountList.h"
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
    // The library that holds it, as LibraryFolders gives it.
    std::wstring libraryWide{};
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

// One account's play times (ReadLastPlayed), by the account's position in the account list.
struct AccountPlayTimes {
    std::size_t position = 0;
    std::vector<GamePlayed> played;
};

// A game and the accounts that played it: (position, Unix seconds), newest first, ties in the
// order the accounts were given.
struct GamePlayers {
    std::size_t game = 0;  // index into the games
    std::vector<std::pair<std::size_t, std::uint64_t>> players;
};

// The games ordered by their newest play over all the accounts given (those never played last),
// then by name (A to Z folded), then by number; at most limit.
[[nodiscard]] std::vector<GamePlayers> OrderGamesByPlay(const std::vector<InstalledGame>& games,
                                                        const std::vector<AccountPlayTimes>& accounts,
                                                        std::size_t limit = static_cast<std::size_t>(-1));

// The position of the account that played appId most recently (the first given of a tie); 0 when
// none of them played it.
[[nodiscard]] std::size_t NewestPlayerOf(const std::vector<AccountPlayTimes>& accounts, std::uint32_t appId);

using base::Utf8ToWide;

// A game's name as a menu item's text: UTF-16 straight from UTF-8, "&" doubled (the menu would
// take it for an access key), control characters (a tab would start the shortcut column) as
// blanks.
[[nodiscard]] std::wstring GameMenuText(std::string_view nameUtf8);

// A file's or folder's size and last write as a read saw them; exists false when it was not there
// (or could not be looked at). Two stamps of one path that differ say the client changed it.
struct FileStamp {
    std::wstring pathWide;
    bool exists = false;
    std::uint64_t size = 0;
    std::uint64_t written = 0;
};

// One account's play times as read, with the stamp of its localconfig.vdf.
struct AccountPlayTimesRead {
    std::uint64_t accountId = 0;
    FileStamp stamp;
    std::vector<GamePlayed> played;
};

// What the game menus and -list=games show: the installed games with the stamps of what lists them
// (libraryfolders.vdf, each library's steamapps folder), and the play times of the accounts asked
// for, in the order asked.
struct GameShelf {
    std::wstring steamPathWide;
    std::vector<FileStamp> libraryStamps;
    std::vector<InstalledGame> games;
    std::vector<AccountPlayTimesRead> accounts;
};

// The play times the shelf holds for an account; null when it was not asked for.
[[nodiscard]] const std::vector<GamePlayed>* PlayTimesOf(const GameShelf& shelf, std::uint64_t accountId) noexcept;

// The account ids of the records at these positions (those keyed by a SteamID64), each once, in
// their order: the accounts whose play times a read asks for.
[[nodiscard]] std::vector<std::uint64_t> AccountIdsAt(const AccountRecords& accounts,
                                                      const std::vector<std::size_t>& positions);

// The shelf's play times of the records at these positions, by position, in their order (records
// without a SteamID64 key or play times left out).
[[nodiscard]] std::vector<AccountPlayTimes> PlayTimesByPosition(const GameShelf& shelf, const AccountRecords& accounts,
                                                                const std::vector<std::size_t>& positions);

// The real file system (InstalledGames_win.cpp), with critical-error boxes turned off for the
// thread, so an empty card reader listed as a library raises no system box. What a previous read
// of the same Steam folder still holds is taken over: the games while no library stamp changed (the
// client adds, removes and replaces manifests there), an account's play times while its
// localconfig.vdf has the same size and last write. With stop, the read ends early (the shelf then
// incomplete) once it is set; it is looked at between files. Without withGames only the play
// times are read.
[[nodiscard]] GameShelf ReadGameShelf(const std::wstring& steamPathWide, const std::vector<std::uint64_t>& accountIds,
                                      const GameShelf* previous, const std::atomic<bool>* stop,
                                      bool withGames = true);

// Every fully installed game, read afresh.
[[nodiscard]] std::vector<InstalledGame> ReadInstalledGamesFromDisk(const std::wstring& steamPathWide);
