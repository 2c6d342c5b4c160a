#pragma once
// Replacing a file of the user's safely: the edits of a patch committed through a complete
// replacement, with the file as read kept beside it as <file><backup suffix>. Every file the
// program changes goes through here; the rules of each kind of file (its limit, its backup's
// name, the copies beside it) are its owner's. Plain C++: the steps run on FileSystem, a small interface in
// front of the file system, which the Windows half (SafeFileIo_win.cpp) implements thinly and the tests fake.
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
// Never written: a missing file (none is created unless the rules ask for it), one that does not
// read whole or is over the rules' limit, one whose plan refuses its text, a read-only file, a file with more
// than one hard link (replacing it would split it from its other names), one held for over a second. The
// file's bytes, the new content and the bytes to put back are allocated without the program's operator new,
// which ends the program when memory runs out: here that is the outcome OutOfMemory and the file stays as it
// was.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextEdit.h"

namespace base {

enum class FileOutcome {
    Written,      // replaced (a patch: the backup holds the file as read; a put-back: no backup)
    Unchanged,    // nothing to change: not written
    Missing,      // no such file: none is created by a patch
    DoesNotRead,  // cannot be opened or read whole, over the limit, or the plan refused its text
    Held,         // a sharing or lock violation that lasted over a second; the temporary name taken twice
    ReadOnly,     // the read-only attribute is set
    ChangedMeanwhile,  // size or last write changed between read and move, twice
    WriteFailed,       // the backup, the temporary file or the move failed; the original stands
    SeveralLinks,      // the file has more than one hard link
    OutOfMemory,       // memory ran out while reading or patching it; the file stands
};

enum class FileRead { Read, Missing, DoesNotRead, Held, OutOfMemory };

// Decides the edits for a file's bytes as read; false when its text does not read.
using FilePlan = std::function<bool(std::string_view bytes, std::vector<TextEdit>& edits)>;

// The name of the temporary files beside pathWide.
[[nodiscard]] std::wstring TemporaryPathOf(const std::wstring& pathWide, unsigned long processId);

// The attributes the replacement looks at, with Windows' values.
inline constexpr std::uint32_t kFileReadOnly = 0x1;
inline constexpr std::uint32_t kFileHidden = 0x2;
inline constexpr std::uint32_t kFileSystem = 0x4;
inline constexpr std::uint32_t kFileArchive = 0x20;
inline constexpr std::uint32_t kFileNotContentIndexed = 0x2000;
// Those the replacement carries over to the new file.
inline constexpr std::uint32_t kFileKeptAttributes =
    kFileHidden | kFileSystem | kFileArchive | kFileNotContentIndexed;

// What tells a file's content apart between two looks without reading it again.
struct FileStamp {
    std::uint64_t size = 0;
    std::uint64_t lastWrite = 0;
    std::uint32_t attributes = 0;
};
[[nodiscard]] inline bool operator==(const FileStamp& a, const FileStamp& b) noexcept {
    return a.size == b.size && a.lastWrite == b.lastWrite && a.attributes == b.attributes;
}

// How a file system call went.
enum class FileError {
    None,
    Missing,    // no such file or folder
    Held,       // a sharing or lock violation: someone has it open for the moment
    Denied,     // access denied (a move over a file being closed by a scanner gives this too)
    NameTaken,  // a file or link already has the name
    Failed,     // anything else
};

struct FileLocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The file system as the replacement uses it. One file is open for reading at a time.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Opens path for reading, sharing it with readers and writers; stamp, links and finalPath
    // (empty when the system cannot tell it) describe the file the handle reached.
    virtual FileError OpenToRead(const std::wstring& path, FileStamp& stamp, std::uint32_t& links,
                                 std::wstring& finalPath) = 0;
    // Exactly size bytes from the start of the open file; Failed when fewer come.
    virtual FileError ReadOpened(char* into, std::size_t size) = 0;
    virtual void CloseOpened() = 0;
    // The final path of what path names, without reading it; false when it cannot be told.
    virtual bool FinalPathOf(const std::wstring& path, std::wstring& finalPath) = 0;
    // The stamp of the file at path now.
    virtual FileError StampOf(const std::wstring& path, FileStamp& stamp) = 0;
    // A new file at path (NameTaken if anything has the name) holding bytes, flushed to the disk,
    // with exactly these attributes; on failure nothing it made is left there.
    virtual FileError CreateNew(const std::wstring& path, std::string_view bytes,
                                std::uint32_t attributes) = 0;
    // Deletes the file or link at path (a link's target stays).
    virtual bool Delete(const std::wstring& path) = 0;
    // Moves from over to, replacing to, written through to the disk.
    virtual FileError MoveOver(const std::wstring& from, const std::wstring& to) = 0;
    // Full paths of the names beside target that look like <target>.sorvella.*.tmp.
    virtual std::vector<std::wstring> TemporaryFilesOf(const std::wstring& target) = 0;
    // Whether no process with this id exists any more.
    virtual bool ProcessGone(unsigned long processId) = 0;
    virtual unsigned long ProcessId() = 0;
    virtual std::uint32_t Milliseconds() = 0;
    virtual void Pause(std::uint32_t milliseconds) = 0;
    virtual FileLocalTime LocalTime() = 0;
    // The user's temporary folder, ending in a separator; empty when unknown.
    virtual std::wstring TemporaryFolder() = 0;
};

