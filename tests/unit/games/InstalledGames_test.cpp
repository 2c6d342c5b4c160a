// The installed games read from Steam's files through a fake file system, the play times from
// localconfig.vdf, and the order a menu lists them in.
#include "games/InstalledGames.h"

#include "accounts/VdfPatch.h"

// Play times compare by their values (a table of them against another).
bool operator==(const GamePlayed& a, const GamePlayed& b) { return a.appId == b.appId && a.lastPlayed == b.lastPlayed; }

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Files by path; a folder is listed when it is in folders (and not in unreadable), its
// manifests being the files directly inside it. Paths compare as Windows compares them, A to Z
// folded.
std::wstring Folded(std::wstring path) {
    // Folds only A to Z and leaves every other character as it is, enough for the fake to match
    // paths in any ASCII case.
    for (wchar_t& c : path)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return path;
}

// Serves the reader's GameFileSystem calls from memory: each read is recorded, paths match in any
// ASCII case, and a listing returns every file directly in the folder, leaving the name checks to
// the reader.
class FakeGameFiles final : public GameFileSystem {
public:
    std::map<std::wstring, std::string> files;
    std::set<std::wstring> folders;
    std::set<std::wstring> unreadable;  // files or folders that exist but cannot be read
    std::vector<std::wstring> reads;

    // The request is recorded before any matching, so even a missing file's read shows in reads.
    bool ReadFile(const std::wstring& pathWide, std::string& bytes) override {
        reads.push_back(pathWide);
        for (const auto& [path, text] : files) {
            if (Folded(path) != Folded(pathWide)) continue;
            if (unreadable.count(path) != 0) return false;
            bytes = text;
            return true;
        }
        return false;
    }
    // Returns false for a folder never made or marked unreadable, the libraries the reader must
    // skip.
    bool ListManifests(const std::wstring& folderWide, std::vector<std::wstring>& namesWide) override {
        const std::wstring folder = Folded(folderWide);
        const auto same = [&](const std::wstring& other) { return Folded(other) == folder; };
        if (std::none_of(folders.begin(), folders.end(), same) ||
            std::any_of(unreadable.begin(), unreadable.end(), same))
            return false;
        for (const auto& [path, bytes] : files) {
            const std::wstring folded = Folded(path);
            // Keeps files one level down: for folder c:\s\steamapps and file
            // C:\S\steamapps\appmanifest_1.acf the name appmanifest_1.acf is cut from the unfolded
            // path, while a file in a subfolder has another backslash and is skipped.
            if (folded.size() > folder.size() + 1 && folded.compare(0, folder.size(), folder) == 0 &&
                folded[folder.size()] == L'\\' && folded.find(L'\\', folder.size() + 1) == std::wstring::npos)
                namesWide.push_back(path.substr(folder.size() + 1));
        }
        return true;
    }
};

// A manifest with the usual keys; flags default to 4, which the reader lists, and other values
// test which states it drops.
std::string Manifest(const std::string& appId, const std::string& nameUtf8, const std::string& flags = "4") {
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + appId + "\"\n\t\"Universe\"\t\t\"1\"\n\t\"name\"\t\t\"" +
           nameUtf8 + "\"\n\t\"StateFlags\"\t\t\"" + flags + "\"\n\t\"installdir\"\t\t\"x\"\n}\n";
}

// Today's libraryfolders.vdf, the libraries' paths as the client writes them (escaped).
std::string TodayLayout(const std::vector<std::string>& escapedPaths) {
    // Each library gets a numbered block with its path, an empty label and an apps block naming
    // only 440; the games found in D: show the reader takes them from manifests, not from that
    // block.
    std::string text = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < escapedPaths.size(); ++i)
        text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + escapedPaths[i] +
                "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"440\"\t\t\"1\"\n\t\t}\n\t}\n";
    return text + "}\n";
}

using Games = std::vector<std::pair<std::uint32_t, std::string>>;

// Pairs of id and name, sorted, so the reader's order does not matter to the comparison.
Games Sorted(const std::vector<InstalledGame>& games) {
    Games result;
    for (const InstalledGame& game : games) result.emplace_back(game.appId, game.nameUtf8);
    std::sort(result.begin(), result.end());
    return result;
}

