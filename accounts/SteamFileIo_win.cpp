#include "accounts/SteamFileIo.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Handles.h"

namespace {

// How long a move over the original is retried while something holds the file for a moment
// (a virus scanner, the search indexer), and how long it sleeps in between.
constexpr DWORD kMoveRetryMilliseconds = 1000;
constexpr DWORD kMoveRetryPause = 50;

// What tells a file's content apart between two looks without reading it again.
struct FileStamp {
    unsigned long long size = 0;
    FILETIME lastWrite{};
    DWORD attributes = 0;
};

bool SameStamp(const FileStamp& a, const FileStamp& b) noexcept {
    return a.size == b.size && a.lastWrite.dwLowDateTime == b.lastWrite.dwLowDateTime &&
           a.lastWrite.dwHighDateTime == b.lastWrite.dwHighDateTime && a.attributes == b.attributes;
}

bool StampOf(const std::wstring& pathWide, FileStamp& stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(pathWide.c_str(), GetFileExInfoStandard, &data)) return false;
    stamp.size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.lastWrite = data.ftLastWriteTime;
    stamp.attributes = data.dwFileAttributes;
    return true;
}

// How long a read is retried while the file is held for a moment.
constexpr DWORD kReadRetryMilliseconds = 1000;

bool Passing(DWORD error) noexcept {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// The whole file and its stamp, taken from the same open handle; links counts its hard links.
SteamFileRead ReadOnce(const std::wstring& pathWide, std::string& bytes, FileStamp& stamp, DWORD& links,
                       DWORD& error) {
    bytes.clear();
    error = 0;
    base::UniqueKernelHandle file(CreateFileW(pathWide.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? SteamFileRead::Missing
                                                                              : SteamFileRead::DoesNotRead;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.Get(), &info)) return SteamFileRead::DoesNotRead;
    stamp.size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.lastWrite = info.ftLastWriteTime;
    stamp.attributes = info.dwFileAttributes;
    links = info.nNumberOfLinks;
    if (stamp.size > kVdfPatchLimit) return SteamFileRead::DoesNotRead;
    bytes.resize(static_cast<std::size_t>(stamp.size));
    std::size_t total = 0;
    while (total < bytes.size()) {
        DWORD got = 0;
        const auto wanted = static_cast<DWORD>(bytes.size() - total);
        if (!ReadFile(file.Get(), bytes.data() + total, wanted, &got, nullptr)) {
            error = GetLastError();
            break;
        }
        if (got == 0) break;
        total += got;
    }
    // A read shorter than the size: the file is being written, or it is not what it claims.
    if (total != bytes.size()) {
        bytes.clear();
        return SteamFileRead::DoesNotRead;
    }
    return SteamFileRead::Read;
}

// ReadOnce, retried for about a second while a sharing or lock violation lasts.
SteamFileRead ReadWithStamp(const std::wstring& pathWide, std::string& bytes, FileStamp& stamp,
                            DWORD& links) {
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD error = 0;
        const SteamFileRead read = ReadOnce(pathWide, bytes, stamp, links, error);
        if (read != SteamFileRead::DoesNotRead || !Passing(error)) return read;
        if (GetTickCount() - start >= kReadRetryMilliseconds) return SteamFileRead::Held;
        Sleep(kMoveRetryPause);
    }
}

// Writes bytes to a new file at pathWide and flushes them to the disk; on failure nothing is
// left there.
bool WriteFlushed(const std::wstring& pathWide, std::string_view bytes) {
    bool written = false;
    {
        base::UniqueKernelHandle file(CreateFileW(pathWide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        std::size_t total = 0;
        while (total < bytes.size()) {
            DWORD put = 0;
            const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - total, 1u << 30));
            if (!WriteFile(file.Get(), bytes.data() + total, wanted, &put, nullptr) || put == 0) break;
            total += put;
        }
        written = total == bytes.size() && FlushFileBuffers(file.Get());
    }
    if (!written) DeleteFileW(pathWide.c_str());
    return written;
}

// Moves from over to, retrying for a while when the target is held for a moment. Sets held when
// the last failure was a sharing or lock violation.
bool MoveOver(const std::wstring& from, const std::wstring& to, bool* held = nullptr) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        const bool passing = Passing(error) || error == ERROR_ACCESS_DENIED;
        if (!passing || GetTickCount() - start >= kMoveRetryMilliseconds) {
            if (held != nullptr) *held = Passing(error);
            return false;
        }
        Sleep(kMoveRetryPause);
    }
}

// Writes bytes to a temporary file beside target and moves it over target; the temporary file
// never stays behind.
bool ReplaceWith(const std::wstring& target, std::string_view bytes) {
    const std::wstring temporary = SteamFileTemporaryPath(target, GetCurrentProcessId());
    if (!WriteFlushed(temporary, bytes)) return false;
    if (MoveOver(temporary, target)) return true;
    DeleteFileW(temporary.c_str());
    return false;
}