// A file as one handle saw it when it was read.
struct FileSeen {
    FileStamp stamp;
    std::uint32_t links = 1;
    std::wstring target;  // its final path, or the path as given when the system cannot tell
};

// How a patch treats the file: the owner's rules.
struct PatchRules {
    // A larger file does not read.
    std::uint64_t limit = 0;
    // The file as read is kept as <target><backupSuffix>.
    std::wstring_view backupSuffix;
    // When not empty, the bytes as read are first saved as <target><copySuffix> (replacing only an
    // earlier such copy), before the backup; if that copy cannot be saved, nothing is written.
    std::wstring_view copySuffix;
    // A missing file is made from the plan's edits of no bytes (only while it is still missing;
    // nothing is kept beside it). The folder must be there.
    bool createMissing = false;
};

// The steps themselves, on any file system; SafeFileIo.h runs them on Windows' and documents
// them. seen, when given, tells how the file looked when read (also when it is over the limit).
[[nodiscard]] FileRead ReadWholeFileWith(FileSystem& files, const std::wstring& pathWide, std::uint64_t limit,
                                         std::string& bytes, FileSeen* seen = nullptr);
[[nodiscard]] FileOutcome PatchFileWith(FileSystem& files, const std::wstring& pathWide, const FilePlan& plan,
                                        const PatchRules& rules);
// Puts bytes back as the file's whole content (SafeFileIo.h). replacing is what the caller found
// in the file and kept a copy of: a file that holds anything else but nothing (HoldsNothing) is
// not replaced (ChangedMeanwhile), so nothing is ever put back over bytes no copy holds.
[[nodiscard]] FileOutcome RestoreFileWith(FileSystem& files, const std::wstring& pathWide,
                                          std::uint64_t limit, const std::string& bytes,
                                          std::string_view replacing);
// Whether bytes hold nothing a writer put there on purpose: no byte, blanks only, or a UTF-8
// byte-order mark with at most blanks after it (what a save cut short leaves).
[[nodiscard]] bool HoldsNothing(std::string_view bytes) noexcept;
// A new file <final target>.sorvella.<YYYYMMDD-HHMMSS>[-N]<ending> holding bytes, never replacing
// anything; with orTemporaryFolder, under the same name in the user's temporary folder when
// none can be made beside the file. The path written, empty when none could be made.
[[nodiscard]] std::wstring SaveNewCopyWith(FileSystem& files, const std::wstring& pathWide,
                                           const std::string& bytes, std::wstring_view ending,
                                           bool orTemporaryFolder);

}  // namespace base