TEST(InstalledGames, LibrariesAndManifests) {
    struct Case {
        const char* name;
        std::wstring steamPath;
        std::map<std::wstring, std::string> files;
        std::set<std::wstring> folders;
        std::set<std::wstring> unreadable;
        // The expected games; a manifest with no usable name gives its id as the name, as 8 and 50
        // show.
        Games expected;
    };
    const std::wstring lf = L"C:\\Steam\\steamapps\\libraryfolders.vdf";
    const std::wstring steamApps = L"C:\\Steam\\steamapps";
    const std::wstring dApps = L"D:\\Games\\steamapps";
    // In the older layout only digit keys are libraries, so the folder named like the
    // TimeNextStatsReport value is never listed; a libraryfolders.vdf that does not parse leaves
    // the Steam folder alone; two spellings of one path give one library; an absent or unlistable
    // library is skipped without losing the others.
    const Case cases[] = {
        {"today's layout, two libraries",
         L"C:\\Steam",
         {{lf, TodayLayout({"C:\\\\Steam", "D:\\\\Games"})},
          {steamApps + L"\\appmanifest_440.acf", Manifest("440", "Team Fortress 2")},
          {dApps + L"\\appmanifest_570.acf", Manifest("570", "Dota 2")}},
         {steamApps, dApps},
         {},
         {{440, "Team Fortress 2"}, {570, "Dota 2"}}},
        {"the older layout: only keys of digits are libraries, a path as the value",
         L"C:\\Steam",
         {{lf,
           "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n\t\"ContentStatsID\"\t\t"
           "\"-123\"\n\t\"1\"\t\t\"D:\\\\Games\"\n}\n"},
          {steamApps + L"\\appmanifest_440.acf", Manifest("440", "Team Fortress 2")},
          {dApps + L"\\appmanifest_570.acf", Manifest("570", "Dota 2")},
          {L"1700000000\\steamapps\\appmanifest_1.acf", Manifest("1", "Not a library")}},
         {steamApps, dApps, L"1700000000\\steamapps"},
         {},
         {{440, "Team Fortress 2"}, {570, "Dota 2"}}},
        {"no libraryfolders.vdf: the Steam folder alone, its SteamPath slashes and case as written",
         L"c:/Steam/",
         {{steamApps + L"\\appmanifest_440.acf", Manifest("440", "Team Fortress 2")}},
         {steamApps},
         {},
         {{440, "Team Fortress 2"}}},
        {"a file that does not read: the Steam folder alone",
         L"C:\\Steam",
         {{lf, "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\Games\"\n"},
          {steamApps + L"\\appmanifest_440.acf", Manifest("440", "Team Fortress 2")},
          {dApps + L"\\appmanifest_570.acf", Manifest("570", "Dota 2")}},
         {steamApps, dApps},
         {},
         {{440, "Team Fortress 2"}}},
        {"the Steam folder not listed is read too",
         L"C:\\Steam",
         {{lf, TodayLayout({"D:\\\\Games"})},
          {steamApps + L"\\appmanifest_440.acf", Manifest("440", "Team Fortress 2")},
          {dApps + L"\\appmanifest_570.acf", Manifest("570", "Dota 2")}},
         {steamApps, dApps},
         {},
         {{440, "Team Fortress 2"}, {570, "Dota 2"}}},
        {"slashes, case and a trailing backslash: one library, read once",
         L"c:/steam",
         {{L"c:\\steam\\steamapps\\libraryfolders.vdf", TodayLayout({"C:\\\\STEAM\\\\", "C:/Steam"})},
          {L"c:\\steam\\steamapps\\appmanifest_440.acf", Manifest("440", "Team Fortress 2")}},
         {L"c:\\steam\\steamapps"},
         {},
         {{440, "Team Fortress 2"}}},
        {"escapes and any characters in a path",
         L"C:\\Steam",
         {{lf, TodayLayout({u8"E:\\\\게임 \\\"x\\\"\\\\Lib"})},
          {L"E:\\\uAC8C\uC784 \"x\"\\Lib\\steamapps\\appmanifest_10.acf", Manifest("10", "Counter-Strike")}},
         {L"E:\\\uAC8C\uC784 \"x\"\\Lib\\steamapps"},
         {},
         {{10, "Counter-Strike"}}},
        {"a library that does not exist or cannot be listed is left out",
         L"C:\\Steam",
         {{lf, TodayLayout({"C:\\\\Steam", "X:\\\\Gone", "D:\\\\Games"})},
          {steamApps + L"\\appmanifest_440.acf", Manifest("440", "Team Fortress 2")},
          {dApps + L"\\appmanifest_570.acf", Manifest("570", "Dota 2")}},
         {steamApps, dApps},
         {dApps},
         {{440, "Team Fortress 2"}}},
        {"damaged, mismatched, redistributable, not fully installed, unreadable, other names",
         L"C:\\Steam",
         {{lf, TodayLayout({"C:\\\\Steam"})},
          {steamApps + L"\\appmanifest_440.acf", Manifest("440", "Team Fortress 2")},
          {steamApps + L"\\appmanifest_1.acf", "\"AppState\"\n{\n\t\"appid\"\t\t\"1\"\n"},
          {steamApps + L"\\appmanifest_2.acf", Manifest("3", "Wrong number")},
          {steamApps + L"\\appmanifest_228980.acf", Manifest("228980", "Steamworks Common Redistributables")},
          {steamApps + L"\\appmanifest_4.acf", Manifest("4", "Updating", "6")},
          {steamApps + L"\\appmanifest_5.acf", Manifest("5", "Downloading", "1026")},
          {steamApps + L"\\appmanifest_6.acf", Manifest("6", "Not a number", "x")},
          {steamApps + L"\\appmanifest_7.acf", Manifest("7", "Held")},
          {steamApps + L"\\appmanifest_8.acf",
           "\"AppState\"\n{\n\t\"appid\"\t\t\"8\"\n\t\"StateFlags\"\t\t\"4\"\n}\n"},
          {steamApps + L"\\appmanifest_9.acf.tmp", Manifest("9", "Half written")},
          {steamApps + L"\\appmanifest_x9.acf", Manifest("9", "Not a number in the name")},
          {steamApps + L"\\APPMANIFEST_11.ACF", Manifest("11", "Upper case name")}},
         {steamApps},
         {steamApps + L"\\appmanifest_7.acf"},
         {{4, "Updating"}, {8, "8"}, {11, "Upper case name"}, {440, "Team Fortress 2"}}},
        {"names as the client writes them: cut inside a character, or only in UserConfig",
         L"C:\\Steam",
         {{lf, TodayLayout({"C:\\\\Steam"})},
          {steamApps + L"\\appmanifest_208580.acf",
           Manifest("208580", "STAR WARS\xE2\x84\xA2 Knights of the Old Republic\xE2\x84\xA2 II: The Sith Lords\xE2")},
          {steamApps + L"\\appmanifest_10.acf", Manifest("10", "Counter-Strike \xC1\xD6")},
          {steamApps + L"\\appmanifest_20.acf",
           "\"AppState\"\n{\n\t\"appid\"\t\t\"20\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"UserConfig\"\n\t{\n"
           "\t\t\"language\"\t\t\"english\"\n\t\t\"name\"\t\t\"Team Fortress Classic\"\n\t}\n}\n"},
          {steamApps + L"\\appmanifest_30.acf",
           "\"AppState\"\n{\n\t\"appid\"\t\t\"30\"\n\t\"name\"\t\t\"\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"UserConfig\"\n\t{\n"
           "\t\t\"name\"\t\t\"Day of Defeat\"\n\t}\n}\n"},
          {steamApps + L"\\appmanifest_40.acf",
           "\"AppState\"\n{\n\t\"appid\"\t\t\"40\"\n\t\"name\"\t\t\"Deathmatch Classic\"\n\t\"StateFlags\"\t\t\"4\"\n"
           "\t\"UserConfig\"\n\t{\n\t\t\"name\"\t\t\"Other\"\n\t}\n}\n"},
          // A name deeper than UserConfig is no name of the game.
          {steamApps + L"\\appmanifest_50.acf",
           "\"AppState\"\n{\n\t\"appid\"\t\t\"50\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"MountedConfig\"\n\t{\n"
           "\t\t\"name\"\t\t\"Not it\"\n\t}\n}\n"}},
         {steamApps},
         {},
         {{10, "Counter-Strike \xC1\xD6"},
          {20, "Team Fortress Classic"},
          {30, "Day of Defeat"},
          {40, "Deathmatch Classic"},
          {50, "50"},
          {208580, "STAR WARS\xE2\x84\xA2 Knights of the Old Republic\xE2\x84\xA2 II: The Sith Lords\xE2"}}},
        {"a game in two libraries is listed once",
         L"C:\\Steam",
         {{lf, TodayLayout({"C:\\\\Steam", "D:\\\\Games"})},
          {steamApps + L"\\appmanifest_440.acf", Manifest("440", "Team Fortress 2")},
          {dApps + L"\\appmanifest_440.acf", Manifest("440", "Team Fortress 2")}},
         {steamApps, dApps},
         {},
         {{440, "Team Fortress 2"}}},
        {"no Steam folder", L"", {}, {}, {}, {}},
    };
    // In the damaged case 4 (flags 6), 8, 11 (upper-case file name) and 440 stay; dropped are a
    // manifest not closed, an id differing from the file name, 228980, flags 1026 or x, an
    // unreadable file, a .tmp suffix and a file name without digits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGameFiles files;
        files.files = c.files;
        files.folders = c.folders;
        files.unreadable = c.unreadable;
        // A name cut inside a character is kept byte for byte; an empty or missing top-level name
        // is taken from UserConfig, a top-level name wins over UserConfig's, and a name inside
        // MountedConfig is ignored.
        const std::vector<InstalledGame> games = ReadInstalledGames(c.steamPath, files);
        EXPECT_EQ(Sorted(games), c.expected);
        // Each game once: the duplicate's manifest is not even read.
        EXPECT_EQ(std::count(files.reads.begin(), files.reads.end(), dApps + L"\\appmanifest_440.acf"), 0);
    }
}

