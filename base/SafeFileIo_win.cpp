/*
 * Implements the file system interface on Win32 calls, and each public function of SafeFileIo.h
 * builds a fresh WindowsFiles, runs the portable step from SafeFile.h on it and, where asked,
 * hands back the last Windows error it recorded. Windows error codes are folded into FileError, so
 * the portable steps choose retries and outcomes without seeing Windows. The object keeps at most
 * one file open for reading, in opened_, from OpenToRead until CloseOpened or its destruction.
 * lastError_ changes only through Failed and the failure path of CreateNew.
 */
#include "base/SafeFileIo.h"

#include <windows.h>

#include <algorithm>

#include "base/Handles.h"

namespace base {
namespace {

// Joins the two 32-bit halves Windows gives for sizes and FILETIMEs: high 1 and low 5 give
// 4294967301.
std::uint64_t Join(DWORD high, DWORD low) noexcept { return (static_cast<std::uint64_t>(high) << 32) | low; }

// Held is what the steps retry on and NameTaken what makes a taken temporary name get deleted and
// tried again; every code not listed becomes Failed.
FileError ErrorOf(DWORD error) noexcept {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return FileError::Missing;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return FileError::Held;
        case ERROR_ACCESS_DENIED:
            return FileError::Denied;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return FileError::NameTaken;
        default:
            return FileError::Failed;
    }
}

// The final path of the file an open handle reached (a symbolic link or junction followed), in
// its \\?\ form; empty when the system cannot tell it.
std::wstring FinalPathOfHandle(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    // When the buffer is too small, GetFinalPathNameByHandleW returns the size needed including
    // the terminator, so the second round fits. A 300-character path returns 301 at first; after
    // the resize to 301, the call returns 300, which is below the size, and the string is cut to
    // 300.
    for (int round = 0; round < 2; ++round) {
        const DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
    // Reached only when the path grew between the two calls.
    return {};
}

class WindowsFiles final : public FileSystem {
public:
    FileError OpenToRead(const std::wstring& path, FileStamp& stamp, std::uint32_t& links,
                         std::wstring& finalPath) override {
        // Without FILE_SHARE_DELETE nothing can rename or delete the file while this handle is
        // open, so it has to be closed before MoveOver can replace the file.
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return Failed(GetLastError());
        opened_.Reset(file);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(opened_.Get(), &info)) {
            opened_.Reset();
            return FileError::Failed;
        }
        stamp.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
        stamp.lastWrite = Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
        stamp.attributes = info.dwFileAttributes;
        links = info.nNumberOfLinks;
        // Taken from the same handle, so the stamp, the link count and the path all describe one
        // file even if the name is re-pointed meanwhile.
        finalPath = FinalPathOfHandle(opened_.Get());
        return FileError::None;
    }

    FileError ReadOpened(char* into, std::size_t size) override {
        std::size_t total = 0;
        while (total < size) {
            DWORD got = 0;
            // ReadFile takes a DWORD count, so the read goes in pieces of at most 1 GiB: a 3 GiB
            // file takes three calls.
            const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size - total, 1u << 30));
            if (!ReadFile(opened_.Get(), into + total, wanted, &got, nullptr)) {
                // Another process's lock on a range of the file.
                return GetLastError() == ERROR_LOCK_VIOLATION ? FileError::Held : FileError::Failed;
            }
            // Zero bytes means the end of the file; a file that shrank since its size was read
            // stops here and fails below.
            if (got == 0) break;
            total += got;
        }
        // A read shorter than the size: the file is being written, or it is not what it claims.
        return total == size ? FileError::None : FileError::Failed;
    }

    void CloseOpened() override { opened_.Reset(); }

    // FILE_FLAG_BACKUP_SEMANTICS lets a folder open too.
    bool FinalPathOf(const std::wstring& path, std::wstring& finalPath) override {
        // No access asked: this opens even a file someone holds without sharing.
        const UniqueKernelHandle file(
            CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!file) return false;
        finalPath = FinalPathOfHandle(file.Get());
        return !finalPath.empty();
    }

    FileError StampOf(const std::wstring& path, FileStamp& stamp) override {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        // Fills the same three fields as OpenToRead, so the stamp taken before the move compares
        // with the one read.
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return ErrorOf(GetLastError());
        stamp.size = Join(data.nFileSizeHigh, data.nFileSizeLow);
        stamp.lastWrite = Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
        stamp.attributes = data.dwFileAttributes;
        return FileError::None;
    }

    FileError CreateNew(const std::wstring& path, std::string_view bytes, std::uint32_t attributes) override {
        bool written = false;
        {
            // CREATE_NEW fails on any name already there, a link included, so nothing is
            // written through a link planted at this name.
            const UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                      FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file) return Failed(GetLastError());
            std::size_t total = 0;
            while (total < bytes.size()) {
                DWORD put = 0;
                const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - total, 1u << 30));
                // A write that reports no bytes would loop forever; breaking leaves total short,
                // which fails below.
                if (!WriteFile(file.Get(), bytes.data() + total, wanted, &put, nullptr) || put == 0) break;
                total += put;
            }
            // Flushed before any move, so the content is on the disk before the target's name
            // points at it.
            written = total == bytes.size() && FlushFileBuffers(file.Get());
        }
        // Set after the write: a file created hidden or system could not be opened for writing
        // again under other attributes, and a new file always starts with the archive attribute.
        if (written)
            written = SetFileAttributesW(path.c_str(), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL);
        if (!written) {
            // Read before DeleteFileW, which could overwrite it; the delete leaves nothing at the
            // name, as the interface promises.
            lastError_ = GetLastError();
            DeleteFileW(path.c_str());
        }
        return written ? FileError::None : FileError::Failed;
    }

    bool Delete(const std::wstring& path) override { return DeleteFileW(path.c_str()) != FALSE; }

    FileError MoveOver(const std::wstring& from, const std::wstring& to) override {
        // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on the disk; access
        // denied here maps to Denied.
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return FileError::None;
        return Failed(GetLastError());
    }

    std::vector<std::wstring> TemporaryFilesOf(const std::wstring& target) override {
        std::vector<std::wstring> names;
        // The folder keeps its trailing separator because cFileName is a bare name; a target
        // without any separator gives bare, relative names.
        const std::size_t slash = target.find_last_of(L"\\/");
        const std::wstring folder =
            slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
        // The wildcard stands for the process id part of TemporaryPathOf's names.
        const std::wstring pattern = target + L".sorvella.*.tmp";
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            // Folders are skipped, since Delete removes only files and links.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                names.push_back(folder + found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

    bool ProcessGone(unsigned long processId) override {
        const UniqueKernelHandle process(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId));
        // No such process id at all; a process that is denied to us is someone's and alive.
        if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
        // Ended, its object still held open by someone.
        return WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
    }

    unsigned long ProcessId() override { return GetCurrentProcessId(); }
    // Milliseconds since start-up, wrapping after about 49.7 days; only the difference between two
    // readings means anything.
    std::uint32_t Milliseconds() override { return GetTickCount(); }
    void Pause(std::uint32_t milliseconds) override { Sleep(milliseconds); }

    FileLocalTime LocalTime() override {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        FileLocalTime time;
        time.year = now.wYear;
        time.month = now.wMonth;
        time.day = now.wDay;
        time.hour = now.wHour;
        time.minute = now.wMinute;
        time.second = now.wSecond;
        return time;
    }

    std::wstring TemporaryFolder() override {
        wchar_t folder[MAX_PATH + 2] = {};
        const DWORD length = GetTempPathW(MAX_PATH + 2, folder);
        // The length excludes the terminator; a folder too long for the buffer returns the size it
        // would need, above MAX_PATH + 1, and is refused.
        if (length == 0 || length > MAX_PATH + 1) return {};
        return std::wstring(folder, length);
    }

    // The Windows error of the last call that failed, 0 for none.
    [[nodiscard]] DWORD LastError() const noexcept { return lastError_; }

