#include <windows.h>

#include "games/InstalledGames.h"

#include <utility>

#include "accounts/VdfPatch.h"
#include "base/Decimal.h"
#include "base/Handles.h"

namespace {

// When a file or folder was last written, as a menu's read saw it; exists false when it was not
// there (or could not be looked at).
struct Stamp {
    std::wstring path;
    bool exists = false;
    FILETIME written{};
    DWORD sizeLow = 0;
};

Stamp FileStampOf(const std::wstring& path) {
    Stamp stamp;
    stamp.path = path;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        stamp.exists = true;
        stamp.written = data.ftLastWriteTime;
        stamp.sizeLow = data.nFileSizeLow;
    }
    return stamp;
}

bool Unchanged(const Stamp& stamp) {
    const Stamp now = FileStampOf(stamp.path);
    return now.exists == stamp.exists && CompareFileTime(&now.written, &stamp.written) == 0 &&
           now.sizeLow == stamp.sizeLow;
}

// Critical-error boxes off for the calling thread while the scope lasts ("There is no disk in
// the drive" for a library on an empty card reader), then as they were.
class NoCriticalErrorBoxes {
public:
    NoCriticalErrorBoxes() noexcept { ok_ = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_) != FALSE; }
    ~NoCriticalErrorBoxes() {
        if (ok_) SetThreadErrorMode(previous_, nullptr);
    }
    NoCriticalErrorBoxes(const NoCriticalErrorBoxes&) = delete;
    NoCriticalErrorBoxes& operator=(const NoCriticalErrorBoxes&) = delete;

private:
    DWORD previous_ = 0;
    bool ok_ = false;
};

// The real file system; remembers the stamps of what says which games there are.
class DiskGameFiles final : public GameFileSystem {
public:
    std::vector<Stamp> stamps;
    bool keepStamps = false;

    bool ReadFile(const std::wstring& pathWide, std::string& bytes) override {
        bytes.clear();
        if (keepStamps && stamps.empty()) stamps.push_back(FileStampOf(pathWide));  // libraryfolders.vdf
        // Shared for everything: the client may be writing the file.
        base::UniqueKernelHandle file(CreateFileW(
            pathWide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!file) return false;
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
            static_cast<unsigned long long>(size.QuadPart) > kVdfPatchLimit)
            return false;
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        if (!bytes.empty() &&
            (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
             got != bytes.size())) {
            bytes.clear();
            return false;
        }
        return true;
    }

    bool ListManifests(const std::wstring& folderWide, std::vector<std::wstring>& namesWide) override {
        if (keepStamps) stamps.push_back(FileStampOf(folderWide));
        WIN32_FIND_DATAW found{};
        const std::wstring pattern = folderWide + L"\\appmanifest_*.acf";
        base::UniqueFindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                                     FindExSearchNameMatch, nullptr,
                                                     FIND_FIRST_EX_LARGE_FETCH));
        if (!find) {
            // A folder without manifests is listed, empty; one that cannot be read is not.
            return GetLastError() == ERROR_FILE_NOT_FOUND;
        }
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                namesWide.emplace_back(found.cFileName);
        } while (FindNextFileW(find.Get(), &found));
        return true;
    }
};

struct KeptGames {
    std::wstring steamPath;
    bool read = false;
    std::vector<Stamp> stamps;
    std::vector<InstalledGame> games;
};
KeptGames Games;

struct KeptPlayTimes {
    std::wstring steamPath;
    std::uint64_t accountId = 0;
    bool read = false;
    Stamp stamp;
    std::vector<GamePlayed> played;
};
KeptPlayTimes PlayTimes;

std::wstring LocalConfigOf(const std::wstring& steamPathWide, std::uint64_t accountId) {
    std::wstring path = steamPathWide;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path + L"\\userdata\\" + base::DecimalWide(accountId) + L"\\config\\localconfig.vdf";
}

}  // namespace

std::vector<InstalledGame> ReadInstalledGamesFromDisk(const std::wstring& steamPathWide) {
    const NoCriticalErrorBoxes quiet;
    DiskGameFiles files;
    return ReadInstalledGames(steamPathWide, files);
}

std::vector<GamePlayed> ReadLastPlayedFromDisk(const std::wstring& steamPathWide, std::uint64_t accountId) {
    const NoCriticalErrorBoxes quiet;
    DiskGameFiles files;
    std::string text;
    if (steamPathWide.empty() || !files.ReadFile(LocalConfigOf(steamPathWide, accountId), text)) return {};
    return ReadLastPlayed(text);
}

const std::vector<InstalledGame>& KeptInstalledGames(const std::wstring& steamPathWide) {
    const NoCriticalErrorBoxes quiet;
    bool fresh = Games.read && Games.steamPath == steamPathWide;
    for (std::size_t i = 0; fresh && i < Games.stamps.size(); ++i) fresh = Unchanged(Games.stamps[i]);
    if (fresh) return Games.games;
    DiskGameFiles files;
    files.keepStamps = true;
    Games.games = ReadInstalledGames(steamPathWide, files);
    Games.stamps = std::move(files.stamps);
    Games.steamPath = steamPathWide;
    Games.read = true;
    return Games.games;
}

const std::vector<GamePlayed>& KeptLastPlayed(const std::wstring& steamPathWide, std::uint64_t accountId) {
    const NoCriticalErrorBoxes quiet;
    if (PlayTimes.read && PlayTimes.steamPath == steamPathWide && PlayTimes.accountId == accountId &&
        Unchanged(PlayTimes.stamp))
        return PlayTimes.played;
    const std::wstring path = LocalConfigOf(steamPathWide, accountId);
    PlayTimes.stamp = FileStampOf(path);
    PlayTimes.played = ReadLastPlayedFromDisk(steamPathWide, accountId);
    PlayTimes.steamPath = steamPathWide;
    PlayTimes.accountId = accountId;
    PlayTimes.read = true;
    return PlayTimes.played;
}

void ReleaseKeptGames() noexcept {
    Games = KeptGames{};
    PlayTimes = KeptPlayTimes{};
}