// LibraryFolders gets the file's text, whether it was read, and the Steam path; a listed Steam
// folder keeps its place and the file's spelling, with backslashes and no trailing one, while an
// unlisted or unread one goes first in SteamPath's spelling.
TEST(InstalledGames, LibraryFoldersListsEachLibraryOnceWithTheSteamFolderFirstWhenMissing) {
    struct Case {
        const char* name;
        std::string text;
        bool read;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {"listed", TodayLayout({"c:\\\\steam", "D:\\\\Lib"}), true, {L"c:\\steam", L"D:\\Lib"}},
        {"listed in another spelling",
         TodayLayout({"D:\\\\Lib", "C:/STEAM/"}),
         true,
         {L"D:\\Lib", L"C:\\STEAM"}},
        {"not listed", TodayLayout({"D:\\\\Lib"}), true, {L"c:\\steam", L"D:\\Lib"}},
        {"missing", "", false, {L"c:\\steam"}},
        {"a block without path, an empty path, a key with letters",
         "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"label\"\t\t\"x\"\n\t}\n\t\"1\"\t\t\"\"\n\t\"a1\"\t\t\"E:"
         "\\\\X\"\n"
         "\t\"2\"\n\t{\n\t\t\"PATH\"\t\t\"F:\\\\Y\"\n\t}\n}\n",
         true,
         {L"c:\\steam", L"F:\\Y"}},
    };
    // In the last case the block without path, the empty value and the key a1 give nothing, while
    // PATH in upper case is still read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LibraryFolders(c.text, c.read, L"c:/steam"), c.expected);
    }
}

