#pragma once
// Replacing one of Steam's files safely: the edits of a patch (VdfPatch.h) committed through a
// complete replacement, with the file as read kept beside it as <file>.sorvella.bak. Plain C++:
// the steps run on SteamFileSystem, a small interface in front of the file system, which the
// Windows half (SteamFileIo_win.cpp) implements thinly and the tests fake.
//
// A patch reads the file whole through one handle, which also gives its stamp (size, last write,
// attributes), its count of hard links and its final path: the file is patched where it really
// lives, so a symbolic link or junction stays one and points at the patched file. The backup,
// the temporary file and every copy go beside that target.
//
// The new content goes to a temporary file beside the target, <target>.sorvella.<pid>.tmp,
// created with CREATE_NEW (a name already taken, even by a dangling link, is deleted once and
// the creation tried again), written, flushed, and given the original's hidden, system, archive
// and not-content-indexed attributes. If the target's stamp is still the one read, the temporary
// file is moved over it (retried for about a second while the target is held); otherwise the
// whole patch runs once more from a fresh read. A failure deletes the temporary file and leaves
// the original as it was. A process that ends in the middle (a forced end, a power cut) can leave
// its temporary file behind: after each successful replacement, those beside the target whose
// process no longer exists are deleted.
//
// Never written: a missing file (none is created), one that does not read whole or is over
// kVdfPatchLimit, one whose plan refuses its text, a read-only file, a file with more than one
// hard link (replacing it would split it from its other names), one held for over a second.
// The file's bytes, the new content and the bytes to put back are allocated without the
// program's operator new, which ends the program when memory runs out: here that is the outcome
// OutOfMemory and the file stays as it was.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/VdfPatch.h"

enum class SteamFileOutcome {
    Written,           // replaced (a patch: the backup holds the file as read; a put-back: no backup)
    Unchanged,         // nothing to change: not written
    Missing,           // no such file: none is created by a patch
    DoesNotRead,       // cannot be opened or read whole, over kVdfPatchLimit, or the plan refused its text
    Held,              // a sharing or lock violation that lasted over a second; the temporary name taken twice
    ReadOnly,          // the read-only attribute is set
    ChangedMeanwhile,  // size or last write changed between read and move, twice
    WriteFailed,       // the backup, the temporary file or the move failed; the original stands
    SeveralLinks,      // the file has more than one hard link
    OutOfMemory,       // memory ran out while reading or patching it; the file stands
};

enum class SteamFileRead { Read, Missing, DoesNotRead, Held, OutOfMemory };

// Decides the edits for a file's bytes as read; false when its text does not read.
using SteamFilePlan = std::function<bool(std::string_view bytes, std::vector<VdfEdit>& edits)>;

// The file name of the backup and of the temporary files beside pathWide.
[[nodiscard]] std::wstring SteamFileBackupPath(const std::wstring& pathWide);
[[nodiscard]] std::wstring SteamFileTemporaryPath(const std::wstring& pathWide, unsigned long processId);

// The attributes the replacement looks at, with Windows' values.
inline constexpr std::uint32_t kSteamFileReadOnly = 0x1;
inline constexpr std::uint32_t kSteamFileHidden = 0x2;
inline constexpr std::uint32_t kSteamFileSystem = 0x4;
inline constexpr std::uint32_t kSteamFileArchive = 0x20;
inline constexpr std::uint32_t kSteamFileNotContentIndexed = 0x2000;
// Those the replacement carries over to the new file.
inline constexpr std::uint32_t kSteamFileKeptAttributes =
    kSteamFileHidden | kSteamFileSystem | kSteamFileArchive | kSteamFileNotContentIndexed;

// What tells a file's content apart between two looks without reading it again.
struct SteamFileStamp {
    std::uint64_t size = 0;
    std::uint64_t lastWrite = 0;
    std::uint32_t attributes = 0;
};
[[nodiscard]] inline bool operator==(const SteamFileStamp& a, const SteamFileStamp& b) noexcept {
    return a.size == b.size && a.lastWrite == b.lastWrite && a.attributes == b.attributes;
}