// One replacement of a patch: the backup of the bytes as read first, then the new content over
// the original, unless the file changed since it was read (then once more from a fresh read).
SteamFileOutcome Commit(const std::wstring& pathWide, const SteamFilePlan& plan) {
    for (int attempt = 0;; ++attempt) {
        std::string bytes;
        FileStamp stamp;
        DWORD links = 1;
        switch (ReadWithStamp(pathWide, bytes, stamp, links)) {
            case SteamFileRead::Read:
                break;
            case SteamFileRead::Missing:
                return SteamFileOutcome::Missing;
            case SteamFileRead::DoesNotRead:
                return SteamFileOutcome::DoesNotRead;
            case SteamFileRead::Held:
                return SteamFileOutcome::Held;
            case SteamFileRead::OutOfMemory:
                return SteamFileOutcome::OutOfMemory;
        }
        // As root under Wine a write succeeds on a read-only file, which Windows refuses: the
        // attribute is looked at here, so the user's choice holds everywhere.
        if ((stamp.attributes & FILE_ATTRIBUTE_READONLY) != 0) return SteamFileOutcome::ReadOnly;
        // A replacement would split the file from its other names.
        if (links > 1) return SteamFileOutcome::SeveralLinks;
        std::vector<VdfEdit> edits;
        if (!plan(bytes, edits)) return SteamFileOutcome::DoesNotRead;
        if (edits.empty()) return SteamFileOutcome::Unchanged;
        const std::string content = ApplyVdfEdits(bytes, edits);
        if (!ReplaceWith(SteamFileBackupPath(pathWide), bytes)) return SteamFileOutcome::WriteFailed;
        const std::wstring temporary = SteamFileTemporaryPath(pathWide, GetCurrentProcessId());
        if (!WriteFlushed(temporary, content)) return SteamFileOutcome::WriteFailed;
        FileStamp now;
        if (!StampOf(pathWide, now) || !SameStamp(now, stamp)) {
            DeleteFileW(temporary.c_str());
            if (attempt == 0) continue;
            return SteamFileOutcome::ChangedMeanwhile;
        }
        bool held = false;
        if (MoveOver(temporary, pathWide, &held)) return SteamFileOutcome::Written;
        DeleteFileW(temporary.c_str());
        return held ? SteamFileOutcome::Held : SteamFileOutcome::WriteFailed;
    }
}

// Writes bytes to a new file named stem + ".kept" (or stem + "-N.kept"); never over a file.
std::wstring WriteKept(const std::wstring& stem, const std::string& bytes) {
    for (int n = 1; n < 1000; ++n) {
        const std::wstring path = stem + (n == 1 ? std::wstring() : L"-" + std::to_wstring(n)) + L".kept";
        bool written = false;
        {
            base::UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                      FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file) {
                if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
                return {};
            }
            std::size_t total = 0;
            while (total < bytes.size()) {
                DWORD put = 0;
                const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - total, 1u << 30));
                if (!WriteFile(file.Get(), bytes.data() + total, wanted, &put, nullptr) || put == 0) break;
                total += put;
            }
            written = total == bytes.size() && FlushFileBuffers(file.Get());
        }
        if (written) return path;
        DeleteFileW(path.c_str());
        return {};
    }
    return {};
}

}  // namespace

SteamFileRead ReadSteamFile(const std::wstring& pathWide, std::string& bytes) {
    FileStamp stamp;
    DWORD links = 1;
    return ReadWithStamp(pathWide, bytes, stamp, links);
}

SteamFileOutcome PatchSteamFile(const std::wstring& pathWide, const SteamFilePlan& plan) {
    return Commit(pathWide, plan);
}

SteamFileOutcome RestoreSteamFile(const std::wstring& pathWide, const std::string& bytes) {
    std::string current;
    FileStamp stamp;
    DWORD links = 1;
    const SteamFileRead read = ReadWithStamp(pathWide, current, stamp, links);
    if (read == SteamFileRead::Held) return SteamFileOutcome::Held;
    if (read == SteamFileRead::Read && current == bytes) return SteamFileOutcome::Unchanged;
    if (read != SteamFileRead::Missing && (stamp.attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return SteamFileOutcome::ReadOnly;
    if (read == SteamFileRead::Read && links > 1) return SteamFileOutcome::SeveralLinks;
    const std::wstring temporary = SteamFileTemporaryPath(pathWide, GetCurrentProcessId());
    if (!WriteFlushed(temporary, bytes)) return SteamFileOutcome::WriteFailed;
    bool held = false;
    if (MoveOver(temporary, pathWide, &held)) return SteamFileOutcome::Written;
    DeleteFileW(temporary.c_str());
    return held ? SteamFileOutcome::Held : SteamFileOutcome::WriteFailed;
}

std::wstring SaveKeptCopy(const std::wstring& pathWide, const std::string& bytes) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t stamp[32] = {};
    wsprintfW(stamp, L"%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond);
    const std::wstring suffix = std::wstring(L".sorvella.") + stamp;
    std::wstring path = WriteKept(pathWide + suffix, bytes);
    if (!path.empty()) return path;
    wchar_t temporaryFolder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporaryFolder);
    if (length == 0 || length > MAX_PATH) return {};
    const std::size_t slash = pathWide.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? pathWide : pathWide.substr(slash + 1);
    return WriteKept(std::wstring(temporaryFolder) + name + suffix, bytes);
}