TEST(InstalledGames, LastPlayedUnderEveryFoldedPathKey) {
    const std::string text =
        "\"UserLocalConfigStore\"\n{\n\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{\n\t\t\t\"Steam\"\n\t\t\t{\n"
        "\t\t\t\t\"apps\"\n\t\t\t\t{\n"
        "\t\t\t\t\t\"440\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"LastPlayed\"\t\t\"1700000000\"\n\t\t\t\t\t}\n"
        "\t\t\t\t\t\"570\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"lastplayed\"\t\t\"0\"\n\t\t\t\t\t}\n"
        "\t\t\t\t\t\"620\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"Playtime\"\t\t\"5\"\n\t\t\t\t\t}\n"
        "\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n"
        // Another client's spelling of the same path, with a later time for 440 and a new game.
        "\t\"software\"\n\t{\n\t\t\"valve\"\n\t\t{\n\t\t\t\"steam\"\n\t\t\t{\n\t\t\t\t\"Apps\"\n\t\t\t\t{\n"
        "\t\t\t\t\t\"440\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"LastPlayed\"\t\t\"1700000500\"\n\t\t\t\t\t}\n"
        "\t\t\t\t\t\"730\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"LastPlayed\"\t\t\"1600000000\"\n\t\t\t\t\t}\n"
        "\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n"
        // Elsewhere in the file a LastPlayed means nothing.
        "\t\"friends\"\n\t{\n\t\t\"apps\"\n\t\t{\n\t\t\t\"10\"\n\t\t\t{"
        "\n\t\t\t\t\"LastPlayed\"\t\t\"1800000000\"\n"
        "\t\t\t}\n\t\t}\n\t}\n}\n";
    // Keys on the path match in any case, and both spellings count: 440 keeps the later of
    // 1700000000 and 1700000500, 730 joins from the second block, 570's zero and 620's lack of
    // LastPlayed leave them out, and the friends entry is ignored. The result runs by app id.
    const std::vector<GamePlayed> played = ReadLastPlayed(text);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].appId, 440u);
    EXPECT_EQ(played[0].lastPlayed, 1700000500u);
    EXPECT_EQ(played[1].appId, 730u);
    EXPECT_EQ(played[1].lastPlayed, 1600000000u);
    // A text that does not close gives nothing, as does an empty one.
    EXPECT_TRUE(ReadLastPlayed("\"UserLocalConfigStore\"\n{\n").empty());
    EXPECT_TRUE(ReadLastPlayed("").empty());
}

