/*
 * Reads installed games and per-account play times from disk for the Windows build. DiskGameFiles
 * serves ReadInstalledGames through the GameFileSystem interface and records a stamp of each
 * library folder it lists. ReadGameShelf stamps libraryfolders.vdf first and then those folders.
 * It takes over a previous shelf's games only while every stamp still matches; otherwise it reads
 * them afresh. It then stamps each account's localconfig.vdf and reuses that account's earlier
 * play times while the stamp is unchanged. The stop flag is checked before each file read and each
 * folder listing, and between accounts.
 */
#include <windows.h>

#include "games/InstalledGames.h"

#include <utility>

#include "accounts/VdfPatch.h"
#include "base/Decimal.h"
#include "base/Handles.h"

namespace {

// FILETIME and file sizes come as two 32-bit halves; the high half is shifted up 32 bits, so high
// 1 and low 5 give 0x100000005.
std::uint64_t Join(DWORD high, DWORD low) noexcept { return (static_cast<std::uint64_t>(high) << 32) | low; }

// A path that cannot be looked at gives exists false with size and written 0, so two failed looks
// compare equal: a file that stays missing counts as unchanged.
FileStamp StampOf(const std::wstring& path) {
    FileStamp stamp;
    stamp.pathWide = path;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        stamp.exists = true;
        stamp.written = Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
        stamp.size = Join(data.nFileSizeHigh, data.nFileSizeLow);
    }
    return stamp;
}

// The paths are not compared; callers only compare two stamps of one path.
bool SameStamp(const FileStamp& a, const FileStamp& b) noexcept {
    return a.exists == b.exists && a.written == b.written && a.size == b.size;
}

// Critical-error boxes off for the calling thread while the scope lasts ("There is no disk in
// the drive" for a library on an empty card reader), then as they were.
class NoCriticalErrorBoxes {
public:
    // When SetThreadErrorMode fails, ok_ stays false and the destructor leaves the thread's mode
    // as it found it; otherwise previous_ is put back.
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

// The real file system; remembers the stamps of what says which games there are. Once stop is
// set, nothing more is read.
class DiskGameFiles final : public GameFileSystem {
public:
    // One stamp per ListManifests call, taken before listing, so a folder that cannot be listed is
    // stamped too; ReadGameShelf puts libraryfolders.vdf's stamp in front of these.
    std::vector<FileStamp> stamps;
    const std::atomic<bool>* stop = nullptr;

    [[nodiscard]] bool Stopped() const noexcept { return stop != nullptr && stop->load(std::memory_order_relaxed); }

    bool ReadFile(const std::wstring& pathWide, std::string& bytes) override {
        bytes.clear();
        if (Stopped()) return false;
        // Shared for everything: the client may be writing the file.
        base::UniqueKernelHandle file(CreateFileW(
            pathWide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!file) return false;
        LARGE_INTEGER size{};
        // The size is checked before anything is allocated, so a file larger than kVdfPatchLimit
        // is refused without reading it.
        if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
            static_cast<unsigned long long>(size.QuadPart) > kVdfPatchLimit)
            return false;
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        // An empty file skips ReadFile and still succeeds with no bytes; a short read counts as a
        // failure and leaves bytes empty.
        if (!bytes.empty() &&
            (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
             got != bytes.size())) {
            bytes.clear();
            return false;
        }
        return true;
    }

    bool ListManifests(const std::wstring& folderWide, std::vector<std::wstring>& namesWide) override {
        if (Stopped()) return false;
        stamps.push_back(StampOf(folderWide));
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
            // Folders whose names happen to match the pattern are skipped.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                namesWide.emplace_back(found.cFileName);
        } while (FindNextFileW(find.Get(), &found));
        return true;
    }
};

// Normalizes the separators and drops trailing ones, e.g. "C:/Steam/" becomes "C:\Steam", so the
// derived paths never hold a doubled backslash.
std::wstring SteamFolder(const std::wstring& steamPathWide) {
    std::wstring path = steamPathWide;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring LocalConfigOf(const std::wstring& steamPathWide, std::uint64_t accountId) {
    return SteamFolder(steamPathWide) + L"\\userdata\\" + base::DecimalWide(accountId) + L"\\config\\localconfig.vdf";
}

// Whether every stamp still holds. libraryfolders.vdf's comes first.
bool StampsHold(const std::vector<FileStamp>& stamps) {
    // A shelf read without games has no stamps, so its empty game list is never taken over.
    if (stamps.empty()) return false;
    for (const FileStamp& stamp : stamps)
        if (!SameStamp(StampOf(stamp.pathWide), stamp)) return false;
    return true;
}

}  // namespace

std::vector<InstalledGame> ReadInstalledGamesFromDisk(const std::wstring& steamPathWide) {
    // No stop flag and no stamps are kept here: every game is read.
    const NoCriticalErrorBoxes quiet;
    DiskGameFiles files;
    return ReadInstalledGames(steamPathWide, files);
}

GameShelf ReadGameShelf(const std::wstring& steamPathWide, const std::vector<std::uint64_t>& accountIds,
                        const GameShelf* previous, const std::atomic<bool>* stop, bool withGames) {
    const NoCriticalErrorBoxes quiet;
    GameShelf shelf;
    shelf.steamPathWide = steamPathWide;
    // An empty Steam path gives a shelf with no games and no accounts.
    if (steamPathWide.empty()) return shelf;
    // A shelf of another Steam folder lends nothing, neither games nor play times.
    if (previous != nullptr && previous->steamPathWide != steamPathWide) previous = nullptr;
    if (withGames && previous != nullptr && StampsHold(previous->libraryStamps)) {
        shelf.libraryStamps = previous->libraryStamps;
        shelf.games = previous->games;
    } else if (withGames) {
        DiskGameFiles files;
        files.stop = stop;
        // Pushed before ReadInstalledGames so that the file comes first, ahead of the folder
        // stamps ListManifests appends.
        files.stamps.push_back(StampOf(SteamFolder(steamPathWide) + L"\\steamapps\\libraryfolders.vdf"));
        shelf.games = ReadInstalledGames(steamPathWide, files);
        shelf.libraryStamps = std::move(files.stamps);
        // Stopped while reading games: the shelf goes back with no accounts at all.
        if (files.Stopped()) return shelf;
    }
    // A second file system just for the stop check and ReadFile; its stamps stay unused.
    DiskGameFiles files;
    files.stop = stop;
    std::string text;
    for (const std::uint64_t accountId : accountIds) {
        if (files.Stopped()) break;
        AccountPlayTimesRead account;
        account.accountId = accountId;
        // The stamp is taken before the read, so a write by the client after it changes the next
        // stamp and forces a reread.
        account.stamp = StampOf(LocalConfigOf(steamPathWide, accountId));
        const AccountPlayTimesRead* before = nullptr;
        // With duplicate ids in the previous shelf, the last one wins.
        if (previous != nullptr)
            for (const AccountPlayTimesRead& kept : previous->accounts)
                if (kept.accountId == accountId) before = &kept;
        if (before != nullptr && SameStamp(before->stamp, account.stamp)) {
            account.played = before->played;
        } else if (account.stamp.exists && files.ReadFile(account.stamp.pathWide, text)) {
            account.played = ReadLastPlayed(text);
        }
        // Every id asked for gets an entry, in the order asked, even without play times.
        shelf.accounts.push_back(std::move(account));
    }
    return shelf;
}
