#include "accounts/SteamFileIo.h"

#include <windows.h>

#include <algorithm>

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

enum class ReadResult { Read, Missing, DoesNotRead };

// The whole file and its stamp, taken from the same open handle.
ReadResult ReadWithStamp(const std::wstring& pathWide, std::string& bytes, FileStamp& stamp) {
    bytes.clear();
    base::UniqueKernelHandle file(CreateFileW(pathWide.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                              : ReadResult::DoesNotRead;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.Get(), &info)) return ReadResult::DoesNotRead;
    stamp.size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.lastWrite = info.ftLastWriteTime;
    stamp.attributes = info.dwFileAttributes;
    if (stamp.size > kVdfPatchLimit) return ReadResult::DoesNotRead;
    bytes.resize(static_cast<std::size_t>(stamp.size));
    std::size_t total = 0;
    while (total < bytes.size()) {
        DWORD got = 0;
        const auto wanted = static_cast<DWORD>(bytes.size() - total);
        if (!ReadFile(file.Get(), bytes.data() + total, wanted, &got, nullptr) || got == 0) break;
        total += got;
    }
    // A read shorter than the size: the file is being written, or it is not what it claims.
    if (total != bytes.size()) {
        bytes.clear();
        return ReadResult::DoesNotRead;
    }
    return ReadResult::Read;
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

// Moves from over to, retrying for a while when the target is held for a moment.
bool MoveOver(const std::wstring& from, const std::wstring& to) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        const bool passing =
            error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
        if (!passing || GetTickCount() - start >= kMoveRetryMilliseconds) return false;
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

// Decides the new content from the bytes as read: kKeep for nothing to write.
enum class Decision { kWrite, kKeep, kDoesNotRead };
using Decide = Decision (*)(const void* context, std::string_view bytes, std::string& content);

// One replacement: the backup of the bytes as read first, then the new content over the
// original, unless the file changed since it was read (then once more from a fresh read).
SteamFileOutcome Commit(const std::wstring& pathWide, bool missingIsEmpty, const void* context,
                        Decide decide) {
    for (int attempt = 0;; ++attempt) {
        std::string bytes;
        FileStamp stamp;
        const ReadResult read = ReadWithStamp(pathWide, bytes, stamp);
        const bool missing = read == ReadResult::Missing;
        if (missing && !missingIsEmpty) return SteamFileOutcome::Missing;
        if (read == ReadResult::DoesNotRead && !missingIsEmpty) return SteamFileOutcome::DoesNotRead;
        // As root under Wine a write succeeds on a read-only file, which Windows refuses: the
        // attribute is looked at here, so the user's choice holds everywhere.
        if (!missing && (stamp.attributes & FILE_ATTRIBUTE_READONLY) != 0) return SteamFileOutcome::ReadOnly;
        std::string content;
        switch (decide(context, bytes, content)) {
            case Decision::kKeep:
                return SteamFileOutcome::Unchanged;
            case Decision::kDoesNotRead:
                return SteamFileOutcome::DoesNotRead;
            case Decision::kWrite:
                break;
        }
        if (read == ReadResult::Read) {
            const std::wstring backup = SteamFileBackupPath(pathWide);
            if (!ReplaceWith(backup, bytes)) return SteamFileOutcome::WriteFailed;
        }
        const std::wstring temporary = SteamFileTemporaryPath(pathWide, GetCurrentProcessId());
        if (!WriteFlushed(temporary, content)) return SteamFileOutcome::WriteFailed;
        FileStamp now;
        const bool stillThere = StampOf(pathWide, now);
        // A file put back where it was missing must still be missing; one that could not be read
        // at all has no stamp to compare.
        const bool unchanged = read == ReadResult::Read      ? stillThere && SameStamp(now, stamp)
                               : read == ReadResult::Missing ? !stillThere
                                                             : true;
        if (!unchanged) {
            DeleteFileW(temporary.c_str());
            if (attempt == 0) continue;
            return SteamFileOutcome::ChangedMeanwhile;
        }
        if (MoveOver(temporary, pathWide)) return SteamFileOutcome::Written;
        DeleteFileW(temporary.c_str());
        return SteamFileOutcome::WriteFailed;
    }
}

}  // namespace

bool ReadSteamFile(const std::wstring& pathWide, std::string& bytes) {
    FileStamp stamp;
    return ReadWithStamp(pathWide, bytes, stamp) == ReadResult::Read;
}

SteamFileOutcome PatchSteamFile(const std::wstring& pathWide, const SteamFilePlan& plan) {
    return Commit(pathWide, /*missingIsEmpty=*/false, &plan,
                  [](const void* context, std::string_view bytes, std::string& content) {
                      std::vector<VdfEdit> edits;
                      if (!(*static_cast<const SteamFilePlan*>(context))(bytes, edits))
                          return Decision::kDoesNotRead;
                      if (edits.empty()) return Decision::kKeep;
                      content = ApplyVdfEdits(bytes, edits);
                      return Decision::kWrite;
                  });
}

SteamFileOutcome RestoreSteamFile(const std::wstring& pathWide, const std::string& bytes) {
    return Commit(pathWide, /*missingIsEmpty=*/true, &bytes,
                  [](const void* context, std::string_view current, std::string& content) {
                      const std::string& wanted = *static_cast<const std::string*>(context);
                      if (current == wanted) return Decision::kKeep;
                      content = wanted;
                      return Decision::kWrite;
                  });
}