// The reader before the one-pass one: every token an entry, then each LastPlayed walked up to the
// top. What the one-pass reader must give on every text both take.
std::vector<GamePlayed> ReadLastPlayedByEntries(std::string_view text) {
    std::vector<GamePlayed> played;
    std::vector<VdfEntry> entries;
    if (!ParseVdf(text, entries)) return played;
    constexpr std::string_view kPath[] = {"apps", "Steam", "Valve", "Software", "UserLocalConfigStore"};
    for (const VdfEntry& entry : entries) {
        if (entry.isBlock || !VdfKeyEquals(entry.key, "LastPlayed") || entry.parent < 0) continue;
        const VdfEntry& game = entries[static_cast<std::size_t>(entry.parent)];
        std::uint64_t id = 0;
        // At most ten digits keeps id * 10 within 64 bits; 4294967296 has ten digits and passes
        // here, then fails the 32-bit check below.
        bool digits = !game.key.empty() && game.key.size() <= 10;
        for (const char c : game.key) digits = digits && c >= '0' && c <= '9';
        if (digits)
            for (const char c : game.key) id = id * 10 + static_cast<std::uint64_t>(c - '0');
        if (!digits || id == 0 || id > 0xFFFFFFFFu) continue;
        int at = game.parent;
        bool onPath = true;
        for (const std::string_view key : kPath) {
            if (at < 0 || !VdfKeyEquals(entries[static_cast<std::size_t>(at)].key, key)) {
                onPath = false;
                break;
            }
            at = entries[static_cast<std::size_t>(at)].parent;
        }
        // The value is unescaped before its digits are checked; up to 19 digits always fit in 64
        // bits.
        const std::string value = UnescapeVdf(text.substr(entry.valueOffset, entry.valueLength));
        std::uint64_t seconds = 0;
        bool number = !value.empty() && value.size() <= 19;
        for (const char c : value) number = number && c >= '0' && c <= '9';
        if (number)
            for (const char c : value) seconds = seconds * 10 + static_cast<std::uint64_t>(c - '0');
        // at >= 0 means the five keys matched but more lie above them, so the path does not start
        // at the top.
        if (!onPath || at >= 0 || !number || seconds == 0) continue;
        played.push_back(GamePlayed{static_cast<std::uint32_t>(id), seconds});
    }
    // By id, and newest first within an id, so unique below keeps the latest time of each game.
    std::sort(played.begin(), played.end(), [](const GamePlayed& a, const GamePlayed& b) {
        return a.appId != b.appId ? a.appId < b.appId : a.lastPlayed > b.lastPlayed;
    });
    played.erase(std::unique(played.begin(), played.end(),
                             [](const GamePlayed& a, const GamePlayed& b) { return a.appId == b.appId; }),
                 played.end());
    return played;
}

