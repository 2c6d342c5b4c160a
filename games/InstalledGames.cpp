/*
 * Finds the installed games under a Steam folder and the times accounts last played them, then
 * orders them for the menus. ReadInstalledGames takes the library list from LibraryFolders, turns
 * each manifest file name into an app id with ManifestAppId and keeps the game only when
 * ReadAppManifest accepts it. ReadLastPlayed yields one time per app, sorted by app id, and
 * PlayedAt's binary search depends on that order. OrderGamesByPlay ranks games over several
 * accounts' times, and OrderGamesForMenu, NewestPlayerOf and PlayTimesByPosition build on it or
 * feed it. Nothing here keeps state between calls.
 */
#include "games/InstalledGames.h"

#include <algorithm>

#include "accounts/SteamId.h"
#include "accounts/VdfPatch.h"

namespace {

// Only ASCII capitals change, so bytes of multibyte UTF-8 characters pass through as they are.
char FoldAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A decimal number of at most 20 digits that fits; false for anything else (empty, a sign,
// blanks, an overflow).
bool ParseDecimal(std::string_view text, std::uint64_t& value) noexcept {
    // UINT64_MAX, 18446744073709551615, has 20 digits, so longer text cannot fit; a 20-digit
    // number above it is caught by the overflow test below.
    if (text.empty() || text.size() > 20) return false;
    std::uint64_t result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // This tests whether result * 10 + digit would pass UINT64_MAX. With result
        // 1844674407370955161, digit 5 passes because (UINT64_MAX - 5) / 10 equals result, giving
        // exactly UINT64_MAX; digit 6 fails.
        if (result > (UINT64_MAX - digit) / 10) return false;
        result = result * 10 + digit;
    }
    // value is written only on success, so a caller's value survives a failed parse.
    value = result;
    return true;
}

bool ParseAppId(std::string_view text, std::uint32_t& appId) noexcept {
    std::uint64_t value = 0;
    // Leading zeros are accepted ("00440" gives 440), but 0 and anything above 32 bits are not app
    // ids.
    if (!ParseDecimal(text, value) || value == 0 || value > UINT32_MAX) return false;
    appId = static_cast<std::uint32_t>(value);
    return true;
}

bool AllDigits(std::string_view text) noexcept {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The offsets come from ParseVdf on this same text; slicing any other string would give the wrong
// bytes.
std::string_view ValueOf(std::string_view text, const VdfEntry& entry) noexcept {
    return text.substr(entry.valueOffset, entry.valueLength);
}

// '/' as '\' and no trailing '\' (a drive's root "C:\" keeps none either: "C:" + "\steamapps"
// is the same folder).
std::wstring WindowsPath(std::wstring_view pathWide) {
    std::wstring path(pathWide);
    // For example, "D:/Games/Steam/" becomes "D:\Games\Steam".
    std::replace(path.begin(), path.end(), L'/', L'\\');
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

// Two names compared as the menu sorts them: A to Z folded, byte by byte (UTF-8 keeps the
// order of code points).
bool NameBefore(const std::string& a, const std::string& b) noexcept {
    // When one name is the other's prefix, the shorter sorts first ("Portal" before "Portal 2").
    // Names that differ only in ASCII case are neither before the other, which leaves the tie to
    // the caller.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

}  // namespace

// This is a comparison key only: "D:/Games/" and "d:\games" both give "d:\games". Letters outside
// ASCII keep their case, and the libraries themselves keep their own spelling.
std::wstring LibraryPathKey(std::wstring_view pathWide) {
    std::wstring key = WindowsPath(pathWide);
    for (wchar_t& c : key)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return key;
}

std::vector<std::wstring> LibraryFolders(std::string_view text, bool read, std::wstring_view steamPathWide) {
    std::vector<std::wstring> listed;
    std::vector<VdfEntry> entries;
    // When the file was not read or does not parse, listed stays empty and only the Steam folder
    // is returned.
    if (read && ParseVdf(text, entries)) {
        // The first top-level block is the list, whatever its key's case.
        int list = -1;
        for (std::size_t i = 0; i < entries.size() && list < 0; ++i)
            if (entries[i].parent < 0 && entries[i].isBlock) list = static_cast<int>(i);
        for (std::size_t i = 0; list >= 0 && i < entries.size(); ++i) {
            const VdfEntry& entry = entries[i];
            // Only numbered children of the list are libraries. Each is either a plain path value
            // or a block holding a "path" value.
            if (entry.parent != list || !AllDigits(entry.key)) continue;
            std::string pathUtf8;
            if (!entry.isBlock) {
                pathUtf8 = UnescapeVdf(ValueOf(text, entry));
            } else {
                // The library's own values come right after it; its first "path" counts.
                for (std::size_t j = i + 1; j < entries.size() && pathUtf8.empty(); ++j)
                    if (entries[j].parent == static_cast<int>(i) && !entries[j].isBlock &&
                        VdfKeyEquals(entries[j].key, "path"))
                        pathUtf8 = UnescapeVdf(ValueOf(text, entries[j]));
            }
            // An entry without a path adds nothing.
            if (!pathUtf8.empty()) listed.push_back(WindowsPath(Utf8ToWide(pathUtf8)));
        }
    }
    std::vector<std::wstring> libraries;
    std::vector<std::wstring> keys;
    // Duplicates are judged by LibraryPathKey, and the first spelling and position win.
    const auto add = [&](const std::wstring& path) {
        if (path.empty()) return;
        std::wstring key = LibraryPathKey(path);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) return;
        keys.push_back(std::move(key));
        libraries.push_back(path);
    };
    // The Steam folder first when the list lacks it: it always holds the client's own games.
    const std::wstring steamFolder = WindowsPath(steamPathWide);
    const std::wstring steamKey = LibraryPathKey(steamFolder);
    const bool steamListed = std::any_of(listed.begin(), listed.end(), [&](const std::wstring& path) {
        return LibraryPathKey(path) == steamKey;
    });
    // Example: Steam folder "C:\Steam" with the list {"D:\Lib", "c:/steam/"} has the Steam folder
    // listed, so the result is {"D:\Lib", "c:\steam"} in the list's order. Without it, the result
    // would start with "C:\Steam".
    if (!steamListed) add(steamFolder);
    for (const std::wstring& path : listed) add(path);
    return libraries;
}

bool ManifestAppId(std::wstring_view fileNameWide, std::uint32_t& appId) noexcept {
    constexpr std::wstring_view kPrefix = L"appmanifest_";
    constexpr std::wstring_view kSuffix = L".acf";
    // The prefix and suffix take 16 characters, so at least one digit must lie between them.
    if (fileNameWide.size() <= kPrefix.size() + kSuffix.size()) return false;
    const auto folded = [](wchar_t c) {
        return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    };
    // Prefix and suffix match in any ASCII case: "AppManifest_440.ACF" gives 440.
    for (std::size_t i = 0; i < kPrefix.size(); ++i)
        if (folded(fileNameWide[i]) != kPrefix[i]) return false;
    const std::size_t suffixAt = fileNameWide.size() - kSuffix.size();
    for (std::size_t i = 0; i < kSuffix.size(); ++i)
        if (folded(fileNameWide[suffixAt + i]) != kSuffix[i]) return false;
    std::string digits;
    for (std::size_t i = kPrefix.size(); i < suffixAt; ++i) {
        const wchar_t c = fileNameWide[i];
        if (c < L'0' || c > L'9') return false;
        // c is an ASCII digit here, so it fits a char unchanged.
        digits += static_cast<char>(c);
    }
    return ParseAppId(digits, appId);
}

// A game is accepted only with a top-level AppState block, an appid equal to the file name's
// number that is not kRedistributablesAppId, and StateFlags with kStateFullyInstalled set.
bool ReadAppManifest(std::string_view text, std::uint32_t expectedAppId, InstalledGame& game) {
    std::vector<VdfEntry> entries;
    if (!ParseVdf(text, entries)) return false;
    int state = -1;
    for (std::size_t i = 0; i < entries.size() && state < 0; ++i)
        if (entries[i].parent < 0 && entries[i].isBlock && VdfKeyEquals(entries[i].key, "AppState"))
            state = static_cast<int>(i);
    if (state < 0) return false;
    const VdfEntry* appId = nullptr;
    const VdfEntry* name = nullptr;
    const VdfEntry* flags = nullptr;
    int userConfig = -1;
    // Only direct children of AppState are looked at; values nested deeper are not.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const VdfEntry& entry = entries[i];
        if (entry.parent != state) continue;
        if (entry.isBlock) {
            if (userConfig < 0 && VdfKeyEquals(entry.key, "UserConfig")) userConfig = static_cast<int>(i);
            continue;
        }
        // The first of each counts, as the client reads them.
        if (appId == nullptr && VdfKeyEquals(entry.key, "appid")) appId = &entry;
        if (name == nullptr && VdfKeyEquals(entry.key, "name")) name = &entry;
        if (flags == nullptr && VdfKeyEquals(entry.key, "StateFlags")) flags = &entry;
    }
    // Older clients wrote the name only inside UserConfig.
    if (name == nullptr || name->valueLength == 0) {
        for (const VdfEntry& entry : entries) {
            if (userConfig < 0 || entry.parent != userConfig || entry.isBlock || !VdfKeyEquals(entry.key, "name"))
                continue;
            name = &entry;
            break;
        }
    }
    std::uint32_t id = 0;
    std::uint64_t stateFlags = 0;
    // A manifest whose appid differs from its file name's number is rejected.
    if (appId == nullptr || !ParseAppId(UnescapeVdf(ValueOf(text, *appId)), id) || id != expectedAppId)
        return false;
    if (id == kRedistributablesAppId) return false;
    // A missing or non-numeric StateFlags excludes the game just as an unset bit does.
    if (flags == nullptr || !ParseDecimal(UnescapeVdf(ValueOf(text, *flags)), stateFlags) ||
        (stateFlags & kStateFullyInstalled) == 0)
        return false;
    game.appId = id;
    game.nameUtf8 = name != nullptr ? UnescapeVdf(ValueOf(text, *name)) : std::string();
    // Without a name, the id's digits stand in for it: 440 builds "0", then "40", then "440". id
    // is never 0 here, since ParseAppId rejects 0.
    if (game.nameUtf8.empty()) {
        for (std::uint32_t rest = id; rest != 0; rest /= 10)
            game.nameUtf8.insert(game.nameUtf8.begin(), static_cast<char>('0' + rest % 10));
    }
    return true;
}

// Returns nothing for an empty folder. When libraryfolders.vdf cannot be read, the Steam folder
// alone is still searched.
std::vector<InstalledGame> ReadInstalledGames(const std::wstring& steamPathWide, GameFileSystem& files) {
    std::vector<InstalledGame> games;
    if (steamPathWide.empty()) return games;
    std::string text;
    const bool read = files.ReadFile(WindowsPath(steamPathWide) + L"\\steamapps\\libraryfolders.vdf", text);
    const std::vector<std::wstring> libraries = LibraryFolders(text, read, steamPathWide);
    std::vector<std::uint32_t> seen;  // sorted
    std::vector<std::wstring> names;
    for (const std::wstring& library : libraries) {
        const std::wstring folder = library + L"\\steamapps";
        names.clear();
        if (!files.ListManifests(folder, names)) continue;
        for (const std::wstring& name : names) {
            std::uint32_t appId = 0;
            if (!ManifestAppId(name, appId)) continue;
            const auto at = std::lower_bound(seen.begin(), seen.end(), appId);
            // An app id met again in a later library is skipped before its file is read, so the
            // first library in LibraryFolders' order supplies it.
            if (at != seen.end() && *at == appId) continue;
            InstalledGame game;
            if (!files.ReadFile(folder + L'\\' + name, text) || !ReadAppManifest(text, appId, game)) continue;
            // The id counts as seen only after its manifest was accepted, so a bad manifest does
            // not hide a good one with the same id in a later library.
            seen.insert(at, appId);
            game.libraryWide = library;
            games.push_back(std::move(game));
        }
    }
    return games;
}

namespace {

bool IsVdfBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The quoted token whose opening quote is at text[pos]: its bytes between the quotes, pos moved
// past the closing quote. A backslash takes the byte after it, whatever it is. False when the
// quote is not closed.
bool QuotedAt(std::string_view text, std::size_t& pos, std::string_view& token) noexcept {
    // pos is at the opening quote. The token keeps its escapes raw; UnescapeVdf is applied later.
    // A backslash as the last byte steps at to end, so the token counts as unclosed.
    const char* const begin = text.data() + pos + 1;
    const char* const end = text.data() + text.size();
    for (const char* at = begin; at < end; ++at) {
        if (*at == '\\') {
            ++at;
            continue;
        }
        if (*at == '"') {
            token = std::string_view(begin, static_cast<std::size_t>(at - begin));
            pos = static_cast<std::size_t>(at - text.data()) + 1;
            return true;
        }
    }
    return false;
}

}  // namespace

// Returns an empty list for any fault in the structure, not a partial one. Otherwise it holds one
// entry per app id, sorted by id and carrying its largest time.
std::vector<GamePlayed> ReadLastPlayed(std::string_view text) {
    std::vector<GamePlayed> played;
    // Steam's reading rules, judged on the structure only: the size, no zero byte, quoted keys and
    // values (a backslash escapes the byte after it; any other byte is the file's own), braces that
    // pair up. Everything between quotes is taken as it is, so a name Steam cut inside a character
    // elsewhere in the file takes nothing away.
    if (text.size() > kVdfPatchLimit || text.find('\0') != std::string_view::npos) return played;
    // The keys from the top down to a game's block; the game's own key is its number.
    constexpr std::string_view kPath[] = {"UserLocalConfigStore", "Software", "Valve", "Steam", "apps"};
    constexpr std::size_t kGameDepth = 5;
    // A UTF-8 byte order mark at the start is skipped.
    std::size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    std::size_t depth = 0;   // blocks open around the next token
    std::size_t onPath = 0;  // how many of them, from the top, are on the path
    std::uint32_t appId = 0;
    const auto skipBlanks = [&] {
        while (pos < text.size() && IsVdfBlank(text[pos])) ++pos;
    };
    for (;;) {
        skipBlanks();
        if (pos == text.size()) break;
        if (text[pos] == '}') {
            // A brace with no open block rejects the whole file.
            if (depth == 0) return {};
            ++pos;
            --depth;
            // Leaving a block that was on the path shortens the path, so a later sibling is
            // matched again from that depth.
            if (onPath > depth) onPath = depth;
            continue;
        }
        std::string_view key;
        if (text[pos] != '"' || !QuotedAt(text, pos, key)) return {};
        skipBlanks();
        if (pos == text.size()) return {};
        if (text[pos] == '{') {
            ++pos;
            // A block extends the path only when every block around it is on the path. Depths 0 to
            // 4 must match kPath, and at depth 5 the key must be an app id, which is kept in
            // appId. Example: apps/"440"{ "LastPlayed" "12345" } ends at depth 6 and adds {440,
            // 12345}.
            if (onPath == depth) {
                if (depth < kGameDepth ? VdfKeyEquals(key, kPath[depth])
                                       : depth == kGameDepth && ParseAppId(key, appId))
                    ++onPath;
            }
            ++depth;
            continue;
        }
        std::string_view value;
        if (text[pos] != '"' || !QuotedAt(text, pos, value)) return {};
        std::uint64_t seconds = 0;
        // Only values directly inside a game's block count. A zero or non-numeric LastPlayed is
        // ignored.
        if (onPath == kGameDepth + 1 && depth == onPath && VdfKeyEquals(key, "LastPlayed") &&
            ParseDecimal(UnescapeVdf(value), seconds) && seconds != 0)
            played.push_back(GamePlayed{appId, seconds});
    }
    if (depth != 0) return {};
    // Sorting by id with the newest first lets unique keep the newest of each id: {440,5} and
    // {440,9} leave {440,9}.
    std::sort(played.begin(), played.end(), [](const GamePlayed& a, const GamePlayed& b) {
        return a.appId != b.appId ? a.appId < b.appId : a.lastPlayed > b.lastPlayed;
    });
    played.erase(std::unique(played.begin(), played.end(),
                             [](const GamePlayed& a, const GamePlayed& b) { return a.appId == b.appId; }),
                 played.end());
    return played;
}

namespace {

// When the account last played the game; 0 for never.
std::uint64_t PlayedAt(const std::vector<GamePlayed>& played, std::uint32_t appId) noexcept {
    // This needs played sorted by app id, as ReadLastPlayed returns it.
    const auto at = std::lower_bound(played.begin(), played.end(), appId,
                                     [](const GamePlayed& p, std::uint32_t id) { return p.appId < id; });
    return at != played.end() && at->appId == appId ? at->lastPlayed : 0;
}

}  // namespace

// Each game's players holds the accounts that played it with their times. Games are ranked by
// newest time, so unplayed ones (0) come last, then by folded name, then by app id. Only the first
// limit entries are sorted and kept, and game indexes into games.
std::vector<GamePlayers> OrderGamesByPlay(const std::vector<InstalledGame>& games,
                                          const std::vector<AccountPlayTimes>& accounts, std::size_t limit) {
    std::vector<GamePlayers> ordered(games.size());
    std::vector<std::uint64_t> newest(games.size(), 0);
    for (std::size_t i = 0; i < games.size(); ++i) {
        ordered[i].game = i;
        auto& players = ordered[i].players;
        for (const AccountPlayTimes& account : accounts) {
            const std::uint64_t at = PlayedAt(account.played, games[i].appId);
            if (at == 0) continue;
            // Newest first, a tie after the accounts given before it: a few accounts at most.
            std::size_t place = players.size();
            while (place > 0 && players[place - 1].second < at) --place;
            players.insert(players.begin() + static_cast<std::ptrdiff_t>(place), {account.position, at});
        }
        if (!ordered[i].players.empty()) newest[i] = ordered[i].players.front().second;
    }
    const auto before = [&](const GamePlayers& a, const GamePlayers& b) {
        if (newest[a.game] != newest[b.game]) return newest[a.game] > newest[b.game];
        const InstalledGame& x = games[a.game];
        const InstalledGame& y = games[b.game];
        if (NameBefore(x.nameUtf8, y.nameUtf8)) return true;
        if (NameBefore(y.nameUtf8, x.nameUtf8)) return false;
        return x.appId < y.appId;
    };
    const std::size_t count = std::min(limit, ordered.size());
    std::partial_sort(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(count), ordered.end(),
                      before);
    ordered.resize(count);
    return ordered;
}

// Only a strictly newer time replaces the current one, so a tie goes to the account given first.
// The result is 0 when no account has a nonzero time for the app.
std::size_t NewestPlayerOf(const std::vector<AccountPlayTimes>& accounts, std::uint32_t appId) {
    std::size_t position = 0;
    std::uint64_t newest = 0;
    for (const AccountPlayTimes& account : accounts) {
        const std::uint64_t at = PlayedAt(account.played, appId);
        if (at > newest) {
            newest = at;
            position = account.position;
        }
    }
    return position;
}

std::vector<InstalledGame> OrderGamesForMenu(const std::vector<InstalledGame>& games,
                                             const std::vector<GamePlayed>& played, std::size_t limit) {
    // One account's order is the order over all accounts with only that one.
    std::vector<InstalledGame> ordered;
    // Position 1 is never read here, since only the game indexes are used.
    for (const GamePlayers& entry : OrderGamesByPlay(games, {AccountPlayTimes{1, played}}, limit))
        ordered.push_back(games[entry.game]);
    return ordered;
}

// '&' is doubled so the menu shows it instead of underlining the next character. Characters below
// 0x20 become spaces.
std::wstring GameMenuText(std::string_view nameUtf8) {
    std::wstring text;
    for (const wchar_t c : Utf8ToWide(nameUtf8)) {
        if (c == L'&') text += L'&';
        text += c < 0x20 ? L' ' : c;
    }
    return text;
}

// Returns a pointer into shelf, good only while that shelf lives; null when the account's times
// were not read.
const std::vector<GamePlayed>* PlayTimesOf(const GameShelf& shelf, std::uint64_t accountId) noexcept {
    for (const AccountPlayTimesRead& account : shelf.accounts)
        if (account.accountId == accountId) return &account.played;
    return nullptr;
}

// Records without a SteamID64 key are skipped, and repeated ids are kept once, in first-seen
// order.
std::vector<std::uint64_t> AccountIdsAt(const AccountRecords& accounts, const std::vector<std::size_t>& positions) {
    std::vector<std::uint64_t> ids;
    for (const std::size_t position : positions) {
        std::uint64_t accountId = 0;
        if (AccountIdOfKey(accounts.SteamIdAt(position), accountId) &&
            std::find(ids.begin(), ids.end(), accountId) == ids.end())
            ids.push_back(accountId);
    }
    return ids;
}

// Accounts with no read times, or none at all, are left out. Each kept entry carries its record
// position, which OrderGamesByPlay and NewestPlayerOf report back.
std::vector<AccountPlayTimes> PlayTimesByPosition(const GameShelf& shelf, const AccountRecords& accounts,
                                                  const std::vector<std::size_t>& positions) {
    std::vector<AccountPlayTimes> played;
    for (const std::size_t position : positions) {
        std::uint64_t accountId = 0;
        if (!AccountIdOfKey(accounts.SteamIdAt(position), accountId)) continue;
        const std::vector<GamePlayed>* times = PlayTimesOf(shelf, accountId);
        if (times != nullptr && !times->empty()) played.push_back(AccountPlayTimes{position, *times});
    }
    return played;
}