// How a file system call went.
enum class SteamFileError {
    None,
    Missing,    // no such file or folder
    Held,       // a sharing or lock violation: someone has it open for the moment
    Denied,     // access denied (a move over a file being closed by a scanner gives this too)
    NameTaken,  // a file or link already has the name
    Failed,     // anything else
};

struct SteamFileLocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The file system as the replacement uses it. One file is open for reading at a time.
class SteamFileSystem {
public:
    virtual ~SteamFileSystem() = default;
    // Opens path for reading, sharing it with readers and writers; stamp, links and finalPath
    // (empty when the system cannot tell it) describe the file the handle reached.
    virtual SteamFileError OpenToRead(const std::wstring& path, SteamFileStamp& stamp, std::uint32_t& links,
                                      std::wstring& finalPath) = 0;
    // Exactly size bytes from the start of the open file; Failed when fewer come.
    virtual SteamFileError ReadOpened(char* into, std::size_t size) = 0;
    virtual void CloseOpened() = 0;
    // The final path of what path names, without reading it; false when it cannot be told.
    virtual bool FinalPathOf(const std::wstring& path, std::wstring& finalPath) = 0;
    // The stamp of the file at path now.
    virtual SteamFileError StampOf(const std::wstring& path, SteamFileStamp& stamp) = 0;
    // A new file at path (NameTaken if anything has the name) holding bytes, flushed to the disk,
    // with exactly these attributes; on failure nothing it made is left there.
    virtual SteamFileError CreateNew(const std::wstring& path, std::string_view bytes, std::uint32_t attributes) = 0;
    // Deletes the file or link at path (a link's target stays).
    virtual bool Delete(const std::wstring& path) = 0;
    // Moves from over to, replacing to, written through to the disk.
    virtual SteamFileError MoveOver(const std::wstring& from, const std::wstring& to) = 0;
    // Full paths of the names beside target that look like <target>.sorvella.*.tmp.
    virtual std::vector<std::wstring> TemporaryFilesOf(const std::wstring& target) = 0;
    // Whether no process with this id exists any more.
    virtual bool ProcessGone(unsigned long processId) = 0;
    virtual unsigned long ProcessId() = 0;
    virtual std::uint32_t Milliseconds() = 0;
    virtual void Pause(std::uint32_t milliseconds) = 0;
    virtual SteamFileLocalTime LocalTime() = 0;
    // The user's temporary folder, ending in a separator; empty when unknown.
    virtual std::wstring TemporaryFolder() = 0;
};

// The steps themselves, on any file system; SteamFileIo.h runs them on Windows' and documents
// them.
[[nodiscard]] SteamFileRead ReadSteamFileWith(SteamFileSystem& files, const std::wstring& pathWide,
                                              std::string& bytes);
[[nodiscard]] SteamFileOutcome PatchSteamFileWith(SteamFileSystem& files, const std::wstring& pathWide,
                                                  const SteamFilePlan& plan, std::wstring_view copySuffix);
// A file of the program's own, through the same steps: the file as read kept as
// <target><backupSuffix>, and a missing file made from the plan's edits of no bytes (only while it
// is still missing; nothing is kept beside it). The folder must be there.
[[nodiscard]] SteamFileOutcome PatchOwnFileWith(SteamFileSystem& files, const std::wstring& pathWide,
                                                const SteamFilePlan& plan, std::wstring_view backupSuffix);
// replacing is what the caller found in the file and kept a copy of: a file that holds anything
// else but nothing (SteamFileHoldsNothing) is not replaced (ChangedMeanwhile), so nothing is ever
// put back over bytes no copy holds.
[[nodiscard]] SteamFileOutcome RestoreSteamFileWith(SteamFileSystem& files, const std::wstring& pathWide,
                                                    const std::string& bytes, std::string_view replacing);
// Whether bytes hold nothing a client wrote on purpose: no byte, blanks only, or a UTF-8
// byte-order mark with at most blanks after it (what a save cut short leaves).
[[nodiscard]] bool SteamFileHoldsNothing(std::string_view bytes) noexcept;
[[nodiscard]] std::wstring SaveKeptCopyWith(SteamFileSystem& files, const std::wstring& pathWide,
                                            const std::string& bytes);
[[nodiscard]] std::wstring SaveRemovedCopyWith(SteamFileSystem& files, const std::wstring& pathWide,
                                               const std::string& bytes);