// A localconfig.vdf in the shapes the client writes: friends and their chat first, the apps with
// their cloud, launch options and play times, the keys in the case of the day, some in another.
std::string RealShapedLocalConfig(const std::string& friendName) {
    // Forty apps with ids 10 + 37i; LastPlayed is left out when i is a multiple of 5, eight of
    // them, leaving 32, and spelled in lower case when i is a multiple of 3. The friend's
    // LastPlayed lies off the path and must count for nothing.
    std::string text = "\"UserLocalConfigStore\"\n{\n\t\"Broadcast\"\n\t{\n\t\t\"Permissions\"\t\t\"1\"\n\t}\n"
                       "\t\"friends\"\n\t{\n\t\t\"PersonaName\"\t\t\"" + friendName + "\"\n"
                       "\t\t\"12345\"\n\t\t{\n\t\t\t\"name\"\t\t\"a \\\"quoted\\\" \\\\ name\"\n"
                       "\t\t\t\"LastPlayed\"\t\t\"1800000000\"\n\t\t}\n\t}\n"
                       "\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{\n\t\t\t\"Steam\"\n\t\t\t{\n"
                       "\t\t\t\t\"LastPlayedTimesSyncTime\"\t\t\"1700000000\"\n\t\t\t\t\"apps\"\n\t\t\t\t{\n";
    for (int i = 0; i < 40; ++i) {
        const std::string id = std::to_string(10 + i * 37);
        text += "\t\t\t\t\t\"" + id + "\"\n\t\t\t\t\t{\n";
        text += "\t\t\t\t\t\t\"cloud\"\n\t\t\t\t\t\t{\n\t\t\t\t\t\t\t\"last_sync_state\"\t\t\"synchronized\"\n"
                "\t\t\t\t\t\t}\n";
        if (i % 5 != 0)
            text += std::string("\t\t\t\t\t\t\"") + (i % 3 == 0 ? "lastplayed" : "LastPlayed") + "\"\t\t\"" +
                    std::to_string(1600000000 + i * 1000) + "\"\n";
        text += "\t\t\t\t\t\t\"Playtime\"\t\t\"" + std::to_string(i) + "\"\n";
        if (i % 7 == 0) text += "\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-novid \\\"x\\\"\"\n";
        text += "\t\t\t\t\t}\n";
    }
    text += "\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
    return text;
}

TEST(InstalledGames, OnePassPlayTimesAsTheEntryReader) {
    const std::string real = RealShapedLocalConfig("Trader");
    const std::vector<GamePlayed> expected = ReadLastPlayedByEntries(real);
    ASSERT_EQ(expected.size(), 32u);
    EXPECT_EQ(ReadLastPlayed(real), expected);
    // Both readers must also agree when three bytes precede the text.
    EXPECT_EQ(ReadLastPlayed("\xEF\xBB\xBF" + real), ReadLastPlayedByEntries("\xEF\xBB\xBF" + real));
    // Texts that do not read give nothing, to both.
    const std::string broken[] = {
        real.substr(0, real.size() - 2),          // a block not closed
        real + "}\n",                             // a brace too many
        real.substr(0, 40),                       // cut inside a quoted key
        "\"UserLocalConfigStore\"\n{\n\t\"a\"\n}\n",  // a key without a value
        "\"UserLocalConfigStore\" x",             // neither a value nor a block
        real.substr(0, 100) + std::string(1, '\0') + real.substr(100),  // a zero byte
    };
    // Neither reader returns a partial list for a broken text.
    for (const std::string& text : broken) {
        EXPECT_TRUE(ReadLastPlayedByEntries(text).empty());
        EXPECT_TRUE(ReadLastPlayed(text).empty());
    }
}

TEST(InstalledGames, OnePassPlayTimesTakeAnyByteBetweenQuotes) {
    // Steam cut a friend's name inside a character: the file is the client's own all the same.
    const std::string cut = RealShapedLocalConfig("\xE4\xBD");
    // Bytes between quotes are taken as they are, so the friend name cut inside a character
    // changes nothing: the same 32 times as with a whole name.
    const std::vector<GamePlayed> played = ReadLastPlayed(cut);
    EXPECT_EQ(played, ReadLastPlayed(RealShapedLocalConfig("Trader")));
    EXPECT_EQ(played.size(), 32u);
}