private:
    FileError Failed(DWORD error) noexcept {
        lastError_ = error;
        return ErrorOf(error);
    }

    UniqueKernelHandle opened_;
    DWORD lastError_ = 0;
};

}  // namespace

FileRead ReadWholeFile(const std::wstring& pathWide, std::uint64_t limit, std::string& bytes, FileSeen* seen,
                       unsigned long* systemError) {
    WindowsFiles files;
    const FileRead read = ReadWholeFileWith(files, pathWide, limit, bytes, seen);
    // LastError is 0 when no failed call recorded a Windows error.
    if (systemError != nullptr) *systemError = files.LastError();
    return read;
}

FileOutcome PatchFile(const std::wstring& pathWide, const FilePlan& plan, const PatchRules& rules,
                      unsigned long* systemError) {
    WindowsFiles files;
    const FileOutcome outcome = PatchFileWith(files, pathWide, plan, rules);
    if (systemError != nullptr) *systemError = files.LastError();
    return outcome;
}

FileOutcome RestoreFile(const std::wstring& pathWide, std::uint64_t limit, const std::string& bytes,
                        std::string_view replacing) {
    WindowsFiles files;
    // No systemError here: the error WindowsFiles records is dropped.
    return RestoreFileWith(files, pathWide, limit, bytes, replacing);
}

std::wstring SaveNewCopy(const std::wstring& pathWide, const std::string& bytes, std::wstring_view ending,
                         bool orTemporaryFolder) {
    WindowsFiles files;
    return SaveNewCopyWith(files, pathWide, bytes, ending, orTemporaryFolder);
}

bool FinalPathOf(const std::wstring& pathWide, std::wstring& finalPath) {
    WindowsFiles files;
    // Opens with no access asked and reads nothing, so a file held without sharing still gives its
    // path.
    return files.FinalPathOf(pathWide, finalPath);
}

}  // namespace base