TEST(InstalledGames, GamesByNewestPlayOverAllAccounts) {
    const std::vector<InstalledGame> games = {{440, "Team Fortress 2"}, {570, "Dota 2"}, {1, "Aardvark"},
                                              {730, "Counter-Strike 2"}, {20, "Beta"}};
    // Accounts at positions 3, 1 and 2, in the order given (the window's).
    const std::vector<AccountPlayTimes> accounts = {
        {3, {{440, 100}, {570, 500}}},
        {1, {{440, 300}, {730, 50}}},
        {2, {{440, 300}, {570, 400}, {999, 900}}},
    };
    // Games played by any account come first, newest play first: 570 (500 by position 3), 440
    // (300), 730 (50); the rest follow by name, Aardvark before Beta. 999 is not installed and is
    // not listed.
    const std::vector<GamePlayers> ordered = OrderGamesByPlay(games, accounts);
    std::vector<std::uint32_t> ids;
    for (const GamePlayers& entry : ordered) ids.push_back(games[entry.game].appId);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{570, 440, 730, 1, 20}));
    using Players = std::vector<std::pair<std::size_t, std::uint64_t>>;
    // Each game's players are pairs of position and time, newest first.
    EXPECT_EQ(ordered[0].players, (Players{{3, 500}, {2, 400}}));
    EXPECT_EQ(ordered[1].players, (Players{{1, 300}, {2, 300}, {3, 100}}));  // a tie keeps the order given
    EXPECT_TRUE(ordered[3].players.empty());
    EXPECT_EQ(OrderGamesByPlay(games, accounts, 2).size(), 2u);

    // NewestPlayerOf gives the position of the account with the latest play, the first given on a
    // tie (440: 1 and 2 both at 300 give 1), and 0 when none played it.
    EXPECT_EQ(NewestPlayerOf(accounts, 570), 3u);
    EXPECT_EQ(NewestPlayerOf(accounts, 440), 1u);
    EXPECT_EQ(NewestPlayerOf(accounts, 999), 2u);  // not installed: played all the same
    EXPECT_EQ(NewestPlayerOf(accounts, 12), 0u);
    EXPECT_EQ(NewestPlayerOf({}, 440), 0u);
}

// The client cuts friend groups' names inside a character: the play times beside them still read.
TEST(InstalledGames, LastPlayedBesideNamesCutInsideACharacter) {
    const std::string text =
        "\"UserLocalConfigStore\"\n{\n\t\"friends\"\n\t{\n\t\t\"groups\"\n\t\t{\n\t\t\t\"1\"\n\t\t\t{\n"
        "\t\t\t\t\"name\"\t\t\"STAR WARS\xE2\x84\xA2 Knights of the Old Republic\xE2\x84\xA2 II: The Sith Lords\xE2\"\n"
        "\t\t\t}\n\t\t\t\"2\"\n\t\t\t{\n\t\t\t\t\"name\"\t\t\"\xE6\x98\x9F\xE7\x90\x83\xE4\xB9\"\n\t\t\t}\n\t\t}\n\t}\n"
        "\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{\n\t\t\t\"Steam\"\n\t\t\t{\n\t\t\t\t\"apps\"\n\t\t\t\t{\n"
        "\t\t\t\t\t\"208580\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"LastPlayed\"\t\t\"1700000000\"\n\t\t\t\t\t}\n"
        "\t\t\t\t\t\"440\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"LastPlayed\"\t\t\"1600000000\"\n\t\t\t\t\t}\n"
        "\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
    const std::vector<GamePlayed> played = ReadLastPlayed(text);
    ASSERT_EQ(played.size(), 2u);
    // Play times come back by app id, so 440 precedes 208580.
    EXPECT_EQ(played[0].appId, 440u);
    EXPECT_EQ(played[1].appId, 208580u);
    EXPECT_EQ(played[1].lastPlayed, 1700000000u);
    // The menu: played first, and the cut name shows U+FFFD where its character was cut.
    const std::vector<InstalledGame> games = {{440, "Team Fortress 2"}, {208580, "KOTOR II\xE2"}, {10, "Alpha"}};
    // The menu puts played games first by newest play, so 208580 at 1700000000 leads.
    const std::vector<InstalledGame> ordered = OrderGamesForMenu(games, played);
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0].appId, 208580u);
    EXPECT_EQ(GameMenuText(ordered[0].nameUtf8), L"KOTOR II\uFFFD");
}

TEST(InstalledGames, MenuOrder) {
    const std::vector<InstalledGame> games = {{10, "counter-Strike"}, {440, "Team Fortress 2"},
                                              {570, "Dota 2"},        {730, "Counter-Strike 2"},
                                              {20, "Beta"},           {21, "beta"},
                                              {22, "alpha"}};
    struct Case {
        const char* name;
        std::vector<GamePlayed> played;
        std::size_t limit;
        std::vector<std::uint32_t> expected;
    };
    // Names compare with A to Z folded, and a tie such as Beta and beta goes by number, 20 before
    // 21. Played games come first by newest time, 570 at 1800000000 before 440, and 999, not
    // installed, is skipped; a limit of 3 keeps the played 730, then 22 and 20, the first two by
    // name.
    const Case cases[] = {
        {"never played: by name, A to Z folded, then by number", {}, 20, {22, 20, 21, 10, 730, 570, 440}},
        {"played newest first, then the others by name",
         {{440, 1700000000}, {570, 1800000000}, {999, 1900000000}},
         20,
         {570, 440, 22, 20, 21, 10, 730}},
        {"at most the limit", {{730, 5}}, 3, {730, 22, 20}},
        {"no room", {{730, 5}}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> ids;
        for (const InstalledGame& game : OrderGamesForMenu(games, c.played, c.limit))
            ids.push_back(game.appId);
        EXPECT_EQ(ids, c.expected);
    }
    // More than twenty games: twenty listed.
    std::vector<InstalledGame> many;
    for (std::uint32_t id = 1; id <= 25; ++id) many.push_back({id, "Game"});
    // Without a limit given, the list stops at kGameMenuLimit.
    EXPECT_EQ(OrderGamesForMenu(many, {}).size(), kGameMenuLimit);
}

TEST(InstalledGames, MenuTextIsUtf16StraightFromUtf8WithAmpersandsDoubled) {
    struct Case {
        std::string nameUtf8;
        std::wstring text;
    };
    // A single & becomes && so the menu shows it rather than taking it as an access key, and &&
    // becomes four; a tab becomes a space; each of the two bad bytes gives its own U+FFFD.
    const Case cases[] = {
        {u8"Tom Clancy\u2019s Rainbow Six\u00AE Siege\u2122",
         L"Tom Clancy\u2019s Rainbow Six\u00AE Siege\u2122"},
        {u8"\u30A2\u30A4\u30C9\u30EB", L"\u30A2\u30A4\u30C9\u30EB"},  // kana, which code page 936 lacks
        {"Command & Conquer && more", L"Command && Conquer &&&& more"},
        {"Tab\there", L"Tab here"},
        {u8"\U0001F3AE", L"\U0001F3AE"},
        {"bad \xC0\xAF byte", L"bad \uFFFD\uFFFD byte"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameMenuText(c.nameUtf8), c.text) << c.nameUtf8;
}

TEST(InstalledGames, ManifestFileNames) {
    struct Case {
        const wchar_t* name;
        bool ok;
        std::uint32_t appId;
    };
    // An id needs one or more digits, nonzero and within 32 bits, between the prefix and .acf in
    // any case, with nothing before or after; 99999999999 has eleven digits and is too large.
    const Case cases[] = {
        {L"appmanifest_440.acf", true, 440}, {L"AppManifest_7.ACF", true, 7},
        {L"appmanifest_.acf", false, 0},     {L"appmanifest_4a.acf", false, 0},
        {L"appmanifest_440.acf~", false, 0}, {L"appmanifest_99999999999.acf", false, 0},
        {L"appmanifest_0.acf", false, 0},    {L"xappmanifest_1.acf", false, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t appId = 0;
        EXPECT_EQ(ManifestAppId(c.name, appId), c.ok) << c.name;
        if (c.ok) EXPECT_EQ(appId, c.appId) << c.name;
    }
}

}  // namespace
